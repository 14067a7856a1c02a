/*
 * Tests PanelModel and its groups against a real temporary Data folder holding groups.txt and
 * shortcut files. Save must write the store byte for byte, and Load must read it back, giving
 * defaults for missing, malformed or very large values and reading narrow, UTF-8 and UTF-16
 * stores. Each test also follows the changed flag, which setters and structural edits raise and a
 * successful Save clears. The saving tests check that a failed save keeps the old store whole,
 * that each run keeps one backup made before its first real change, and that a store it could not
 * read is copied aside instead of replaced. Describe turns a model into one line so whole layouts
 * compare as strings.
 */
#include "support/LogCapture.h"
#include "support/TempFolder.h"

#include "foundation/lang/Exception.h"
#include "foundation/text/TextEncoding.h"
#include "model/PanelModel.h"
#include "model/RandomBackground.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

using TestSupport::ReadFileBytes;
using TestSupport::TempFolder;
using TestSupport::WriteFileBytes;

namespace {

// The example store of the file format: one group of two shortcuts, then an empty group.
const std::string ExampleStore = "[Group]\r\nGroupCount=2\r\n"
                                 "[Group-0]\r\nX=12\r\nY=40\r\nColumn=5\r\nIsLargeIcon=1\r\nIsTitleVisible=0\r\n"
                                 "BackgroundIndex=3\r\nLinkCount=2\r\n"
                                 "[Group-0-Link-0]\r\nLnk=zzz1F.lnk\r\nIsShowingToolTip=1\r\n"
                                 "[Group-0-Link-1]\r\nLnk=zzz20.lnk\r\nIsShowingToolTip=0\r\n"
                                 "[Group-1]\r\nX=300\r\nY=40\r\nColumn=4\r\nIsLargeIcon=0\r\nIsTitleVisible=1\r\n"
                                 "BackgroundIndex=6\r\nLinkCount=0\r\n";

// A Data folder with a model pointed at it.
class DataFolder : public testing::Test {
protected:
    // Each test's model points at its own fresh temporary folder before the test body runs.
    void SetUp() override { model.SetDataFolder(folder.Path()); }

    // Load keeps only entries whose file exists, so tests create a file for each name they expect
    // to load; the content does not matter.
    void Touch(const std::wstring& name) { WriteFileBytes(folder / name, "shortcut"); }
    void WriteStore(const std::string& text) { WriteFileBytes(folder / L"groups.txt", text); }
    std::string Store() const { return ReadFileBytes(folder / L"groups.txt"); }
    // Tells whether groups.txt exists at all, so a test can show that nothing has been saved.
    bool StoreExists() const { return GetFileAttributesW((folder / L"groups.txt").c_str()) != INVALID_FILE_ATTRIBUTES; }

    // "x,y c<Column> L|S T|- b<BackgroundIndex>: name name~" per group, ~ marking a hidden tooltip.
    static std::string Describe(const PanelModel& model) {
        std::string text;
        for (const auto& group : model.GetGroups()) {
            const LinkGroupSettings& s = group->GetSettings();
            if (!text.empty())
                text += " | ";
            // The example store describes as "12,40 c5 L- b3: zzz1F.lnk zzz20.lnk~ | 300,40 c4 ST
            // b6:".
            text += std::to_string(s.X()) + "," + std::to_string(s.Y()) + " c" + std::to_string(s.Column()) +
                    (s.IsLargeIcon() ? " L" : " S") + (s.IsTitleVisible() ? "T" : "-") + " b" +
                    std::to_string(s.BackgroundIndex()) + ":";
            for (const auto& link : group->GetLinks()) {
                text += " " + std::string(link->FileName().begin(), link->FileName().end()) +
                        (link->IsShowingToolTip() ? "" : "~");
            }
        }
        return text;
    }

    // The background is x modulo 7, so groups at different x differ; x = 10, for example, gives 3.
    // Each shortcut file is created before its link is appended.
    LinkGroupModel* AddGroupWithLinks(int x, const std::vector<std::wstring>& names) {
        LinkGroupModel* group = model.AddGroup(x, 0);
        group->GetSettings().SetBackgroundIndex(x % 7);
        for (const auto& name : names) {
            Touch(name);
            group->AppendLink(name, folder / name);
        }
        return group;
    }

    TempFolder folder;
    PanelModel model;
};

} // namespace

TEST_F(DataFolder, AddNewGroupGivesADefaultGroupAndLeavesTheFlagAlone) {
    SeedRandomBackground(1);
    std::set<int> backgrounds;
    // With the seed fixed, 200 new groups draw backgrounds that cover all seven values.
    for (int i = 0; i < 200; ++i) {
        LinkGroupModel* group = model.AddNewGroup();
        const LinkGroupSettings& settings = group->GetSettings();
        EXPECT_EQ(settings.X(), 0);
        EXPECT_EQ(settings.Y(), 0);
        EXPECT_EQ(settings.Column(), 5);
        EXPECT_TRUE(settings.IsLargeIcon());
        EXPECT_FALSE(settings.IsTitleVisible());
        EXPECT_TRUE(group->GetLinks().empty());
        backgrounds.insert(settings.BackgroundIndex());
    }
    EXPECT_EQ(backgrounds, (std::set<int>{0, 1, 2, 3, 4, 5, 6}));
    // Adding a default group does not raise the changed flag.
    EXPECT_FALSE(model.IsChanged());
    EXPECT_EQ(model.GetGroups().back()->GetSettings().X(), 0);

    model.SetChanged();
    // AddGroup does not clear a flag that is already set, and it never saves by itself.
    model.AddGroup(5, 6);
    EXPECT_TRUE(model.IsChanged());
    EXPECT_FALSE(StoreExists());
}

