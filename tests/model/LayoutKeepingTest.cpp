// Snapshots and imports on the real file system.
#include "foundation/archive/ZipWriter.h"
#include "model/LayoutArchive.h"
#include "model/LayoutImport.h"
#include "model/LayoutSnapshots.h"
#include "model/PanelModel.h"
#include "model/WindowsFileStore.h"

#include "support/FixedClock.h"
#include "support/LogCapture.h"
#include "support/MemoryFileStore.h"
#include "support/TempFolder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <set>

namespace {

using TestSupport::TempFolder;

std::string ReadAll(const std::wstring& path) {
    WindowsFileStore files;
    std::string bytes;
    files.Read(path, 1u << 20, bytes);
    return bytes;
}

std::set<std::wstring> Names(const std::wstring& folder) {
    std::set<std::wstring> names;
    for (const auto& entry : WindowsFileStore().List(folder)) {
        names.insert(entry.name);
    }
    return names;
}

TEST(LayoutKeeping, SnapshotsAreWholeFoldersOnDiskAndLeftoversOfAKillGo) {
    TestSupport::LogCapture log;
    TempFolder root;
    WindowsFileStore files;
    TestSupport::FixedClock clock;
    clock.SetDay(8);
    const std::wstring data = root / L"Data";
    ASSERT_TRUE(files.MakeFolder(data));
    ASSERT_TRUE(files.Write(data + L"\\groups.txt", "[Group]\r\nGroupCount=1\r\n[Group-0]\r\nLinkCount=1\r\n"
                                                    "[Group-0-Link-0]\r\nLnk=zzz1.lnk\r\n"));
    ASSERT_TRUE(files.Write(data + L"\\zzz1.lnk", "shortcut"));
    // What a kill in the middle of a snapshot leaves, with a folder inside.
    ASSERT_TRUE(files.MakeFolder(root / L"Snapshots\\2026-12-08.partial\\deeper"));
    ASSERT_TRUE(files.Write(root / L"Snapshots\\2026-12-08.partial\\groups.txt", "half"));

    LayoutSnapshots snapshots(files, clock, root.Path());
    EXPECT_EQ(snapshots.RemoveUnfinished(), 1u);
    EXPECT_FALSE(files.IsFolder(root / L"Snapshots\\2026-12-08.partial"));
    ASSERT_TRUE(snapshots.KeepBeforeChange(true));
    EXPECT_EQ(Names(root / L"Snapshots"), std::set<std::wstring>{L"2026-12-09"});
    EXPECT_EQ(Names(root / L"Snapshots\\2026-12-09"), (std::set<std::wstring>{L"groups.txt", L"zzz1.lnk"}));
    EXPECT_EQ(ReadAll(root / L"Snapshots\\2026-12-09\\zzz1.lnk"), "shortcut");

    ASSERT_TRUE(files.Write(data + L"\\zzz1.lnk", "changed"));
    clock.SetDay(9);
    const auto restored = snapshots.Restore(L"2026-12-09");
    ASSERT_TRUE(restored.ok) << std::string(restored.error.begin(), restored.error.end());
    EXPECT_EQ(ReadAll(data + L"\\zzz1.lnk"), "shortcut");
    EXPECT_EQ(ReadAll(root / L"Snapshots\\2026-12-10\\zzz1.lnk"), "changed");
}

TEST(LayoutKeeping, ImportsWriteFreshShortcutFilesInDataAndNothingElse) {
    TestSupport::LogCapture log;
    TempFolder root;
    const std::wstring data = root / L"Data";
    WindowsFileStore files;
    ASSERT_TRUE(files.MakeFolder(data));
    ASSERT_TRUE(files.Write(data + L"\\zzzA.lnk", "mine"));
    const std::vector<Tessel::Common::Archive::ZipEntry> entries{
        {L"groups.txt", "[Group]\r\nGroupCount=1\r\n[Group-0]\r\nX=8\r\nY=40\r\nLinkCount=2\r\nTitle=Work\r\n"
                        "[Group-0-Link-0]\r\nLnk=zzzA.lnk\r\nName=My A\r\n[Group-0-Link-1]\r\nLnk=zzzB.lnk\r\n"},
        {L"zzzA.lnk", "imported A"},
        {L"zzzB.lnk", "imported B"}};
    const auto zip = Tessel::Common::Archive::WriteZip(entries, {});
    ASSERT_TRUE(zip.Ok());
    const auto import = LayoutArchive::Import(zip.bytes, files);
    ASSERT_TRUE(import.Ok());

    PanelModel model;
    model.SetDataFolder(data);
    for (int copy = 0; copy < 2; ++copy) {
        const auto outcome = AddImportedGroups(model, import, 0, 100 * copy);
        EXPECT_EQ(outcome.shortcuts, 2u);
    }
    EXPECT_TRUE(model.IsChanged());
    ASSERT_EQ(model.GetGroups().size(), 2u);
    EXPECT_EQ(ReadAll(data + L"\\zzzA.lnk"), "mine") << "a file of the same name is never written over";
    std::set<std::wstring> names;
    for (const auto& group : model.GetGroups()) {
        ASSERT_EQ(group->GetLinks().size(), 2u);
        EXPECT_EQ(ReadAll(data + L"\\" + group->GetLinks()[0]->FileName()), "imported A");
        EXPECT_EQ(ReadAll(data + L"\\" + group->GetLinks()[1]->FileName()), "imported B");
        // Titles and names come with the groups.
        EXPECT_EQ(group->GetSettings().Title(), L"Work");
        EXPECT_EQ(group->GetLinks()[0]->OwnName(), L"My A");
        EXPECT_EQ(group->GetLinks()[1]->OwnName(), L"");
        for (const auto& link : group->GetLinks()) {
            names.insert(link->FileName());
        }
    }
    EXPECT_EQ(names.size(), 4u) << "every copy has files of its own";
    EXPECT_EQ(model.GetGroups()[1]->GetSettings().Y(), 140);
    EXPECT_EQ(Names(root.Path()), std::set<std::wstring>{L"Data"});
    EXPECT_EQ(Names(data).size(), 5u) << "the user's file and the four imported ones, no temporary file";
}

// Archives that would grow the layout past what loads, or amplify themselves, or fit only in
// part: each is refused whole, the model and the Data folder as they were, and the reason given.
TEST(LayoutKeeping, AnImportIsAllOrNothingAndStaysWithinItsBounds) {
    TestSupport::LogCapture log;
    TempFolder root;
    const std::wstring data = root / L"Data";
    WindowsFileStore files;
    ASSERT_TRUE(files.MakeFolder(data));
    const auto read = [&](const std::vector<Tessel::Common::Archive::ZipEntry>& entries) {
        const auto zip = Tessel::Common::Archive::WriteZip(entries, {});
        EXPECT_TRUE(zip.Ok());
        return LayoutArchive::Import(zip.bytes, files);
    };
    const auto groupsNaming = [](int groups, int links, const char* file) {
        std::string store = "[Group]\r\nGroupCount=" + std::to_string(groups) + "\r\n";
        for (int g = 0; g < groups; ++g) {
            store += "[Group-" + std::to_string(g) + "]\r\nLinkCount=" + std::to_string(links) + "\r\n";
            for (int k = 0; k < links; ++k) {
                store += "[Group-" + std::to_string(g) + "-Link-" + std::to_string(k) + "]\r\nLnk=" + file + "\r\n";
            }
        }
        return store;
    };

    PanelModel model;
    model.SetDataFolder(data);
    model.AddGroup(8, 40);
    model.AddGroup(300, 40);

    // 2,000 groups beside 2: the store would hold more than a start loads.
    const auto many = read({{L"groups.txt", groupsNaming(2000, 0, "")}});
    ASSERT_EQ(many.groups.size(), 2000u);
    EXPECT_THAT(AddImportedGroups(model, many, 0, 0).error, ::testing::HasSubstr(L"2002 groups"));

    // A count of two billion with no sections: nothing to import.
    const auto declared = read({{L"groups.txt", "[Group]\r\nGroupCount=2000000000\r\n"}});
    EXPECT_TRUE(declared.groups.empty());

    // One 900 KB shortcut named 100 times: the bytes are held once, and writing them all would
    // pass the budget.
    const auto amplified =
        read({{L"groups.txt", groupsNaming(1, 100, "zzzBig.lnk")}, {L"zzzBig.lnk", std::string(900 * 1024, 'b')}});
    ASSERT_EQ(amplified.ShortcutCount(), 100u);
    EXPECT_EQ(amplified.groups[0].links[0].bytes.get(), amplified.groups[0].links[99].bytes.get());
    EXPECT_THAT(AddImportedGroups(model, amplified, 0, 0).error, ::testing::HasSubstr(L"MiB"));

    // A file too large for a shortcut is left out as the archive is read.
    const auto oversized = read({{L"groups.txt", groupsNaming(1, 1, "zzzHuge.lnk")},
                                 {L"zzzHuge.lnk", std::string(LayoutArchive::MaxShortcutBytes + 1, 'h')}});
    EXPECT_EQ(oversized.ShortcutCount(), 0u);

    // An archive that fits only in part: the seventh file cannot be written (its bytes are not
    // there to write, as a full disk takes none); the six before are removed again.
    auto partly = read({{L"groups.txt", groupsNaming(1, 10, "zzzA.lnk")}, {L"zzzA.lnk", "shortcut"}});
    ASSERT_EQ(partly.ShortcutCount(), 10u);
    partly.groups[0].links[6].bytes = nullptr;
    EXPECT_THAT(AddImportedGroups(model, partly, 0, 0).error, ::testing::HasSubstr(L"could not be written"));

    EXPECT_EQ(model.GetGroups().size(), 2u);
    EXPECT_TRUE(Names(data).empty()) << "no shortcut file and no temporary file is left";
    EXPECT_NE(log.Text().find(L"Nothing imported"), std::wstring::npos);

    // What fits is imported whole.
    const auto fits = read({{L"groups.txt", groupsNaming(1, 10, "zzzA.lnk")}, {L"zzzA.lnk", "shortcut"}});
    const auto outcome = AddImportedGroups(model, fits, 0, 0);
    EXPECT_TRUE(outcome.Ok());
    EXPECT_EQ(outcome.shortcuts, 10u);
    EXPECT_EQ(Names(data).size(), 10u);
}

} // namespace
