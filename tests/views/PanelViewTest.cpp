/*
 * Tests how the root panel view routes mouse events, context-menu queries, drops and drags to its
 * child group views, and how it paints. PanelFixture builds a root and its groups around one
 * DragDropManager, so a drag begun through the root is visible to every group. RecordingView logs
 * each mouse event and drop into a shared journal, so tests can check which view heard what and in
 * which order. The paint tests read pixels back from a PaintSurface. PanelViewPicture compares a
 * paint that reuses the kept picture with a full render, so any change that marks too little for
 * repaint shows up as differing pixels.
 */
#include "ViewFixture.h"

#include "support/PaintSurface.h"

#include "foundation/win32/DataFolder.h"
#include "graphics/IconAtlas.h"
#include "views/DragDropManager.h"
#include "views/PanelView.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

using TestSupport::GroupFixture;
using TestSupport::IconStyle;
using TestSupport::PaintSurface;

namespace {

// A panel of groups as the window builds it: the root, its drag state and the group views.
struct PanelFixture {
    // The root under test; groups are added to it as children by Add.
    PanelView root;
    // Shared by the root and every group, so a drag begun through the root is seen by the group
    // that owns the pressed item.
    DragDropManager drag;
    std::vector<std::unique_ptr<GroupFixture>> groups;

    PanelFixture() {
        root.SetDragDropManager(&drag);
        // 800 by 600 leaves room around the groups, so points such as 700,500 fall inside the root
        // but on no group.
        root.SetBounds(RECT{0, 0, 800, 600});
    }
    // The group's address stays valid after later calls because the vector holds unique_ptrs.
    // UpdateLayout runs after AddChild so that hit tests and cell positions see the new group at
    // once.
    GroupFixture& Add(int links, int x, int y) {
        groups.push_back(std::make_unique<GroupFixture>(links, IconStyle::Large, 5, x, y));
        GroupFixture& group = *groups.back();
        group.view.SetDragDropManager(&drag);
        root.AddChild(&group.view);
        root.UpdateLayout();
        return group;
    }
};

// Records the mouse events a view receives.
class RecordingView : public ElementViewBase {
public:
    // Keeps a reference to the journal, so the journal must outlive the view.
    explicit RecordingView(std::vector<std::string>& journal, std::string name) : mJournal(journal), mName(name) {}
    void MouseEnter(const ViewMouseArgs*) override { mJournal.push_back(mName + " enter"); }
    void MouseLeave(const ViewMouseArgs*) override { mJournal.push_back(mName + " leave"); }
    void MouseMove(const ViewMouseArgs*) override { mJournal.push_back(mName + " move"); }
    void Click(const ViewMouseArgs*) override { mJournal.push_back(mName + " click"); }
    // Drag handling is empty and DragTo reports false, so only mouse events and drops reach the
    // journal.
    void BeginDrag(const ViewDragArgs*) override {}
    bool DragTo(const ViewDragArgs*) override { return false; }
    void EndDrag(const ViewDragArgs*) override {}
    void DropLink(std::wstring, POINT) override { mJournal.push_back(mName + " drop"); }

private:
    std::vector<std::string>& mJournal;
    std::string mName;
};

} // namespace

// Children added later lie on top: upper, added second, gets the click at 75,75 where both
// overlap. After lower is brought to the front it becomes the last child and gets the second click
// at the same point. A point on no child hits the root itself, and BringToFront there returns
// nullptr and keeps the order.
TEST(PanelViewRouting, TopmostGroupWinsAndBringToFrontChangesWhichThatIs) {
    std::vector<std::string> journal;
    RecordingView lower(journal, "lower"), upper(journal, "upper");
    lower.SetBounds(RECT{0, 0, 100, 100});
    upper.SetBounds(RECT{50, 50, 150, 150});
    PanelView root;
    root.AddChild(&lower);
    root.AddChild(&upper);

    const ViewMouseArgs overlap{nullptr, POINT{75, 75}};
    root.Click(&overlap);
    EXPECT_EQ(root.HitTest(75, 75), &upper);
    EXPECT_EQ(root.HitTest(10, 10), &lower);
    EXPECT_EQ(root.HitTest(500, 500), static_cast<IElementView*>(&root));

    // Only lower covers 10,10, so lower is the view moved to the end of the child list.
    EXPECT_EQ(root.BringToFront(10, 10), &lower);
    EXPECT_EQ(root.GetChildren().back(), &lower);
    root.Click(&overlap);
    EXPECT_EQ(journal, (std::vector<std::string>{"upper click", "lower click"}));
    EXPECT_EQ(root.BringToFront(500, 500), nullptr);
    EXPECT_EQ(root.GetChildren().back(), &lower);
}

