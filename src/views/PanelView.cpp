/*
 * Keeps the panel's background, groups and empty-panel hint rendered in an off-screen picture and
 * routes input to the group under the pointer. Each paint re-renders only what is stale and copies
 * it to the window. What is stale is either everything (mAllStale) or a GDI region built up from
 * the rectangles given to MarkStale. Groups report their own changes through the OnInvalidateRect
 * callback set in AddChild, which leads to Invalidate. Mouse and drag events go to the topmost
 * child found by HitTest, and ChangeHoverChild turns hover changes into leave/enter pairs. Drags
 * are read from the DragDropManager. A dragged group is repainted where it was and where it went,
 * while a dragged shortcut's icon floats above the picture and is drawn after the copy.
 */
#include "views/PanelView.h"

#include "foundation/win32/FunctionTrace.h"
#include "graphics/Canvas.h"
#include "graphics/Graphic.h"
#include "views/DragDropManager.h"
#include "views/LinkGroupView.h"

#include <algorithm>

// The background lies under every part of the panel, so all of the picture goes stale.
void PanelView::SetBackground(const TGraphic* background) {
    mBackground = background;
    InvalidateAll();
}

// The scale only changes how the empty-panel hint is drawn (its DPI and rise), so an equal scale
// keeps the picture.
void PanelView::SetScale(Tessel::Common::DisplayScale scale) {
    if (scale != mScale) {
        mScale = scale;
        InvalidateAll();
    }
}

void PanelView::SetHintText(const std::wstring& text) {
    if (text != mHintText) {
        mHintText = text;
        InvalidateAll();
    }
}

// The callback holds this panel's pointer; RemoveChild clears it again. The new child's paint
// bounds go stale so it shows up at the next refresh.
void PanelView::AddChild(IElementView* child) {
    mChildren.push_back(child);
    child->OnInvalidateRect = [this](HWND window, const RECT& rect) { Invalidate(window, rect); };
    MarkStale(child->GetPaintBounds());
}

// The rectangle must be in the stale set before the window's paint runs, or RefreshPicture would
// copy old pixels. Passing FALSE skips erasing, since the paint covers the area with the picture
// anyway. With a null window only the picture is marked stale.
void PanelView::Invalidate(HWND window, const RECT& rect) {
    MarkStale(rect);
    if (OnPictureInvalidated) {
        OnPictureInvalidated(rect);
    }
    if (window != nullptr) {
        InvalidateRect(window, &rect, FALSE);
    }
}

// Only a flag is set; any stale region is dropped at the next RefreshPicture.
void PanelView::InvalidateAll() {
    mAllStale = true;
}

// Empty rectangles add nothing, and once everything is stale a region is not needed. For example,
// {0,0,10,10} followed by {5,5,20,20} leaves a region that is their union, with a bounding box of
// {0,0,20,20}.
void PanelView::MarkStale(const RECT& rect) {
    if (mAllStale || IsRectEmpty(&rect)) {
        return;
    }
    // The first stale rectangle starts the region. If it cannot be created, the code falls back to
    // re-rendering everything.
    if (!mStale) {
        mStale.Reset(CreateRectRgnIndirect(&rect));
        if (!mStale) {
            mAllStale = true;
        }
        return;
    }
    Tessel::Common::UniqueRegion added(CreateRectRgnIndirect(&rect));
    if (!added || CombineRgn(mStale.Get(), mStale.Get(), added.Get(), RGN_OR) == ERROR) {
        // Without a region nothing is known about what is stale: all of it is.
        mAllStale = true;
    }
}

// The search runs from the back of the list because the last child is painted on top. The root is
// returned when no child is hit, so the result is never null; ChildAt turns it back into null.
IElementView* PanelView::HitTest(int x, int y) {
    for (auto it = mChildren.rbegin(); it != mChildren.rend(); ++it) {
        if (IElementView* hit = (*it)->HitTest(x, y)) {
            return hit;
        }
    }
    return this;
}

IElementView* PanelView::ChildAt(POINT position) {
    IElementView* child = HitTest(position.x, position.y);
    return child == static_cast<IElementView*>(this) ? nullptr : child;
}

void PanelView::Click(const ViewMouseArgs* args) {
    if (IElementView* child = ChildAt(args->position)) {
        child->Click(args);
    }
}

bool PanelView::ChangeHoverChild(IElementView* child, const std::function<void(IElementView*)>& leave,
                                 const std::function<void(IElementView*)>& enter) {
    if (child == mHoverChild) {
        return false;
    }
    if (mHoverChild != nullptr) {
        leave(mHoverChild);
    }
    mHoverChild = child;
    if (child != nullptr) {
        enter(child);
    }
    return true;
}

