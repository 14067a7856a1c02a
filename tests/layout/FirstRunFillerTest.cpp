/*
 * Tests the first-run fill, which turns shortcuts and programs found in Desktop and Start-menu
 * folders into link groups of a PanelModel. A temporary folder tree from ShellTest holds the
 * user's files, and the model's data folder is a second temporary folder. That lets the shortcuts
 * the fill writes be counted there, and the user's files be compared byte for byte before and
 * after. The synchronous FillFrom is checked for what it takes, skips and logs, and where it
 * places groups. The background path runs BackgroundFill, then Take, then Finish on the calling
 * thread.
 */
#include "support/LogCapture.h"
#include "support/ShellTest.h"
#include "support/TempFolder.h"

#include "layout/FirstRunFiller.h"
#include "layout/FirstRunPlacement.h"
#include "model/LinkItemModel.h"
#include "model/PanelModel.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <map>
#include <optional>
#include <string>
#include <thread>

using ::testing::HasSubstr;
using TestSupport::ListFolder;
using TestSupport::ReadFileBytes;
using TestSupport::TempFolder;
using TestSupport::WriteFileBytes;

namespace {

class FirstRunFillerTest : public TestSupport::ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        // Both desktop folders and both program folders exist before each test, each program
        // folder with an Editor subfolder.
        for (const wchar_t* name : {L"Desktop", L"Public", L"Start", L"Start\\Editor", L"Common", L"Common\\Editor"}) {
            CreateDirectoryW((folder / name).c_str(), nullptr);
        }
        model.SetDataFolder(data.Path());
    }

    // Every file under the folders the fill reads, with its bytes.
    std::map<std::wstring, std::string> UserFiles() {
        std::map<std::wstring, std::string> files;
        // Only the entries directly in each of the six folders are read; the Editor subfolders are
        // covered by being listed themselves.
        for (const wchar_t* name : {L"Desktop", L"Public", L"Start", L"Start\\Editor", L"Common", L"Common\\Editor"}) {
            for (const std::wstring& entry : ListFolder(folder / name)) {
                files[folder / name + L"\\" + entry] = ReadFileBytes(folder / name + L"\\" + entry);
            }
        }
        return files;
    }

    TempFolder data;
    PanelModel model;
};

} // namespace

TEST_F(FirstRunFillerTest, FillsDesktopAndProgramsBesideTheGroupsThereAreLeavingTheUsersFilesAlone) {
    TestSupport::LogStateGuard logState;
    TestSupport::LogCapture log;
    const std::wstring editor = MakeFile(L"editor.exe");
    const std::wstring viewer = MakeFile(L"viewer.exe");
    MakeFile(L"readme.txt");
    // gone.exe exists only until the shortcut to it is made; deleting it afterwards leaves
    // Gone.lnk broken.
    WriteFileBytes(folder / L"gone.exe", "x");
    // The Desktop: two shortcuts, an internet shortcut, a program and a broken shortcut.
    MakeShortcut(L"Desktop\\Editor.lnk", editor, L"--new", folder.Path());
    MakeShortcut(L"Desktop\\Viewer.lnk", viewer);
    WriteFileBytes(folder / L"Desktop\\News.url", "[InternetShortcut]\r\nURL=https://news.example/\r\n");
    WriteFileBytes(folder / L"Desktop\\Portable.exe", "MZ");
    MakeShortcut(L"Desktop\\Gone.lnk", folder / L"gone.exe");
    DeleteFileW((folder / L"gone.exe").c_str());
    // The Start menu: the editor twice (user and all users), its uninstaller and read-me.
    MakeShortcut(L"Start\\Editor\\Editor.lnk", editor);
    MakeShortcut(L"Start\\Editor\\Uninstall Editor.lnk", editor, L"/uninstall");
    MakeShortcut(L"Start\\Editor\\Read me.lnk", folder / L"readme.txt");
    MakeShortcut(L"Common\\Editor\\Editor.lnk", editor);
    MakeShortcut(L"Common\\Viewer.lnk", viewer);
    const auto before = UserFiles();

    // A group already in the model at 0, 0: the fill must keep it first and place its own groups
    // clear of it.
    LinkGroupModel* existing = model.AddGroup(0, 0);
    const GroupGeometry::Rect area{0, 0, 1600, 900};
    const FirstRunFill::Folders folders{{folder / L"Desktop", folder / L"Public"},
                                        {folder / L"Start", folder / L"Common"}};
    const FirstRunFill::Outcome outcome = FirstRunFiller::FillFrom(model, folders, area);

    ASSERT_EQ(outcome.groups.size(), 2u);
    ASSERT_EQ(model.GetGroups().size(), 3u);
    EXPECT_EQ(model.GetGroups()[0].get(), existing);
    // Desktop keeps Editor, Viewer, News.url and Portable.exe. Programs takes one Editor and the
    // Viewer, leaving the uninstaller, the read-me and one Editor, which with Gone.lnk are the
    // four items the log reports as not taken.
    EXPECT_EQ(outcome.groups[0]->GetLinks().size(), 4u) << "Desktop: the broken shortcut skipped";
    EXPECT_EQ(outcome.groups[1]->GetLinks().size(), 2u) << "Programs: Editor and Viewer";
    EXPECT_EQ(outcome.shortcuts, 6u);
    // One file in the data folder per shortcut taken.
    EXPECT_EQ(ListFolder(data.Path()).size(), 6u);
    EXPECT_TRUE(model.IsChanged());
    EXPECT_EQ(UserFiles(), before) << "nothing of the user's was moved or changed";

    // The groups cover neither each other nor the group that was there.
    std::vector<GroupGeometry::Rect> boxes = {
        GroupGeometry::BoundsFor({0, 0, 0, 0}, GroupGeometry::LargeCell, GroupGeometry::DefaultColumns, 1)};
    for (const LinkGroupModel* group : outcome.groups) {
        const LinkGroupSettings& s = group->GetSettings();
        EXPECT_TRUE(s.IsLargeIcon());
        EXPECT_TRUE(s.IsTitleVisible());
        boxes.push_back(
            FirstRunPlacement::BoundsFor(s.X(), s.Y(), s.Column(), static_cast<int>(group->GetLinks().size())));
    }
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        for (std::size_t j = i + 1; j < boxes.size(); ++j) {
            const auto& a = boxes[i];
            const auto& b = boxes[j];
            // Two boxes overlap only if they overlap on both axes; the strict comparisons let
            // boxes that merely touch pass.
            EXPECT_FALSE(a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom) << i << "," << j;
        }
    }

    const std::wstring text = log.Text();
    EXPECT_THAT(text, HasSubstr(folder / L"Desktop\\Gone.lnk"));
    EXPECT_THAT(text, HasSubstr(L"an uninstaller"));
    EXPECT_THAT(text, HasSubstr(L"a read-me"));
    EXPECT_THAT(text, HasSubstr(L"opens the same as"));
    EXPECT_THAT(text, HasSubstr(L"2 groups, 6 shortcuts, 4 items not taken"));
}

