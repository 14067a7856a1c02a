/*
 * Owns the panel's group views and gives each one a run-unique id, kept in mIds at the same index
 * as the view in mViews. Add wires a view to the hooks, loads it from its model and hands it to
 * the root; AddAll and AddAt then lay out once. Remove first tells the forgetters and the drag
 * state, then detaches the view, then frees it. The reading order is worked out afresh on each
 * call from the views' body rectangles.
 */
#include "forms/GroupViews.h"

#include "graphics/Graphic.h"
#include "model/LinkGroupModel.h"
#include "model/PanelModel.h"
#include "views/DragDropManager.h"
#include "views/PanelView.h"

#include <algorithm>

void GroupViews::SetMetrics(const GroupGeometry::Metrics& metrics) {
    // The metrics are stored as well, so views made later by Add get them too.
    mMetrics = metrics;
    for (const auto& view : mViews) {
        view->SetMetrics(metrics);
        view->ReloadFromModel();
    }
}

LinkGroupView* GroupViews::Add(LinkGroupModel* group) {
    auto view = std::make_unique<LinkGroupView>();
    // The invalidate hook is looked up when it is called, so a later SetHooks still reaches this
    // view. The other hooks are copied now, so a later SetHooks does not reach views that already
    // exist.
    view->OnInvalidate = [this](IElementView* v, bool) {
        if (mHooks.invalidate) {
            mHooks.invalidate(v);
        }
    };
    view->OnDecorate = mHooks.decorate;
    view->OnShowToolTip = mHooks.showToolTip;
    view->OnHideToolTip = mHooks.hideToolTip;
    view->OnLinkWithoutLook = mHooks.linkWithoutLook;
    if (mHooks.background) {
        // The group's background index is read each time the picture is asked for. The lambda
        // keeps the group pointer, so the group must outlive the view.
        view->SetBackgroundSource(
            [background = mHooks.background, group] { return &background(group->GetSettings().BackgroundIndex()); });
    }
    view->SetModel(group);
    view->SetMetrics(mMetrics);
    view->ReloadFromModel();
    view->SetDragDropManager(&mDrag);
    mViews.push_back(std::move(view));
    // Ids start at 1 and are only ever incremented, so no id is reused during a run and 0 can
    // stand for none.
    mIds.push_back(++mLastId);
    // Adding the view does not lay it out; AddAll and AddAt do that afterwards.
    mRoot.AddChild(mViews.back().get());
    return mViews.back().get();
}

std::vector<LinkItemModel*> GroupViews::AddAll(const std::vector<LinkGroupModel*>& groups) {
    std::vector<LinkItemModel*> links;
    for (LinkGroupModel* group : groups) {
        Add(group);
        for (const auto& link : group->GetLinks()) {
            links.push_back(link.get());
        }
    }
    // Once for all: each card's layout is its own, and a layout after each card laid out every
    // card again (40 ms of the start with 2,000 cards).
    mRoot.UpdateLayout();
    return links;
}

void GroupViews::AddAll(const PanelModel& model) {
    std::vector<LinkGroupModel*> groups;
    for (const auto& group : model.GetGroups()) {
        groups.push_back(group.get());
    }
    AddAll(groups);
}

LinkGroupView* GroupViews::AddAt(LinkGroupModel* group, POINT offset) {
    LinkGroupView* view = Add(group);
    RECT bounds = view->GetBounds();
    // The offset moves the bounds the model loaded, and the layout that follows settles the final
    // place.
    OffsetRect(&bounds, offset.x, offset.y);
    view->SetBounds(bounds);
    mRoot.UpdateLayout();
    return view;
}

POINT GroupViews::NextCascade() {
    constexpr int CascadeStep = 20;
    // The current point is returned before stepping: the first call gives (20, 20), the next (40,
    // 40), and so on without limit.
    const POINT next = mCascade;
    mCascade.x += CascadeStep;
    mCascade.y += CascadeStep;
    return next;
}

void GroupViews::Remove(LinkGroupView* view) {
    const auto found =
        std::find_if(mViews.begin(), mViews.end(), [view](const auto& held) { return held.get() == view; });
    if (found == mViews.end()) {
        return;
    }
    // Everyone who holds the view lets go while the pointer is still valid, before the view is
    // freed below.
    for (const auto& forget : mForgetters) {
        forget(view);
    }
    mDrag.Forget(view);
    // Also forgets it as the hovered child, and lays the others out again.
    mRoot.RemoveChild(view);
    // The id's index is taken from found before mViews.erase invalidates that iterator.
    mIds.erase(mIds.begin() + (found - mViews.begin()));
    mViews.erase(found);
}

void GroupViews::Clear() {
    while (!mViews.empty()) {
        // Taking views from the back means no remaining element has to shift.
        Remove(mViews.back().get());
    }
}

GroupViews::Id GroupViews::IdOf(const LinkGroupView* view) const {
    for (std::size_t i = 0; i < mViews.size(); ++i) {
        if (mViews[i].get() == view) {
            return mIds[i];
        }
    }
    return 0;
}

LinkGroupView* GroupViews::Find(Id id) const {
    const auto found = std::find(mIds.begin(), mIds.end(), id);
    return id != 0 && found != mIds.end() ? mViews[static_cast<std::size_t>(found - mIds.begin())].get() : nullptr;
}

LinkGroupView* GroupViews::ViewOf(const LinkGroupModel* group) const {
    const auto found =
        std::find_if(mViews.begin(), mViews.end(), [group](const auto& view) { return view->GetModel() == group; });
    return found != mViews.end() ? found->get() : nullptr;
}

std::vector<LinkGroupView*> GroupViews::InReadingOrder() const {
    std::vector<LinkGroupView*> groups;
    groups.reserve(mViews.size());
    for (const auto& view : mViews) {
        groups.push_back(view.get());
    }
    // Rows from the top, left to right in a row: a card whose top lies within half a cell of
    // another's is on its row.
    std::stable_sort(groups.begin(), groups.end(), [](const LinkGroupView* a, const LinkGroupView* b) {
        const RECT ra = a->GetBodyRect();
        const RECT rb = b->GetBodyRect();
        const int row = a->GetCellHeight() / 2;
        // Tops are put into bands half a cell tall. With a cell height of 40, tops 10 and 19 share
        // band 0 and are ordered by left, while tops 19 and 21 fall into bands 0 and 1 and are
        // ordered by top. std::max keeps the divisor at 1 or more, and the stable sort keeps
        // adding order for views that tie.
        if (ra.top / std::max(1, row) != rb.top / std::max(1, row)) {
            return ra.top < rb.top;
        }
        return ra.left < rb.left;
    });
    return groups;
}

LinkGroupView* GroupViews::AtReadingPosition(int position) const {
    // The order is sorted again on every call, so it always follows the current positions.
    const std::vector<LinkGroupView*> groups = InReadingOrder();
    return position >= 0 && static_cast<std::size_t>(position) < groups.size()
               ? groups[static_cast<std::size_t>(position)]
               : nullptr;
}

int GroupViews::ReadingPositionOf(const LinkGroupView* view) const {
    const std::vector<LinkGroupView*> groups = InReadingOrder();
    const auto found = std::find(groups.begin(), groups.end(), view);
    // Gives -1 for null and for a view that is not one of these.
    return view != nullptr && found != groups.end() ? static_cast<int>(found - groups.begin()) : -1;
}