TEST_F(DataFolder, ChangesToAGroupOfTheModelMarkItChanged) {
    LinkGroupModel* group = model.AddNewGroup();
    EXPECT_FALSE(model.IsChanged());
    group->GetSettings().SetX(40);
    EXPECT_TRUE(model.IsChanged());
    model.Save();
    EXPECT_FALSE(model.IsChanged());
    group->InsertLink(L"a.lnk", folder / L"a.lnk", 0);
    EXPECT_TRUE(model.IsChanged());
    group->InsertLink(L"b.lnk", folder / L"b.lnk", 1);
    model.Save();
    // A move to the same place and a setter given the value it already holds leave the flag clear.
    group->MoveLink(0, 0);
    group->GetSettings().SetX(40);
    EXPECT_FALSE(model.IsChanged()) << "a shortcut dropped where it stood, a group left where it was";
    // With two links, moving the first to position 2 places it after the second, a real change.
    group->MoveLink(0, 2);
    EXPECT_TRUE(model.IsChanged());
}

TEST(RandomBackground, SevenValuesEquallyLikelyAndASeedRepeatsTheSequence) {
    SeedRandomBackground(42);
    std::vector<int> first;
    int counts[7] = {};
    // 7000 draws should give about 1000 of each value; each count must fall between 850 and 1150.
    for (int i = 0; i < 7000; ++i) {
        const int index = RandomBackgroundIndex();
        ASSERT_GE(index, 0);
        ASSERT_LE(index, 6);
        ++counts[index];
        if (i < 20)
            first.push_back(index);
    }
    for (int count : counts) {
        EXPECT_GT(count, 850);
        EXPECT_LT(count, 1150);
    }
    // The same seed repeats the first 20 draws exactly.
    SeedRandomBackground(42);
    for (int expected : first)
        EXPECT_EQ(RandomBackgroundIndex(), expected);
}

TEST_F(DataFolder, RemoveGroupSavesAtOnceAndKeepsTheShortcutFiles) {
    const struct {
        const char* what;
        int remove; // -1: a group of another model
        const char* expected;
    } cases[] = {
        {"first", 0, "1,0 c5 L- b1: b.lnk | 2,0 c5 L- b2: c.lnk"},
        {"middle", 1, "0,0 c5 L- b0: a.lnk | 2,0 c5 L- b2: c.lnk"},
        {"last", 2, "0,0 c5 L- b0: a.lnk | 1,0 c5 L- b1: b.lnk"},
    };
    for (const auto& c : cases) {
        TempFolder data;
        PanelModel built;
        built.SetDataFolder(data.Path());
        const wchar_t* names[] = {L"a.lnk", L"b.lnk", L"c.lnk"};
        for (int g = 0; g < 3; ++g) {
            LinkGroupModel* group = built.AddGroup(g, 0);
            group->GetSettings().SetBackgroundIndex(g);
            WriteFileBytes(data / names[g], "shortcut");
            group->AppendLink(names[g], data / names[g]);
        }
        // The save first makes a store; RemoveGroup then writes it again at once, so a fresh model
        // read from disk shows the removal.
        built.Save();
        built.RemoveGroup(built.GetGroups()[c.remove].get());
        // RemoveGroup's own save leaves the flag clear.
        EXPECT_FALSE(built.IsChanged());

        PanelModel reloaded;
        reloaded.SetDataFolder(data.Path());
        reloaded.Load();
        EXPECT_EQ(Describe(reloaded), c.expected) << c.what;
        // Removing a group leaves its shortcut file on disk.
        EXPECT_EQ(TestSupport::ListFolder(data.Path()).size(), 4u) << "three shortcut files and the store";
    }
}

TEST_F(DataFolder, RemoveGroupWritesTheStoreEvenWithNothingPending) {
    LinkGroupModel* group = model.AddNewGroup();
    model.AddGroup(7, 8);
    ASSERT_FALSE(model.IsChanged());
    model.RemoveGroup(group);
    // The surviving group at 7,8 is written as Group-0, though the changed flag was never set.
    EXPECT_NE(Store().find("GroupCount=1\r\n[Group-0]\r\nX=7\r\nY=8\r\n"), std::string::npos) << Store();
}

TEST_F(DataFolder, RemovingOrMovingAGroupThatIsNotInTheListDoesNothing) {
    model.AddNewGroup();
    model.AddNewGroup();
    LinkGroupModel stranger;
    model.RemoveGroup(&stranger);
    model.RemoveGroup(nullptr);
    model.MoveGroupToEnd(&stranger);
    model.MoveGroupToEnd(nullptr);
    // A group that is not in the model and a null pointer are both ignored, with no save and no
    // flag.
    EXPECT_EQ(model.GetGroups().size(), 2u);
    EXPECT_FALSE(StoreExists());
    EXPECT_FALSE(model.IsChanged());

    PanelModel empty;
    empty.SetDataFolder(folder.Path());
    // An empty model treats null the same way.
    empty.MoveGroupToEnd(nullptr);
    EXPECT_FALSE(StoreExists());
}

