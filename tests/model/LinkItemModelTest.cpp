/*
 * Tests LinkItemModel on real shortcut files made in a temporary folder through the shell's link
 * object. Display name, icons and target are loaded by the first icon request and kept for later
 * calls, and TargetExists is checked against the file each time it is asked. Other tests cover
 * shortcuts to folders, deleted targets and files that are not shortcuts, check that icons are
 * destroyed with the item, and check that look-ups give back their references to the system image
 * list. Run is checked by starting a helper program and reading what it writes. The name-trimming
 * and file-location helpers are checked from tables without the shell.
 */
#include "support/ShellTest.h"
#include "support/TempFolder.h"

#include "foundation/win32/DataFolder.h"
#include "model/LinkItemModel.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <commoncontrols.h>
#include <shellapi.h>
#include <shlobj.h>
#include <shobjidl.h>
#include <wrl/client.h>

#include <memory>
#include <string>

using TestSupport::TempFolder;

namespace {

// Shortcuts made in a temporary folder with the shell's own link object, on a thread where OLE
// is initialised as on the program's UI thread.
class ShellShortcuts : public TestSupport::ShellTest {
protected:
    // Any failure of CreateDirectoryW is ignored, and the path is returned either way.
    std::wstring MakeFolder(const std::wstring& name) {
        CreateDirectoryW((folder / name).c_str(), nullptr);
        return folder / name;
    }

    // Reads the size from the icon's bitmap. A monochrome icon has only a mask holding two images
    // stacked, so its height is halved.
    static SIZE IconSize(HICON icon) {
        ICONINFO info{};
        if (!GetIconInfo(icon, &info))
            return {0, 0};
        BITMAP bitmap{};
        GetObjectW(info.hbmColor ? info.hbmColor : info.hbmMask, sizeof(bitmap), &bitmap);
        const SIZE size{bitmap.bmWidth, info.hbmColor ? bitmap.bmHeight : bitmap.bmHeight / 2};
        // GetIconInfo hands out new bitmaps that the caller must delete, so both are freed before
        // returning.
        if (info.hbmColor)
            DeleteObject(info.hbmColor);
        if (info.hbmMask)
            DeleteObject(info.hbmMask);
        return size;
    }
};

} // namespace

TEST_F(ShellShortcuts, FileShortcutGetsBothIconsOnceAndTheTargetNameWithoutExtension) {
    const std::wstring lnk = MakeShortcut(L"zzz1.lnk", MakeFile(L"Notes.v2.txt"));
    LinkItemModel item(L"zzz1.lnk", lnk);
    // The name stays empty until the first icon request loads the shortcut.
    EXPECT_TRUE(item.DisplayName().empty()) << "filled with the first icon";

    const HICON large = item.GetLargeIcon();
    ASSERT_NE(large, nullptr);
    // Only the target's last extension is dropped: "Notes.v2.txt" gives "Notes.v2".
    EXPECT_EQ(item.DisplayName(), L"Notes.v2");
    // A second request returns the same handle instead of building a new icon.
    EXPECT_EQ(item.GetLargeIcon(), large) << "kept, not built again";
    // The large icon is built at the system's large icon width, and the small one below at the
    // small width.
    EXPECT_EQ(IconSize(large).cx, GetSystemMetrics(SM_CXICON));

    const HICON small = item.GetSmallIcon();
    ASSERT_NE(small, nullptr);
    EXPECT_NE(small, large);
    EXPECT_EQ(IconSize(small).cx, GetSystemMetrics(SM_CXSMICON));
    EXPECT_EQ(item.DisplayName(), L"Notes.v2") << "the same name when read again with the small icon";
}

TEST_F(ShellShortcuts, FolderShortcutsKeepTheWholeFolderName) {
    const struct { const wchar_t* folderName; } cases[] = {{L"Release 1.2"}, {L"Projects"}};
    int number = 0;
    for (const auto& c : cases) {
        // Folder names with a dot or without one are both kept whole, since a folder has no
        // extension to drop.
        const std::wstring lnk = MakeShortcut(L"zzz" + std::to_wstring(++number) + L".lnk", MakeFolder(c.folderName));
        LinkItemModel item(L"x.lnk", lnk);
        EXPECT_NE(item.GetLargeIcon(), nullptr);
        EXPECT_EQ(item.DisplayName(), c.folderName);
        EXPECT_TRUE(item.TargetExists()) << "a folder is a target that exists";
        // GetTargetPath gives the folder's full path as stored in the shortcut.
        EXPECT_EQ(LinkItemModel::GetTargetPath(lnk), folder / c.folderName);
    }
}

