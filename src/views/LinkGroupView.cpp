/*
 * Shows one group of shortcuts as a rounded card on the panel and handles its clicks, hovers and
 * drags. ReloadFromModel copies the columns, title room, cell size and position from the group's
 * settings and resets mCells, LayoutCells fills mCells relative to the card, and GetCellRect maps
 * a cell onto the panel; ResizeToContent runs these in that order. Mouse and drag events keep
 * mHoverIndex and mHoverSide current and invalidate only the cells they touch. Search marks and
 * the selection come in through SetMarks. Moves and resizes go through the DragDropManager, and
 * the position is written back to the settings in design units.
 */
#include "views/LinkGroupView.h"

#include "foundation/logging/Log.h"
#include "graphics/Canvas.h"
#include "graphics/Graphic.h"
#include "model/LinkGroupModel.h"
#include "model/LinkItemModel.h"
#include "views/DragDropManager.h"

#include "foundation/win32/UniqueHandle.h"

#include <algorithm>

using Tessel::Common::UniquePen;
using Tessel::Common::UniqueRegion;

namespace G = GroupGeometry;

namespace {

// Everything after the last path delimiter.
std::wstring ExtractFileName(const std::wstring& path) {
    // Backslash, slash and colon all split: "C:\a\b.lnk" gives "b.lnk" and "C:x" gives "x"; a path
    // without any of them comes back whole, and one ending in a delimiter gives an empty name.
    const std::size_t split = path.find_last_of(L"\\/:");
    return split == std::wstring::npos ? path : path.substr(split + 1);
}

// Field-by-field conversions between the Win32 types and GroupGeometry's own, which keep the same
// left, top, right, bottom order.
G::Rect FromRECT(const RECT& r) {
    return G::Rect{r.left, r.top, r.right, r.bottom};
}

RECT ToRECT(const G::Rect& r) {
    return RECT{r.left, r.top, r.right, r.bottom};
}

G::Point FromPOINT(const POINT& p) {
    return G::Point{p.x, p.y};
}

// What a cell shows until its shortcut's icon is known: a faint rounded square where the icon
// will be, lighter than any picture behind it, and no name.
// A search's look: shortcuts it passed over faint, its matches on a light chip, the selected one
// on a blue chip with a firm ring.
constexpr BYTE DimmedOpacity = 64;
constexpr COLORREF DimmedTextColor = RGB(168, 168, 168);
constexpr COLORREF MatchedTextColor = RGB(20, 20, 20);
constexpr COLORREF MatchedFill = RGB(255, 255, 255);
constexpr COLORREF MatchedEdge = RGB(190, 206, 228);
constexpr COLORREF SelectedFill = RGB(222, 236, 252);
constexpr COLORREF SelectedRing = RGB(0, 95, 184);
constexpr COLORREF TitleTextColor = RGB(40, 40, 40);
// A title a size above the shortcuts' names (the system's message font, 9 points on Windows).
constexpr int TitlePoints = 10;
// Corner ellipse of a chip and the ring's width (design pixels).
constexpr int ChipCorner = 8;
constexpr int RingWidth = 2;

// What a cell and its tooltip say: the shortcut's own name, else its target's once known (never
// the file's made-up name).
const std::wstring& CaptionOf(const LinkItemModel& link) {
    return link.OwnName().empty() ? link.DisplayName() : link.OwnName();
}

void PaintPlaceholder(HDC dc, int x, int y, int size) {
    // The brush and pen are made once, on the first call, and shared by every group; the previous
    // objects are selected back so the caller's DC is left as it was.
    static const Tessel::Common::UniqueBrush fill(CreateSolidBrush(RGB(236, 238, 240)));
    static const Tessel::Common::UniquePen edge(CreatePen(PS_SOLID, 1, RGB(214, 218, 222)));
    const HGDIOBJ oldBrush = SelectObject(dc, fill.Get());
    const HGDIOBJ oldPen = SelectObject(dc, edge.Get());
    // For size 32 the inset is 4 on each side, so the square runs from x+4 to x+28 with a corner
    // ellipse of 8.
    const int inset = size / 8;
    RoundRect(dc, x + inset, y + inset, x + size - inset, y + size - inset, size / 4, size / 4);
    SelectObject(dc, oldPen);
    SelectObject(dc, oldBrush);
}

} // namespace