TEST(PanelViewRouting, MovesTellEnterAndLeaveAndARemovedViewHearsNothing) {
    std::vector<std::string> journal;
    RecordingView a(journal, "a"), b(journal, "b");
    a.SetBounds(RECT{0, 0, 100, 100});
    b.SetBounds(RECT{200, 0, 300, 100});
    PanelView root;
    root.SetBounds(RECT{0, 0, 800, 600});
    root.AddChild(&a);
    root.AddChild(&b);
    // Two points inside a, one inside b and one on no child: a gets enter, two moves and a leave,
    // then b gets enter, move and leave.
    for (POINT p : {POINT{10, 10}, POINT{20, 10}, POINT{210, 10}, POINT{500, 500}}) {
        const ViewMouseArgs move{nullptr, p};
        root.MouseMove(&move);
    }
    EXPECT_EQ(journal,
              (std::vector<std::string>{"a enter", "a move", "a move", "a leave", "b enter", "b move", "b leave"}));
    journal.clear();
    const ViewMouseArgs onB{nullptr, POINT{210, 10}};
    root.MouseMove(&onB);
    // Removing the hovered child clears the hover, so the following move sends b no leave and the
    // journal ends at "b move".
    root.RemoveChild(&b);
    EXPECT_EQ(root.GetHoverChild(), nullptr);
    const ViewMouseArgs away{nullptr, POINT{500, 500}};
    root.MouseMove(&away);
    EXPECT_EQ(journal, (std::vector<std::string>{"b enter", "b move"}));
}

// Each case gives a point and the target it must yield: empty space gives no group and link -1, a
// point 3 pixels inside the body's bottom-right corner gives the group with link -1, and the cell
// at column 1, row 0 gives link 1.
TEST(PanelViewRouting, ContextMenuIsAboutThePanelTheGroupOrTheShortcut) {
    PanelFixture panel;
    GroupFixture& group = panel.Add(2, 40, 40);
    const RECT body = group.view.GetBodyRect();
    const struct {
        POINT at;
        LinkGroupView* group;
        int link;
    } cases[] = {
        {POINT{700, 500}, nullptr, -1},
        {POINT{body.right - 3, body.bottom - 3}, &group.view, -1},
        {group.InCell(1, 0), &group.view, 1},
    };
    for (const auto& c : cases) {
        const ContextTarget target = panel.root.ContextTargetAt(c.at);
        // The streamed coordinates tell which case failed.
        EXPECT_EQ(target.group, c.group) << c.at.x << "," << c.at.y;
        EXPECT_EQ(target.link, c.link) << c.at.x << "," << c.at.y;
    }
}

// A drop on empty space leaves the group at "0 1". A drop on cell 0,0 inserts the new shortcut at
// the front, so Order reads "new 0 1".
TEST(PanelViewRouting, DropOnEmptySpaceChangesNothingAndOnAGroupInserts) {
    PanelFixture panel;
    GroupFixture& group = panel.Add(2, 40, 40);
    panel.root.DropLink(L"C:\\links\\zzznew.lnk", POINT{700, 500});
    EXPECT_EQ(group.Order(), L"0 1");
    panel.root.DropLink(L"C:\\links\\zzznew.lnk", group.InCell(0, 0));
    EXPECT_EQ(group.Order(), L"new 0 1");
}