TEST_F(FirstRunFillerTest, NothingToTakeMakesNoGroup) {
    // desktop.ini is not taken, a missing folder is passed over, and nothing is written.
    WriteFileBytes(folder / L"Desktop\\desktop.ini", "[.ShellClassInfo]\r\n");
    const FirstRunFill::Outcome outcome = FirstRunFiller::FillFrom(
        model, {{folder / L"Desktop", folder / L"Missing"}, {folder / L"Start"}}, {0, 0, 1600, 900});
    EXPECT_TRUE(outcome.groups.empty());
    EXPECT_TRUE(model.GetGroups().empty());
    EXPECT_TRUE(ListFolder(data.Path()).empty());
}

// A Desktop shortcut whose target lies on a share that does not answer (its examination never
// ends here) and one to a program: the fill runs beside the thread that asked for it, which
// answers a message round trip within 100 ms throughout; the fill ends in bounded time with
// the program's group, and the log names what it left.
TEST_F(FirstRunFillerTest, AFillBesideThePanelKeepsItAnsweringAndLeavesWhatDoesNotAnswer) {
    TestSupport::LogStateGuard logState;
    TestSupport::LogCapture log;
    MakeShortcut(L"Desktop\\Editor.lnk", MakeFile(L"editor.exe"));
    MakeShortcut(L"Desktop\\On the share.lnk", MakeFile(L"share.exe"));
    MakeShortcut(L"Desktop\\Viewer.lnk", MakeFile(L"viewer.exe"));
    // Examining the share shortcut sleeps for 60 s; every other item goes through ExamineItem. The
    // last argument of the fill, 300, matches the limit quoted in the log.
    const auto examine = [](const std::wstring& path) {
        if (path.find(L"On the share") != std::wstring::npos) {
            Sleep(60000);
        }
        return FirstRunFill::ExamineItem(path);
    };
    // A message-only window on this thread: messages sent to it from the reader thread are
    // answered only while this thread pumps its queue.
    const HWND panel = CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    ASSERT_NE(panel, nullptr);
    std::atomic<bool> done{false};
    const ULONGLONG started = GetTickCount64();
    FirstRunFiller::BackgroundFill fill(
        {{folder / L"Desktop"}, {}}, {}, {0, 0, 1600, 900}, data.Path(), [&] { done = true; }, examine, 300);

    std::atomic<ULONGLONG> slowest{0};
    // Times each WM_NULL round trip; the slowest must stay under 100 ms, showing that this thread
    // never blocked that long while the fill ran.
    std::thread reader([&] {
        while (!done) {
            const ULONGLONG sent = GetTickCount64();
            DWORD_PTR answer = 0;
            SendMessageTimeoutW(panel, WM_NULL, 0, 0, SMTO_NORMAL, 5000, &answer);
            slowest = std::max<ULONGLONG>(slowest, GetTickCount64() - sent);
            Sleep(10);
        }
    });
    // Pumps messages for at most 20 s, so a fill that never reports cannot hang the test.
    while (!done && GetTickCount64() - started < 20000) {
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            DispatchMessageW(&message);
        }
        Sleep(5);
    }
    // Set here too, so the reader stops even when the loop ended by timeout.
    done = true;
    reader.join();
    DestroyWindow(panel);

    EXPECT_LT(slowest.load(), 100u);
    std::optional<FirstRunFiller::Prepared> prepared = fill.Take();
    ASSERT_TRUE(prepared.has_value());
    // Finish applies the prepared result to the model on this thread; the one group holds Editor
    // and Viewer, without the share shortcut.
    const FirstRunFill::Outcome outcome = FirstRunFiller::Finish(model, *prepared, {});
    ASSERT_EQ(outcome.groups.size(), 1u);
    EXPECT_EQ(outcome.groups[0]->GetLinks().size(), 2u);
    EXPECT_THAT(log.Text(), HasSubstr(L"On the share.lnk: broken: it did not answer within 300 ms"));
}