TEST_F(DataFolder, MoveGroupToEndReordersAndSavesAtOnceUnlessTheGroupIsLast) {
    const struct {
        int move;
        const char* expectedOrder;
        bool saves;
    } cases[] = {{0, "1 2 0", true}, {1, "0 2 1", true}, {2, "0 1 2", false}};
    for (const auto& c : cases) {
        TempFolder data;
        PanelModel built;
        built.SetDataFolder(data.Path());
        for (int g = 0; g < 3; ++g)
            built.AddGroup(g, 0);
        built.MoveGroupToEnd(built.GetGroups()[c.move].get());

        std::string order;
        for (const auto& group : built.GetGroups())
            order += (order.empty() ? "" : " ") + std::to_string(group->GetSettings().X());
        EXPECT_EQ(order, c.expectedOrder);
        const std::string store = ReadFileBytes(data / L"groups.txt");
        // Moving the last group changes nothing, so no store is written; any other move saves at
        // once.
        EXPECT_EQ(!store.empty(), c.saves) << "moving group " << c.move;
        if (c.saves) {
            // The moved group is now the third, Group-2, and its X is its old place.
            EXPECT_NE(store.find("[Group-2]\r\nX=" + std::to_string(c.move) + "\r\n"), std::string::npos) << store;
        }
        EXPECT_FALSE(built.IsChanged());
    }
}

TEST_F(DataFolder, SaveWritesTheStoreFormatByteForByte) {
    LinkGroupModel* first = model.AddGroup(12, 40);
    first->GetSettings().SetBackgroundIndex(3);
    first->AppendLink(L"zzz1F.lnk", folder / L"zzz1F.lnk");
    first->AppendLink(L"zzz20.lnk", folder / L"zzz20.lnk")->SetIsShowingToolTip(false);
    LinkGroupModel* second = model.AddGroup(300, 40);
    second->GetSettings().SetColumn(4);
    second->GetSettings().SetIsLargeIcon(false);
    second->GetSettings().SetIsTitleVisible(true);
    second->GetSettings().SetBackgroundIndex(6);
    ASSERT_TRUE(model.IsChanged());

    model.Save();
    EXPECT_EQ(Store(), ExampleStore);
    EXPECT_FALSE(model.IsChanged());
    // Only the store is left in the folder, with no temporary file, and no backup since there was
    // no earlier store.
    EXPECT_EQ(TestSupport::ListFolder(folder.Path()), std::vector<std::wstring>{L"groups.txt"});
}

TEST_F(DataFolder, TheExampleStoreLoadsAsDescribedWithoutMarkingTheModelChanged) {
    Touch(L"zzz1F.lnk");
    Touch(L"zzz20.lnk");
    WriteStore(ExampleStore);
    model.Load();
    EXPECT_EQ(Describe(model), "12,40 c5 L- b3: zzz1F.lnk zzz20.lnk~ | 300,40 c4 ST b6:");
    // A loaded link's path is the Data folder joined with the file name from Lnk.
    EXPECT_EQ(model.GetGroups()[0]->GetLinks()[1]->Path(), folder / L"zzz20.lnk");
    EXPECT_FALSE(model.IsChanged());

    model.GetGroups()[1]->GetSettings().SetY(50);
    // Groups made by Load raise the flag just as added ones do.
    EXPECT_TRUE(model.IsChanged()) << "loaded groups are bound to the model";
}

TEST_F(DataFolder, LoadReadsDefaultsForWhatIsMissingOrNotANumber) {
    for (const wchar_t* name : {L"a.lnk", L"b.lnk", L"c.lnk"})
        Touch(name);
    const struct {
        const char* what;
        std::string store;
        const char* expected; // b? stands for a background drawn at random
    } cases[] = {
        {"no keys in the group section", "[Group]\r\nGroupCount=1\r\n[Group-0]\r\nBackgroundIndex=2\r\n",
         "0,0 c0 L- b2:"},
        {"values that are not whole numbers",
         "[Group]\r\nGroupCount=1\r\n[Group-0]\r\nX=12abc\r\nY=0x1F\r\nColumn=\r\nIsLargeIcon=yes\r\n"
         "IsTitleVisible=on\r\nBackgroundIndex=4\r\nLinkCount=1x\r\n[Group-0-Link-0]\r\nLnk=a.lnk\r\n",
         "0,0 c0 L- b4:"},
        {"booleans are numbers and any but 0 is true",
         "[Group]\r\nGroupCount=1\r\n[Group-0]\r\nIsLargeIcon=2\r\nIsTitleVisible=-1\r\nBackgroundIndex=0\r\n"
         "LinkCount=2\r\n[Group-0-Link-0]\r\nLnk=a.lnk\r\nIsShowingToolTip=0\r\n[Group-0-Link-1]\r\nLnk=b.lnk\r\n",
         "0,0 c0 LT b0: a.lnk~ b.lnk"},
        {"negative numbers",
         "[Group]\r\nGroupCount=1\r\n[Group-0]\r\nX=-20\r\nY=-1\r\nColumn=-3\r\nBackgroundIndex=1\r\n",
         "-20,-1 c-3 L- b1:"},
        {"names in any case, blanks and blank lines",
         "\r\n[ group ]\r\n groupcount = 1 \r\n\r\n[GROUP-0]\r\nx=5\r\nLINKCOUNT=1\r\nbackgroundindex=5\r\n"
         "[group-0-link-0]\r\n lnk = c.lnk \r\n",
         "5,0 c0 L- b5: c.lnk"},
        {"a missing group section gives a default group",
         "[Group]\r\nGroupCount=2\r\n[Group-0]\r\nBackgroundIndex=1\r\n", "0,0 c0 L- b1: | 0,0 c0 L- b?:"},
        {"GroupCount 0", "[Group]\r\nGroupCount=0\r\n[Group-0]\r\nX=1\r\n", ""},
        {"negative GroupCount", "[Group]\r\nGroupCount=-3\r\n[Group-0]\r\nX=1\r\n", ""},
        {"GroupCount that is not a number", "[Group]\r\nGroupCount=2x\r\n[Group-0]\r\nX=1\r\n", ""},
        {"no Group section", "[Group-0]\r\nX=1\r\n", ""},
        {"empty file", "", ""},
        {"Lnk that is empty, absent or not a file name",
         "[Group]\r\nGroupCount=1\r\n[Group-0]\r\nBackgroundIndex=0\r\nLinkCount=5\r\n[Group-0-Link-0]\r\nLnk=\r\n"
         "[Group-0-Link-1]\r\nIsShowingToolTip=1\r\n[Group-0-Link-2]\r\nLnk=..\\a.lnk\r\n"
         "[Group-0-Link-3]\r\nLnk=C:a.lnk\r\n[Group-0-Link-4]\r\nLnk=b.lnk\r\n",
         "0,0 c0 L- b0: b.lnk"},
        {"a folder is not a shortcut file",
         "[Group]\r\nGroupCount=1\r\n[Group-0]\r\nBackgroundIndex=0\r\nLinkCount=1\r\n[Group-0-Link-0]\r\nLnk=sub\r\n",
         "0,0 c0 L- b0:"},
        {"UTF-16 store", "", "3,0 c0 L- b2: a.lnk"},
        {"UTF-8 store with its mark",
         "\xEF\xBB\xBF[Group]\r\nGroupCount=1\r\n[Group-0]\r\nX=3\r\nBackgroundIndex=2\r\nLinkCount=1\r\n"
         "[Group-0-Link-0]\r\nLnk=a.lnk\r\n",
         "3,0 c0 L- b2: a.lnk"},
    };
    // A folder called "sub" lets the table check that a folder named in Lnk is not taken as a
    // shortcut.
    CreateDirectoryW((folder / L"sub").c_str(), nullptr);
    for (const auto& c : cases) {
        // The UTF-16 case is written here because the table holds only narrow strings.
        if (std::string(c.what) == "UTF-16 store") {
            WriteStore(
                Tessel::Common::EncodeUtf16LE(L"[Group]\r\nGroupCount=1\r\n[Group-0]\r\nX=3\r\nBackgroundIndex=2\r\n"
                                              L"LinkCount=1\r\n[Group-0-Link-0]\r\nLnk=a.lnk\r\n"));
        } else {
            WriteStore(c.store);
        }
        // Seeding, drawing the value the load will draw, then reseeding lets the expected text
        // predict a random background.
        SeedRandomBackground(9);
        const std::string random = std::to_string(RandomBackgroundIndex());
        SeedRandomBackground(9);
        model.Load();
        std::string expected = c.expected;
        // Replaces "?" with that draw, so "b?" becomes, say, "b4".
        if (const auto at = expected.find("b?"); at != std::string::npos)
            expected.replace(at + 1, 1, random);
        // Loaded defaults differ from AddNewGroup's: Column is 0, large icons stay on and the
        // title stays hidden. A value that is not a whole number, such as X=12abc or LinkCount=1x,
        // falls back to its default, so a LinkCount of 1x loads no link.
        EXPECT_EQ(Describe(model), expected) << c.what;
        EXPECT_FALSE(model.IsChanged()) << c.what;
    }
}