// GetKeyState sets the high bit of its SHORT for a pressed key, so a negative value means the
// button is down. RunLink indexes the model without a check and relies on RunAt to pass only link
// indices; both members are callables that can be replaced.
LinkGroupView::LinkGroupView()
    : IsLeftButtonDown([] { return GetKeyState(VK_LBUTTON) < 0; }),
      RunLink([this](int index) { mModel->GetLinks()[index]->Run(); }) {}

int LinkGroupView::LinkCount() const {
    return mModel == nullptr ? 0 : static_cast<int>(mModel->GetLinks().size());
}

G::Rect LinkGroupView::Bounds() const {
    return FromRECT(mBounds);
}

void LinkGroupView::ReloadFromModel() {
    if (mModel == nullptr) {
        return;
    }
    const LinkGroupSettings& settings = mModel->GetSettings();
    mColumns = settings.Column();
    // Room for a title is kept only when the title text is not empty; GetTitleRectOrPlace asks for
    // that room regardless.
    mMetrics = G::WithTitle(mMetrics, !settings.Title().empty());
    mCellSize = G::CellSizeFor(settings.IsLargeIcon(), settings.IsTitleVisible(), mMetrics);
    // The store keeps places in the design's units, the same at every density.
    mBounds.left = mMetrics.scale.Px(settings.X());
    mBounds.top = mMetrics.scale.Px(settings.Y());
    // Every cell starts as an empty rect, so LayoutCells must run before GetCellRect gives a
    // usable place.
    mCells.assign(mModel->GetLinks().size(), G::Rect{});
}

RECT LinkGroupView::GetBodyRect() const {
    return ToRECT(G::BodyOf(Bounds(), mMetrics));
}

RECT LinkGroupView::GetTitleRect() const {
    return ToRECT(G::TitleRect(Bounds(), mMetrics));
}

// The place a title would take even when the group has none, for example to put a new title on.
RECT LinkGroupView::GetTitleRectOrPlace() const {
    return ToRECT(G::TitleRect(Bounds(), G::WithTitle(mMetrics, true)));
}

bool LinkGroupView::IsOnTitle(POINT point) const {
    const RECT title = GetTitleRect();
    return PtInRect(&title, point) != FALSE;
}

RECT LinkGroupView::GetBoundsFor(int columns, int rows) const {
    return ToRECT(G::BoundsFor(Bounds(), mCellSize, columns, rows, mMetrics));
}

int LinkGroupView::GetRowCount(int columns) const {
    // Counts mCells rather than the links; the two match once ReloadFromModel has run.
    return G::RowCount(static_cast<int>(mCells.size()), columns);
}

RECT LinkGroupView::GetPreferredBounds() {
    const int columns = G::PreferredColumns(mColumns);
    return GetBoundsFor(columns, GetRowCount(columns));
}

void LinkGroupView::GetColumnsAndRows(int& columns, int& rows) const {
    // The columns that fit the current width, with the rows following from the cell count; a
    // resize's end snaps the card to these.
    columns = G::ColumnsForWidth(Bounds(), mCellSize, mMetrics);
    rows = GetRowCount(columns);
}

void LinkGroupView::LayoutCells() {
    int columns = 0;
    int rows = 0;
    GetColumnsAndRows(columns, rows);
    for (std::size_t i = 0; i < mCells.size(); ++i) {
        // Cells are kept relative to the card's area, so moving the card needs no relayout and
        // only a change in the number of columns does.
        mCells[i] = G::CellInArea(static_cast<int>(i), columns, mCellSize);
    }
}

RECT LinkGroupView::GetCellRect(int index) const {
    // index must lie in mCells; nothing checks it here.
    return ToRECT(G::CellOnPanel(Bounds(), mCells[index], mMetrics));
}

int LinkGroupView::GetLinkIndexByPos(const POINT& point, int& side) const {
    // Callers add side to the index to choose an insertion point, before or after the cell under
    // the point.
    return G::LinkIndexAt(mCells, Bounds(), mCellSize, FromPOINT(point), side, mMetrics);
}