// The root itself can become the hovered element over empty space, so it hears MouseEnter and
// MouseLeave too. MouseMove is not forwarded to the root, because that would call this method
// again.
void PanelView::MouseMove(const ViewMouseArgs* args) {
    IElementView* child = HitTest(args->position.x, args->position.y);
    ChangeHoverChild(
        child, [args](IElementView* view) { view->MouseLeave(args); },
        [args](IElementView* view) { view->MouseEnter(args); });
    if (child != nullptr && child != static_cast<IElementView*>(this)) {
        child->MouseMove(args);
    }
}

void PanelView::BeginDrag(const ViewDragArgs* args) {
    if (IElementView* child = ChildAt(args->position)) {
        child->BeginDrag(args);
    }
}

void PanelView::DropLink(std::wstring path, POINT position) {
    if (IElementView* child = ChildAt(position)) {
        child->DropLink(std::move(path), position);
    }
}

// An empty ContextTarget stands for the panel itself.
ContextTarget PanelView::ContextTargetAt(POINT position) {
    IElementView* child = ChildAt(position);
    return child != nullptr ? child->ContextTargetAt(position) : ContextTarget{};
}

void PanelView::LayoutContent() {
    for (IElementView* child : mChildren) {
        child->LayoutContent();
    }
    InvalidateAll();
}

// Unlike LayoutContent, each child is first given its preferred bounds, so its cells are laid out
// for its new size.
void PanelView::UpdateLayout() {
    TRACE_FUNCTION("PanelView::UpdateLayout");
    for (IElementView* child : mChildren) {
        child->SetBounds(child->GetPreferredBounds());
        child->LayoutContent();
    }
    InvalidateAll();
}

void PanelView::SetBounds(const RECT& bounds) {
    const SIZE before = mPicture.GetSize();
    ElementViewBase::SetBounds(bounds);
    const int width = bounds.right - bounds.left;
    const int height = bounds.bottom - bounds.top;
    mPicture.SetSize(width, height);
    // The background is stretched or centred for the size: a new size is a new picture.
    if (width != before.cx || height != before.cy) {
        InvalidateAll();
    }
}

// std::next(it).base() is the forward iterator of the same element. For children [A,B,C] with the
// point over A and B, the loop meets B first, and the list becomes [A,C,B]. Only B's area is
// marked stale.
IElementView* PanelView::BringToFront(int x, int y) {
    for (auto it = mChildren.rbegin(); it != mChildren.rend(); ++it) {
        if ((*it)->HitTest(x, y) != nullptr) {
            IElementView* child = *it;
            mChildren.erase(std::next(it).base());
            mChildren.push_back(child);
            // Now on top of the groups it overlaps.
            MarkStale(child->GetPaintBounds());
            return child;
        }
    }
    return nullptr;
}

// The layout is redone even when the child was not in the list.
void PanelView::RemoveChild(IElementView* child) {
    const auto it = std::find(mChildren.begin(), mChildren.end(), child);
    if (it != mChildren.end()) {
        mChildren.erase(it);
        child->OnInvalidateRect = nullptr;
    }
    // The window destroys the view next: it must never hear of the pointer again.
    if (mHoverChild == child) {
        mHoverChild = nullptr;
    }
    UpdateLayout();
}

// The rectangle is centred on the drag position. A 32x32 icon at (100,100) gives {84,84,116,116}.
RECT PanelView::DragImageRect(const LinkMoveDrag& drag) {
    const POINT p = drag.position;
    const SIZE s = drag.imageSize;
    return RECT{p.x - s.cx / 2, p.y - s.cy / 2, p.x + s.cx / 2, p.y + s.cy / 2};
}

// For a group drag, its bounds are invalidated both before and after it moves, so the area it left
// and the area it now covers both repaint. The floating shortcut image is never part of the
// picture, so its old and new rectangles are not marked stale here.
bool PanelView::DragTo(const ViewDragArgs* args) {
    if (mDragDropManager == nullptr || !mDragDropManager->IsDragging()) {
        return false;
    }
    if (LinkGroupView* source = mDragDropManager->DraggedGroup()) {
        Invalidate(args->window, source->GetPaintBounds());
        source->DragTo(args);
        Invalidate(args->window, source->GetPaintBounds());
    } else if (LinkMoveDrag* link = mDragDropManager->Get<LinkMoveDrag>()) {
        InvalidateIn(args->window, DragImageRect(*link));
        link->position = args->position;
        InvalidateIn(args->window, DragImageRect(*link));
    }
    // A child that has just become hovered gets DragEnter instead of DragOver on this move.
    // UpdateWindow then paints the pending area at once, so the feedback keeps up with the
    // pointer.
    IElementView* child = HitTest(args->position.x, args->position.y);
    const bool changed = ChangeHoverChild(
        child, [args](IElementView* view) { view->DragLeave(args); },
        [args](IElementView* view) { view->DragEnter(args); });
    if (!changed && child != nullptr) {
        child->DragOver(args);
    }
    if (args->window != nullptr) {
        UpdateWindow(args->window);
    }
    return true;
}