TEST_F(DataFolder, NoStoreGivesAnEmptyModelAndLoadReplacesWhatWasThere) {
    model.AddNewGroup();
    // Loading with no store on disk drops the group added before it.
    model.Load();
    EXPECT_TRUE(model.GetGroups().empty());
    EXPECT_FALSE(model.IsChanged());
}

TEST_F(DataFolder, AMissingBackgroundIsDrawnAtRandomOnEveryLoad) {
    WriteStore("[Group]\r\nGroupCount=1\r\n[Group-0]\r\nX=1\r\n");
    std::set<int> seen;
    for (int i = 0; i < 100; ++i) {
        model.Load();
        // The background is not read from the store, so each load draws it again; 100 loads see
        // all seven values.
        seen.insert(model.GetGroups()[0]->GetSettings().BackgroundIndex());
    }
    EXPECT_EQ(seen, (std::set<int>{0, 1, 2, 3, 4, 5, 6}));
}

TEST_F(DataFolder, AStaleShortcutEntryIsSkippedOnLoadAndDroppedByTheNextSave) {
    Touch(L"zzz1.lnk");
    Touch(L"zzz3.lnk");
    WriteStore("[Group]\r\nGroupCount=1\r\n[Group-0]\r\nX=0\r\nY=0\r\nColumn=5\r\nIsLargeIcon=1\r\nIsTitleVisible=0\r\n"
               "BackgroundIndex=2\r\nLinkCount=3\r\n"
               "[Group-0-Link-0]\r\nLnk=zzz1.lnk\r\nIsShowingToolTip=1\r\n"
               "[Group-0-Link-1]\r\nLnk=zzz2.lnk\r\nIsShowingToolTip=1\r\n"
               "[Group-0-Link-2]\r\nLnk=zzz3.lnk\r\nIsShowingToolTip=0\r\n");
    model.Load();
    // zzz2 has no file, so only zzz1 and zzz3 load, and the skip does not raise the flag.
    EXPECT_EQ(Describe(model), "0,0 c5 L- b2: zzz1.lnk zzz3.lnk~");
    EXPECT_FALSE(model.IsChanged());
    model.Save();
    // The save writes only the loaded links, renumbered 0 and 1, with LinkCount 2.
    EXPECT_EQ(Store(), "[Group]\r\nGroupCount=1\r\n[Group-0]\r\nX=0\r\nY=0\r\nColumn=5\r\nIsLargeIcon=1\r\n"
                       "IsTitleVisible=0\r\nBackgroundIndex=2\r\nLinkCount=2\r\n"
                       "[Group-0-Link-0]\r\nLnk=zzz1.lnk\r\nIsShowingToolTip=1\r\n"
                       "[Group-0-Link-1]\r\nLnk=zzz3.lnk\r\nIsShowingToolTip=0\r\n");
}

