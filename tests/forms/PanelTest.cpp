// The panel as the program builds it, in-process: its commands remove views while the pointer
// and the paints go on, and its end never waits for a look-up that hangs.
#include "support/LogCapture.h"
#include "support/MenuKeys.h"
#include "support/PaintSurface.h"
#include "support/PumpMessages.h"
#include "support/TempFolder.h"

#include "forms/TMainForm.h"
#include "foundation/archive/ZipWriter.h"
#include "framework/Application.h"
#include "framework/GuiObjectCount.h"
#include "framework/HintWindow.h"
#include "framework/StdCtrls.h"
#include "layout/LayoutRequest.h"
#include "model/ShortcutFactory.h"
#include "settings/ConfigItems.h"
#include "settings/UserSettings.h"

#include <gtest/gtest.h>

#include <windows.h>
#include <windowsx.h>

#include <atomic>
#include <climits>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

using TestSupport::TempFolder;

namespace {

// Two groups: three shortcuts at (40, 48), one at (400, 48).
const std::string Store = "[Group]\r\nGroupCount=2\r\n"
                          "[Group-0]\r\nX=40\r\nY=48\r\nColumn=5\r\nIsLargeIcon=1\r\nIsTitleVisible=1\r\n"
                          "BackgroundIndex=0\r\nLinkCount=3\r\n"
                          "[Group-0-Link-0]\r\nLnk=zzzA.lnk\r\n[Group-0-Link-1]\r\nLnk=zzzB.lnk\r\n"
                          "[Group-0-Link-2]\r\nLnk=zzzC.lnk\r\n"
                          "[Group-1]\r\nX=400\r\nY=48\r\nColumn=3\r\nIsLargeIcon=1\r\nIsTitleVisible=0\r\n"
                          "BackgroundIndex=4\r\nLinkCount=1\r\n"
                          "[Group-1-Link-0]\r\nLnk=zzzD.lnk\r\n";

std::wstring WindowsFile(const wchar_t* name) {
    wchar_t folder[MAX_PATH] = {};
    GetWindowsDirectoryW(folder, MAX_PATH);
    return std::wstring(folder) + L"\\" + name;
}

class PanelTest : public testing::Test {
protected:
    void SetUp() override {
        application.Initialize();
        CreateDirectoryW((data / L"Data").c_str(), nullptr);
        for (const wchar_t* name : {L"zzzA.lnk", L"zzzB.lnk", L"zzzC.lnk", L"zzzD.lnk"}) {
            ASSERT_TRUE(SUCCEEDED(ShortcutFactory::CreateShortcutToPath(data / (std::wstring(L"Data\\") + name),
                                                                        WindowsFile(L"notepad.exe"))));
        }
        TestSupport::WriteFileBytes(data / L"Data\\groups.txt", Store);
        settings.SetDataFolder(data.Path());
        settings.SetConfigItems(&items.GetItems());
        settings.Load();
        panel = application.CreateForm<TMainForm>();
        panel->SetDataFolder(data.Path());
        panel->SetUserSettings(&settings);
        panel->SetConfigItems(&items);
    }

    void Show() {
        SetWindowPos(panel->Handle(), nullptr, 0, 0, 1000, 600, SWP_NOZORDER);
        panel->Show();
        Pump();
    }

    void Pump(DWORD milliseconds = 100) { TestSupport::Pump(application, milliseconds); }

    LinkGroupView& Group(std::size_t index) {
        return *dynamic_cast<LinkGroupView*>(panel->GetRootView().GetChildren().at(index));
    }

    // Opens the context menu at a client point, as a right click does, and chooses by keys.
    void ChooseAt(POINT client, std::vector<UINT> keys) {
        POINT screen = client;
        ClientToScreen(panel->Handle(), &screen);
        ASSERT_TRUE(TestSupport::ChooseFromMenu(panel->Handle(), std::move(keys), [&] {
            SendMessageW(panel->Handle(), WM_CONTEXTMENU, reinterpret_cast<WPARAM>(panel->Handle()),
                         MAKELPARAM(screen.x, screen.y));
        }));
        Pump();
    }

    void Send(UINT message, POINT client, WPARAM keys = 0) {
        SendMessageW(panel->Handle(), message, keys, MAKELPARAM(client.x, client.y));
    }

    // The pointer over every given point, a press and release on empty space, a drag started on
    // each point, and a full repaint: everything that reaches the views.
    void Visit(const std::vector<POINT>& points) {
        for (const POINT& p : points) {
            Send(WM_MOUSEMOVE, p);
        }
        for (const POINT& p : points) {
            Send(WM_LBUTTONDOWN, p, MK_LBUTTON);
            Send(WM_MOUSEMOVE, POINT{p.x + 20, p.y + 20}, MK_LBUTTON);
            Send(WM_LBUTTONUP, POINT{900, 550});
        }
        InvalidateRect(panel->Handle(), nullptr, FALSE);
        UpdateWindow(panel->Handle());
        Pump();
    }

    void WaitForIcons() {
        const DWORD until = GetTickCount() + 10000;
        while (!panel->GetIcons().Finished() && GetTickCount() < until) {
            Pump(50);
        }
        Pump(200);
    }

    // How many pixels of the picture the panel keeps differ from a fresh render of it, and where
    // the first is.
    int KeptDiffersFromFresh(POINT& first) {
        const RECT client = panel->ClientRect();
        TestSupport::PaintSurface kept(client.right, client.bottom);
        TestSupport::PaintSurface fresh(client.right, client.bottom);
        panel->GetRootView().Paint(kept.Dc(), &client);
        panel->GetRootView().InvalidateAll();
        panel->GetRootView().Paint(fresh.Dc(), &client);
        int differing = 0;
        for (int y = 0; y < client.bottom; ++y) {
            for (int x = 0; x < client.right; ++x) {
                if (kept.Pixel(x, y) != fresh.Pixel(x, y) && differing++ == 0) {
                    first = POINT{x, y};
                }
            }
        }
        return differing;
    }

    // What GetKeyState tells the panel of the left button, as a real press and release do.
    static void HoldLeftButton(bool down) {
        BYTE keys[256] = {};
        GetKeyboardState(keys);
        keys[VK_LBUTTON] = down ? 0x80 : 0;
        SetKeyboardState(keys);
    }