TEST_F(ShellShortcuts, DeletedTargetKeepsWhatWasLoadedButNoLongerExists) {
    const std::wstring target = MakeFile(L"tool.exe");
    const std::wstring lnk = MakeShortcut(L"zzz1.lnk", target);
    LinkItemModel item(L"zzz1.lnk", lnk);
    const HICON icon = item.GetLargeIcon();
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(item.DisplayName(), L"tool");
    EXPECT_TRUE(item.TargetExists());

    ASSERT_TRUE(DeleteFileW(target.c_str()));
    // TargetExists looks at the file again on every call, so deleting the target shows at once.
    EXPECT_FALSE(item.TargetExists());
    // The stored target path is returned as written, with no search for a moved target.
    EXPECT_EQ(LinkItemModel::GetTargetPath(lnk), target) << "the link is not resolved";
    // What the first load kept, icon and name, stays after the target is gone.
    EXPECT_EQ(item.GetLargeIcon(), icon);
    EXPECT_EQ(item.DisplayName(), L"tool");

    LinkItemModel later(L"zzz1.lnk", lnk);
    // A fresh item still gets an icon after the target is deleted.
    EXPECT_NE(later.GetLargeIcon(), nullptr) << "the icon is the shortcut file's own";
}

TEST_F(ShellShortcuts, UnreadableShortcutFilesHaveNoTargetAndNoName) {
    const struct {
        const char* what;
        std::wstring path;
    } cases[] = {
        {"missing file", folder / L"missing.lnk"},
        {"not a shortcut", MakeFile(L"garbage.lnk")},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(LinkItemModel::GetTargetPath(c.path), L"") << c.what;
        // A non-null starting value lets the check below prove that a failing GetTargetIdList
        // resets the out value to null.
        PIDLIST_ABSOLUTE list = reinterpret_cast<PIDLIST_ABSOLUTE>(1);
        EXPECT_TRUE(FAILED(LinkItemModel::GetTargetIdList(c.path, &list))) << c.what;
        EXPECT_EQ(list, nullptr) << c.what;
        LinkItemModel item(L"x.lnk", c.path);
        // The icon request performs the load that fills the name; its result is not needed here.
        item.GetLargeIcon();
        EXPECT_EQ(item.DisplayName(), L"") << c.what;
        EXPECT_FALSE(item.TargetExists()) << c.what;
    }
}

TEST_F(ShellShortcuts, TargetIdListNamesTheTarget) {
    const std::wstring target = MakeFile(L"report.txt");
    PIDLIST_ABSOLUTE list = nullptr;
    ASSERT_EQ(LinkItemModel::GetTargetIdList(MakeShortcut(L"zzz1.lnk", target), &list), S_OK);
    ASSERT_NE(list, nullptr);
    wchar_t path[MAX_PATH] = {};
    EXPECT_TRUE(SHGetPathFromIDListW(list, path));
    EXPECT_EQ(std::wstring(path), target);
    // The id list belongs to the caller and is freed with CoTaskMemFree.
    CoTaskMemFree(list);
}

TEST_F(ShellShortcuts, IconsAreDestroyedWithTheItem) {
    const std::wstring lnk = MakeShortcut(L"zzz1.lnk", MakeFile(L"a.txt"));
    auto item = std::make_unique<LinkItemModel>(L"zzz1.lnk", lnk);
    const HICON large = item->GetLargeIcon();
    const HICON small = item->GetSmallIcon();
    ICONINFO info{};
    // GetIconInfo succeeds only on a live icon, and the bitmaps it hands out are deleted at once
    // so the test itself leaks nothing.
    ASSERT_TRUE(GetIconInfo(large, &info));
    DeleteObject(info.hbmColor);
    DeleteObject(info.hbmMask);
    item.reset();
    // Once the item is destroyed, both of its icon handles no longer work.
    EXPECT_FALSE(GetIconInfo(large, &info));
    EXPECT_FALSE(GetIconInfo(small, &info));
}

// A look-up at a size takes its icon from the system's list of that size: the reference to the
// list the shell hands out for it is let go again. (Wine's own SHGetFileInfoW keeps one reference
// a call; a look-up makes one such call for its large icon, so that is what it may add.)
TEST_F(ShellShortcuts, LookUpsLetGoOfTheSystemImageList) {
    const std::wstring lnk = MakeShortcut(L"zzz1.lnk", MakeFile(L"a.txt"));
    Microsoft::WRL::ComPtr<IImageList> list;
    ASSERT_TRUE(
        SUCCEEDED(SHGetImageList(SHIL_LARGE, __uuidof(IImageList), reinterpret_cast<void**>(list.GetAddressOf()))));
    // Adding a reference and releasing it again leaves the count as it was, and Release returns
    // that count.
    const auto references = [&] {
        list->AddRef();
        return list->Release();
    };
    constexpr ULONG LookUps = 10;
    // Ten plain shell calls first measure how many references the shell keeps by itself, as a
    // baseline.
    const ULONG shellBefore = references();
    for (ULONG i = 0; i < LookUps; ++i) {
        SHFILEINFOW info{};
        SHGetFileInfoW((folder / L"a.txt").c_str(), 0, &info, sizeof(info), SHGFI_SYSICONINDEX | SHGFI_ICON);
        DestroyIcon(info.hIcon);
    }
    const ULONG shellOwn = references() - shellBefore;
    const ULONG before = references();
    for (ULONG i = 0; i < LookUps; ++i) {
        const LinkItemModel::Look look =
            LinkItemModel::LookUp(lnk, GetSystemMetrics(SM_CXICON), GetSystemMetrics(SM_CXSMICON));
        EXPECT_FALSE(look.displayName.empty());
    }
    // Ten look-ups may add no more than the shell's own calls did.
    EXPECT_EQ(references() - before, shellOwn);
}

