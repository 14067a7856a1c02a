/*
 * Tests the panel's drop target against a Panel fixture that puts together what the main window
 * would: a test form, a PanelModel whose data folder is a temporary links folder, one
 * LinkGroupView per group under a PanelView, and a single DragDropManager shared by the views and
 * the target. Each test feeds a TestDataObject through DragEnter, DragOver and Drop (or DragLeave)
 * at screen points. It then reads what changed: the files new in the links folder since
 * construction, the groups' shortcut order, the model's changed flag, the drag state and the
 * captured log. Tests pass points in client coordinates; the fixture shifts them by Origin, where
 * the test form's window stands.
 */
#include "support/LogCapture.h"
#include "support/ShellTest.h"
#include "support/TempFolder.h"
#include "support/TestDataObject.h"

#include "forms/PanelDropTarget.h"
#include "foundation/lang/Exception.h"
#include "framework/Form.h"
#include "model/LinkItemModel.h"
#include "model/PanelModel.h"
#include "views/DragDropManager.h"
#include "views/LinkGroupView.h"
#include "views/PanelView.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <windows.h>

#include <shlobj.h>

#include <algorithm>
#include <memory>
#include <regex>
#include <string>
#include <vector>

using TestSupport::DropFilesBlock;
using TestSupport::IdListArrayBlock;
using TestSupport::ListFolder;
using TestSupport::LogCapture;
using TestSupport::ShellIdListFormat;
using TestSupport::TempFolder;
using TestSupport::TestDataObject;
using TestSupport::WriteFileBytes;

namespace {

// Where the test panel's client area lies on the screen.
constexpr POINT Origin{100, 50};

// A bare popup window has no frame, so its client area starts at the window's corner, Origin, and
// a client point plus Origin is the screen point over it.
class TestPanelForm : public TForm {
protected:
    void CreateParams(TCreateParams& params) override {
        params.style = WS_POPUP;
        params.x = Origin.x;
        params.y = Origin.y;
        params.width = 1000;
        params.height = 700;
        params.windowClassName = L"TTestPanelForm";
    }
};

// The panel's parts as the main window puts them together, with two groups: "A" at (40, 48) with
// three shortcuts and "B" at (500, 48) with two, five columns each. Its window is never shown.
struct Panel {
    Panel() {
        form.AfterConstruction();
        // Taken before the groups are added, because AddGroup builds every shortcut's path from
        // linksFolder.
        linksFolder = links.Path();
        model.SetDataFolder(linksFolder);
        AddGroup(L"A", 40, 48, 3);
        AddGroup(L"B", 500, 48, 2);
        root.SetDragDropManager(&dragState);
        // The root gets the form's client size and is laid out only after both groups exist, so
        // GetCellRect and GetBodyRect give the places the tests aim at.
        root.SetBounds(RECT{0, 0, 1000, 700});
        root.UpdateLayout();
        // Saved once, so that only what a drop changes sets the changed flag.
        model.Save();
        // Listed after the save, so a file the save itself writes into the folder is never counted
        // as added by a drop.
        before = ListFolder(linksFolder);
    }
    // Members then go in reverse declaration order, so the target is destroyed before the views,
    // root and model it was given.
    ~Panel() { form.Destroy(); }

    // For name "A" and count 3 the entries are zzzA0.lnk, zzzA1.lnk and zzzA2.lnk, the names the
    // tests compare against; each path is linksFolder plus the file name.
    void AddGroup(const std::wstring& name, int x, int y, int count) {
        LinkGroupModel* group = model.AddGroup(x, y);
        group->GetSettings().SetColumn(5);
        group->GetSettings().SetIsLargeIcon(true);
        for (int i = 0; i < count; ++i) {
            const std::wstring file = L"zzz" + name + std::to_wstring(i) + L".lnk";
            group->AppendLink(file, linksFolder + L"\\" + file);
        }
        auto view = std::make_unique<LinkGroupView>();
        view->SetModel(group);
        view->ReloadFromModel();
        view->SetDragDropManager(&dragState);
        // Stubbed so that the view treats the left button as held throughout a drag, with no real
        // mouse input.
        view->IsLeftButtonDown = [] { return true; };
        // The root gets a raw pointer; ownership stays with views.
        root.AddChild(view.get());
        views.push_back(std::move(view));
    }