    // The group view whose first shortcut file is that one, wherever the drags put it in the order.
    LinkGroupView& GroupStartingWith(const wchar_t* file) {
        for (IElementView* child : panel->GetRootView().GetChildren()) {
            auto* group = dynamic_cast<LinkGroupView*>(child);
            if (group != nullptr && !group->GetModel()->GetLinks().empty() &&
                group->GetModel()->GetLinks()[0]->FileName() == file) {
                return *group;
            }
        }
        throw std::runtime_error("no such group");
    }

    // The child id a reader hands an accessible object.
    static VARIANT ChildId(LONG value) {
        VARIANT v;
        VariantInit(&v);
        v.vt = VT_I4;
        v.lVal = value;
        return v;
    }

    static POINT CellCentre(LinkGroupView& group, int index) {
        const RECT cell = group.GetCellRect(index);
        return POINT{(cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2};
    }

    TempFolder data;
    TApplication application;
    ConfigItems items;
    UserSettings settings;
    TMainForm* panel = nullptr;
};

} // namespace

TEST_F(PanelTest, DeleteGroupFromItsMenuLeavesNothingThatReachesTheGoneView) {
    Show();
    LinkGroupView& second = Group(1);
    const RECT body = second.GetBodyRect();
    const POINT onGroup{body.right - 3, body.bottom - 3};
    const POINT onShortcut = CellCentre(second, 0);
    ASSERT_EQ(panel->GetRootView().ContextTargetAt(onGroup).link, -1);
    // The group under the pointer, its shortcut's tooltip showing.
    Send(WM_MOUSEMOVE, onShortcut);

    ChooseAt(onGroup, {VK_UP, VK_RETURN});

    ASSERT_EQ(panel->GetModel().GetGroups().size(), 1u);
    ASSERT_EQ(panel->GetRootView().GetChildren().size(), 1u);
    EXPECT_EQ(panel->GetRootView().GetHoverChild(), nullptr);
    EXPECT_FALSE(Application->HintWindow().Visible());
    Visit({onShortcut, onGroup, CellCentre(Group(0), 1)});
    EXPECT_EQ(Group(0).GetModel()->GetLinks().size(), 3u);
}

TEST_F(PanelTest, DeleteShortcutFromItsMenuLeavesTheGroupWhole) {
    Show();
    LinkGroupView& first = Group(0);
    const POINT last = CellCentre(first, 2);
    Send(WM_MOUSEMOVE, last);

    ChooseAt(CellCentre(first, 1), {VK_UP, VK_RETURN});

    ASSERT_EQ(first.GetModel()->GetLinks().size(), 2u);
    EXPECT_EQ(first.GetModel()->GetLinks()[1]->FileName(), L"zzzC.lnk");
    EXPECT_EQ(GetFileAttributesW((data / L"Data\\zzzB.lnk").c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(first.GetCellCount(), 2);
    Visit({last, CellCentre(first, 1), CellCentre(Group(1), 0)});
    EXPECT_TRUE(panel->GetModel().IsChanged());
}

TEST_F(PanelTest, ThePanelGoesAtOnceWhileALookUpHangs) {
    struct Gate {
        HANDLE open = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        ~Gate() { CloseHandle(open); }
    };
    // Shared with the look-up that hangs, which outlives the panel.
    auto gate = std::make_shared<Gate>();
    ShortcutIcons& icons = panel->GetIcons();
    icons.LookKey = [](const std::wstring&) { return std::wstring(); };
    icons.LookUp = [gate](const std::wstring&, int, int) {
        WaitForSingleObject(gate->open, INFINITE);
        return LinkItemModel::Look{};
    };
    TestSupport::LogCapture log;
    Show();
    Pump(300);
    // Hidden first: without a window manager Wine waits two seconds for the withdrawal of a
    // visible window it destroys, which is no part of what the panel does.
    ShowWindow(panel->Handle(), SW_HIDE);
    const DWORD start = GetTickCount();
    panel->Destroy();
    EXPECT_LT(GetTickCount() - start, 2000u);
    EXPECT_NE(log.Text().find(L"1 icon look-ups did not end in time; they are let go"), std::wstring::npos)
        << log.Text();
    // Let go, the look-up returns later to nobody.
    SetEvent(gate->open);
    Sleep(100);
}

// A panel whose start ends with a slide paints first and asks the shell for nothing, nor makes
// the picture later paints copy from, until the slide is over.
TEST_F(PanelTest, WhatTheFirstPaintDoesNotShowWaitsForTheStartSlide) {
    auto asked = std::make_shared<std::atomic<int>>(0);
    ShortcutIcons& icons = panel->GetIcons();
    icons.LookKey = [](const std::wstring&) { return std::wstring(); };
    icons.LookUp = [asked](const std::wstring&, int, int) {
        ++*asked;
        return LinkItemModel::Look{};
    };
    // As the start shows it: the first paint drawn straight.
    panel->SetKeepsPicture(false);
    panel->WaitForStartSlide();
    Show();
    Pump(300);
    EXPECT_EQ(asked->load(), 0) << "looked up during the slide";
    EXPECT_FALSE(panel->GetRootView().KeepsPicture());

    panel->StartSlideEnded();
    WaitForIcons();
    EXPECT_EQ(asked->load(), 4);
    EXPECT_TRUE(panel->GetRootView().KeepsPicture());
}

// What the panel keeps of its picture, after its shortcuts' icons arrived one batch after the
// other, is what rendering it anew shows: no cell keeps traces of an earlier state.
TEST_F(PanelTest, TheKeptPictureIsWhatAFreshRenderShows) {
    Show();
    WaitForIcons();
    POINT first{-1, -1};
    EXPECT_EQ(KeptDiffersFromFresh(first), 0) << "the first at " << first.x << "," << first.y;

    // Without its picture the panel lets it go (a bitmap and its context) and draws straight
    // what the picture showed; kept again, the picture is made anew, the same.
    const RECT client = panel->ClientRect();
    TestSupport::PaintSurface before(client.right, client.bottom);
    TestSupport::PaintSurface straight(client.right, client.bottom);
    TestSupport::PaintSurface again(client.right, client.bottom);
    panel->GetRootView().Paint(before.Dc(), &client);
    const GuiObjectCounts kept = CountGuiObjects();
    panel->SetKeepsPicture(false);
    panel->GetRootView().Paint(straight.Dc(), &client);
    EXPECT_EQ(CountGuiObjects().gdi, kept.gdi - 2);
    panel->SetKeepsPicture(true);
    panel->GetRootView().Paint(again.Dc(), &client);
    EXPECT_EQ(CountGuiObjects().gdi, kept.gdi);
    for (const TestSupport::PaintSurface* surface : {&straight, &again}) {
        int differing = 0;
        for (int y = 0; y < client.bottom; ++y) {
            for (int x = 0; x < client.right; ++x) {
                differing += before.Pixel(x, y) != surface->Pixel(x, y) ? 1 : 0;
            }
        }
        EXPECT_EQ(differing, 0) << (surface == &straight ? "drawn straight" : "made anew");
    }
}

// Moved to a screen of 144 DPI and back, the panel takes the place the system suggests, lays its
// groups out at the new scale from the same stored places, draws with pictures and icons of that
// scale, and keeps no system object more than before.
TEST_F(PanelTest, ADensityChangeRelaysAndRerendersAtTheNewScaleAndBackWithoutLeaks) {
    Show();
    WaitForIcons();
    const GuiObjectCounts before = CountGuiObjects();
    struct Step {
        int dpi;
        RECT suggested;
        int pictureScale;
        int largeIcon;
    };
    for (const Step& step : {Step{144, RECT{30, 20, 1530, 920}, 150, 48}, Step{96, RECT{0, 0, 1000, 600}, 100, 32}}) {
        RECT suggested = step.suggested;
        SendMessageW(panel->Handle(), 0x02E0 /* WM_DPICHANGED */, MAKEWPARAM(step.dpi, step.dpi),
                     reinterpret_cast<LPARAM>(&suggested));
        WaitForIcons();
        RECT window{};
        GetWindowRect(panel->Handle(), &window);
        EXPECT_TRUE(EqualRect(&window, &step.suggested)) << step.dpi << " DPI: the window is at " << window.left << ","
                                                         << window.top << " " << window.right << "," << window.bottom;
        EXPECT_EQ(panel->Dpi(), step.dpi);
        EXPECT_EQ(panel->GetPictureScale(), step.pictureScale);
        EXPECT_EQ(panel->GetIcons().LargeIconSize(), step.largeIcon);
        const Tessel::Common::DisplayScale scale(step.dpi);
        // Stored at (40, 48) and (400, 48) in design pixels, cells of 70 x 80 design pixels.
        EXPECT_EQ(Group(0).GetBounds().left, scale.Px(40));
        EXPECT_EQ(Group(1).GetBounds().left, scale.Px(400));
        EXPECT_EQ(Group(0).GetCellWidth(), scale.Px(70));
        EXPECT_EQ(Group(0).GetCellHeight(), scale.Px(80));
        EXPECT_EQ(Group(0).GetModel()->GetSettings().X(), 40) << "the store keeps design pixels";
        POINT first{-1, -1};
        EXPECT_EQ(KeptDiffersFromFresh(first), 0)
            << step.dpi << " DPI: the kept picture differs first at " << first.x << "," << first.y;
        EXPECT_EQ(panel->GetRootView().GetBounds().right, panel->ClientRect().right);
    }
    const GuiObjectCounts after = CountGuiObjects();
    EXPECT_EQ(after.gdi, before.gdi);
    EXPECT_EQ(after.user, before.user);
}

// Typing on the panel searches its shortcuts: what does not match is dimmed, the best match is
// selected, arrows move the selection to another group's match, Enter runs it as a click does,
// Esc clears the search (the panel as before) and a second Esc asks for the panel to go. Each
// keystroke repaints only the cells whose look changed.
TEST_F(PanelTest, TypingSearchesMarksSelectsRunsAndEscClearsThenHides) {
    Show();
    WaitForIcons();
    std::vector<std::pair<int, int>> runs;
    for (std::size_t g = 0; g < 2; ++g) {
        Group(g).RunLink = [&runs, g](int index) { runs.emplace_back(static_cast<int>(g), index); };
    }
    int hideRequests = 0;
    panel->OnHideRequested = [&] { ++hideRequests; };
    std::vector<RECT> repainted;
    panel->GetRootView().OnPictureInvalidated = [&](const RECT& rect) { repainted.push_back(rect); };

    using Mark = LinkGroupView::Mark;
    const auto type = [&](const wchar_t* text) {
        for (const wchar_t* c = text; *c != 0; ++c) {
            SendMessageW(panel->Handle(), WM_CHAR, *c, 0);
        }
    };
    const auto key = [&](WORD vk) { SendMessageW(GetFocus(), WM_KEYDOWN, vk, 0); };
    // The box is made by the first keystroke, so that a start makes no control window.
    EXPECT_EQ(GetWindow(panel->Handle(), GW_CHILD), nullptr);
    // The shortcut files zzzA to zzzD all start Notepad: their names are "notepad", their files tell them apart.
    type(L"zzzb");
    EXPECT_TRUE(panel->IsFiltering());
    EXPECT_EQ(panel->GetFilterText(), L"zzzb");
    EXPECT_EQ(Group(0).GetMark(0), Mark::Dimmed);
    EXPECT_EQ(Group(0).GetMark(1), Mark::Matched);
    EXPECT_EQ(Group(0).GetMark(2), Mark::Dimmed);
    EXPECT_EQ(Group(1).GetMark(0), Mark::Dimmed);
    EXPECT_EQ(Group(0).GetSelected(), 1);

    // "notepad" matches all four: the first in panel order is selected, Right goes on in its
    // row, and from the row's end to the other group.
    SendMessageW(GetFocus(), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L""));
    type(L"notepa");
    EXPECT_EQ(Group(0).GetSelected(), 0);
    repainted.clear();
    type(L"d");
    EXPECT_EQ(repainted.size(), 0u) << "the same matches and selection: nothing to repaint";
    int index = -1;
    for (const auto& [group, at] : std::vector<std::pair<std::size_t, int>>{{0, 1}, {0, 2}, {1, 0}}) {
        repainted.clear();
        key(VK_RIGHT);
        EXPECT_EQ(repainted.size(), 2u) << "the cell that lost the selection and the one that took it";
        LinkGroupView* selected = panel->GetFilterSelection(index);
        ASSERT_NE(selected, nullptr);
        EXPECT_EQ(selected, &Group(group));
        EXPECT_EQ(index, at);
    }
    key(VK_RETURN);
    EXPECT_EQ(runs, (std::vector<std::pair<int, int>>{{1, 0}}));

    key(VK_ESCAPE);
    EXPECT_EQ(panel->GetFilterText(), L"");
    for (std::size_t g = 0; g < 2; ++g) {
        for (int i = 0; i < Group(g).GetCellCount(); ++i) {
            EXPECT_EQ(Group(g).GetMark(i), Mark::Normal);
        }
        EXPECT_EQ(Group(g).GetSelected(), -1);
    }
    EXPECT_EQ(hideRequests, 0);
    key(VK_ESCAPE);
    EXPECT_EQ(hideRequests, 1);
    panel->EndFilter();
    EXPECT_FALSE(panel->IsFiltering());
}

// A drag whose mouse another window takes (the window Alt+Tab brings, a box that opens) ends
// there: a moved group stays where it was last drawn and is stored there, a dragged shortcut
// stays in its place, and the next press starts afresh instead of going on with the old drag.
TEST_F(PanelTest, ADragThatLosesTheMouseEndsThereAndTheNextPressMovesNothingUnpressed) {
    Show();
    WaitForIcons();
    const HWND other = CreateWindowExW(0, L"STATIC", L"other", WS_POPUP | WS_VISIBLE, 0, 650, 40, 40, nullptr, nullptr,
                                       nullptr, nullptr);
    ASSERT_NE(other, nullptr);
    struct Interruption {
        const char* what;
        std::function<void()> take;
    };
    const std::vector<Interruption> interruptions{
        {"another window takes the mouse",
         [&] {
             SetCapture(other);
             ReleaseCapture();
         }},
        {"a box opens over the panel",
         [&] {
             // Closed from another thread once it stands, as a user would.
             std::atomic<bool> shown{false};
             std::thread closer([&] {
                 for (int i = 0; i < 200 && !shown; ++i) {
                     const HWND box = FindWindowW(L"#32770", L"Tilebay test");
                     if (box != nullptr) {
                         shown = true;
                         PostMessageW(box, WM_COMMAND, IDOK, 0);
                     }
                     Sleep(25);
                 }
             });
             MessageBoxW(panel->Handle(), L"The groups could not be saved.", L"Tilebay test", MB_OK);
             closer.join();
             ASSERT_TRUE(shown) << "the box stood";
         }},
    };
    for (const Interruption& interruption : interruptions) {
        SCOPED_TRACE(interruption.what);
        // A group moved by its top edge: it stays where the drag last drew it.
        LinkGroupView& moved = GroupStartingWith(L"zzzD.lnk");
        const RECT before = moved.GetBounds();
        const POINT grip{before.left + 20, before.top + 2};
        HoldLeftButton(true);
        Send(WM_LBUTTONDOWN, grip, MK_LBUTTON);
        Send(WM_MOUSEMOVE, POINT{grip.x + 60, grip.y + 40}, MK_LBUTTON);
        const RECT drawn = moved.GetBounds();
        ASSERT_NE(drawn.left, before.left) << "the drag moved the group";
        interruption.take();
        HoldLeftButton(false);
        Pump();
        EXPECT_EQ(moved.GetBounds().left, drawn.left);
        EXPECT_EQ(moved.GetBounds().top, drawn.top);
        EXPECT_EQ(moved.GetModel()->GetSettings().X(), panel->Scale().Design(drawn.left)) << "stored where it stands";
        EXPECT_EQ(moved.GetModel()->GetSettings().Y(), panel->Scale().Design(drawn.top));

        // A shortcut dragged onto the other group: it stays in its own.
        LinkGroupView& first = GroupStartingWith(L"zzzA.lnk");
        const std::size_t links = first.GetModel()->GetLinks().size();
        HoldLeftButton(true);
        Send(WM_LBUTTONDOWN, CellCentre(first, 0), MK_LBUTTON);
        Send(WM_MOUSEMOVE, CellCentre(moved, 0), MK_LBUTTON);
        interruption.take();
        HoldLeftButton(false);
        Pump();
        EXPECT_EQ(first.GetModel()->GetLinks().size(), links);
        EXPECT_EQ(first.GetModel()->GetLinks()[0]->FileName(), L"zzzA.lnk");
        EXPECT_EQ(moved.GetModel()->GetLinks().size(), 1u);

        // A fresh press on empty space, dragged: no group follows it.
        const RECT settled = moved.GetBounds();
        const RECT firstBounds = first.GetBounds();
        HoldLeftButton(true);
        Send(WM_LBUTTONDOWN, POINT{900, 500}, MK_LBUTTON);
        Send(WM_MOUSEMOVE, POINT{860, 470}, MK_LBUTTON);
        HoldLeftButton(false);
        Send(WM_LBUTTONUP, POINT{860, 470});
        const RECT movedAfter = moved.GetBounds();
        const RECT firstAfter = first.GetBounds();
        EXPECT_TRUE(EqualRect(&settled, &movedAfter) != FALSE);
        EXPECT_TRUE(EqualRect(&firstBounds, &firstAfter) != FALSE);
        EXPECT_EQ(first.GetModel()->GetLinks().size(), links);
    }
    DestroyWindow(other);
}

// A search typed before the icon worker has named the shortcuts finds them once their names
// arrive, without the box being opened again.
TEST_F(PanelTest, TheSearchFindsANameThatArrivesAfterTheBoxOpened) {
    struct Gate {
        HANDLE open = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        ~Gate() { CloseHandle(open); }
    };
    const auto gate = std::make_shared<Gate>();
    panel->GetIcons().LookKey = [](const std::wstring&) { return std::wstring(); };
    panel->GetIcons().LookUp = [gate](const std::wstring& path, int, int) {
        WaitForSingleObject(gate->open, 10000);
        LinkItemModel::Look look;
        look.displayName = path.find(L"zzzC") != std::wstring::npos ? L"Quartermaster" : L"notepad";
        return look;
    };
    Show();
    SendMessageW(panel->Handle(), WM_CHAR, L'q', 0);
    SendMessageW(panel->Handle(), WM_CHAR, L'u', 0);
    SendMessageW(panel->Handle(), WM_CHAR, L'a', 0);
    int index = -1;
    EXPECT_EQ(panel->GetFilterSelection(index), nullptr) << "no name says so yet";
    SetEvent(gate->open);
    WaitForIcons();
    ASSERT_TRUE(panel->IsFiltering());
    EXPECT_EQ(panel->GetFilterSelection(index), &Group(0));
    EXPECT_EQ(index, 2);
    EXPECT_EQ(Group(0).GetMark(2), LinkGroupView::Mark::Matched);
    EXPECT_EQ(Group(0).GetMark(0), LinkGroupView::Mark::Dimmed);
    panel->EndFilter();
}

// The offer to fill the panel from the Desktop and the Start menu stands exactly while the store
// holds no group: the last group deleted brings it, and every way a group comes takes it away.
TEST_F(PanelTest, TheFirstRunOfferShowsExactlyWhileThePanelHasNoGroup) {
    Show();
    EXPECT_FALSE(panel->IsOfferingFirstRunFill());
    const TempFolder elsewhere;
    const std::wstring zip = elsewhere / L"groups.zip";
    ASSERT_EQ(panel->ExportLayout(zip), L"");
    const auto deleteAll = [&] {
        while (!panel->GetRootView().GetChildren().empty()) {
            EXPECT_FALSE(panel->IsOfferingFirstRunFill());
            const RECT body = Group(0).GetBodyRect();
            const std::size_t before = panel->GetModel().GetGroups().size();
            ChooseAt(POINT{body.right - 3, body.bottom - 3}, {VK_UP, VK_RETURN});
            ASSERT_EQ(panel->GetModel().GetGroups().size(), before - 1);
        }
    };
    const std::vector<std::pair<const char*, std::function<void()>>> ways = {
        {"the add button",
         [&] {
             const POINT add{panel->ClientWidth() - 30 + 11, 2 + 12};
             Send(WM_LBUTTONDOWN, add, MK_LBUTTON);
             Send(WM_LBUTTONUP, add);
         }},
        {"the panel menu",
         [&] {
             ChooseAt(POINT{200, 450}, {VK_DOWN, VK_RETURN});
         }},
        {"an import", [&] { EXPECT_EQ(panel->ImportLayout(zip), L""); }},
    };
    for (const auto& [way, add] : ways) {
        SCOPED_TRACE(way);
        deleteAll();
        EXPECT_TRUE(panel->IsOfferingFirstRunFill()) << "the last group deleted";
        add();
        Pump();
        ASSERT_FALSE(panel->GetModel().GetGroups().empty());
        EXPECT_FALSE(panel->IsOfferingFirstRunFill());
    }
}

// A store that could not be read still holds the user's groups: the panel only looks empty, and
// offers no fill that would stand in their place.
TEST_F(PanelTest, NoFirstRunOfferWhenTheStoreCouldNotBeRead) {
    TestSupport::WriteFileBytes(data / L"Data\\groups.txt", "not a group store\r\n");
    application.OnException = [](std::exception_ptr) {};
    Show();
    ASSERT_TRUE(panel->GetModel().GetGroups().empty());
    ASSERT_FALSE(panel->GetModel().LoadProblem().empty());
    EXPECT_FALSE(panel->IsOfferingFirstRunFill());
}

// On an empty panel the offer stands centred right under the hint's text, at every size and
// display density, and grows with the density as the hint does.
TEST_F(PanelTest, TheFirstRunOfferStandsCentredUnderTheHintAtEverySizeAndDensity) {
    TestSupport::WriteFileBytes(data / L"Data\\groups.txt", "[Group]\r\nGroupCount=0\r\n");
    Show();
    ASSERT_TRUE(panel->IsOfferingFirstRunFill());
    PanelView& root = panel->GetRootView();
    const std::wstring hint = L"Please click the \"+\" button to create a new group.";
    // The rows the hint's text covers: where the picture differs from one without it.
    const auto hintRows = [&]() -> std::pair<int, int> {
        const RECT client = panel->ClientRect();
        TestSupport::PaintSurface with(client.right, client.bottom);
        TestSupport::PaintSurface without(client.right, client.bottom);
        root.SetHintText(hint);
        root.InvalidateAll();
        root.Paint(with.Dc(), &client);
        root.SetHintText(L"");
        root.InvalidateAll();
        root.Paint(without.Dc(), &client);
        root.SetHintText(hint);
        root.InvalidateAll();
        int top = -1;
        int bottom = -1;
        for (int y = 0; y < client.bottom; ++y) {
            for (int x = 0; x < client.right; ++x) {
                if (with.Pixel(x, y) != without.Pixel(x, y)) {
                    top = top < 0 ? y : top;
                    bottom = y + 1;
                    break;
                }
            }
        }
        return {top, bottom};
    };
    struct Step {
        int dpi;
        RECT window;
    };
    int designHeight = 0;
    for (const Step& step : {Step{96, RECT{0, 0, 1000, 600}}, Step{144, RECT{0, 0, 1500, 900}},
                             Step{192, RECT{0, 0, 1800, 1000}}, Step{96, RECT{0, 0, 760, 480}}}) {
        SCOPED_TRACE(testing::Message() << step.dpi << " DPI, " << step.window.right << " x " << step.window.bottom);
        if (step.dpi != panel->Dpi()) {
            RECT suggested = step.window;
            SendMessageW(panel->Handle(), 0x02E0 /* WM_DPICHANGED */, MAKEWPARAM(step.dpi, step.dpi),
                         reinterpret_cast<LPARAM>(&suggested));
        } else {
            SetWindowPos(panel->Handle(), nullptr, 0, 0, step.window.right, step.window.bottom, SWP_NOZORDER);
        }
        Pump();
        ASSERT_EQ(panel->Dpi(), step.dpi);
        ASSERT_TRUE(panel->IsOfferingFirstRunFill());
        const Tessel::Common::DisplayScale scale(step.dpi);
        const RECT client = panel->ClientRect();
        const RECT offer = panel->GetFirstRunOfferBounds();
        const auto [hintTop, hintBottom] = hintRows();
        ASSERT_GE(hintTop, 0) << "the hint is drawn";
        EXPECT_NEAR(offer.left + offer.right, client.right, 1) << "centred: " << offer.left << ".." << offer.right;
        EXPECT_GE(offer.top, hintBottom) << "below the hint's text";
        EXPECT_LE(offer.top - hintBottom, scale.Px(16)) << "close enough to read as its second line";
        EXPECT_GT(offer.right - offer.left, 0);
        EXPECT_LT(offer.right - offer.left, client.right);
        if (designHeight == 0) {
            designHeight = offer.bottom - offer.top;
        }
        EXPECT_NEAR(offer.bottom - offer.top, scale.Px(designHeight), scale.Px(2));
    }
}

TEST_F(PanelTest, TheKeyboardFocusIsWhatReadersSeeAndObjectsOfAGoneGroupAnswerNoMore) {
    Show();
    WaitForIcons();
    int runs = 0;
    Group(1).RunLink = [&runs](int) { ++runs; };
    const auto key = [&](WORD vk) { SendMessageW(panel->Handle(), WM_KEYDOWN, vk, 0); };
    const auto id = ChildId;
    const auto name = [&](IAccessible* object, LONG child) {
        BSTR text = nullptr;
        const HRESULT got = object->get_accName(id(child), &text);
        std::wstring taken = SUCCEEDED(got) && text != nullptr ? std::wstring(text) : std::wstring();
        SysFreeString(text);
        return taken;
    };
    const LRESULT answer = SendMessageW(panel->Handle(), WM_GETOBJECT, 0, static_cast<LPARAM>(OBJID_CLIENT));
    ASSERT_GT(answer, 0);
    IAccessible* root = nullptr;
    ASSERT_TRUE(SUCCEEDED(ObjectFromLresult(answer, IID_IAccessible, 0, reinterpret_cast<void**>(&root))));
    long count = 0;
    ASSERT_EQ(root->get_accChildCount(&count), S_OK);
    EXPECT_EQ(count, 2 + 6) << "two groups and the band's six controls";
    EXPECT_EQ(name(root, 1), L"Group 1, 3 shortcuts");
    EXPECT_EQ(name(root, 2), L"Group 2, 1 shortcut");

    // Tab goes to the first group's first shortcut, again to the second group; the panel's
    // object tells readers the focus through the group's object.
    key(VK_TAB);
    int index = -1;
    EXPECT_EQ(panel->GetKeyFocus(index), &Group(0));
    EXPECT_EQ(index, 0);
    EXPECT_EQ(Group(0).GetSelected(), 0) << "the ring a search's selection has";
    key(VK_RIGHT);
    EXPECT_EQ(Group(0).GetSelected(), 1);
    key(VK_TAB);
    EXPECT_EQ(panel->GetKeyFocus(index), &Group(1));
    EXPECT_EQ(Group(0).GetSelected(), -1);
    VARIANT focus;
    VariantInit(&focus);
    ASSERT_EQ(root->get_accFocus(&focus), S_OK);
    ASSERT_EQ(focus.vt, VT_DISPATCH);
    IAccessible* second = nullptr;
    ASSERT_TRUE(SUCCEEDED(focus.pdispVal->QueryInterface(IID_IAccessible, reinterpret_cast<void**>(&second))));
    VariantClear(&focus);
    ASSERT_EQ(second->get_accFocus(&focus), S_OK);
    EXPECT_EQ(focus.vt, VT_I4);
    EXPECT_EQ(focus.lVal, 1);
    // The id a focus event names the shortcut by reaches it through the panel's object.
    EXPECT_EQ(name(root, PanelAccessible::EventChildId(1, 0)), name(second, 1));
    EXPECT_EQ(name(second, 1), Group(1).GetModel()->GetLinks()[0]->ShownName());
    key(VK_RETURN);
    EXPECT_EQ(runs, 1);

    // The group goes: its object answers no more, and the panel's lists one group.
    const RECT body = Group(1).GetBodyRect();
    ChooseAt(POINT{body.right - 3, body.bottom - 3}, {VK_UP, VK_RETURN});
    ASSERT_EQ(panel->GetModel().GetGroups().size(), 1u);
    EXPECT_EQ(panel->GetKeyFocus(index), nullptr);
    EXPECT_TRUE(FAILED(second->get_accChildCount(&count)));
    EXPECT_EQ(name(second, CHILDID_SELF), L"");
    ASSERT_EQ(root->get_accChildCount(&count), S_OK);
    EXPECT_EQ(count, 1 + 6);
    second->Release();
    root->Release();
}

// A reader may hand any child id: each is checked before it is counted with, and the object of a
// deleted group never answers for a group made after it.
TEST_F(PanelTest, ReadersIdsOutOfRangeAreRefusedAndAGoneGroupsObjectStaysGone) {
    Show();
    const auto id = ChildId;
    const LRESULT answer = SendMessageW(panel->Handle(), WM_GETOBJECT, 0, static_cast<LPARAM>(OBJID_CLIENT));
    ASSERT_GT(answer, 0);
    IAccessible* root = nullptr;
    ASSERT_TRUE(SUCCEEDED(ObjectFromLresult(answer, IID_IAccessible, 0, reinterpret_cast<void**>(&root))));
    IDispatch* child = nullptr;
    ASSERT_EQ(root->get_accChild(id(2), &child), S_OK);
    IAccessible* second = nullptr;
    ASSERT_TRUE(SUCCEEDED(child->QueryInterface(IID_IAccessible, reinterpret_cast<void**>(&second))));
    child->Release();

    // Two groups of 3 and 1 shortcuts, then the band's six controls.
    for (const LONG bad :
         {LONG_MIN, LONG_MIN + 1, -1L, 2L + 6L + 1L, 0x7FFEL, 0x10000L, 0x20004L, 0x30001L, 0x2FFFFL, LONG_MAX}) {
        SCOPED_TRACE(bad);
        BSTR text = nullptr;
        EXPECT_EQ(root->get_accName(id(bad), &text), E_INVALIDARG);
        EXPECT_EQ(root->accDoDefaultAction(id(bad)), E_INVALIDARG);
        EXPECT_EQ(root->accSelect(SELFLAG_TAKEFOCUS, id(bad)), E_INVALIDARG);
        EXPECT_EQ(second->get_accName(id(bad), &text), E_INVALIDARG);
    }
    BSTR text = nullptr;
    ASSERT_EQ(root->get_accName(id(0x20001), &text), S_OK) << "the second group's shortcut, panel-wide";
    SysFreeString(text);

    const RECT body = Group(1).GetBodyRect();
    ChooseAt(POINT{body.right - 3, body.bottom - 3}, {VK_UP, VK_RETURN});
    ASSERT_EQ(panel->GetModel().GetGroups().size(), 1u);
    // New groups by the add button, pressed as a reader does (it follows the groups); one of
    // them may well be made where the deleted one was.
    for (int i = 0; i < 3; ++i) {
        const LONG addButton = static_cast<LONG>(panel->GetModel().GetGroups().size()) + 1;
        ASSERT_EQ(root->accDoDefaultAction(id(addButton)), S_OK);
        Pump();
    }
    ASSERT_EQ(panel->GetModel().GetGroups().size(), 4u);
    long count = 0;
    EXPECT_EQ(second->get_accChildCount(&count), RPC_E_DISCONNECTED);
    EXPECT_EQ(second->get_accName(id(CHILDID_SELF), &text), E_INVALIDARG);
    ASSERT_EQ(root->get_accChildCount(&count), S_OK);
    EXPECT_EQ(count, 4 + 6);
    second->Release();
    root->Release();
}

// Renaming in place: Enter keeps what was typed (without the blanks at its ends), a click
// elsewhere keeps it too, Esc gives up; a title grows its card by the title line, and the search
// finds a group's shortcuts by its title after those matched by their own names.
TEST_F(PanelTest, RenamingInPlaceKeepsEnterAndAClickElsewhereGivesUpOnEscAndTheSearchFindsTitles) {
    Show();
    WaitForIcons();
    SetFocus(panel->Handle());
    const auto box = [&] {
        const HWND focused = GetFocus();
        wchar_t name[16] = {};
        GetClassNameW(focused, name, 16);
        return std::wstring(name) == L"Edit" && IsWindowVisible(focused) ? focused : nullptr;
    };
    const auto enter = [&](const wchar_t* text, WORD key) {
        const HWND edit = box();
        ASSERT_NE(edit, nullptr);
        SendMessageW(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text));
        SendMessageW(edit, WM_KEYDOWN, key, 0);
        Pump();
    };
    // Esc takes the keyboard's ring away (a press that ends a rename leaves it), Tab puts it on
    // the first group's first shortcut.
    const auto onFirstShortcut = [&] {
        SendMessageW(panel->Handle(), WM_KEYDOWN, VK_ESCAPE, 0);
        SendMessageW(panel->Handle(), WM_KEYDOWN, VK_TAB, 0);
        int index = -1;
        ASSERT_EQ(panel->GetKeyFocus(index), &Group(0));
        ASSERT_EQ(index, 0);
    };
    LinkGroupModel& first = *Group(0).GetModel();
    const RECT boundsBefore = Group(0).GetBounds();
    const RECT cellBefore = Group(0).GetCellRect(0);

    // The group's menu: "Rename Group..." is the item above "Delete Group", its last.
    ChooseAt(POINT{Group(0).GetBodyRect().left + 40, Group(0).GetBodyRect().top + 6}, {VK_UP, VK_UP, VK_RETURN});
    ASSERT_NE(box(), nullptr) << "the box has the keyboard";
    ASSERT_NE(TWinControl::FromHandle(box()), nullptr);
    EXPECT_EQ(TWinControl::FromHandle(box())->AccessibleName(), L"Name of the group 1")
        << "readers hear what it renames";
    enter(L"  Work  ", VK_RETURN);
    EXPECT_EQ(first.GetSettings().Title(), L"Work");
    EXPECT_EQ(box(), nullptr);
    const RECT boundsAfter = Group(0).GetBounds();
    EXPECT_EQ(boundsAfter.bottom - boundsAfter.top, boundsBefore.bottom - boundsBefore.top + 20);
    EXPECT_EQ(Group(0).GetCellRect(0).top, cellBefore.top + 20);
    const RECT title = Group(0).GetTitleRect();
    EXPECT_TRUE(Group(0).IsOnTitle(POINT{(title.left + title.right) / 2, (title.top + title.bottom) / 2}));
    EXPECT_LE(title.bottom, Group(0).GetCellRect(0).top) << "the title never over the cells";

    // F2 on the keyboard's shortcut; a click on the panel keeps the name.
    onFirstShortcut();
    SendMessageW(panel->Handle(), WM_KEYDOWN, VK_F2, 0);
    ASSERT_NE(box(), nullptr);
    SendMessageW(box(), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"Mine"));
    Send(WM_LBUTTONDOWN, POINT{900, 550}, MK_LBUTTON);
    Send(WM_LBUTTONUP, POINT{900, 550});
    Pump();
    EXPECT_EQ(first.GetLinks()[0]->OwnName(), L"Mine");
    EXPECT_EQ(first.GetLinks()[0]->ShownName(), L"Mine");
    SetFocus(panel->Handle());
    onFirstShortcut();
    SendMessageW(panel->Handle(), WM_KEYDOWN, VK_F2, 0);
    enter(L"Other", VK_ESCAPE);
    EXPECT_EQ(first.GetLinks()[0]->OwnName(), L"Mine") << "Esc keeps the name it had";
    EXPECT_TRUE(panel->GetModel().IsChanged());