void PanelView::EndDrag(const ViewDragArgs* args) {
    if (mDragDropManager == nullptr || !mDragDropManager->IsDragging()) {
        return;
    }
    // The group is repainted around EndDrag just as around DragTo, so its final place and size are
    // drawn.
    if (LinkGroupView* source = mDragDropManager->DraggedGroup()) {
        Invalidate(args->window, source->GetPaintBounds());
        source->EndDrag(args);
        Invalidate(args->window, source->GetPaintBounds());
        if (args->window != nullptr) {
            UpdateWindow(args->window);
        }
    } else if (const LinkMoveDrag* link = mDragDropManager->Get<LinkMoveDrag>()) {
        // The source, index and path are copied before ResetDrag, and link is not touched after
        // that call.
        InvalidateIn(args->window, DragImageRect(*link));
        LinkGroupView* source = link->group;
        const int index = link->index;
        const std::wstring path = link->path;
        // The shortcut lands once; the drag is over whatever the groups do with it.
        mDragDropManager->ResetDrag();
        // A drop on empty panel space does nothing, so the shortcut stays in its group. Otherwise
        // the target group receives the path before the source group removes its entry, and
        // deleteFile is false.
        IElementView* target = HitTest(args->position.x, args->position.y);
        if (target == static_cast<IElementView*>(this)) {
            return;
        }
        if (target == static_cast<IElementView*>(source)) {
            source->MoveLink(index, args->position);
        } else {
            target->DropLink(path, args->position);
            source->RemoveLink(index, false);
        }
    }
}

void PanelView::CancelDrag(HWND window, POINT lastPosition) {
    if (mDragDropManager == nullptr || !mDragDropManager->IsDragging()) {
        return;
    }
    // A group drag ends as an ordinary EndDrag at lastPosition. A shortcut drag only has its
    // floating image erased, and nothing is dropped.
    const ViewDragArgs args{lastPosition, window};
    if (mDragDropManager->DraggedGroup() != nullptr) {
        EndDrag(&args);
    } else if (const LinkMoveDrag* link = mDragDropManager->Get<LinkMoveDrag>()) {
        InvalidateIn(window, DragImageRect(*link));
    }
    mDragDropManager->ResetDrag();
    // Hover is cleared with DragLeave so the group under the pointer drops its insertion feedback.
    // The enter callback is never called, since the new child is null.
    ChangeHoverChild(
        nullptr, [&args](IElementView* view) { view->DragLeave(&args); }, [](IElementView*) {});
}

// Once the picture's memory is released, the dirty check at the next paint or MakePicture renders
// all of it again.
void PanelView::SetKeepsPicture(bool keeps) {
    mKeepsPicture = keeps;
    if (!keeps) {
        mPicture.Release();
    }
}

void PanelView::MakePicture(HDC reference) {
    if (!mKeepsPicture) {
        return;
    }
    // A dirty picture means its pixels can no longer be relied on, so nothing already rendered can
    // be reused.
    if (mPicture.IsDirty()) {
        mAllStale = true;
    }
    if (const HDC surface = mPicture.GetDrawingDC(reference)) {
        RefreshPicture(surface);
    }
}

void PanelView::PaintOnDc(HDC dc, const RECT* update) {
    TRACE_FUNCTION("PanelView::PaintOnDc");
    const auto [width, height] = mPicture.GetSize();
    RECT area{0, 0, width, height};
    // When the update area misses the picture, only the drag image is drawn.
    if (update != nullptr && !IntersectRect(&area, &area, update)) {
        PaintDragImage(dc);
        return;
    }
    // CheckFeedbackState may mark hovered cells stale through their invalidations. It runs before
    // RefreshPicture so those cells are rendered in this same paint.
    for (IElementView* child : mChildren) {
        if (auto* group = dynamic_cast<LinkGroupView*>(child)) {
            group->CheckFeedbackState();
        }
    }
    if (mPicture.IsDirty()) {
        mAllStale = true;
    }
    const HDC surface = mKeepsPicture ? mPicture.GetDrawingDC(dc) : nullptr;
    if (surface == nullptr) {
        // No picture kept (or no memory for it): everything is drawn straight, as it would be
        // rendered.
        mAllStale = true;
        Compose(dc, area);
        PaintDragImage(dc);
        return;
    }
    RefreshPicture(surface);
    // Only the update area is copied from the surface to the window.
    BitBlt(dc, area.left, area.top, area.right - area.left, area.bottom - area.top, surface, area.left, area.top,
           SRCCOPY);
    PaintDragImage(dc);
}