void LinkGroupView::SetBounds(const RECT& bounds) {
    ElementViewBase::SetBounds(bounds);
    if (mModel != nullptr) {
        // Each setter tells the root model, which marks itself changed.
        LinkGroupSettings& settings = mModel->GetSettings();
        // Pixels go back to design units so the stored place is the same at every density.
        settings.SetX(mMetrics.scale.Design(bounds.left));
        settings.SetY(mMetrics.scale.Design(bounds.top));
    }
}

void LinkGroupView::ResizeToContent() {
    // The order matters: ReloadFromModel resets mCells to the new count, the preferred bounds take
    // their rows from it, and LayoutCells then uses the new width.
    ReloadFromModel();
    SetBounds(GetPreferredBounds());
    LayoutCells();
    RequestRepaint();
}

void LinkGroupView::Click(const ViewMouseArgs* /*args*/) {
    // Whatever is hovered runs; RunAt ignores indices that are no shortcut, such as none or the
    // slot past the last cell.
    RunAt(mHoverIndex);
}

void LinkGroupView::RunAt(int index) {
    if (IsLinkIndex(index) && RunLink) {
        LOG_INF("LinkGroupView::RunAt", L"Running " << mModel->GetLinks()[static_cast<std::size_t>(index)]->FileName());
        RunLink(index);
    }
}

void LinkGroupView::PaintMatchedCell(TCanvas& canvas, const RECT& cell, bool selected) const {
    const int corner = mMetrics.scale.Px(ChipCorner);
    // A selected chip gets a ring of RingWidth scaled (3 px at 150%); any other chip gets one
    // scaled design pixel, but never less than one device pixel.
    const int edge = selected ? mMetrics.scale.Px(RingWidth) : std::max(1, mMetrics.scale.Px(1));
    canvas.SetPenStyle(TPenStyle::psClear);
    canvas.SetBrushStyle(TBrushStyle::bsSolid);
    // The edge is the outer chip showing around the inner one.
    canvas.SetBrushColor(selected ? SelectedRing : MatchedEdge);
    // With the clear pen GDI fills one pixel short on the right and bottom, hence the +1 that
    // covers the whole cell.
    canvas.RoundRect(cell.left, cell.top, cell.right + 1, cell.bottom + 1, corner, corner);
    canvas.SetBrushColor(selected ? SelectedFill : MatchedFill);
    // The inner chip is inset by the edge width, and its corner shrinks by the same amount but
    // stays at least 1: a corner of 8 and an edge of 2 give 6.
    canvas.RoundRect(cell.left + edge, cell.top + edge, cell.right + 1 - edge, cell.bottom + 1 - edge,
                     std::max(1, corner - edge), std::max(1, corner - edge));
    // Puts back the clear brush that PaintContents set before its loop.
    canvas.SetBrushStyle(TBrushStyle::bsClear);
}

LinkGroupView::Mark LinkGroupView::GetMark(int index) const {
    // Indices past the marks, including every index when no search has given any, count as Normal.
    return index >= 0 && index < static_cast<int>(mMarks.size()) ? mMarks[static_cast<std::size_t>(index)]
                                                                 : Mark::Normal;
}

void LinkGroupView::SetMarks(HWND window, std::vector<Mark> marks, int selected) {
    // The loop covers both the old and the new lists, reading missing entries as Normal. For
    // example, old [Matched, Dimmed] and new [Matched] with the selection going from 0 to -1
    // repaints cell 0, whose selection changed, and cell 1, which went from Dimmed to Normal.
    const std::size_t reach = std::max(marks.size(), mMarks.size());
    std::vector<int> changed;
    for (std::size_t i = 0; i < reach; ++i) {
        const Mark before = i < mMarks.size() ? mMarks[i] : Mark::Normal;
        const Mark after = i < marks.size() ? marks[i] : Mark::Normal;
        const int index = static_cast<int>(i);
        if (before != after || (index == mSelected) != (index == selected)) {
            changed.push_back(index);
        }
    }
    // A selection at or past reach is never visited by the loop, so it is added here when the
    // selection moved; for example, no marks and a selection going from -1 to 3 adds 3.
    if (mSelected >= static_cast<int>(reach) || selected >= static_cast<int>(reach)) {
        for (const int index : {mSelected, selected}) {
            if (index >= static_cast<int>(reach) && mSelected != selected) {
                changed.push_back(index);
            }
        }
    }
    // The new state is stored first; the invalidations only queue repaints, which read it later.
    // Indices without a cell, such as -1, are skipped.
    mMarks = std::move(marks);
    mSelected = selected;
    for (const int index : changed) {
        if (index >= 0 && index < static_cast<int>(mCells.size())) {
            InvalidateIn(window, GetCellRect(index));
        }
    }
}