TEST_F(DataFolder, ShortcutFilesAreFoundInAnySpellingAmongManyFilesAndFoldersNamedLikeOneAreNot) {
    // More files than the load lists at once, so some names are found only when asked about alone.
    for (int i = 0; i < 150; ++i)
        Touch(L"other" + std::to_wstring(i) + L".txt");
    Touch(L"zzzA.lnk");
    Touch(L"ZZZB.LNK");
    Touch(L"zzzD.lnk");
    ASSERT_TRUE(CreateDirectoryW((folder / L"zzzC.lnk").c_str(), nullptr));
    std::string store = "[Group]\r\nGroupCount=1\r\n[Group-0]\r\nBackgroundIndex=1\r\nLinkCount=5\r\n";
    int k = 0;
    for (const char* name : {"zzzA.lnk", "zzzb.lnk", "zzzC.lnk", "zzzD.lnk", "zzzE.lnk"})
        store += "[Group-0-Link-" + std::to_string(k++) + "]\r\nLnk=" + name + "\r\n";
    WriteStore(store);
    model.Load();
    // The store's "zzzb.lnk" finds the file "ZZZB.LNK" and keeps the store's spelling. zzzC.lnk is
    // a folder and zzzE.lnk does not exist, so both are skipped.
    EXPECT_EQ(Describe(model), "0,0 c0 L- b1: zzzA.lnk zzzb.lnk zzzD.lnk");
}

TEST_F(DataFolder, SaveRenumbersFromTheCurrentPositionsAndDropsOldSections) {
    AddGroupWithLinks(0, {L"a.lnk", L"b.lnk", L"c.lnk"});
    AddGroupWithLinks(1, {L"d.lnk"});
    AddGroupWithLinks(2, {L"e.lnk", L"f.lnk"});
    model.Save();
    // The first group loses b; the third group's f moves ahead of e; the middle group's removal
    // then saves all of it.
    model.GetGroups()[0]->DeleteLink(1);
    model.GetGroups()[2]->MoveLink(1, 0);
    model.RemoveGroup(model.GetGroups()[1].get());

    const std::string store = Store();
    // The old Group-2 is now Group-1 and keeps its X of 2 and background of 2; no section of the
    // old numbering is left.
    EXPECT_EQ(store, "[Group]\r\nGroupCount=2\r\n"
                     "[Group-0]\r\nX=0\r\nY=0\r\nColumn=5\r\nIsLargeIcon=1\r\nIsTitleVisible=0\r\nBackgroundIndex=0\r\n"
                     "LinkCount=2\r\n"
                     "[Group-0-Link-0]\r\nLnk=a.lnk\r\nIsShowingToolTip=1\r\n"
                     "[Group-0-Link-1]\r\nLnk=c.lnk\r\nIsShowingToolTip=1\r\n"
                     "[Group-1]\r\nX=2\r\nY=0\r\nColumn=5\r\nIsLargeIcon=1\r\nIsTitleVisible=0\r\nBackgroundIndex=2\r\n"
                     "LinkCount=2\r\n"
                     "[Group-1-Link-0]\r\nLnk=f.lnk\r\nIsShowingToolTip=1\r\n"
                     "[Group-1-Link-1]\r\nLnk=e.lnk\r\nIsShowingToolTip=1\r\n");
}

TEST_F(DataFolder, SavedStoreLoadsIntoAFreshModelAndSavesAgainByteForByte) {
    AddGroupWithLinks(10, {L"zzz1.lnk", L"zzz2.lnk"});
    LinkGroupModel* second = AddGroupWithLinks(-20, {});
    second->GetSettings().SetColumn(0);
    second->GetSettings().SetIsLargeIcon(false);
    second->GetSettings().SetIsTitleVisible(true);
    AddGroupWithLinks(300, {L"zzz3.lnk", L"zzz4.lnk", L"zzz5.lnk"})->GetLinks()[1]->SetIsShowingToolTip(false);
    model.Save();
    const std::string first = Store();

    PanelModel fresh;
    fresh.SetDataFolder(folder.Path());
    fresh.Load();
    EXPECT_EQ(Describe(fresh), Describe(model));
    // Removing the store makes the bytes compared below come from fresh's own save, not from the
    // file model left.
    DeleteFileW((folder / L"groups.txt").c_str());
    fresh.Save();
    EXPECT_EQ(Store(), first);
}