    // Index follows the order of AddGroup: 0 is group A, 1 is group B.
    LinkGroupView& Group(int index) { return *views[index]; }

    // The file names of a group's shortcuts, in order.
    std::vector<std::wstring> Names(int index) {
        std::vector<std::wstring> names;
        for (const auto& link : Group(index).GetModel()->GetLinks()) {
            names.push_back(link->FileName());
        }
        return names;
    }

    // The files the drop added to the links folder.
    std::vector<std::wstring> NewFiles() {
        std::vector<std::wstring> added;
        for (const std::wstring& name : ListFolder(linksFolder)) {
            if (std::find(before.begin(), before.end(), name) == before.end()) {
                added.push_back(name);
            }
        }
        return added;
    }

    // For example, client (10, 20) becomes screen (110, 70).
    static POINTL Screen(POINT client) { return POINTL{client.x + Origin.x, client.y + Origin.y}; }

    // A whole drag from the shell: in, over the point, and dropped there; returns the effect.
    DWORD DragAndDrop(IDataObject* data, POINT client) {
        // Copy and link are offered; the target must narrow the effect to link on entering. The
        // effect is set again before Drop, because DragOver may have changed it.
        DWORD effect = DROPEFFECT_COPY | DROPEFFECT_LINK;
        // Enters at client y 5, above where both groups start (y 48), so the drag reaches the
        // point from outside any group.
        EXPECT_EQ(target.DragEnter(data, MK_LBUTTON, Screen(POINT{client.x, 5}), &effect), S_OK);
        EXPECT_EQ(effect, static_cast<DWORD>(DROPEFFECT_LINK));
        EXPECT_EQ(target.DragOver(MK_LBUTTON, Screen(client), &effect), S_OK);
        effect = DROPEFFECT_COPY | DROPEFFECT_LINK;
        EXPECT_EQ(target.Drop(data, 0, Screen(client), &effect), S_OK);
        return effect;
    }

    TempFolder links;
    std::wstring linksFolder;
    TestPanelForm form;
    PanelModel model;
    DragDropManager dragState;
    PanelView root;
    std::vector<std::unique_ptr<LinkGroupView>> views;
    // The target is handed no IOsSpecific: a null pointer.
    IOsSpecific* services = nullptr;
    // Declared after everything it takes, so that all of those are constructed before it.
    PanelDropTarget target{form, services, root, dragState, model, linksFolder};
    std::vector<std::wstring> before;
};

// MakeFile, which makes the files the tests drop, comes from ShellTest.
class PanelDropTargetTest : public TestSupport::ShellTest {
protected:
    static bool SameFile(const std::wstring& a, const std::wstring& b) {
        // The last argument asks for a case-insensitive ordinal comparison, so a resolved path
        // that differs from the made file only in letter case still matches.
        return CompareStringOrdinal(a.c_str(), -1, b.c_str(), -1, TRUE) == CSTR_EQUAL;
    }

    // Side 0 gives a point 2 px inside the cell's left edge, side 1 a point 2 px inside its right
    // edge, both at the vertical centre. For cell {10, 20, 80, 100} and side 1 this is (78, 60).
    static POINT InCell(LinkGroupView& group, int index, int side) {
        const RECT cell = group.GetCellRect(index);
        return POINT{side == 0 ? cell.left + 2 : cell.right - 2, (cell.top + cell.bottom) / 2};
    }
};

} // namespace