// Each case builds a fresh panel: a first group of three shortcuts at 0,0 and a second of two at
// 0,300. It presses shortcut 1 of the first group. Released on cell 0 of its own group, shortcut 1
// moves ahead of 0. Released on the second group's cell 1,1, it leaves the first group ("0 2") and
// appears as "1" among "0 1 1". Released on empty space, nothing changes.
TEST(PanelViewDrag, ShortcutMovesWithinAGroupBetweenGroupsOrStaysOnEmptySpace) {
    struct Case {
        const char* where;
        std::wstring first, second;
    };
    const Case cases[] = {
        {"own group", L"1 0 2", L"0 1"},
        {"other group", L"0 2", L"0 1 1"},
        {"empty space", L"0 1 2", L"0 1"},
    };
    for (const Case& c : cases) {
        PanelFixture panel;
        GroupFixture& first = panel.Add(3, 0, 0);
        GroupFixture& second = panel.Add(2, 0, 300);
        const POINT press = first.InCell(1, 0);
        // Chooses the release point from the case name.
        const POINT release = std::string(c.where) == "own group"     ? first.InCell(0, 0)
                              : std::string(c.where) == "other group" ? second.InCell(1, 1)
                                                                      : POINT{700, 550};
        const ViewDragArgs begin{press, nullptr};
        panel.root.BeginDrag(&begin);
        ASSERT_EQ(panel.drag.GetDragType(), DragTypeLinkItem);
        const ViewDragArgs move{release, nullptr};
        // While a drag is active, DragTo reports true and stores the pointer in the LinkMoveDrag,
        // as the next check on position.x shows.
        EXPECT_TRUE(panel.root.DragTo(&move));
        ASSERT_NE(panel.drag.Get<LinkMoveDrag>(), nullptr);
        EXPECT_EQ(panel.drag.Get<LinkMoveDrag>()->position.x, release.x);
        panel.root.EndDrag(&move);
        EXPECT_EQ(first.Order(), c.first) << c.where;
        EXPECT_EQ(second.Order(), c.second) << c.where;
    }
}

// With no drag begun, DragTo reports false. A press at 60,50 is inside the one-shortcut group at
// 40,40 and starts a group drag. The 13-pixel move to the right leaves left at 48, not 40 + 13 =
// 53. The group's settings take the same X, and the drag is over after EndDrag.
TEST(PanelViewDrag, GroupDragMovesTheGroupAndNothingHappensWithoutADrag) {
    PanelFixture panel;
    GroupFixture& group = panel.Add(1, 40, 40);
    const ViewDragArgs idle{POINT{10, 10}, nullptr};
    EXPECT_FALSE(panel.root.DragTo(&idle));
    const ViewDragArgs press{POINT{60, 50}, nullptr};
    panel.root.BeginDrag(&press);
    const ViewDragArgs move{POINT{60 + 13, 50 + 5}, nullptr};
    EXPECT_TRUE(panel.root.DragTo(&move));
    panel.root.EndDrag(&move);
    EXPECT_EQ(group.view.GetBounds().left, 48);
    EXPECT_EQ(group.model.GetSettings().X(), 48);
    EXPECT_FALSE(panel.drag.IsDragging());
}

// A 200 by 160 surface, filled black, with a root of the same size.
class PanelViewPaint : public ::testing::Test {
protected:
    PaintSurface surface{200, 160, RGB(0, 0, 0)};
    PanelView root;
    DragDropManager drag;

    void SetUp() override {
        root.SetDragDropManager(&drag);
        root.SetBounds(RECT{0, 0, 200, 160});
    }
    void Paint() {
        const RECT all{0, 0, 200, 160};
        root.Paint(surface.Dc(), &all);
    }
};

// A 2 by 2 picture stretched over 200 by 160 gives each source pixel a 100 by 80 block. So 99,79
// is still red and 100,80 is the first pixel of the blue one.
TEST_F(PanelViewPaint, SmallerPictureIsStretchedOverThePanel) {
    TBitmap picture(2, 2, RGB(255, 0, 0));
    picture.SetPixel(1, 1, RGB(0, 0, 255));
    root.SetBackground(&picture);
    Paint();
    EXPECT_EQ(surface.Pixel(0, 0), 0xFF0000u);
    EXPECT_EQ(surface.Pixel(99, 79), 0xFF0000u);
    EXPECT_EQ(surface.Pixel(100, 80), 0x0000FFu);
    EXPECT_EQ(surface.Pixel(199, 159), 0x0000FFu);
}

// Cropping evenly drops (400 - 200) / 2 = 100 columns and (360 - 160) / 2 = 100 rows. Source pixel
// 100,100 lands at 0,0, the blue pixel at 99,99 lies outside the panel, and 1,1 shows the green
// fill.
TEST_F(PanelViewPaint, LargerPictureIsCentredAndCroppedEvenly) {
    TBitmap picture(400, 360, RGB(0, 255, 0));
    // Mark the picture's own centre part that should land at the panel's top-left corner.
    picture.SetPixel(100, 100, RGB(255, 0, 0));
    picture.SetPixel(99, 99, RGB(0, 0, 255));
    root.SetBackground(&picture);
    Paint();
    EXPECT_EQ(surface.Pixel(0, 0), 0xFF0000u);
    EXPECT_EQ(surface.Pixel(1, 1), 0x00FF00u);
}