TEST_F(DataFolder, FailedSaveKeepsTheOldStoreWholeAndTheFlagSet) {
    AddGroupWithLinks(1, {L"a.lnk"});
    model.Save();
    const std::string old = Store();
    model.AddNewGroup()->GetSettings().SetX(5);
    ASSERT_TRUE(model.IsChanged());

    // A failed save must throw with the store's path in its message, leave the old store's bytes
    // as they were and keep the flag set.
    const auto expectWriteError = [&](const char* what) {
        try {
            model.Save();
            ADD_FAILURE() << what << ": no error";
        } catch (const Exception& error) {
            EXPECT_EQ(error.Message(), L"Unable to write to " + (folder / L"groups.txt")) << what;
        }
        EXPECT_EQ(Store(), old) << what;
        EXPECT_TRUE(model.IsChanged()) << what;
    };

    // The temporary file cannot be made where a folder of its name stands.
    CreateDirectoryW((folder / L"groups.txt.tmp").c_str(), nullptr);
    expectWriteError("temporary file blocked");
    RemoveDirectoryW((folder / L"groups.txt.tmp").c_str());

    // Another program holds the store for longer than the retries wait.
    const HANDLE held = CreateFileW((folder / L"groups.txt").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                    OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    expectWriteError("store held open");
    CloseHandle(held);
    EXPECT_EQ(TestSupport::ListFolder(folder.Path()).size(), 2u) << "no temporary file left behind";

    // Once writing works again, the next save stores everything.
    model.Save();
    EXPECT_FALSE(model.IsChanged());
    EXPECT_NE(Store().find("GroupCount=2"), std::string::npos);
}

TEST_F(DataFolder, AStoreThatCannotBeReadIsNeverTheOnlyCopyASaveReplaces) {
    WriteStore(ExampleStore);
    const std::wstring store = folder / L"groups.txt";
    const std::wstring kept = folder / L"groups.txt.unreadable";
    // Held exclusively by another program at start and at the first save, then let go.
    HANDLE held = CreateFileW(store.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    // The exclusive handle stops Load from reading, so the model starts empty though the store
    // holds two groups.
    model.Load();
    EXPECT_TRUE(model.GetGroups().empty());
    model.AddNewGroup()->GetSettings().SetX(8);
    // Saving must not replace a store that could not be read while it is still held, so the save
    // throws and keeps the flag.
    EXPECT_THROW(model.Save(), Exception);
    EXPECT_TRUE(model.IsChanged());
    CloseHandle(held);
    EXPECT_EQ(Store(), ExampleStore) << "the store the user had is untouched";

    // Now the store can be read, so its bytes are kept as a copy beside the new store before the
    // new store replaces it.
    model.Save();
    EXPECT_EQ(ReadFileBytes(kept), ExampleStore) << "a copy of it is kept beside the new store";
    EXPECT_NE(Store().find("GroupCount=1"), std::string::npos);
    model.AddNewGroup()->GetSettings().SetX(16);
    model.Save();
    // The store, its copy and the backup, with no shortcut files since these groups have no links;
    // the second save makes no second copy.
    EXPECT_EQ(TestSupport::ListFolder(folder.Path()).size(), 3u) << "one copy, made once, and the backup";
    EXPECT_EQ(ReadFileBytes(folder / L"groups.txt.bak"), ExampleStore) << "the backup is the store before this run";
}

TEST_F(DataFolder, SaveIntoAFolderThatIsGoneFailsWithTheFlagSet) {
    model.SetDataFolder(folder / L"gone");
    model.AddNewGroup()->GetSettings().SetX(1);
    // The folder does not exist, so the save throws and the changes stay pending.
    EXPECT_THROW(model.Save(), Exception);
    EXPECT_TRUE(model.IsChanged());
}

TEST_F(DataFolder, RemoveGroupWhoseSaveFailsLeavesTheRemovalForTheNextSave) {
    AddGroupWithLinks(1, {});
    AddGroupWithLinks(2, {});
    model.Save();
    CreateDirectoryW((folder / L"groups.txt.tmp").c_str(), nullptr);
    // The group leaves the model even though its save throws.
    EXPECT_THROW(model.RemoveGroup(model.GetGroups()[0].get()), Exception);
    EXPECT_EQ(model.GetGroups().size(), 1u);
    EXPECT_TRUE(model.IsChanged()) << "the save timer must try again";
    RemoveDirectoryW((folder / L"groups.txt.tmp").c_str());
    model.Save();
    EXPECT_NE(Store().find("GroupCount=1"), std::string::npos);
}

TEST_F(DataFolder, HostileCountsLoadInBoundedTimeAndTheLogSaysSo) {
    Touch(L"a.lnk");
    Touch(L"b.lnk");
    WriteStore("[Group]\r\nGroupCount=2000000000\r\n[Group-0]\r\nBackgroundIndex=0\r\nLinkCount=2000000000\r\n"
               "[Group-0-Link-0]\r\nLnk=a.lnk\r\n[Group-0-Link-1]\r\nLnk=b.lnk\r\n");
    TestSupport::LogCapture log;
    model.Load();
    // Only Group-0 has a section, and numbers without one give default groups only up to
    // MaxGroupsWithoutSection.
    ASSERT_EQ(model.GetGroups().size(), 1u + PanelModel::MaxGroupsWithoutSection) << "one group with a section";
    // LinkCount is just as large, but only the two links that have sections are loaded.
    EXPECT_EQ(model.GetGroups()[0]->GetLinks().size(), 2u);
    // Index 1000 is one of the default groups, with no links.
    EXPECT_TRUE(model.GetGroups()[1000]->GetLinks().empty());
    // The log names the GroupCount the store gave.
    EXPECT_NE(log.Text().find(L"GroupCount 2000000000"), std::wstring::npos) << log.Text();
}

TEST_F(DataFolder, GroupsWithSectionsBeyondTheLimitAreAllLoadedInTheirOrder) {
    std::string store = "[Group]\r\nGroupCount=2000000000\r\n";
    for (int g = 100; g < 1200; g += 100)
        store += "[Group-" + std::to_string(g) + "]\r\nX=" + std::to_string(g) + "\r\n";
    store += "[Group-1199]\r\nX=1199\r\n";
    WriteStore(store);
    model.Load();
    // The numbers without a section of their own give default groups up to the limit: all of
    // 0 to 999 but the nine with a section, then nine of 1001 to 1099.
    ASSERT_EQ(model.GetGroups().size(), 12u + PanelModel::MaxGroupsWithoutSection);
    std::vector<int> withSection;
    for (const auto& group : model.GetGroups()) {
        // Default groups all have X 0 and every section here sets a non-zero X, so this picks out
        // the groups with a section.
        if (group->GetSettings().X() != 0)
            withSection.push_back(group->GetSettings().X());
    }
    EXPECT_EQ(withSection, (std::vector<int>{100, 200, 300, 400, 500, 600, 700, 800, 900, 1000, 1100, 1199}));
    // Below the limit, a group's place in the list equals its number.
    EXPECT_EQ(model.GetGroups()[100]->GetSettings().X(), 100) << "before the limit, every group keeps its number";
    // Default groups stop at the limit, but the group with a section at 1199 still comes last.
    EXPECT_EQ(model.GetGroups().back()->GetSettings().X(), 1199);
}

// The load finds such files in its listing of the folder, or on its own where the listing stopped
// short among many other files.
TEST_F(DataFolder, ALeftoverTemporaryFileFromAKilledSaveChangesNothing) {
    Touch(L"a.lnk");
    // The pass with 300 other files makes the load find the leftovers apart from its listing, as
    // the comment above describes.
    for (const int others : {0, 300}) {
        SCOPED_TRACE(others);
        for (int i = 0; i < others; ++i) {
            WriteFileBytes(folder / (L"other" + std::to_wstring(i) + L".txt"), "");
        }
        WriteStore(ExampleStore);
        // A half-written store under the temporary name must not be read in place of groups.txt.
        WriteFileBytes(folder / L"groups.txt.tmp", "[Group]\r\nGroupCount=7\r\n[Gro");
        WriteFileBytes(folder / L"GROUPS.TXT.unreadable2.tmp", "half a copy");
        model.Load();
        // The two groups come from groups.txt, not from the leftover.
        EXPECT_EQ(model.GetGroups().size(), 2u);
        model.Save();
        std::vector<std::wstring> names = TestSupport::ListFolder(folder.Path());
        std::erase_if(names, [](const std::wstring& name) { return name.starts_with(L"other"); });
        std::sort(names.begin(), names.end());
        // Once saved, both leftovers are gone and only the shortcut, the store and its backup
        // remain.
        EXPECT_EQ(names, (std::vector<std::wstring>{L"a.lnk", L"groups.txt", L"groups.txt.bak"}));
    }
}

namespace {

// Joins the two halves of the last-write time into one 64-bit value, or gives 0 when the
// attributes cannot be read.
std::uint64_t LastWriteTime(const std::wstring& path) {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)) {
        return 0;
    }
    return (static_cast<std::uint64_t>(data.ftLastWriteTime.dwHighDateTime) << 32) | data.ftLastWriteTime.dwLowDateTime;
}

} // namespace