    // A press on a shortcut that ends a rename only ends it: nothing runs, nothing is dragged.
    // The name goes to the shortcut it was typed for, though another came before it meanwhile.
    int runs = 0;
    Group(0).RunLink = [&runs](int) { ++runs; };
    SetFocus(panel->Handle());
    onFirstShortcut();
    SendMessageW(panel->Handle(), WM_KEYDOWN, VK_F2, 0);
    ASSERT_NE(box(), nullptr);
    SendMessageW(box(), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"Kept"));
    const LinkItemModel* renamed = first.GetLinks()[0].get();
    first.InsertLink(L"zzzD.lnk", data / L"Data\\zzzD.lnk", 0);
    Group(0).RefreshFromModel();
    const RECT cell = Group(0).GetCellRect(1);
    const POINT onCell{(cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2};
    Send(WM_LBUTTONDOWN, onCell, MK_LBUTTON);
    Send(WM_LBUTTONUP, onCell);
    Pump();
    EXPECT_EQ(runs, 0);
    EXPECT_EQ(renamed->OwnName(), L"Kept");
    EXPECT_EQ(first.GetLinks()[0]->OwnName(), L"");

    // "wo" is in no shortcut's name: the title finds the group's shortcuts. "ke" finds the
    // renamed shortcut by its own name.
    SetFocus(panel->Handle());
    for (const wchar_t c : std::wstring(L"wo")) {
        SendMessageW(panel->Handle(), WM_CHAR, c, 0);
    }
    using Mark = LinkGroupView::Mark;
    EXPECT_EQ(Group(0).GetMark(0), Mark::Matched);
    EXPECT_EQ(Group(0).GetMark(2), Mark::Matched);
    EXPECT_EQ(Group(1).GetMark(0), Mark::Dimmed);
    SendMessageW(GetFocus(), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"ke"));
    EXPECT_EQ(Group(0).GetMark(1), Mark::Matched);
    EXPECT_EQ(Group(0).GetMark(0), Mark::Dimmed);
}

