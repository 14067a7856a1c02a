/*
 * Works out one shared move for all imported groups, so their arrangement stays. BoundsOf turns a
 * stored group into its design-unit rectangle with the same helpers the panel lays out with.
 * Offset takes the imported rectangles' joint bounding box and tries no move, then a scan of area,
 * then the space below the existing groups, then a small diagonal step.
 */
#include "layout/ImportPlacement.h"

#include <algorithm>
#include <climits>

namespace ImportPlacement {

using GroupGeometry::Point;
using GroupGeometry::Rect;

namespace {

// Space kept between an imported group and an existing one.
constexpr int Gap = 8;

bool Overlap(const Rect& a, const Rect& b) {
    return a.left < b.right + Gap && b.left < a.right + Gap && a.top < b.bottom + Gap && b.top < a.bottom + Gap;
}

Rect Moved(Rect r, int dx, int dy) {
    return {r.left + dx, r.top + dy, r.right + dx, r.bottom + dy};
}

bool Inside(const Rect& r, const Rect& area) {
    return r.left >= area.left && r.top >= area.top && r.right <= area.right && r.bottom <= area.bottom;
}

// Tests the moved bounding box against each existing group first, and only for the existing groups
// it touches tests every moved imported group. An existing group lying in a gap between imported
// ones therefore does not block the place.
bool Free(const std::vector<Rect>& existing, const std::vector<Rect>& imported, const Rect& box, int dx, int dy) {
    const Rect movedBox = Moved(box, dx, dy);
    for (const Rect& e : existing) {
        if (!Overlap(movedBox, e)) {
            continue;
        }
        for (const Rect& i : imported) {
            if (Overlap(Moved(i, dx, dy), e)) {
                return false;
            }
        }
    }
    return true;
}

} // namespace

Rect BoundsOf(const StoreSummary::Group& group, std::size_t links) {
    // The title height follows whether the title is non-empty, while the cell size follows whether
    // it is shown. The link count is capped at INT_MAX before conversion.
    const int columns = GroupGeometry::PreferredColumns(group.column);
    return GroupGeometry::BoundsFor(
        {group.x, group.y, group.x, group.y}, GroupGeometry::CellSizeFor(group.isLargeIcon, group.isTitleVisible),
        columns, GroupGeometry::RowCount(static_cast<int>(std::min<std::size_t>(links, INT_MAX)), columns),
        GroupGeometry::WithTitle(GroupGeometry::DesignMetrics, !group.title.empty()));
}

Point Offset(const std::vector<Rect>& existing, const std::vector<Rect>& imported, Rect area) {
    if (imported.empty()) {
        return {0, 0};
    }
    Rect box = imported.front();
    for (const Rect& r : imported) {
        box = {std::min(box.left, r.left), std::min(box.top, r.top), std::max(box.right, r.right),
               std::max(box.bottom, r.bottom)};
    }
    if (Inside(box, area) && Free(existing, imported, box, 0, 0)) {
        return {0, 0};
    }
    // Each place costs up to existing × imported tests; past this many the scan is skipped.
    const bool scan = existing.size() * imported.size() <= 20000;
    const int scanStep = 4 * GroupGeometry::SnapGrid;
    // Steps of 32 units; each offset moves the box's top-left corner to (x, y).
    for (int y = area.top; scan && y + box.Height() <= area.bottom; y += scanStep) {
        for (int x = area.left; x + box.Width() <= area.right; x += scanStep) {
            if (Free(existing, imported, box, x - box.left, y - box.top)) {
                return {x - box.left, y - box.top};
            }
        }
    }
    int bottom = area.top;
    for (const Rect& e : existing) {
        bottom = std::max(bottom, e.bottom);
    }
    // Example: the lowest existing bottom at 400 puts the box's top at 416. With no existing
    // groups the box goes to area.top + 16.
    const int below = bottom + 2 * Gap;
    if (below + box.Height() <= area.bottom) {
        return {area.left - box.left, below - box.top};
    }
    // A small step down and right; groups that lay off the area (a crafted place) are brought
    // to its corner first, so that they can be reached.
    const int step = 3 * GroupGeometry::SnapGrid;
    const bool cornerInside =
        box.left >= area.left && box.left < area.right && box.top >= area.top && box.top < area.bottom;
    // With a step of 24, a box whose corner lies at (-500, 10) goes to area's corner plus (24,
    // 24).
    return cornerInside ? Point{step, step} : Point{area.left + step - box.left, area.top + step - box.top};
}

} // namespace ImportPlacement