void LinkGroupView::SetGroupFocused(HWND window, bool focused) {
    // Repaints the body only when the focus state actually changes.
    if (focused != mGroupFocused) {
        mGroupFocused = focused;
        InvalidateIn(window, GetBodyRect());
    }
}

ContextTarget LinkGroupView::ContextTargetAt(POINT position) {
    int side = 0;
    const int index = GetLinkIndexByPos(position, side);
    // LinkIndexAt can give the slot after the last cell; a context target needs a real cell, so
    // anything outside [0, count) becomes -1.
    return ContextTarget{this, index >= 0 && index < static_cast<int>(mCells.size()) ? index : -1};
}

void LinkGroupView::DropLink(std::wstring path, POINT position) {
    if (mModel == nullptr) {
        return;
    }
    int side = 0;
    const int index = GetLinkIndexByPos(position, side);
    // Off every cell the shortcut is appended; otherwise, for example, side 1 on cell 2 inserts it
    // at 3.
    const int insertAt = index == -1 ? LinkCount() : index + side;
    // The new shortcut is named after its file name and keeps the full path.
    mModel->InsertLink(ExtractFileName(path), path, insertAt);
    ResizeToContent();
}

void LinkGroupView::MoveLink(int from, POINT point) {
    if (mModel == nullptr || !IsLinkIndex(from)) {
        return;
    }
    int side = 0;
    const int index = GetLinkIndexByPos(point, side);
    const int target = index == -1 ? LinkCount() : index + side;
    // The target is counted in the list as it stands before the move.
    mModel->MoveLink(from, target);
    ResizeToContent();
}

void LinkGroupView::RemoveLink(int index, bool deleteFile) {
    if (mModel == nullptr || !IsLinkIndex(index)) {
        return;
    }
    RequestRepaint();
    if (deleteFile) {
        // The path is read and the file removed while the index still names the entry, before
        // DeleteLink takes it out of the model.
        DeleteFileW(mModel->GetLinks()[index]->Path().c_str());
    }
    mModel->DeleteLink(index);
    // A hover past the shortened list is cleared; for example, three shortcuts with cell 2 hovered
    // become two, and the hover becomes none.
    if (mHoverIndex >= LinkCount()) {
        mHoverIndex = HoverNone;
    }
    ResizeToContent();
}

void LinkGroupView::RefreshFromModel() {
    RequestRepaint();
    ResizeToContent();
}

RECT LinkGroupView::GetPaintBounds() {
    RECT bounds = mBounds;
    // The card's bounds reach down by ReflectionHeight, scaled, and PaintOnDc skips the group when
    // an update misses this taller area.
    bounds.bottom += mMetrics.scale.Px(ReflectionHeight);
    return bounds;
}

bool LinkGroupView::GetClipRegion(HRGN region) {
    const RECT body = GetBodyRect();
    // The body's rounded shape joined with a strip that starts 5 px in from each side and runs
    // from 1 px above the bottom to 2 px below it. The result goes into the caller's region, and
    // the two temporary regions are freed on return.
    UniqueRegion rounded(
        CreateRoundRectRgn(body.left, body.top, body.right, body.bottom, mMetrics.corner, mMetrics.corner));
    const Tessel::Common::DisplayScale& scale = mMetrics.scale;
    UniqueRegion bottomEdge(CreateRectRgn(body.left + scale.Px(5), body.bottom - scale.Px(1), body.right - scale.Px(5),
                                          body.bottom + scale.Px(2)));
    CombineRgn(region, rounded.Get(), bottomEdge.Get(), RGN_OR);
    return true;
}

