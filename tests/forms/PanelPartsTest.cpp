// Parts of the panel without its window: the group views and the mouse's drags.
#include "forms/DragController.h"
#include "forms/GroupViews.h"
#include "forms/PanelTexts.h"
#include "model/LinkGroupModel.h"
#include "views/PanelView.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

// The panel's parts without a window. The drag controller is built on the root, and GroupViews on
// the root and the controller's drag state, so member order matters. models owns the
// LinkGroupModels that the views point at.
struct Parts {
    PanelView root;
    DragController drag{root};
    GroupViews views{root, drag.State()};
    std::vector<std::unique_ptr<LinkGroupModel>> models;

    Parts() {
        root.SetDragDropManager(&drag.State());
        root.SetBounds(RECT{0, 0, 1000, 600});
        GroupViews::Hooks hooks;
        // A decorate hook that leaves the canvas and the rectangle untouched.
        hooks.decorate = [](TCanvas*, RECT&) {};
        views.SetHooks(hooks);
    }

    // A group of count shortcuts (files that need not exist) at x, y, shown and laid out.
    LinkGroupView* Add(int count, int x, int y) {
        // Each model lives behind a unique_ptr, so its address stays fixed for its view while the
        // vector grows.
        models.push_back(std::make_unique<LinkGroupModel>());
        LinkGroupModel& model = *models.back();
        model.GetSettings().SetX(x);
        model.GetSettings().SetY(y);
        model.GetSettings().SetColumn(3);
        for (int i = 0; i < count; ++i) {
            // The x goes into the name so groups' files differ: x 400, i 1 gives zzz400-1.lnk.
            const std::wstring name = L"zzz" + std::to_wstring(x) + L"-" + std::to_wstring(i) + L".lnk";
            model.AppendLink(name, L"C:\\links\\" + name);
        }
        LinkGroupView* view = views.Add(&model);
        // Laid out after every add, so bounds and cell rectangles are current for the caller.
        root.UpdateLayout();
        return view;
    }
};

// An integer midpoint: for cell {10, 20, 81, 100} the result is (45, 60).
POINT CellCentre(const LinkGroupView& view, int index) {
    const RECT cell = view.GetCellRect(index);
    return POINT{(cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2};
}

} // namespace

TEST(GroupViews, IdsAreNeverGivenTwiceAndAGoneViewIsForgottenByAll) {
    Parts parts;
    std::vector<LinkGroupView*> forgotten;
    parts.views.OnForget([&](LinkGroupView* view) { forgotten.push_back(view); });
    LinkGroupView* right = parts.Add(2, 400, 48);
    LinkGroupView* left = parts.Add(1, 40, 48);
    LinkGroupView* below = parts.Add(1, 40, 300);
    // Reading order is by row, then by x: left (40, 48), right (400, 48), below (40, 300). This is
    // not the order in which the groups were added.
    EXPECT_EQ(parts.views.InReadingOrder(), (std::vector<LinkGroupView*>{left, right, below}));
    EXPECT_EQ(parts.views.AtReadingPosition(1), right);
    EXPECT_EQ(parts.views.ReadingPositionOf(below), 2);
    EXPECT_EQ(parts.views.AtReadingPosition(3), nullptr);

    std::set<GroupViews::Id> ids{parts.views.IdOf(right), parts.views.IdOf(left), parts.views.IdOf(below)};
    const GroupViews::Id gone = parts.views.IdOf(left);
    parts.views.Remove(left);
    EXPECT_EQ(forgotten, std::vector<LinkGroupView*>{left});
    EXPECT_EQ(parts.views.Find(gone), nullptr);
    EXPECT_EQ(parts.root.GetChildren().size(), 2u);
    for (int i = 0; i < 5; ++i) {
        // Five more groups. Each id must be new to the set, which still holds the removed group's
        // id, and must not be 0.
        const GroupViews::Id id = parts.views.IdOf(parts.Add(1, 40 + 10 * i, 48));
        EXPECT_TRUE(ids.insert(id).second) << "id " << id << " given before";
        EXPECT_NE(id, 0u);
    }
    EXPECT_EQ(parts.views.Find(gone), nullptr);

    forgotten.clear();
    parts.views.Clear();
    // Two groups were left after the removal and five were added: Clear forgets all seven.
    EXPECT_EQ(forgotten.size(), 7u);
    EXPECT_TRUE(parts.root.GetChildren().empty());
}