// A repaint at the same size copies the earlier rendering, so the picture turned blue still shows
// red at 150,120. Resizing to 100 by 80, and then back to 200 by 160, each renders the picture
// anew and shows blue.
TEST_F(PanelViewPaint, RepaintsReuseTheRenderingAndANewSizeRendersAgain) {
    TBitmap picture(2, 2, RGB(255, 0, 0));
    root.SetBackground(&picture);
    Paint();
    // The picture changes behind the root's back: only a new rendering can show it.
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 2; ++x) {
            picture.SetPixel(x, y, RGB(0, 0, 255));
        }
    }
    Paint();
    EXPECT_EQ(surface.Pixel(150, 120), 0xFF0000u) << "an unchanged panel is copied, not rendered";
    root.SetBounds(RECT{0, 0, 100, 80});
    Paint();
    EXPECT_EQ(surface.Pixel(50, 40), 0x0000FFu) << "a shrink stretches the picture anew";
    root.SetBounds(RECT{0, 0, 200, 160});
    Paint();
    EXPECT_EQ(surface.Pixel(150, 120), 0x0000FFu) << "growing renders anew";
}

// The program's own file path gives the shortcut a file with a real icon, which the drag needs.
// The test presses inside cell 0 and drags to 150,130. At least 50 non-black pixels must lie in
// the 32 by 32 square centred there, while pixels 17 to the right or 17 above the pointer stay
// black.
TEST_F(PanelViewPaint, DraggedShortcutFloatsAboveTheGroupsAtThePointer) {
    TBitmap black(2, 2, RGB(0, 0, 0));
    root.SetBackground(&black);
    // A shortcut whose file the shell knows, so that it has an icon to drag.
    LinkGroupModel model;
    model.AppendLink(L"self.exe", Tessel::Common::GetProgramFilePath());
    LinkGroupView group;
    group.SetModel(&model);
    group.OnDecorate = [](TCanvas*, RECT&) {};
    group.SetDragDropManager(&drag);
    group.ReloadFromModel();
    root.AddChild(&group);
    root.UpdateLayout();
    const RECT cell = group.GetCellRect(0);
    const ViewDragArgs press{POINT{cell.left + 5, cell.top + 5}, nullptr};
    root.BeginDrag(&press);
    ASSERT_NE(drag.Get<LinkMoveDrag>(), nullptr);
    ASSERT_TRUE(drag.Get<LinkMoveDrag>()->icon);
    const ViewDragArgs move{POINT{150, 130}, nullptr};
    root.DragTo(&move);
    Paint();
    int drawn = 0;
    for (int y = 130 - 16; y < 130 + 16; ++y) {
        for (int x = 150 - 16; x < 150 + 16; ++x) {
            drawn += surface.Pixel(x, y) != 0;
        }
    }
    EXPECT_GT(drawn, 50) << "the icon is drawn centred on the pointer";
    EXPECT_EQ(surface.Pixel(150 + 17, 130), 0u);
    EXPECT_EQ(surface.Pixel(150, 130 - 17), 0u);
}

// Takes the bounding box of all non-black pixels. Its vertical centre must lie within 4 of 80 - 60
// = 20, and its bottom above 40.
TEST_F(PanelViewPaint, EmptyPanelShowsTheHintSixtyPixelsAboveTheMiddle) {
    TBitmap black(2, 2, RGB(0, 0, 0));
    root.SetBackground(&black);
    root.SetHintText(L"Please click the \"+\" button to create a new group.");
    Paint();
    int top = 1000, bottom = -1, left = 1000, right = -1;
    for (int y = 0; y < 160; ++y) {
        for (int x = 0; x < 200; ++x) {
            if (surface.Pixel(x, y) != 0) {
                top = std::min(top, y);
                bottom = std::max(bottom, y);
                left = std::min(left, x);
                right = std::max(right, x);
            }
        }
    }
    ASSERT_GE(bottom, 0) << "the hint is drawn";
    EXPECT_NEAR((top + bottom) / 2.0, 80 - 60, 4.0);
    EXPECT_LT(bottom, 80 - 60 + 20);
}

// The panel keeps its picture between paints and renders anew only what was marked changed.
// After each change a paint must show exactly what rendering the whole panel anew shows: a
// change that marks too little leaves stale pixels behind.
class PanelViewPicture : public ::testing::Test {
public:
    static constexpr int Width = 700;
    static constexpr int Height = 500;