TEST_F(DataFolder, ARunThatChangesNothingLeavesTheStoreAndItsBackupAsTheyWere) {
    AddGroupWithLinks(12, {L"a.lnk", L"b.lnk"});
    model.Save();
    const std::string stored = Store();
    WriteFileBytes(folder / L"groups.txt.bak", "the state before the last run that changed something");
    const std::uint64_t storeTime = LastWriteTime(folder / L"groups.txt");
    // The pause makes any rewrite show a later time than storeTime.
    Sleep(50);

    // A new run: loaded, laid out at the stored places (setters given what they hold), marked
    // changed by a command that changed nothing, and saved.
    PanelModel run;
    run.SetDataFolder(folder.Path());
    run.Load();
    LinkGroupSettings& settings = run.GetGroups()[0]->GetSettings();
    settings.SetX(settings.X());
    settings.SetY(settings.Y());
    // Setters given the values they already hold leave the flag clear.
    EXPECT_FALSE(run.IsChanged());
    run.SetChanged();
    // The flag is set, but the bytes to write equal the store, so Save clears the flag without
    // writing.
    run.Save();
    EXPECT_FALSE(run.IsChanged());
    EXPECT_EQ(Store(), stored);
    EXPECT_EQ(LastWriteTime(folder / L"groups.txt"), storeTime) << "not written again";
    EXPECT_EQ(ReadFileBytes(folder / L"groups.txt.bak"), "the state before the last run that changed something");

    // The first change of a run keeps the store as the run found it.
    settings.SetX(40);
    run.Save();
    EXPECT_EQ(ReadFileBytes(folder / L"groups.txt.bak"), stored);
    settings.SetX(80);
    run.Save();
    EXPECT_EQ(ReadFileBytes(folder / L"groups.txt.bak"), stored) << "one generation: the store before this run";
}

TEST_F(DataFolder, TheStoreIsNotReplacedBeforeItsBackupOfThisRunIsKept) {
    AddGroupWithLinks(12, {L"a.lnk"});
    model.Save();
    const std::string stored = Store();
    PanelModel run;
    run.SetDataFolder(folder.Path());
    run.Load();
    // Where a folder stands the backup cannot be written (as on a full disk).
    CreateDirectoryW((folder / L"groups.txt.bak").c_str(), nullptr);
    TestSupport::LogCapture log;
    run.GetGroups()[0]->GetSettings().SetX(40);
    // Without the backup, the save stops before replacing the store and logs why.
    EXPECT_THROW(run.Save(), Exception);
    EXPECT_TRUE(run.IsChanged());
    EXPECT_EQ(Store(), stored);
    EXPECT_NE(log.Text().find(L"could not be kept as"), std::wstring::npos) << log.Text();

    RemoveDirectoryW((folder / L"groups.txt.bak").c_str());
    // The next save writes the backup first, then the store with X=40.
    run.Save();
    EXPECT_FALSE(run.IsChanged());
    EXPECT_EQ(ReadFileBytes(folder / L"groups.txt.bak"), stored);
    EXPECT_NE(Store().find("X=40"), std::string::npos);
}