void PanelView::RefreshPicture(HDC surface) {
    const auto [width, height] = mPicture.GetSize();
    std::vector<RECT> parts;
    RECT box{0, 0, width, height};
    // When everything is stale, the single part is the whole picture. An empty region returns
    // early, leaving the state as it is.
    if (mAllStale) {
        parts.push_back(box);
    } else if (mStale) {
        if (GetRgnBox(mStale.Get(), &box) == NULLREGION) {
            return;
        }
        // A few parts (a hover, an icon, a moved group) are rendered one by one; many at once
        // (icons arriving in bulk) in one pass over their bounding box, clipped to the region.
        std::vector<char> data(GetRegionData(mStale.Get(), 0, nullptr));
        const auto* region = reinterpret_cast<const RGNDATA*>(data.data());
        if (!data.empty() &&
            GetRegionData(mStale.Get(), static_cast<DWORD>(data.size()), reinterpret_cast<RGNDATA*>(data.data())) !=
                0 &&
            region->rdh.nCount <= MaxSeparateParts) {
            const auto* rects = reinterpret_cast<const RECT*>(region->Buffer);
            parts.assign(rects, rects + region->rdh.nCount);
        } else {
            parts.push_back(box);
        }
    } else {
        return;
    }
    for (const RECT& part : parts) {
        // When there are several parts, each is clipped to its own rectangle. A single part taken
        // from the region is clipped to the region, so pixels inside its box but outside the
        // region stay as they were. SaveDC and RestoreDC keep each clip from affecting the next
        // part.
        const int saved = SaveDC(surface);
        if (mAllStale || parts.size() > 1 || !mStale) {
            IntersectClipRect(surface, part.left, part.top, part.right, part.bottom);
        } else {
            ExtSelectClipRgn(surface, mStale.Get(), RGN_AND);
        }
        Compose(surface, part);
        RestoreDC(surface, saved);
    }
    mAllStale = false;
    mStale.Reset();
}

// A background smaller than the panel in either direction is stretched to fill it. Otherwise it is
// centred, and negative offsets crop it: a 1920x1080 picture on a 1600x900 panel is drawn at
// (-160,-90). Children receive the area so they can skip what lies outside it.
void PanelView::Compose(HDC dc, const RECT& area) {
    const auto [width, height] = mPicture.GetSize();
    if (mBackground != nullptr && !mBackground->Empty()) {
        TCanvas canvas(dc);
        if (mBackground->Width() < width || mBackground->Height() < height) {
            canvas.StretchDraw(RECT{0, 0, width, height}, *mBackground);
        } else {
            canvas.Draw((width - mBackground->Width()) / 2, (height - mBackground->Height()) / 2, *mBackground);
        }
    }
    for (IElementView* child : mChildren) {
        child->Paint(dc, &area);
    }
    if (mChildren.empty()) {
        PaintWhenNoGroupFound(dc);
    }
}

// This runs after the picture is copied on every paint, so the icon always stays above the groups.
void PanelView::PaintDragImage(HDC dc) {
    // The dragged shortcut floats above the picture and is never part of it.
    const LinkMoveDrag* link = mDragDropManager != nullptr ? mDragDropManager->Get<LinkMoveDrag>() : nullptr;
    if (link != nullptr && link->icon) {
        const RECT image = DragImageRect(*link);
        DrawIcon(dc, image.left, image.top, link->icon.Get());
    }
}

void PanelView::PaintWhenNoGroupFound(HDC dc) {
    TRACE_FUNCTION("PanelView::PaintWhenNoGroupFound");
    TCanvas canvas(dc);
    canvas.SetDpi(mScale.Dpi());
    canvas.SetFontSize(16);
    canvas.SetFontColor(RGB(220, 220, 220));
    canvas.SetBrushStyle(TBrushStyle::bsClear);
    RECT rect = mBounds;
    // The hint is centred in the panel's bounds and then raised by HintRise, scaled to the display
    // density.
    OffsetRect(&rect, 0, -mScale.Px(HintRise));
    canvas.TextRect(rect, mHintText, tfCenter | tfVerticalCenter | tfSingleLine | tfNoPrefix);
}