// Export and import handed over by another start, as any program could send them: the panel
// reads no byte beyond what a request declares, serves only full paths, replaces no file of the
// user's and none of its own, and goes on answering.
TEST_F(PanelTest, RequestsFromAnotherStartAreReadWithinTheirBytesAndServeOnlyFullPathsOutside) {
    Show();
    TempFolder out;
    TestSupport::WriteFileBytes(out / L"notes.txt", "mine");
    const std::string store = TestSupport::ReadFileBytes(data / L"Data\\groups.txt");
    const auto send = [&](ULONG_PTR code, const std::wstring& text, DWORD bytes) {
        COPYDATASTRUCT request{code, bytes, const_cast<wchar_t*>(text.c_str())};
        return SendMessageW(panel->Handle(), WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&request));
    };
    const auto whole = [](const std::wstring& text) { return static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)); };
    const std::wstring longPath = L"C:\\" + std::wstring(32767, L'a');
    const struct {
        const char* what;
        ULONG_PTR code;
        std::wstring text;
        DWORD bytes;
        LRESULT answer;
    } cases[] = {
        {"zero length", LayoutRequest::ExportCode, out / L"a.zip", 0, LayoutRequest::Failed},
        {"odd length", LayoutRequest::ExportCode, out / L"b.zip", whole(out / L"b.zip") - 1, LayoutRequest::Failed},
        {"no terminator", LayoutRequest::ExportCode, out / L"c.zip", whole(out / L"c.zip") - 2, LayoutRequest::Done},
        {"64 KiB + 1", LayoutRequest::ExportCode, longPath, 64 * 1024 + 1, LayoutRequest::Failed},
        {"64 KiB + 2", LayoutRequest::ExportCode, longPath, 64 * 1024 + 2, LayoutRequest::Failed},
        {"relative export", LayoutRequest::ExportCode, L"relative.zip", whole(L"relative.zip"), LayoutRequest::Failed},
        {"relative import", LayoutRequest::ImportCode, L"c.zip", whole(L"c.zip"), LayoutRequest::Failed},
        {"export to a folder", LayoutRequest::ExportCode, out.Path(), whole(out.Path()), LayoutRequest::Failed},
        {"import of a folder", LayoutRequest::ImportCode, out.Path(), whole(out.Path()), LayoutRequest::Failed},
        {"export over a file not exported", LayoutRequest::ExportCode, out / L"notes.txt", whole(out / L"notes.txt"),
         LayoutRequest::Failed},
        {"import of a file not a zip", LayoutRequest::ImportCode, out / L"notes.txt", whole(out / L"notes.txt"),
         LayoutRequest::Failed},
        {"export over the store", LayoutRequest::ExportCode, data / L"Data\\groups.txt",
         whole(data / L"Data\\groups.txt"), LayoutRequest::Failed},
        {"another kind of request", 0x1234, out / L"d.zip", whole(out / L"d.zip"), 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(send(c.code, c.text, c.bytes), c.answer);
        Pump(10);
    }
    EXPECT_EQ(TestSupport::ReadFileBytes(out / L"notes.txt"), "mine");
    EXPECT_EQ(TestSupport::ReadFileBytes(data / L"Data\\groups.txt"), store);
    EXPECT_EQ(GetFileAttributesW(L"relative.zip"), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(TestSupport::ReadFileBytes(out / L"c.zip").substr(0, 2), "PK");
    for (const wchar_t* never : {L"a.zip", L"b.zip", L"d.zip"}) {
        EXPECT_EQ(GetFileAttributesW((out / never).c_str()), INVALID_FILE_ATTRIBUTES) << never;
    }
    // Still answering: the archive it wrote is imported beside what is there.
    EXPECT_EQ(send(LayoutRequest::ImportCode, out / L"c.zip", whole(out / L"c.zip")), LayoutRequest::Done);
    int groups = 0;
    for (IElementView* child : panel->GetRootView().GetChildren()) {
        groups += dynamic_cast<LinkGroupView*>(child) != nullptr ? 1 : 0;
    }
    EXPECT_EQ(groups, 4);
}

// An import of 2,000 shortcuts handed over by another start: the sender waits for the true
// answer while the panel goes on answering. The archive is read and its files written beside
// the panel; only the step that adds the groups runs on the panel's thread, so at most one round
// trip may wait longer than 100 ms.
TEST_F(PanelTest, AnImportHandedOverRunsBesideThePanelWhichAnswersThroughout) {
    Show();
    TempFolder out;
    const std::string shortcut = TestSupport::ReadFileBytes(data / L"Data\\zzzA.lnk");
    std::string store = "[Group]\r\nGroupCount=20\r\n";
    std::vector<Tessel::Common::Archive::ZipEntry> entries;
    for (int g = 0; g < 20; ++g) {
        store += "[Group-" + std::to_string(g) + "]\r\nX=" + std::to_string(40 + 300 * (g % 5)) +
                 "\r\nY=" + std::to_string(48 + 200 * (g / 5)) + "\r\nLinkCount=100\r\n";
        for (int k = 0; k < 100; ++k) {
            const std::string name = "zzz" + std::to_string(g) + "-" + std::to_string(k) + ".lnk";
            store += "[Group-" + std::to_string(g) + "-Link-" + std::to_string(k) + "]\r\nLnk=" + name + "\r\n";
            entries.push_back({std::wstring(name.begin(), name.end()), shortcut});
        }
    }
    entries.push_back({L"groups.txt", store});
    const auto zip = Tessel::Common::Archive::WriteZip(entries, {});
    ASSERT_TRUE(zip.Ok());
    TestSupport::WriteFileBytes(out / L"big.zip", zip.bytes);

    const std::wstring path = out / L"big.zip";
    std::atomic<bool> answered{false};
    std::atomic<LRESULT> answer{0};
    const HWND window = panel->Handle();
    std::thread sender([&] {
        COPYDATASTRUCT request{LayoutRequest::ImportCode, static_cast<DWORD>((path.size() + 1) * sizeof(wchar_t)),
                               const_cast<wchar_t*>(path.c_str())};
        DWORD_PTR result = 0;
        SendMessageTimeoutW(window, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&request), SMTO_NORMAL, 600000, &result);
        answer = static_cast<LRESULT>(result);
        answered = true;
    });
    std::atomic<int> roundTrips{0};
    std::atomic<int> slow{0};
    std::thread reader([&] {
        while (!answered) {
            DWORD_PTR result = 0;
            if (SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_NORMAL, 100, &result) != 0) {
                ++roundTrips;
            } else {
                ++slow;
            }
            Sleep(10);
        }
    });
    const ULONGLONG until = GetTickCount64() + 300000;
    while (!answered && GetTickCount64() < until) {
        Pump(20);
    }
    sender.join();
    reader.join();

    EXPECT_EQ(answer.load(), LayoutRequest::Done);
    EXPECT_LE(slow.load(), 1) << roundTrips.load() << " round trips answered in time";
    EXPECT_GT(roundTrips.load(), 5);
    int groups = 0;
    for (IElementView* child : panel->GetRootView().GetChildren()) {
        groups += dynamic_cast<LinkGroupView*>(child) != nullptr ? 1 : 0;
    }
    EXPECT_EQ(groups, 22);
}
