#pragma once

#include "layout/GroupGeometry.h"
#include "views/LinkGroupView.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class DragDropManager;
class LinkGroupModel;
class PanelModel;
class PanelView;
class TBitmap;

// The panel's group views: made for the model's groups, shown by the root view (which only
// points at them), and let go of when their group goes. Each view has an id of its own that no
// later view of the run gets, so that whoever keeps one (a menu, a screen reader) finds out that
// its group is gone instead of meeting another group made at the same address.
class GroupViews {
public:
    using Id = std::uint64_t;
    // What every view asks of the panel.
    struct Hooks {
        std::function<void(IElementView* view)> invalidate;
        std::function<void(TCanvas* canvas, RECT& body)> decorate;
        std::function<void(LinkGroupView* group, std::wstring& text, POINT point)> showToolTip;
        std::function<void()> hideToolTip;
        std::function<void(LinkItemModel* link)> linkWithoutLook;
        // The card picture of a background index, loaded when a card is first drawn.
        std::function<const TBitmap&(int backgroundIndex)> background;
    };

    GroupViews(PanelView& root, DragDropManager& drag) : mRoot(root), mDrag(drag) {}
    GroupViews(const GroupViews&) = delete;
    GroupViews& operator=(const GroupViews&) = delete;

    void SetHooks(Hooks hooks) { mHooks = std::move(hooks); }
    // The card metrics of the display scale, for the views there are and those to come.
    void SetMetrics(const GroupGeometry::Metrics& metrics);
    // Called with every view about to go, before it goes: whoever points at it lets go.
    void OnForget(std::function<void(LinkGroupView* view)> forget) { mForgetters.push_back(std::move(forget)); }

    // Makes the view of group and shows it on top of the others (not laid out yet).
    LinkGroupView* Add(LinkGroupModel* group);
    // Shows the groups on top of the others, laid out; their shortcuts, for their looks.
    std::vector<LinkItemModel*> AddAll(const std::vector<LinkGroupModel*>& groups);
    // Shows every group of the model that way.
    void AddAll(const PanelModel& model);
    // Shows a new group moved by offset from where it starts, laid out.
    LinkGroupView* AddAt(LinkGroupModel* group, POINT offset);
    // Where the add button puts its next group (design pixels): each one a step further.
    POINT NextCascade();
    // Removes the view; the group stays in the model.
    void Remove(LinkGroupView* view);
    // Removes every view.
    void Clear();

    const std::vector<std::unique_ptr<LinkGroupView>>& All() const { return mViews; }
    std::size_t Count() const { return mViews.size(); }
    // The view's id; 0 for a view that is not (or no longer) one of these.
    Id IdOf(const LinkGroupView* view) const;
    // The view with that id while it exists; null otherwise.
    LinkGroupView* Find(Id id) const;
    LinkGroupView* ViewOf(const LinkGroupModel* group) const;
    // The views in the order Tab visits them and screen readers list them: by rows, then columns.
    std::vector<LinkGroupView*> InReadingOrder() const;
    // The view at that place of the reading order, null out of range; and back (-1 for none).
    LinkGroupView* AtReadingPosition(int position) const;
    int ReadingPositionOf(const LinkGroupView* view) const;

private:
    PanelView& mRoot;
    DragDropManager& mDrag;
    Hooks mHooks;
    GroupGeometry::Metrics mMetrics = GroupGeometry::MetricsFor(Tessel::Common::DisplayScale());
    std::vector<std::unique_ptr<LinkGroupView>> mViews;
    // The id of each view, by its place in mViews.
    std::vector<Id> mIds;
    Id mLastId = 0;
    POINT mCascade{20, 20};
    std::vector<std::function<void(LinkGroupView*)>> mForgetters;
};