void LinkGroupView::PaintOnDc(HDC dc, const RECT* update) {
    const RECT paintBounds = GetPaintBounds();
    RECT overlap;
    // A null update means the whole group is painted.
    if (update != nullptr && !IntersectRect(&overlap, &paintBounds, update)) {
        return;
    }
    // SaveDC and RestoreDC undo the clip made below; the braces end the canvas's life before
    // RestoreDC runs.
    const int saved = SaveDC(dc);
    {
        TCanvas canvas(dc);
        // Regions are built in client coordinates; the device may have its origin elsewhere.
        POINT origin{0, 0};
        // LPtoDP gives the device position of logical (0,0), and the region is shifted by it
        // because clip regions are in device coordinates.
        LPtoDP(dc, &origin, 1);
        RECT body = GetBodyRect();
        UniqueRegion region(
            CreateRoundRectRgn(body.left, body.top, body.right, body.bottom, mMetrics.corner, mMetrics.corner));
        if (OnDecorate) {
            // OnDecorate runs before the rounded clip is selected, so it can draw outside the
            // body.
            OnDecorate(&canvas, body);
        }
        OffsetRgn(region.Get(), origin.x, origin.y);
        // RGN_AND keeps any clip the caller had already set.
        ExtSelectClipRgn(dc, region.Get(), RGN_AND);
        // The background source is asked once, on the first paint, and then dropped; its picture
        // stays in mBackground.
        if (mBackgroundSource) {
            mBackground = mBackgroundSource();
            mBackgroundSource = nullptr;
        }
        if (mBackground != nullptr) {
            canvas.StretchDraw(body, *mBackground);
        }
        PaintContents(dc, update);
        if (mGroupFocused) {
            // Inside the card's clip: the ring follows its rounded corners.
            const int ring = mMetrics.scale.Px(RingWidth);
            UniquePen pen(CreatePen(PS_INSIDEFRAME, ring, SelectedRing));
            const HGDIOBJ oldPen = SelectObject(dc, pen.Get());
            const HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
            RoundRect(dc, body.left, body.top, body.right, body.bottom, mMetrics.corner, mMetrics.corner);
            SelectObject(dc, oldBrush);
            SelectObject(dc, oldPen);
        }
    }
    RestoreDC(dc, saved);
}

