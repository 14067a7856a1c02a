/*
 * Sizes and places the first-run cards one after another. For each count, ColumnsFor picks the
 * columns and BoundsFor at the origin gives the size. Place then scans area for a box that keeps
 * Gap from every rectangle taken so far. Each placed box joins taken, so later cards avoid earlier
 * ones as well as the existing groups.
 */
#include "layout/FirstRunPlacement.h"

#include <algorithm>
#include <cmath>

namespace FirstRunPlacement {

using GroupGeometry::Rect;

namespace {

// Space kept between two cards, and the step of the scan for a free place.
constexpr int Gap = 2 * GroupGeometry::SnapGrid;
constexpr int Step = 2 * GroupGeometry::SnapGrid;

const GroupGeometry::CellSize Cell = GroupGeometry::LargeWithTextCell;

// Two rectangles count as overlapping unless Gap lies between them on one axis. With Gap 16, a
// card starting 16 right of another's right edge is free; one starting 15 right is not.
bool Overlap(const Rect& a, const Rect& b) {
    return a.left < b.right + Gap && b.left < a.right + Gap && a.top < b.bottom + Gap && b.top < a.bottom + Gap;
}

bool Free(const Rect& r, const std::vector<Rect>& taken) {
    return std::none_of(taken.begin(), taken.end(), [&](const Rect& t) { return Overlap(r, t); });
}

} // namespace

Rect BoundsFor(int x, int y, int columns, int count) {
    // The groups of the fill have titles.
    static const GroupGeometry::Metrics titled = GroupGeometry::WithTitle(GroupGeometry::DesignMetrics, true);
    // Example: 7 shortcuts in 5 columns make 2 rows of 70 × 80 cells. That gives 388 wide (350 +
    // 2·14 + 2·5) and 227 tall (160 + 5 + 20 title + 2·14 + 2·7).
    return GroupGeometry::BoundsFor({x, y, x, y}, Cell, columns, GroupGeometry::RowCount(count, columns), titled);
}

int ColumnsFor(int count, Rect area) {
    const int widest = std::max(1, GroupGeometry::ColumnsForWidth({0, 0, area.Width(), 0}, Cell));
    // The start is a full row of five when there are that many shortcuts, or the square root
    // rounded up if that is more; 30 shortcuts start at 6. A count of 0 starts at 0 and the clamp
    // lifts it to 1.
    int columns = std::max(std::min(count, GroupGeometry::DefaultColumns),
                           static_cast<int>(std::ceil(std::sqrt(static_cast<double>(std::max(count, 0))))));
    while (columns < widest && BoundsFor(0, 0, columns, count).Height() > area.Height()) {
        ++columns;
    }
    return std::clamp(columns, 1, widest);
}

std::vector<FirstRunFill::Placement> Place(const std::vector<int>& counts, const std::vector<Rect>& existing,
                                           Rect area) {
    std::vector<FirstRunFill::Placement> placements;
    std::vector<Rect> taken = existing;
    for (const int count : counts) {
        const int columns = ColumnsFor(count, area);
        const Rect size = BoundsFor(0, 0, columns, count);
        bool placed = false;
        Rect box;
        for (int y = area.top; !placed && y + size.Height() <= area.bottom; y += Step) {
            for (int x = area.left; !placed && x + size.Width() <= area.right; x += Step) {
                box = BoundsFor(x, y, columns, count);
                placed = Free(box, taken);
            }
        }
        if (!placed) {
            // Example: the farthest right edge at 203, plus Gap 16, gives 219, which the rounding
            // below makes 224.
            int right = area.left;
            for (const Rect& t : taken) {
                right = std::max(right, t.right + Gap);
            }
            // On the grid, as a move by the user would leave it.
            right = (right + GroupGeometry::SnapGrid - 1) / GroupGeometry::SnapGrid * GroupGeometry::SnapGrid;
            box = BoundsFor(right, area.top, columns, count);
        }
        taken.push_back(box);
        placements.push_back({box.left, box.top, columns});
    }
    return placements;
}

} // namespace FirstRunPlacement