// A drag that loses the mouse: a moved group keeps the place it was drawn at, a dragged shortcut
// stays in its group, and the next press starts afresh.
TEST(DragController, APressThatLosesTheMouseEndsItsDragWhereItStands) {
    Parts parts;
    LinkGroupView* source = parts.Add(3, 40, 48);
    LinkGroupView* target = parts.Add(1, 400, 48);
    const Tessel::Common::DisplayScale scale;
    int dropped = 0;
    parts.drag.OnDropped = [&] { ++dropped; };

    const RECT before = target->GetBounds();
    // A grip 20 px in from the left and 2 px below the top edge, so the press grabs the group
    // itself rather than a cell.
    const POINT grip{before.left + 20, before.top + 2};
    parts.drag.ButtonDown(grip, grip);
    parts.drag.Move(nullptr, scale, POINT{grip.x + 60, grip.y + 40}, true, grip);
    const RECT drawn = target->GetBounds();
    ASSERT_NE(drawn.left, before.left);
    parts.drag.CaptureLost(nullptr);
    EXPECT_FALSE(parts.drag.Dragging());
    EXPECT_FALSE(parts.drag.State().IsDragging());
    EXPECT_EQ(target->GetBounds().left, drawn.left);
    // After the lost capture, the model stores the place where the drag last drew the group.
    EXPECT_EQ(target->GetModel()->GetSettings().X(), drawn.left);
    EXPECT_EQ(target->GetModel()->GetSettings().Y(), drawn.top);

    parts.drag.ButtonDown(CellCentre(*source, 0), POINT{});
    // A shortcut dragged from the source's first cell onto the target's first cell. Losing the
    // capture moves nothing between the groups.
    parts.drag.Move(nullptr, scale, CellCentre(*target, 0), true, POINT{});
    ASSERT_TRUE(parts.drag.State().IsDraggingShortcut());
    parts.drag.CaptureLost(nullptr);
    EXPECT_FALSE(parts.drag.State().IsDragging());
    EXPECT_EQ(source->GetModel()->GetLinks().size(), 3u);
    EXPECT_EQ(target->GetModel()->GetLinks().size(), 1u);
    EXPECT_EQ(parts.root.GetHoverChild(), nullptr) << "no group shows where it would have landed";

    // A press on empty space moved with the button held: nothing follows it.
    const RECT settled = target->GetBounds();
    parts.drag.ButtonDown(POINT{900, 500}, POINT{});
    parts.drag.Move(nullptr, scale, POINT{860, 470}, true, POINT{});
    parts.drag.ButtonUp(nullptr, POINT{860, 470});
    EXPECT_EQ(target->GetBounds().left, settled.left);
    EXPECT_EQ(target->GetBounds().top, settled.top);
    EXPECT_EQ(source->GetModel()->GetLinks().size(), 3u);
    // Three presses ended, two by lost captures and one by a release, and OnDropped counted each
    // of them.
    EXPECT_EQ(dropped, 3);
}

// Texts are filled in one pass: a user's name that holds a mark stays as typed.
TEST(PanelTexts, MarksAreFilledOnceAndArgumentsAreNeverReadAsMarks) {
    const struct {
        const wchar_t* text;
        std::wstring first, second;
        const wchar_t* filled;
    } cases[] = {
        {L"%1, %2", L"Games", L"5 shortcuts", L"Games, 5 shortcuts"},
        {L"%1, %2", L"Q%2", L"3 shortcuts", L"Q%2, 3 shortcuts"},
        {L"%2 then %1 and %1", L"a%1", L"b", L"b then a%1 and a%1"},
        {L"100% of %1, %3", L"x", L"y", L"100% of x, %3"},
    };
    for (const auto& c : cases) {
        // The last case keeps "100%" and "%3" as written, since there is no third argument. In the
        // second case the argument "Q%2" is inserted as it stands, not filled again.
        EXPECT_EQ(PanelTexts::Fill(c.text, {c.first, c.second}), c.filled) << c.text;
    }
}