TEST_F(PanelDropTargetTest, ThreeDroppedFilesAddOneShortcutForTheFirst) {
    LogCapture log;
    Panel panel;
    const std::wstring first = MakeFile(L"one.txt");
    TestDataObject data;
    data.Offer(CF_HDROP, DropFilesBlock({first, MakeFile(L"two.txt"), MakeFile(L"three.txt")}));

    // The right half of group A's last cell (index 2), so the new shortcut goes after it, at index
    // 3; only the first of the three files is used.
    EXPECT_EQ(panel.DragAndDrop(&data, InCell(panel.Group(0), 2, 1)), static_cast<DWORD>(DROPEFFECT_LINK));

    const std::vector<std::wstring> added = panel.NewFiles();
    ASSERT_EQ(added.size(), 1u);
    // The new shortcut's file name is "zzz" followed by hexadecimal digits.
    EXPECT_TRUE(std::regex_match(added[0], std::wregex(L"zzz[0-9A-Fa-f]+\\.lnk")));
    EXPECT_EQ(panel.Names(0), (std::vector<std::wstring>{L"zzzA0.lnk", L"zzzA1.lnk", L"zzzA2.lnk", added[0]}));
    EXPECT_EQ(panel.Names(1).size(), 2u);
    EXPECT_TRUE(SameFile(LinkItemModel::GetTargetPath(panel.links / added[0]), first));
    EXPECT_TRUE(panel.model.IsChanged());
    EXPECT_FALSE(panel.dragState.IsDragging()) << "the drop ends the drag and lets go of the data object";
    const std::wstring text = log.Text();
    EXPECT_NE(text.find(L"Added " + added[0] + L" for " + first), std::wstring::npos);
}

TEST_F(PanelDropTargetTest, ShellItemsAloneMakeTheShortcutFromTheIdList) {
    Panel panel;
    // The control panel, which has no file of its own.
    PIDLIST_ABSOLUTE item = nullptr;
    // The parent's ID list and the item's last ID together form the shell ID list array, as the
    // shell offers an item with no file.
    ASSERT_TRUE(SUCCEEDED(SHGetSpecialFolderLocation(nullptr, CSIDL_CONTROLS, &item)));
    PIDLIST_ABSOLUTE parent = ILClone(item);
    ILRemoveLastID(parent);
    TestDataObject data;
    data.Offer(ShellIdListFormat(), IdListArrayBlock(parent, {ILFindLastID(item)}));

    // The left half of group B's first cell, so the shortcut goes in front of zzzB0.lnk.
    panel.DragAndDrop(&data, InCell(panel.Group(1), 0, 0));

    const std::vector<std::wstring> added = panel.NewFiles();
    ASSERT_EQ(added.size(), 1u);
    EXPECT_EQ(panel.Names(1), (std::vector<std::wstring>{added[0], L"zzzB0.lnk", L"zzzB1.lnk"}));
    PIDLIST_ABSOLUTE target = nullptr;
    ASSERT_TRUE(SUCCEEDED(LinkItemModel::GetTargetIdList(panel.links / added[0], &target)));
    EXPECT_TRUE(ILIsEqual(target, item));
    // Frees the lists from GetTargetIdList, ILClone and SHGetSpecialFolderLocation.
    CoTaskMemFree(target);
    CoTaskMemFree(parent);
    CoTaskMemFree(item);
}

TEST_F(PanelDropTargetTest, ADropWithNeitherFilesNorShellItemsAddsNothingAndSaysWhy) {
    LogCapture log;
    Panel panel;
    TestDataObject data;
    // Only text is offered: neither CF_HDROP nor the shell ID list format.
    data.Offer(CF_UNICODETEXT, {'h', 0, 'i', 0, 0, 0});

    panel.DragAndDrop(&data, InCell(panel.Group(0), 0, 0));

    EXPECT_EQ(panel.NewFiles(), std::vector<std::wstring>{}) << "no empty or broken shortcut file is left";
    EXPECT_EQ(panel.Names(0).size(), 3u);
    EXPECT_FALSE(panel.model.IsChanged());
    const std::wstring text = log.Text();
    EXPECT_NE(text.find(L"Nothing added for the drop: no files"), std::wstring::npos) << text;
    EXPECT_NE(text.find(L"no shell items"), std::wstring::npos) << text;
}