void LinkGroupView::PaintContents(HDC dc, const RECT* update) {
    if (mModel == nullptr) {
        return;
    }
    const LinkGroupSettings& settings = mModel->GetSettings();
    const auto& links = mModel->GetLinks();
    // The lesser of the two counts keeps indexing safe if the model changed without a
    // ReloadFromModel.
    const int count = static_cast<int>(std::min(links.size(), mCells.size()));
    // Feedback is drawn on the hovered cell only: without one the button's state is not asked.
    const RECT hoverArea = HoverArea(mHoverIndex);
    // FeedbackState gives 0 with the button up, 1 with it down, and 2 during a shortcut drag.
    const int feedback = IsRectEmpty(&hoverArea) ? 0 : FeedbackState();
    const bool leftButton = feedback != 0;
    const bool linkDrag = feedback == 2;
    const HBRUSH gray = static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH));
    const HBRUSH white = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    const bool small = !settings.IsLargeIcon();
    const G::Point iconOffset = G::IconOffset(mCellSize, settings.IsLargeIcon(), settings.IsTitleVisible(), mMetrics);

    TCanvas canvas(dc);
    canvas.SetDpi(mMetrics.scale.Dpi());
    canvas.SetBrushStyle(TBrushStyle::bsClear);
    PaintTitle(dc, update);
    canvas.SetFontColor(small ? RGB(50, 50, 50) : RGB(100, 100, 100));

    for (int i = 0; i < count; ++i) {
        const RECT cell = GetCellRect(i);
        // Only the cells the repaint touches are drawn (with the insertion bar left of a cell).
        const RECT reach{cell.left - mMetrics.insertionBarWidth, cell.top, cell.right, cell.bottom};
        RECT overlap;
        if (update != nullptr && !IntersectRect(&overlap, &reach, update)) {
            continue;
        }
        RECT textCell = cell;
        const Mark mark = GetMark(i);
        if (mSelected == i || mark == Mark::Matched) {
            // The chip goes down first so that the hover frame, the icon and the name paint over
            // it.
            PaintMatchedCell(canvas, cell, mSelected == i);
        }
        const int frame = mMetrics.scale.Px(2);
        // With the button up the hovered cell gets a 2-px gray frame around a white inside; a
        // selected cell keeps its chip and only the text area shrinks.
        if (!leftButton && mHoverIndex == i) {
            if (mSelected != i) {
                FillRect(dc, &cell, gray);
                InflateRect(&textCell, -frame, -frame);
                FillRect(dc, &textCell, white);
            } else {
                InflateRect(&textCell, -frame, -frame);
            }
        } else if (linkDrag) {
            // The slot past the last cell puts its bar on the last cell, at the side mHoverSide
            // gives.
            const bool atEnd = i == count - 1 && mHoverIndex == count;
            if (mHoverIndex == i || atEnd) {
                const RECT bar = ToRECT(G::InsertionBar(FromRECT(cell), mHoverSide, mMetrics));
                FillRect(dc, &bar, gray);
            }
        }

        LinkItemModel* link = &*links[i];
        const int iconX = cell.left + iconOffset.x;
        const int iconY = cell.top + iconOffset.y;
        // OnLinkWithoutLook runs on every paint of such a cell until its look arrives; the cell
        // shows the placeholder and no name.
        if (!link->HasLook()) {
            if (OnLinkWithoutLook) {
                OnLinkWithoutLook(link);
            }
            PaintPlaceholder(dc, iconX, iconY, small ? mMetrics.smallIconSize : mMetrics.largeIconSize);
            continue;
        }
        // A shortcut the search passed over shows faintly: the matches stand out at a glance.
        const bool dimmed = mark == Mark::Dimmed && mSelected != i;
        (small ? link->SmallIconRef() : link->LargeIconRef()).Draw(dc, iconX, iconY, dimmed ? DimmedOpacity : 255);
        if (dimmed) {
            canvas.SetFontColor(DimmedTextColor);
        } else if (mark == Mark::Matched || mSelected == i) {
            canvas.SetFontColor(MatchedTextColor);
        } else {
            canvas.SetFontColor(small ? RGB(50, 50, 50) : RGB(100, 100, 100));
        }

        // Names are plain text: "&" is a character, not an accelerator mark.
        if (small || settings.IsTitleVisible()) {
            RECT text = ToRECT(G::NameRect(FromRECT(textCell), mCellSize, settings.IsLargeIcon(),
                                           settings.IsTitleVisible(), mMetrics));
            canvas.TextRect(text, CaptionOf(*link),
                            (small ? 0 : DT_CENTER) | DT_END_ELLIPSIS | DT_NOPREFIX | DT_SINGLELINE);
        }
    }
}

void LinkGroupView::PaintTitle(HDC dc, const RECT* update) const {
    // mModel must be set; PaintContents calls this only after its own check.
    const std::wstring& title = mModel->GetSettings().Title();
    const RECT rect = GetTitleRect();
    RECT overlap;
    // Skipped for an empty title, for a rect with no room (no title room was kept), or when the
    // update misses the title.
    if (title.empty() || IsRectEmpty(&rect) || (update != nullptr && !IntersectRect(&overlap, &rect, update))) {
        return;
    }
    // The cells' own colour, a step darker and bold: the group's name reads before its contents.
    // Plain text ("&" is a character); a title longer than the card ends in an ellipsis.
    TCanvas canvas(dc);
    canvas.SetDpi(mMetrics.scale.Dpi());
    canvas.SetBrushStyle(TBrushStyle::bsClear);
    canvas.SetFontBold(true);
    canvas.SetFontSize(TitlePoints);
    canvas.SetFontColor(TitleTextColor);
    canvas.TextRect(rect, title, DT_LEFT | DT_VCENTER | DT_END_ELLIPSIS | DT_NOPREFIX | DT_SINGLELINE);
}

void LinkGroupView::InvalidateCell(HWND window, int index) {
    // Unlike GetCellRect, this accepts any index and ignores those without a cell.
    if (index >= 0 && index < static_cast<int>(mCells.size())) {
        InvalidateIn(window, GetCellRect(index));
    }
}

