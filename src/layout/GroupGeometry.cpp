/*
 * Lays out a card from the sizes in Metrics. MetricsFor scales each design size through
 * DisplayScale, and WithTitle adds the title line. The other functions build on BodyOf (bounds
 * less the margins) and on the cell area inside it (body less the insets, below the top gap and
 * title line). Hit tests and drag zones work in the pixels of the metrics given. Snapping goes
 * through design units and back, so a stored position does not depend on density.
 */
#include "layout/GroupGeometry.h"

#include <algorithm>

namespace GroupGeometry {

namespace {

// A pixel position on the grid of the design's units, toward zero. C++ division rounds toward
// zero, so the remainder's sign follows the dividend.
int TowardZeroOnGrid(int pixels, const Metrics& m) {
    // The remainder keeps the sign of design, so subtracting it moves toward zero from either
    // side: 21 becomes 16 and -21 becomes -16, in design units, before converting back to pixels.
    const int design = m.scale.Design(pixels);
    return m.scale.Px(design - design % SnapGrid);
}

CellSize Scaled(CellSize cell, Tessel::Common::DisplayScale s) {
    return CellSize{s.Px(cell.width), s.Px(cell.height)};
}

} // namespace

// The scale stays in the metrics for sizes scaled later (the title line, its rise, the name's
// offset); titleHeight stays 0 until WithTitle sets it.
Metrics MetricsFor(Tessel::Common::DisplayScale s) {
    Metrics m;
    m.scale = s;
    m.horizontalMargin = s.Px(HorizontalMargin);
    m.verticalMargin = s.Px(VerticalMargin);
    m.horizontalInset = s.Px(HorizontalInset);
    m.verticalInset = s.Px(VerticalInset);
    m.topGap = s.Px(TopGap);
    m.corner = s.Px(Corner);
    m.gripStripHeight = s.Px(GripStripHeight);
    m.resizeCornerSize = s.Px(ResizeCornerSize);
    m.insertionBarWidth = s.Px(InsertionBarWidth);
    m.smallCell = Scaled(SmallCell, s);
    m.largeCell = Scaled(LargeCell, s);
    m.largeWithTextCell = Scaled(LargeWithTextCell, s);
    m.smallIconSize = s.Px(SmallIconSize);
    m.largeIconSize = s.Px(LargeIconSize);
    m.nameTop = s.Px(NameTop);
    m.nameInset = s.Px(NameInset);
    m.titledIconTop = s.Px(TitledIconTop);
    return m;
}

Metrics WithTitle(Metrics m, bool titled) {
    m.titleHeight = titled ? m.scale.Px(TitleLine) : 0;
    return m;
}

CellSize CellSizeFor(bool isLargeIcon, bool isTitleVisible, const Metrics& m) {
    if (!isLargeIcon) {
        return m.smallCell;
    }
    return isTitleVisible ? m.largeWithTextCell : m.largeCell;
}

Rect BodyOf(Rect bounds, const Metrics& m) {
    return Rect{bounds.left + m.horizontalMargin, bounds.top + m.verticalMargin, bounds.right - m.horizontalMargin,
                bounds.bottom - m.verticalMargin};
}

Rect TitleRect(Rect bounds, const Metrics& m) {
    if (m.titleHeight <= 0) {
        return Rect{};
    }
    const Rect body = BodyOf(bounds, m);
    // At the design's size, bounds with top 0 give a body top of 7, so the title runs from 18 (7 +
    // 14 - 3) to 38.
    const int top = body.top + m.verticalInset - m.scale.Px(TitleRise);
    return Rect{body.left + m.horizontalInset, top, body.right - m.horizontalInset, top + m.titleHeight};
}

Rect BoundsFor(Rect bounds, CellSize cell, int columns, int rows, const Metrics& m) {
    // Only the top-left corner of bounds is used. Example: 5 columns of 120-wide small cells give
    // 600 + 28 + 10 = 638 pixels at the design's size.
    const int width = columns * cell.width + 2 * m.horizontalInset + 2 * m.horizontalMargin;
    const int height = rows * cell.height + m.topGap + m.titleHeight + 2 * m.verticalInset + 2 * m.verticalMargin;
    return Rect{bounds.left, bounds.top, bounds.left + width, bounds.top + height};
}

int RowCount(int count, int columns) {
    if (columns <= 0) {
        return 1;
    }
    // 11 cells in 5 columns need 3 rows; 0 cells still get 1.
    return std::max(1, (count + columns - 1) / columns);
}

int PreferredColumns(int storedColumns) {
    return storedColumns <= 0 ? DefaultColumns : std::min(storedColumns, MaxColumns);
}

int ColumnsForWidth(Rect bounds, CellSize cell, const Metrics& m) {
    // Example: bounds 400 wide with large cells give a body of 390, 362 less the insets, so 6
    // whole cells of 60. A cell width of 0 is taken as 1.
    return std::max(1, (BodyOf(bounds, m).Width() - 2 * m.horizontalInset) / std::max(1, cell.width));
}

Rect CellInArea(int index, int columns, CellSize cell) {
    // Cells run row by row: index 7 with 5 columns is row 1, column 2.
    const int r = index / columns;
    const int c = index % columns;
    return Rect{c * cell.width, r * cell.height, (c + 1) * cell.width, (r + 1) * cell.height};
}

Rect CellOnPanel(Rect bounds, Rect cellInArea, const Metrics& m) {
    const Rect body = BodyOf(bounds, m);
    // Adds the same margin, inset, top gap and title line that BoundsFor counts, so cells fall
    // inside bounds built there.
    const int left = body.left + m.horizontalInset + cellInArea.left;
    const int top = body.top + m.verticalInset + m.topGap + m.titleHeight + cellInArea.top;
    return Rect{left, top, left + cellInArea.Width(), top + cellInArea.Height()};
}

int LinkIndexAt(const std::vector<Rect>& cellsInArea, Rect bounds, CellSize cell, Point point, int& side,
                const Metrics& m) {
    const int count = static_cast<int>(cellsInArea.size());
    // The first cell containing the point wins. A body point in no cell (an inset, the title line,
    // space after the last cell) yields count with side 1.
    for (int i = 0; i < count; ++i) {
        const Rect onPanel = CellOnPanel(bounds, cellsInArea[i], m);
        if (onPanel.Contains(point)) {
            side = point.x - onPanel.left < cell.width / 2 ? 0 : 1;
            return i;
        }
    }
    if (BodyOf(bounds, m).Contains(point)) {
        side = 1;
        return count;
    }
    return -1;
}

DragZone ZoneAt(Rect bounds, Point press, const Metrics& m) {
    // Checked before the resize corner, so the strip wins on a card short enough for both. A
    // titled card at the design's size moves from presses up to 49 below its top.
    if (press.y - bounds.top <= m.gripStripHeight + m.titleHeight) {
        return DragZone::Move;
    }
    if (bounds.bottom - press.y < m.resizeCornerSize && bounds.right - press.x < m.resizeCornerSize) {
        return DragZone::Resize;
    }
    return DragZone::Other;
}

Rect MovedBy(Rect start, int dx, int dy, const Metrics& m) {
    const int left = TowardZeroOnGrid(start.left + dx, m);
    const int top = TowardZeroOnGrid(start.top + dy, m);
    return Rect{left, top, left + start.Width(), top + start.Height()};
}

Rect ResizedBy(Rect start, int dx, int dy, const Metrics& m) {
    // Left and top stay as they were; only the dragged corner snaps.
    return Rect{start.left, start.top, TowardZeroOnGrid(start.right + dx, m), TowardZeroOnGrid(start.bottom + dy, m)};
}

Point IconOffset(CellSize cell, bool isLargeIcon, bool isTitleVisible, const Metrics& m) {
    // At the design's size, small icons sit at (4, 4), their horizontal offset reusing the
    // vertical one. Large icons with names sit at (19, 14), and large icons alone at (14, 8).
    if (!isLargeIcon) {
        return Point{(cell.height - m.smallIconSize) / 2, (cell.height - m.smallIconSize) / 2};
    }
    return Point{(cell.width - m.largeIconSize) / 2,
                 isTitleVisible ? m.titledIconTop : (cell.height - m.largeIconSize) / 2};
}

Rect InsertionBar(Rect cellOnPanel, int side, const Metrics& m) {
    const int edge = side == 0 ? cellOnPanel.left : cellOnPanel.right;
    return Rect{edge - m.insertionBarWidth, cellOnPanel.top, edge, cellOnPanel.bottom};
}

Rect NameRect(Rect textCell, CellSize cell, bool isLargeIcon, bool isTitleVisible, const Metrics& m) {
    const Point icon = IconOffset(cell, isLargeIcon, isTitleVisible, m);
    if (!isLargeIcon) {
        Rect text = textCell;
        // A small icon's name starts three icon offsets plus the icon in, which is 28 pixels at
        // the design's size, and 6 down.
        text.left = textCell.left + 3 * icon.x + m.smallIconSize;
        text.top = textCell.top + icon.y + m.scale.Px(2);
        return text;
    }
    if (!isTitleVisible) {
        return Rect{};
    }
    return Rect{textCell.left + m.nameInset, textCell.top + m.nameTop, textCell.right - m.nameInset, textCell.bottom};
}

} // namespace GroupGeometry