    // Both icons fill a large-icon square with one colour, so a stale or missing icon changes many
    // pixels.
    IconAtlas atlas{GroupGeometry::LargeIconSize};
    IconAtlas::Ref red = atlas.Add(std::vector<std::uint32_t>(Icon, 0xFFFF0000u));
    IconAtlas::Ref blue = atlas.Add(std::vector<std::uint32_t>(Icon, 0xFF0000FFu));
    // Build sets the centre pixel to another colour, so the stretched panel picture is not uniform
    // and a stale background shows.
    TBitmap panelPicture{3, 3, RGB(40, 60, 90)};
    TBitmap green{4, 40, RGB(200, 230, 200)};
    TBitmap purple{4, 40, RGB(200, 160, 220)};
    // Held by pointer so that Build can replace the whole panel for each case.
    std::unique_ptr<PanelFixture> panel;
    GroupFixture* a = nullptr;
    GroupFixture* b = nullptr;
    GroupFixture* c = nullptr;
    // kept is painted with the root's kept picture, fresh after InvalidateAll; the two are
    // compared.
    PaintSurface kept{Width, Height};
    PaintSurface fresh{Width, Height};

    static constexpr std::size_t Icon = GroupGeometry::LargeIconSize * GroupGeometry::LargeIconSize;

    // A fresh panel of three groups whose shortcuts have their looks, but for each group's last.
    void Build() {
        // Clears the looks of the previous panel's shortcuts before that panel is destroyed.
        TearDown();
        panel = std::make_unique<PanelFixture>();
        panelPicture.SetPixel(1, 1, RGB(90, 20, 20));
        panel->root.SetBounds(RECT{0, 0, Width, Height});
        panel->root.SetBackground(&panelPicture);
        // B overlaps A; C stands alone.
        a = &Add(6, 16, 16);
        b = &Add(4, 120, 72);
        c = &Add(3, 400, 300);
        for (GroupFixture* group : {a, b, c}) {
            const auto& links = group->model.GetLinks();
            // The bound i + 1 < size leaves each group's last shortcut without a look; the "an
            // icon arrives" case gives it one.
            for (std::size_t i = 0; i + 1 < links.size(); ++i) {
                // Alternates red and blue and names each shortcut by its index, so neighbouring
                // cells differ.
                links[i]->SetLook(i % 2 == 0 ? red : blue, {}, L"name " + std::to_wstring(i), {});
            }
        }
    }
    void TearDown() override {
        // Gtest also calls TearDown after a test, and no panel exists if Build never ran.
        if (panel == nullptr) {
            return;
        }
        // The shortcuts give their icons back while the atlas is still there.
        for (auto& group : panel->groups) {
            for (const auto& link : group->model.GetLinks()) {
                link->SetLook({}, {}, L"", {});
            }
        }
    }
    GroupFixture& Add(int links, int x, int y) {
        // Unlike PanelFixture, groups here show text under large icons and each gets the green
        // background.
        panel->groups.push_back(std::make_unique<GroupFixture>(links, IconStyle::LargeWithText, 3, x, y));
        GroupFixture& group = *panel->groups.back();
        group.view.SetDragDropManager(&panel->drag);
        group.view.SetBackground(&green);
        panel->root.AddChild(&group.view);
        panel->root.UpdateLayout();
        return group;
    }
    void Paint(const PaintSurface& surface) {
        const RECT all{0, 0, Width, Height};
        panel->root.Paint(surface.Dc(), &all);
    }
    // Paints with the kept picture, then renders everything anew, and compares the two.
    void ExpectPictureIsCurrent(const std::string& what) {
        Paint(kept);
        panel->root.InvalidateAll();
        Paint(fresh);
        int differing = 0;
        POINT first{-1, -1};
        for (int y = 0; y < Height; ++y) {
            for (int x = 0; x < Width; ++x) {
                if (kept.Pixel(x, y) != fresh.Pixel(x, y)) {
                    // The post-increment records the position only for the first difference.
                    if (differing++ == 0) {
                        first = POINT{x, y};
                    }
                }
            }
        }
        EXPECT_EQ(differing, 0) << what << ": stale pixels, the first at " << first.x << "," << first.y;
    }
    void Move(POINT to) {
        const ViewMouseArgs args{nullptr, to};
        panel->root.MouseMove(&args);
    }
};