int LinkGroupView::FeedbackState() const {
    // An empty IsLeftButtonDown counts as the button being up.
    const bool leftButton = IsLeftButtonDown && IsLeftButtonDown();
    if (!leftButton) {
        return 0;
    }
    const bool linkDrag = mDragDropManager != nullptr && mDragDropManager->IsDraggingShortcut();
    return linkDrag ? 2 : 1;
}

void LinkGroupView::CheckFeedbackState() {
    // Without a hovered cell nothing shows the state (and asking for the button's state costs a
    // call to the system per group); a cell that gets the hover is repainted anyway.
    const RECT area = HoverArea(mHoverIndex);
    if (IsRectEmpty(&area)) {
        return;
    }
    const int state = FeedbackState();
    // mFeedbackState holds the state last seen, so the hover area is repainted only when that
    // state changes.
    if (state != mFeedbackState) {
        mFeedbackState = state;
        InvalidateIn(nullptr, area);
    }
}

bool LinkGroupView::UpdateHover(POINT point) {
    // side goes in as the last value and comes back updated; only a change of index is reported,
    // so callers that care about the side repaint anyway.
    int side = mHoverSide;
    const int index = GetLinkIndexByPos(point, side);
    mHoverSide = side;
    const bool changed = index != mHoverIndex;
    mHoverIndex = index;
    return changed;
}

RECT LinkGroupView::HoverArea(int index) const {
    const int count = static_cast<int>(mCells.size());
    // index == count is the slot past the last cell; for three cells, index 3 gives cell 2's rect
    // widened left. Any index below 0 or above count, or a group with no cells, gives an empty
    // rect.
    if (count == 0 || index < 0 || index > count) {
        return RECT{0, 0, 0, 0};
    }
    // Past the last cell the insertion bar stands at the last cell's right edge.
    RECT area = GetCellRect(std::min(index, count - 1));
    area.left -= mMetrics.insertionBarWidth;
    return area;
}

void LinkGroupView::InvalidateHover(HWND window, int previous) const {
    // Both the old and the new areas are repainted; an index with an empty area is skipped.
    for (const int index : {previous, mHoverIndex}) {
        const RECT area = HoverArea(index);
        if (!IsRectEmpty(&area)) {
            InvalidateIn(window, area);
        }
    }
}

void LinkGroupView::MouseEnter(const ViewMouseArgs* args) {
    // Entering straight onto a cell is a move onto it: its feedback and its tooltip show.
    MouseMove(args);
}

void LinkGroupView::MouseMove(const ViewMouseArgs* args) {
    const int previous = mHoverIndex;
    // Staying on the same cell changes nothing, so the tooltip is shown only when the hover
    // reaches a new cell.
    if (!UpdateHover(args->position)) {
        return;
    }
    InvalidateHover(args->window, previous);
    // Off every shortcut the tooltip is left as it is.
    if (!IsLinkIndex(mHoverIndex)) {
        return;
    }
    LinkItemModel* link = &*mModel->GetLinks()[mHoverIndex];
    // A shortcut whose name has not arrived yet has no tooltip to show.
    if (link->IsShowingToolTip() && link->HasLook()) {
        if (OnShowToolTip) {
            std::wstring text = CaptionOf(*link);
            const RECT cell = GetCellRect(mHoverIndex);
            // The tooltip is anchored at the cell's left edge, ToolTipRise design units above the
            // card's top.
            OnShowToolTip(this, text, POINT{cell.left, mBounds.top - mMetrics.scale.Px(ToolTipRise)});
        }
    } else if (OnHideToolTip) {
        OnHideToolTip();
    }
}

void LinkGroupView::MouseLeave(const ViewMouseArgs* args) {
    const int previous = mHoverIndex;
    mHoverIndex = HoverNone;
    InvalidateHover(args->window, previous);
    if (OnHideToolTip) {
        OnHideToolTip();
    }
}

void LinkGroupView::DragEnter(const ViewDragArgs* args) {
    const int previous = mHoverIndex;
    // The side may change within one cell, so the bar's cells are repainted on every move.
    UpdateHover(args->position);
    InvalidateHover(args->window, previous);
}

void LinkGroupView::DragOver(const ViewDragArgs* args) {
    DragEnter(args);
}