TEST_F(PanelDropTargetTest, ADropLandsWhereTheGroupLayoutSays) {
    const std::wstring file = MakeFile(L"one.txt");
    const struct {
        const char* name;
        int cell; // -1: the body space after the last cell
        int side;
        // The expected insertion index is the cell plus the side: right half of cell 0 gives 1,
        // right half of cell 2 gives 3.
        std::size_t index;
    } cases[] = {
        {"left half of the first shortcut", 0, 0, 0},
        {"right half of the first shortcut", 0, 1, 1},
        {"left half of the second shortcut", 1, 0, 1},
        {"right half of the last shortcut", 2, 1, 3},
        {"empty body space", -1, 0, 3},
    };
    for (const auto& c : cases) {
        // A fresh panel for each case, so that each starts with three shortcuts and its own
        // listing of the folder.
        Panel panel;
        LinkGroupView& group = panel.Group(0);
        // Starts from the last cell's right half, then moves x to 10 px inside the body's right
        // edge. The assertion checks that the point really is body space after the three cells.
        POINT at = c.cell >= 0 ? InCell(group, c.cell, c.side) : InCell(group, 2, 1);
        if (c.cell < 0) {
            at.x = group.GetBodyRect().right - 10;
            int side = 0;
            ASSERT_EQ(group.GetLinkIndexByPos(at, side), 3) << "body space after the cells";
        }
        TestDataObject data;
        data.Offer(CF_HDROP, DropFilesBlock({file}));
        panel.DragAndDrop(&data, at);
        const std::vector<std::wstring> added = panel.NewFiles();
        ASSERT_EQ(added.size(), 1u) << c.name;
        const std::vector<std::wstring> names = panel.Names(0);
        ASSERT_EQ(names.size(), 4u) << c.name;
        EXPECT_EQ(names[c.index], added[0]) << c.name;
    }
}

TEST_F(PanelDropTargetTest, ADropOnEmptyPanelSpaceLeavesNoFileBehind) {
    LogCapture log;
    Panel panel;
    TestDataObject data;
    data.Offer(CF_HDROP, DropFilesBlock({MakeFile(L"one.txt")}));

    // A client point that neither group covers, as the log line below confirms.
    panel.DragAndDrop(&data, POINT{900, 600});

    EXPECT_EQ(panel.NewFiles(), std::vector<std::wstring>{});
    EXPECT_EQ(panel.Names(0).size(), 3u);
    EXPECT_EQ(panel.Names(1).size(), 2u);
    EXPECT_FALSE(panel.model.IsChanged());
    EXPECT_NE(log.Text().find(L"Dropped on no group at 900,600: nothing added"), std::wstring::npos);
}

TEST_F(PanelDropTargetTest, TheGroupUnderTheDragShowsWhereTheShortcutWouldGoUntilTheDragLeaves) {
    Panel panel;
    TestDataObject data;
    data.Offer(CF_HDROP, DropFilesBlock({MakeFile(L"one.txt")}));
    DWORD effect = DROPEFFECT_COPY;
    // Entered over empty panel space, yet the effect is still narrowed to link.
    ASSERT_EQ(panel.target.DragEnter(&data, MK_LBUTTON, Panel::Screen(POINT{900, 600}), &effect), S_OK);
    EXPECT_EQ(effect, static_cast<DWORD>(DROPEFFECT_LINK));
    EXPECT_EQ(panel.dragState.GetDragType(), DragTypeShellItem);
    ASSERT_NE(panel.dragState.Get<ShellDrag>(), nullptr);
    EXPECT_EQ(panel.dragState.Get<ShellDrag>()->data.Get(), static_cast<IDataObject*>(&data));
    // One reference is the test's own and the other is held by the drag.
    EXPECT_EQ(data.RefCount(), 2) << "the drag holds the data object while it lasts";

    // Over the left half of B's cell 1, then over the right half of A's cell 2. Moving to A clears
    // B's hover, so only one group shows an insertion bar.
    panel.target.DragOver(MK_LBUTTON, Panel::Screen(InCell(panel.Group(1), 1, 0)), &effect);
    EXPECT_EQ(panel.root.GetHoverChild(), &panel.Group(1));
    EXPECT_EQ(panel.Group(1).GetHoverIndex(), 1);
    EXPECT_EQ(panel.Group(1).GetHoverSide(), 0);
    panel.target.DragOver(MK_LBUTTON, Panel::Screen(InCell(panel.Group(0), 2, 1)), &effect);
    EXPECT_EQ(panel.root.GetHoverChild(), &panel.Group(0));
    EXPECT_EQ(panel.Group(1).GetHoverIndex(), LinkGroupView::HoverNone);
    EXPECT_EQ(panel.Group(0).GetHoverIndex(), 2);
    EXPECT_EQ(panel.Group(0).GetHoverSide(), 1);

    ASSERT_EQ(panel.target.DragLeave(), S_OK);
    EXPECT_FALSE(panel.dragState.IsDragging());
    EXPECT_EQ(panel.dragState.GetDragType(), "");
    EXPECT_EQ(data.RefCount(), 1) << "and lets go of it when the drag leaves";
    EXPECT_EQ(panel.Group(0).GetHoverIndex(), LinkGroupView::HoverNone) << "no insertion bar is left behind";
    EXPECT_EQ(panel.NewFiles(), std::vector<std::wstring>{});
    EXPECT_EQ(data.GetDataCalls(), 0) << "what a drag brings is looked at only when it is dropped";
}