// Each case rebuilds the panel, checks that the kept and full paints agree beforehand, applies one
// change and checks again.
TEST_F(PanelViewPicture, EveryChangeToAGroupShowsInTheNextPaint) {
    struct Case {
        const char* what;
        std::function<void(PanelViewPicture&)> change;
    };
    const Case cases[] = {
        {"an icon arrives",
         [](PanelViewPicture& t) {
             const auto& links = t.c->model.GetLinks();
             links.back()->SetLook(t.blue, {}, L"arrived", {});
             // SetLook alone is not expected to repaint; InvalidateCell marks the last cell, whose
             // index is size - 1.
             t.c->view.InvalidateCell(nullptr, static_cast<int>(links.size()) - 1);
         }},
        {"a shortcut is removed", [](PanelViewPicture& t) { t.a->view.RemoveLink(0, false); }},
        {"a shortcut is dropped on a group",
         [](PanelViewPicture& t) { t.panel->root.DropLink(L"C:\\links\\zzznew.lnk", t.b->InCell(0, 0)); }},
        {"a group's icon style changes",
         [](PanelViewPicture& t) {
             // Switches group B to small icons; RefreshFromModel applies the setting to the view.
             t.b->model.GetSettings().SetIsLargeIcon(false);
             t.b->view.RefreshFromModel();
         }},
        {"a group's background changes",
         [](PanelViewPicture& t) {
             t.a->view.SetBackground(&t.purple);
             t.a->view.RefreshFromModel();
         }},
        {"a group is dragged by its corner",
         [](PanelViewPicture& t) {
             // The press is 20,10 inside the top-left corner of group C, and the move shifts it
             // 150 to the left and 200 up.
             const RECT bounds = t.c->view.GetBounds();
             const ViewDragArgs press{POINT{bounds.left + 20, bounds.top + 10}, nullptr};
             t.panel->root.BeginDrag(&press);
             const ViewDragArgs move{POINT{bounds.left - 150, bounds.top - 200}, nullptr};
             t.panel->root.DragTo(&move);
             t.panel->root.EndDrag(&move);
         }},
        {"an overlapped group comes to the front",
         [](PanelViewPicture& t) {
             // B lies over A: a press where only A is brings A over B.
             const RECT a = t.a->view.GetBounds();
             // A starts at 16,16 and B at 120,72, so a point 4 pixels inside A's corner lies
             // outside B.
             const RECT b = t.b->view.GetBounds();
             RECT both;
             ASSERT_TRUE(IntersectRect(&both, &a, &b));
             ASSERT_EQ(t.panel->root.BringToFront(a.left + 4, a.top + 4), &t.a->view);
         }},
        {"the pointer moves between cells of two groups",
         [](PanelViewPicture& t) {
             // The paint between the moves puts the first hover into the kept picture, so the
             // later move must also erase it.
             t.Move(t.a->InCell(1, 0));
             t.Paint(t.kept);
             t.Move(t.c->InCell(0, 0));
         }},
        {"the button goes down over a hovered cell",
         [](PanelViewPicture& t) {
             t.Move(t.c->InCell(1, 0));
             // The hover is painted before the flag is set, so the kept picture must catch up with
             // the button state.
             t.Paint(t.kept);
             t.c->leftButtonDown = true;
         }},
        {"a shortcut is dragged over another group",
         [](PanelViewPicture& t) {
             // The flag is set on all three groups before the drag starts.
             t.a->leftButtonDown = t.b->leftButtonDown = t.c->leftButtonDown = true;
             const ViewDragArgs press{t.a->InCell(0, 0), nullptr};
             t.panel->root.BeginDrag(&press);
             ASSERT_EQ(t.panel->drag.GetDragType(), DragTypeLinkItem);
             const ViewDragArgs over{t.c->InCell(1, 1), nullptr};
             t.panel->root.DragTo(&over);
         }},
        {"a group is removed", [](PanelViewPicture& t) { t.panel->root.RemoveChild(&t.b->view); }},
        {"the panel shrinks",
         [](PanelViewPicture& t) {
             // Shrinks the panel by 80 pixels in width and 60 in height.
             t.panel->root.SetBounds(RECT{0, 0, Width - 80, Height - 60});
         }},
        {"the hint of an empty panel changes",
         [](PanelViewPicture& t) {
             t.panel->root.SetHintText(L"Click + for a group");
             for (GroupFixture* group : {t.a, t.b, t.c}) {
                 t.panel->root.RemoveChild(&group->view);
             }
             // Paints the empty panel with the first hint; changing the text afterwards must clear
             // the old hint's pixels.
             t.Paint(t.kept);
             t.panel->root.SetHintText(L"Klicken Sie auf + für eine Gruppe");
         }},
    };
    for (const Case& c : cases) {
        Build();
        ExpectPictureIsCurrent(std::string("before ") + c.what);
        c.change(*this);
        ExpectPictureIsCurrent(c.what);
    }
}