void LinkGroupView::DragLeave(const ViewDragArgs* args) {
    const int previous = mHoverIndex;
    mHoverIndex = HoverNone;
    InvalidateHover(args->window, previous);
}

int LinkGroupView::GetDragMode() const {
    // None or link when there is no manager or another group is being dragged; otherwise the kind
    // of drag the manager holds decides.
    if (mDragDropManager == nullptr || mDragDropManager->DraggedGroup() != this) {
        return DragModeNoneOrLink;
    }
    return mDragDropManager->Get<GroupResizeDrag>() != nullptr ? DragModeResize : DragModeMove;
}

void LinkGroupView::BeginDrag(const ViewDragArgs* args) {
    if (mDragDropManager == nullptr) {
        return;
    }
    const POINT p = args->position;
    // A move or resize zone starts a drag of the whole group from its bounds and the point;
    // anywhere else, the shortcut under the point is dragged.
    switch (G::ZoneAt(Bounds(), FromPOINT(p), mMetrics)) {
    case G::DragZone::Move:
        mDragDropManager->Begin(GroupMoveDrag{this, GetBounds(), p});
        return;
    case G::DragZone::Resize:
        mDragDropManager->Begin(GroupResizeDrag{this, GetBounds(), p});
        return;
    case G::DragZone::Other:
        break;
    }
    int side = 0;
    const int index = GetLinkIndexByPos(p, side);
    if (!IsLinkIndex(index)) {
        return;
    }
    LinkItemModel* link = &*mModel->GetLinks()[index];
    LinkMoveDrag drag;
    drag.group = this;
    drag.index = index;
    drag.path = link->Path();
    // The drag icon comes from the loaded look when there is one, and otherwise is loaded from the
    // shortcut's path.
    drag.icon = link->HasLook() ? link->LargeIconRef().MakeIconHandle() : LinkItemModel::LoadIcon(link->Path(), false);
    drag.position = p;
    // The drag image always has the large icon's size, whatever size the group shows.
    drag.imageSize = SIZE{mMetrics.largeIconSize, mMetrics.largeIconSize};
    mDragDropManager->Begin(std::move(drag));
}

bool LinkGroupView::DragTo(const ViewDragArgs* args) {
    if (mDragDropManager == nullptr) {
        return false;
    }
    // The whole offset since the drag began is applied to the starting bounds, not step by step: a
    // start at (10,10) and a pointer now at (25,40) give (15,30).
    const auto movedBy = [&](const RECT& startBounds, POINT startPoint, auto change) {
        SetBounds(ToRECT(
            change(FromRECT(startBounds), args->position.x - startPoint.x, args->position.y - startPoint.y, mMetrics)));
    };
    // Only the group being dragged responds; true tells the caller that the move was taken.
    if (const auto* move = mDragDropManager->Get<GroupMoveDrag>(); move != nullptr && move->group == this) {
        movedBy(move->startBounds, move->startPoint, G::MovedBy);
        return true;
    }
    if (const auto* resize = mDragDropManager->Get<GroupResizeDrag>(); resize != nullptr && resize->group == this) {
        LayoutCells();
        movedBy(resize->startBounds, resize->startPoint, G::ResizedBy);
        return true;
    }
    return false;
}

void LinkGroupView::EndDrag(const ViewDragArgs* /*args*/) {
    // The mode is read before ResetDrag clears the manager's drag.
    const int mode = GetDragMode();
    if (mode == DragModeNoneOrLink) {
        return;
    }
    mDragDropManager->ResetDrag();
    // A resize ends by snapping the card to the whole columns and rows that fit its width, and by
    // keeping that column count.
    if (mode == DragModeResize) {
        int columns = 0;
        int rows = 0;
        GetColumnsAndRows(columns, rows);
        mColumns = columns;
        SetBounds(GetBoundsFor(columns, rows));
        LayoutCells();
    }
    if (mModel != nullptr) {
        // The column count and the position are stored in design units.
        LinkGroupSettings& settings = mModel->GetSettings();
        settings.SetColumn(mColumns);
        settings.SetX(mMetrics.scale.Design(mBounds.left));
        settings.SetY(mMetrics.scale.Design(mBounds.top));
    }
}