TEST_F(PanelDropTargetTest, TheFaceAnswersOnlyAsADropTargetAndItsCountNeverEndsTheWindow) {
    Panel panel;
    IUnknown* unknown = nullptr;
    ASSERT_EQ(panel.target.QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&unknown)), S_OK);
    IDropTarget* target = nullptr;
    ASSERT_EQ(panel.target.QueryInterface(IID_IDropTarget, reinterpret_cast<void**>(&target)), S_OK);
    EXPECT_EQ(target, static_cast<IDropTarget*>(&panel.target));
    // Set to a non-null value first, to check that a failed QueryInterface writes null.
    IDataObject* data = reinterpret_cast<IDataObject*>(&panel);
    EXPECT_EQ(panel.target.QueryInterface(IID_IDataObject, reinterpret_cast<void**>(&data)), E_NOINTERFACE);
    EXPECT_EQ(data, nullptr);
    // Each successful QueryInterface added one reference. The count falling to 0 leaves the form's
    // window standing.
    EXPECT_EQ(target->Release(), 1u);
    EXPECT_EQ(unknown->Release(), 0u);
    EXPECT_TRUE(IsWindow(panel.form.Handle()));

    // Registered, OLE holds the face until the window goes, and lets go of it before.
    TDropTargetRegistration registration(panel.form);
    // Registration makes OLE hold the target. Destroying the form revokes it, and the count
    // returns to 0.
    ASSERT_EQ(panel.target.Register(registration), S_OK);
    EXPECT_GE(panel.target.RefCount(), 1);
    const HWND window = panel.form.Handle();
    panel.form.Destroy();
    EXPECT_FALSE(IsWindow(window));
    EXPECT_FALSE(registration.Registered());
    EXPECT_EQ(panel.target.RefCount(), 0);
}

TEST_F(PanelDropTargetTest, TheButtonOpensThePanelOnADragAndTakesNoDrop) {
    TestPanelForm button;
    button.AfterConstruction();
    IOsSpecific* services = nullptr;
    // The edge button's target runs on a plain test form. OnDragEnter counts entries, and Drop
    // must neither call it again nor read the data.
    EdgeDropTarget target(button, services);
    int entered = 0;
    target.OnDragEnter = [&] { ++entered; };
    TestDataObject data;
    data.Offer(CF_HDROP, DropFilesBlock({MakeFile(L"one.txt")}));
    DWORD effect = DROPEFFECT_COPY | DROPEFFECT_LINK;
    EXPECT_EQ(target.DragEnter(&data, MK_LBUTTON, POINTL{120, 60}, &effect), S_OK);
    EXPECT_EQ(entered, 1);
    EXPECT_EQ(effect, static_cast<DWORD>(DROPEFFECT_LINK));
    EXPECT_EQ(target.DragOver(MK_LBUTTON, POINTL{130, 60}, &effect), S_OK);
    effect = DROPEFFECT_COPY | DROPEFFECT_LINK;
    EXPECT_EQ(target.Drop(&data, 0, POINTL{130, 60}, &effect), S_OK);
    EXPECT_EQ(effect, static_cast<DWORD>(DROPEFFECT_LINK));
    EXPECT_EQ(entered, 1);
    EXPECT_EQ(data.GetDataCalls(), 0) << "nothing is read, nothing is added";
    button.Destroy();
}