TEST_F(ShellShortcuts, RunStartsTheTargetWithTheShortcutsArgumentsAndFolder) {
    const std::wstring program = Tessel::Common::GetProgramFilePath();
    // The helper program is expected in the same folder as the test program.
    const std::wstring helper = program.substr(0, program.find_last_of(L'\\')) + L"\\MarkerWriter.exe";
    ASSERT_TRUE(Tessel::Common::FileExists(helper)) << "built beside the tests";
    const std::wstring workingFolder = MakeFolder(L"work folder");
    const std::wstring marker = folder / L"marker.txt";
    // The shortcut passes the quoted marker path and "hello" as arguments and names its own
    // working folder.
    const std::wstring lnk = MakeShortcut(L"zzz1.lnk", helper, L"\"" + marker + L"\" hello", workingFolder);

    LinkItemModel(L"zzz1.lnk", lnk).Run();

    // The helper writes the marker on its own after Run starts it, so the test polls for up to 300
    // × 50 ms, 15 seconds.
    for (int waited = 0; waited < 300 && !Tessel::Common::FileExists(marker); ++waited)
        Sleep(50);
    const std::string bytes = TestSupport::ReadFileBytes(marker);
    // The marker is read as UTF-16: the argument on one line, then the folder the helper started
    // in.
    const std::wstring text(reinterpret_cast<const wchar_t*>(bytes.data()), bytes.size() / sizeof(wchar_t));
    EXPECT_EQ(text, L"hello\n" + workingFolder);
}

TEST(LinkItemModel, DisplayNameDropsOnlyTheTargetsExtension) {
    const struct {
        const wchar_t* shellName;
        const wchar_t* target;
        bool isFolder;
        const wchar_t* expected;
    } cases[] = {
        {L"notepad.exe", L"C:\\Tools\\notepad.exe", false, L"notepad"},
        {L"notepad", L"C:\\Tools\\notepad.exe", false, L"notepad"},
        {L"NOTEPAD.EXE", L"c:\\tools\\notepad.exe", false, L"NOTEPAD"},
        {L"my.report.docx", L"C:\\my.report.docx", false, L"my.report"},
        {L"my.report", L"C:\\my.report.docx", false, L"my.report"},
        {L"Release 1.2", L"C:\\Release 1.2", true, L"Release 1.2"},
        {L"Projects", L"C:\\Projects", true, L"Projects"},
        {L"Control Panel", L"", false, L"Control Panel"},
        {L".bashrc", L"C:\\home\\.bashrc", false, L".bashrc"},
        {L"file", L"C:\\dir.x\\file", false, L"file"},
        {L"", L"", false, L""},
    };
    for (const auto& c : cases) {
        // The extension is dropped only when the shell name ends with the target's extension, in
        // any letter case: "NOTEPAD.EXE" for "notepad.exe" gives "NOTEPAD", while "my.report" is
        // left as it is. Folders, names with no target path and a name that is all extension are
        // kept whole.
        EXPECT_EQ(LinkItemModel::TrimDisplayName(c.shellName, c.target, c.isFolder), c.expected)
            << testing::PrintToString(std::wstring(c.shellName));
    }
}

TEST(LinkItemModel, FileLocationSelectsTheTargetInANewWindow) {
    EXPECT_EQ(LinkItemModel::FileLocationParameters(L"C:\\Program Files\\App\\app.exe"),
              L"/n,/select,C:\\Program Files\\App\\app.exe");
    // A comma in the path would separate the switches, so such a path is quoted; a path without
    // one is not.
    EXPECT_EQ(LinkItemModel::FileLocationParameters(L"C:\\Data\\a,b.txt"), L"/n,/select,\"C:\\Data\\a,b.txt\"");
    // An empty path gives the switches with nothing after them.
    EXPECT_EQ(LinkItemModel::FileLocationParameters(L""), L"/n,/select,");
}