namespace {

// A store as UTF-16LE with its byte-order mark, as one is written when the ANSI code page cannot
// hold its names.
std::string Utf16Store(const std::wstring& text) {
    // Starts with the byte-order mark, then each UTF-16 unit low byte first.
    std::string bytes = "\xFF\xFE";
    for (const wchar_t c : text) {
        bytes += static_cast<char>(c & 0xFF);
        bytes += static_cast<char>((c >> 8) & 0xFF);
    }
    return bytes;
}

// Narrows each unit to one byte, which is right only for text whose characters all fit one byte.
std::string Narrow(const std::wstring& text) {
    return std::string(text.begin(), text.end());
}

// One group of one shortcut; head and link are the group's and the shortcut's extra lines.
std::wstring NamedStore(const std::wstring& head, const std::wstring& link) {
    // head's lines follow LinkCount in the group's section and link's lines follow
    // IsShowingToolTip, where Save puts keys it does not know.
    return L"[Group]\r\nGroupCount=1\r\n"
           L"[Group-0]\r\nX=8\r\nY=16\r\nColumn=5\r\nIsLargeIcon=1\r\nIsTitleVisible=1\r\nBackgroundIndex=2\r\n"
           L"LinkCount=1\r\n" +
           head + L"[Group-0-Link-0]\r\nLnk=zzz1.lnk\r\nIsShowingToolTip=1\r\n" + link;
}

} // namespace

TEST_F(DataFolder, TitlesNamesAndUnknownKeysSurviveALoadAndASaveAndGoWithoutATrace) {
    const std::wstring longTitle(10000, L'T');
    struct Case {
        const char* what;
        std::wstring head, link;
        std::wstring title, name;
        bool wide;
    };
    const Case cases[] = {
        {"no title, no name", L"", L"", L"", L"", false},
        {"ASCII title and name", L"Title=Work\r\n", L"Name=My Editor\r\n", L"Work", L"My Editor", false},
        {"Chinese title and name", L"Title=游戏\r\n", L"Name=记事本\r\n", L"游戏", L"记事本", true},
        {"emoji outside the BMP", L"Title=Fun \U0001F3AE\r\n", L"", L"Fun \U0001F3AE", L"", true},
        {"signs and leading blanks", L"Title=\"  a=b; c\"\r\n", L"Name=\";x=1 \"\r\n", L"  a=b; c", L";x=1 ", false},
        {"a 10,000-character title", L"Title=" + longTitle + L"\r\n", L"", longTitle, L"", false},
        {"keys of a newer program", L"Title=Games\r\nColour=red\r\nIcons=Round\r\n", L"Name=Ed\r\nPinned=1\r\n",
         L"Games", L"Ed", false},
    };
    Touch(L"zzz1.lnk");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::wstring text = NamedStore(c.head, c.link);
        // Stores with Chinese text or the emoji are written as UTF-16, the rest as narrow text.
        const std::string bytes = c.wide ? Utf16Store(text) : Narrow(text);
        WriteStore(bytes);
        model.Load();
        ASSERT_EQ(model.GetGroups().size(), 1u);
        LinkGroupModel& group = *model.GetGroups()[0];
        EXPECT_EQ(group.GetSettings().Title(), c.title);
        ASSERT_EQ(group.GetLinks().size(), 1u);
        // OwnName is the name the store gives the link, empty when there is none.
        EXPECT_EQ(group.GetLinks()[0]->OwnName(), c.name);
        if (!c.name.empty()) {
            EXPECT_EQ(group.GetLinks()[0]->ShownName(), c.name);
        }

        // Written again as read, with what this program does not know kept in its section.
        model.SetChanged();
        model.Save();
        // The same bytes come back, including the encoding and the keys of a newer program.
        EXPECT_EQ(Store(), bytes);
        if (c.wide) {
            // The buffer holds 64 characters, enough for the short titles of the UTF-16 cases that
            // are checked here.
            wchar_t read[64] = {};
            GetPrivateProfileStringW(L"Group-0", L"Title", L"", read, 64, (folder / L"groups.txt").c_str());
            EXPECT_EQ(std::wstring(read), c.title) << "the platform's profile functions read the store";
        }

        // Without its title and name the group is stored as if it never had them.
        group.GetSettings().SetTitle(L"");
        group.RenameLink(0, L"");
        model.Save();
        std::wstring head = c.head;
        std::wstring link = c.link;
        for (std::wstring* lines : {&head, &link}) {
            for (const wchar_t* key : {L"Title=", L"Name="}) {
                // A Title= or Name= line leads its extra lines in every case, so removing the
                // first line drops just that key and keeps any unknown ones.
                if (lines->rfind(key, 0) == 0) {
                    lines->erase(0, lines->find(L"\r\n") + 2);
                }
            }
        }
        const std::wstring plain = NamedStore(head, link);
        // 0xD83C is the first UTF-16 unit of the emoji. The Chinese case has no Chinese left once
        // its title and name go, so its store turns narrow again; the emoji case loses only a name
        // it never had and stays UTF-16.
        const bool stillWide = plain.find_first_of(L"游\xD83C") != std::wstring::npos;
        EXPECT_EQ(Store(), stillWide ? Utf16Store(plain) : Narrow(plain));
    }
}

TEST_F(DataFolder, ATitleOrNameIsOneLine) {
    Touch(L"zzz1.lnk");
    LinkGroupModel* group = model.AddGroup(0, 0);
    group->AppendLink(L"zzz1.lnk", folder / L"zzz1.lnk");
    group->GetSettings().SetTitle(L"Two\r\nlines\tand\x2028more");
    group->RenameLink(0, L"a\nb");
    model.Save();
    PanelModel fresh;
    fresh.SetDataFolder(folder.Path());
    fresh.Load();
    // Each line break, tab or line separator becomes one space: "\r\n" gives the two spaces after
    // "Two".
    EXPECT_EQ(fresh.GetGroups()[0]->GetSettings().Title(), L"Two  lines and more");
    // The newline in the link's name becomes a space too.
    EXPECT_EQ(fresh.GetGroups()[0]->GetLinks()[0]->OwnName(), L"a b");
}