TEST_F(PanelDropTargetTest, ADropWhoseHandlingFailsLeavesNoDragAndTheNextDropWorks) {
    LogCapture log;
    Panel panel;
    LinkGroupModel& group = *panel.Group(0).GetModel();
    // Every change to group A's links throws, so handling the drop fails partway.
    group.OnLinksChanged = [] { throw Exception(L"The group cannot take the shortcut"); };
    TestDataObject data;
    data.Offer(CF_HDROP, DropFilesBlock({MakeFile(L"one.txt")}));
    DWORD effect = DROPEFFECT_LINK;
    ASSERT_EQ(panel.target.DragEnter(&data, MK_LBUTTON, Panel::Screen(InCell(panel.Group(0), 0, 0)), &effect), S_OK);
    // No DragOver comes between enter and drop. The failure surfaces as E_UNEXPECTED rather than
    // escaping the COM call.
    EXPECT_EQ(panel.target.Drop(&data, 0, Panel::Screen(InCell(panel.Group(0), 0, 0)), &effect), E_UNEXPECTED);
    EXPECT_FALSE(panel.dragState.IsDragging());
    EXPECT_EQ(data.RefCount(), 1) << "the data object is let go";
    EXPECT_NE(log.Text().find(L"The group cannot take the shortcut"), std::wstring::npos) << log.Text();

    // A handler that only marks the model changed, so the next drop can finish.
    group.OnLinksChanged = [&] { panel.model.SetChanged(); };
    const std::size_t before = group.GetLinks().size();
    TestDataObject next;
    next.Offer(CF_HDROP, DropFilesBlock({MakeFile(L"two.txt")}));
    panel.DragAndDrop(&next, InCell(panel.Group(1), 0, 0));
    EXPECT_EQ(panel.Names(1).size(), 3u) << "the next drop lands";
    EXPECT_EQ(group.GetLinks().size(), before);
    EXPECT_FALSE(panel.dragState.IsDragging());
}

// A dropped shortcut or Internet shortcut keeps the name of its file; a program or a document
// shows its target's name as before.
TEST_F(PanelDropTargetTest, ADroppedShortcutKeepsItsFilesNameAndOtherFilesShowTheirTargets) {
    // An empty ownName means the shortcut has no own name and shows its target's. "notes.v2.txt"
    // checks that dots inside a document's name give it no own name.
    const struct {
        const wchar_t* file;
        const wchar_t* ownName;
    } cases[] = {
        {L"Registry Editor.lnk", L"Registry Editor"},
        {L"Example Site.URL", L"Example Site"},
        {L"notes.v2.txt", L""},
        {L"tool.exe", L""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        Panel panel;
        TestDataObject data;
        data.Offer(CF_HDROP, DropFilesBlock({MakeFile(c.file)}));
        panel.DragAndDrop(&data, InCell(panel.Group(0), 0, 0));
        ASSERT_EQ(panel.NewFiles().size(), 1u);
        const auto& links = panel.model.GetGroups()[0]->GetLinks();
        // Looked up by file name rather than by index, because this test does not check where the
        // shortcut landed.
        const auto added = std::find_if(links.begin(), links.end(),
                                        [&](const auto& link) { return link->FileName() == panel.NewFiles()[0]; });
        ASSERT_NE(added, links.end());
        EXPECT_EQ((*added)->OwnName(), c.ownName);
    }
}
