// Export and its target on the real file system: what it refuses, what it may replace, and the
// files beside the target it never touches.
#include "support/TempFolder.h"

#include "layout/LayoutKeeper.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cwctype>
#include <string>
#include <vector>

using ::testing::HasSubstr;
using TestSupport::ListFolder;
using TestSupport::ReadFileBytes;
using TestSupport::TempFolder;
using TestSupport::WriteFileBytes;
using Replacing = LayoutKeeper::Replacing;

namespace {

// A minimal one-group store with no links. Files are compared byte for byte against it to show
// that exports left them untouched.
const std::string Store = "[Group]\r\nGroupCount=1\r\n[Group-0]\r\nX=40\r\nY=48\r\nLinkCount=0\r\n";

// Each test gets a fresh data folder laid out with a Data subfolder holding the store and a
// shortcut, plus settings, a log and a snapshot copy of the store. A second temporary folder
// serves as a legitimate export target.
class LayoutKeeperTest : public testing::Test {
protected:
    void SetUp() override {
        for (const wchar_t* name : {L"Data", L"Snapshots", L"Snapshots\\2026-12-01"}) {
            CreateDirectoryW((data / name).c_str(), nullptr);
        }
        WriteFileBytes(data / L"Data\\groups.txt", Store);
        WriteFileBytes(data / L"Data\\zzzA.lnk", "shortcut");
        WriteFileBytes(data / L"Settings.ini", "[Options]\r\n");
        WriteFileBytes(data / L"Tilebay.log", "log\r\n");
        WriteFileBytes(data / L"Snapshots\\2026-12-01\\groups.txt", Store);
        // The keeper is pointed at the data folder only after every file it must refuse to
        // overwrite exists.
        keeper.SetDataFolder(data.Path());
    }

    TempFolder data;
    TempFolder elsewhere;
    LayoutKeeper keeper;
};

TEST_F(LayoutKeeperTest, ExportRefusesRelativePathsFoldersAndEveryPathInTheDataFolder) {
    // An upper-cased copy of the data path shows that the data-folder check ignores case.
    std::wstring upper = data.Path();
    for (wchar_t& c : upper) {
        c = static_cast<wchar_t>(towupper(c));
    }
    // Forward slashes mixed into the path must not slip past the check.
    std::wstring slashed = data / L"Data/groups.txt";
    // Each path is paired with a fragment of the expected refusal. The row built from elsewhere
    // climbs out with .. and back in by the data folder's last name, so the check must resolve the
    // path rather than compare text.
    const struct {
        std::wstring path;
        const wchar_t* reason;
    } cases[] = {
        {L"export.zip", L"not a full path"},
        {L"\\export.zip", L"not a full path"},
        {L"C:export.zip", L"not a full path"},
        {data / L"Data\\groups.txt", L"data folder"},
        {data / L"Data\\zzzA.lnk", L"data folder"},
        {data / L"Data\\new.zip", L"data folder"},
        {data / L"Settings.ini", L"data folder"},
        {data / L"Tilebay.log", L"data folder"},
        {data / L"Snapshots\\2026-12-01\\groups.txt", L"data folder"},
        {data.Path(), L"data folder"},
        {upper + L"\\DATA\\GROUPS.TXT", L"data folder"},
        {slashed, L"data folder"},
        {elsewhere / L"..\\" + data.Path().substr(data.Path().find_last_of(L'\\') + 1) + L"\\Data\\groups.txt",
         L"data folder"},
        {elsewhere.Path(), L"is a folder"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.path.begin(), c.path.end()));
        // Both replacing modes must refuse, so these refusals come before any decision about what
        // may be replaced.
        for (const Replacing replacing : {Replacing::AnyFile, Replacing::OnlyLayoutArchive}) {
            EXPECT_THAT(keeper.Export(c.path, replacing), HasSubstr(c.reason));
        }
    }
    // After every refusal, each data file still holds its original bytes and Data still holds only
    // its two files, so no refused export left anything there.
    EXPECT_EQ(ReadFileBytes(data / L"Data\\groups.txt"), Store);
    EXPECT_EQ(ReadFileBytes(data / L"Data\\zzzA.lnk"), "shortcut");
    EXPECT_EQ(ReadFileBytes(data / L"Settings.ini"), "[Options]\r\n");
    EXPECT_EQ(ReadFileBytes(data / L"Snapshots\\2026-12-01\\groups.txt"), Store);
    EXPECT_EQ(ListFolder(data / L"Data").size(), 2u);
}

TEST_F(LayoutKeeperTest, ExportReplacesAUsersFileOnlyWhenAskedAndNeverTouchesTheFilesBesideIt) {
    const std::wstring zip = elsewhere / L"X.zip";
    // The user's own files: one where the export goes, one at the name a fixed temporary file
    // would take.
    WriteFileBytes(zip, "my notes");
    // This file sits at the target name plus .tmp, where a fixed temporary name would land. The
    // export must neither overwrite nor delete it.
    WriteFileBytes(zip + L".tmp", "my other notes");

    // OnlyLayoutArchive will not replace a file that is not one of its own exports, and it leaves
    // that file unchanged.
    EXPECT_THAT(keeper.Export(zip, Replacing::OnlyLayoutArchive), HasSubstr(L"not a Tilebay export"));
    EXPECT_EQ(ReadFileBytes(zip), "my notes");

    EXPECT_EQ(keeper.Export(zip, Replacing::AnyFile), L"");
    const std::string exported = ReadFileBytes(zip);
    // Zip archives begin with the bytes PK, so AnyFile wrote an archive over the user's file.
    EXPECT_EQ(exported.substr(0, 2), "PK");
    // A second export from the command line may replace what export wrote.
    WriteFileBytes(data / L"Data\\groups.txt", Store + "[Extra]\r\n");
    // Changing the store makes the next archive differ, which shows the replacement really
    // happened.
    EXPECT_EQ(keeper.Export(zip, Replacing::OnlyLayoutArchive), L"");
    EXPECT_NE(ReadFileBytes(zip), exported);

    EXPECT_EQ(ReadFileBytes(zip + L".tmp"), "my other notes");
    std::vector<std::wstring> names = ListFolder(elsewhere.Path());
    std::sort(names.begin(), names.end());
    // Only the target and the user's .tmp file remain, so the export left no temporary file beside
    // them.
    EXPECT_EQ(names, (std::vector<std::wstring>{L"X.zip", L"X.zip.tmp"}));
}

TEST(LayoutKeeper, AFullPathNamesADriveOrAShare) {
    for (const wchar_t* full : {L"C:\\a.zip", L"z:/a.zip", L"\\\\server\\share\\a.zip", L"\\\\?\\C:\\a.zip"}) {
        EXPECT_TRUE(LayoutKeeper::IsFullPath(full)) << full;
    }
    for (const wchar_t* relative : {L"a.zip", L"..\\a.zip", L"\\a.zip", L"C:a.zip", L"", L"\\\\\\a.zip"}) {
        EXPECT_FALSE(LayoutKeeper::IsFullPath(relative)) << relative;
    }
}

} // namespace
