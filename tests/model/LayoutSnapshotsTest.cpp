/*
 * Tests LayoutSnapshots against an in-memory file store and a fixed clock, so every run sees the
 * same days and times. Each test lays out a Data folder holding a group store, its shortcut files
 * and a settings file beside it. It then drives KeepBeforeChange, Restore, List and
 * RemoveUnfinished and checks the Snapshots folder, the Data folder and the captured log. The
 * expected snapshot contents come from the same StoreText writer that built the layout, so
 * snapshots are compared byte for byte. Failed writes and kills come from the file store's
 * counters, and links planted in the Snapshots folder check that no operation goes through them.
 */
#include "model/LayoutSnapshots.h"

#include "support/FixedClock.h"
#include "support/LogCapture.h"
#include "support/MemoryFileStore.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Every LayoutSnapshots below is given Root, and the tests expect it to read the layout from Data
// and write its snapshots under Snaps.
const std::wstring Root = L"C:\\Docs\\Tilebay\\1.0";
const std::wstring Data = Root + L"\\Data";
const std::wstring Snaps = Root + L"\\Snapshots";

// A store of one group per entry of links, each naming its shortcut files.
std::string StoreText(const std::vector<std::vector<std::string>>& groups) {
    // The header's GroupCount is the number of groups passed, so an empty list gives
    // "GroupCount=0" and no group sections.
    std::string text = "[Group]\r\nGroupCount=" + std::to_string(groups.size()) + "\r\n";
    for (std::size_t g = 0; g < groups.size(); ++g) {
        // X is ten times the group's index and Y is fixed, so groups differ in their sections: the
        // third group, for example, gets X=20.
        text += "[Group-" + std::to_string(g) + "]\r\nX=" + std::to_string(10 * g) +
                "\r\nY=40\r\nLinkCount=" + std::to_string(groups[g].size()) + "\r\n";
        for (std::size_t k = 0; k < groups[g].size(); ++k) {
            // Each link gets a section named after its group and its place, such as
            // "[Group-0-Link-1]" for the second link of the first group.
            text += "[Group-" + std::to_string(g) + "-Link-" + std::to_string(k) + "]\r\nLnk=" + groups[g][k] + "\r\n";
        }
    }
    return text;
}

// Widens each byte to one wide character, which matches only for ASCII names; every name in these
// tests is ASCII.
std::wstring W(const std::string& s) {
    return std::wstring(s.begin(), s.end());
}

class LayoutSnapshotsTest : public ::testing::Test {
protected:
    TestSupport::LogCapture log;
    TestSupport::MemoryFileStore files;
    TestSupport::FixedClock clock;

    // Every test starts with an existing, empty Data folder and the clock on day 0, which is the
    // oldest snapshot name the expectations use.
    LayoutSnapshotsTest() {
        files.MakeFolder(Data);
        clock.SetDay(0);
    }

    // Puts a layout in the Data folder: the store, each shortcut file holding "target of <name>"
    // plus tag, and the settings file holding tag.
    void SetLayout(const std::vector<std::vector<std::string>>& groups, const std::string& tag) {
        files.Write(Data + L"\\groups.txt", StoreText(groups));
        for (const auto& group : groups) {
            for (const std::string& name : group) {
                // Appending the tag to each shortcut file's content lets a test tell which
                // SetLayout call a snapshot's copy came from.
                files.Write(Data + L"\\" + W(name), "target of " + name + tag);
            }
        }
        // The settings file lies in Root, outside Data, yet the first test expects every snapshot
        // to hold a copy of it.
        files.Write(Root + L"\\Settings.ini", "[Settings]\r\nTag=" + tag + "\r\n");
    }

    // Keeps List's order, which the tests expect to be newest first.
    std::vector<std::wstring> Names(LayoutSnapshots& snapshots) {
        std::vector<std::wstring> names;
        for (const auto& info : snapshots.List()) {
            names.push_back(info.name);
        }
        return names;
    }
};

TEST_F(LayoutSnapshotsTest, EachDaysFirstChangeKeepsTheStateBeforeIt) {
    LayoutSnapshots snapshots(files, clock, Root);
    const std::vector<std::vector<std::vector<std::string>>> layouts = {
        {{"zzz1.lnk"}}, {{"zzz1.lnk", "zzz2.lnk"}}, {{"zzz2.lnk"}, {"zzz3.lnk"}}};
    for (int day = 0; day < 3; ++day) {
        clock.SetDay(day);
        SetLayout(layouts[static_cast<std::size_t>(day)], std::to_string(day));
        // A day's first call copies the layout that SetLayout has just written, before the change
        // below touches it.
        ASSERT_TRUE(snapshots.KeepBeforeChange(true));
        // The change itself, and a later one the same day that keeps nothing new.
        files.Write(Data + L"\\groups.txt", "changed");
        clock.now += 3600;
        ASSERT_TRUE(snapshots.KeepBeforeChange(true));
    }
    // One snapshot per day, newest first, although KeepBeforeChange ran twice on each day.
    EXPECT_EQ(Names(snapshots), (std::vector<std::wstring>{L"2026-12-03", L"2026-12-02", L"2026-12-01"}));
    for (int day = 0; day < 3; ++day) {
        const auto& layout = layouts[static_cast<std::size_t>(day)];
        const std::wstring folder = Snaps + L"\\2026-12-0" + std::to_wstring(day + 1);
        EXPECT_EQ(files.files[folder + L"\\groups.txt"], StoreText(layout));
        EXPECT_EQ(files.files[folder + L"\\Settings.ini"], "[Settings]\r\nTag=" + std::to_string(day) + "\r\n");
        std::size_t lnkFiles = 0;
        for (const auto& group : layout) {
            for (const std::string& name : group) {
                EXPECT_EQ(files.files[folder + L"\\" + W(name)], "target of " + name + std::to_string(day));
                ++lnkFiles;
            }
        }
        // Two more than the shortcut count: the store and the settings file, so nothing else from
        // Data or Root is copied.
        EXPECT_EQ(files.List(folder).size(), lnkFiles + 2) << "only the store, its shortcuts and the settings";
    }
    const auto infos = snapshots.List();
    // infos[0] is the last day, whose layout is two groups of one shortcut each; infos[1] is the
    // day before, with one group of two shortcuts.
    EXPECT_EQ(infos[0].groups, 2u);
    EXPECT_EQ(infos[0].shortcuts, 2u);
    EXPECT_EQ(infos[1].groups, 1u);
    EXPECT_EQ(infos[1].shortcuts, 2u);
}

TEST_F(LayoutSnapshotsTest, TheThirtyFirstDayDropsTheOldest) {
    LayoutSnapshots snapshots(files, clock, Root);
    SetLayout({{"zzz1.lnk"}}, "x");
    for (int day = 0; day < 31; ++day) {
        clock.SetDay(day);
        // The same layout on each of 31 days gives 31 snapshots before pruning.
        ASSERT_TRUE(snapshots.KeepBeforeChange(true));
    }
    const auto names = Names(snapshots);
    // Thirty are kept: the 31st day pushes out the very first day.
    ASSERT_EQ(names.size(), 30u);
    EXPECT_EQ(names.front(), L"2026-12-31");
    EXPECT_EQ(names.back(), L"2026-12-02");
    EXPECT_FALSE(files.IsFolder(Snaps + L"\\2026-12-01"));
    // No bytes are left under the dropped day's path, so its files went with the folder.
    EXPECT_EQ(files.BytesBelow(Snaps + L"\\2026-12-01"), 0u);
    EXPECT_NE(log.Text().find(L"Snapshot dropped (more than 30 days)"), std::wstring::npos);
}

TEST_F(LayoutSnapshotsTest, TheSizeBoundDropsTheOldestFirst) {
    LayoutSnapshots snapshots(files, clock, Root);
    SetLayout({{"zzz1.lnk"}}, "x");
    // 20 MiB each: the fourth passes 64 MiB, so the first goes; the rest stay.
    files.files[Data + L"\\zzz1.lnk"] = std::string(20u << 20, 'L');
    for (int day = 0; day < 4; ++day) {
        clock.SetDay(day);
        ASSERT_TRUE(snapshots.KeepBeforeChange(true));
    }
    EXPECT_EQ(Names(snapshots), (std::vector<std::wstring>{L"2026-12-04", L"2026-12-03", L"2026-12-02"}));
    // The whole Snapshots folder, not only the listed names, stays within the bound.
    EXPECT_LE(files.BytesBelow(Snaps), LayoutSnapshots::MaxTotalBytes);
    EXPECT_NE(log.Text().find(L"Snapshot dropped (all snapshots together pass"), std::wstring::npos);

    // A snapshot that alone passes the bound is still kept, and says so.
    SetLayout({{"zzz1.lnk", "zzz2.lnk"}}, "x");
    // Two shortcuts of 33 MiB each make one snapshot of 66 MiB, larger than the bound on its own.
    files.files[Data + L"\\zzz1.lnk"] = std::string(33u << 20, 'L');
    files.files[Data + L"\\zzz2.lnk"] = std::string(33u << 20, 'L');
    clock.SetDay(4);
    ASSERT_TRUE(snapshots.KeepBeforeChange(true));
    // Every older snapshot is dropped in trying to get under the bound, and the newest stays as
    // the only one.
    EXPECT_EQ(Names(snapshots), (std::vector<std::wstring>{L"2026-12-05"}));
    EXPECT_NE(log.Text().find(L"The newest snapshot alone holds"), std::wstring::npos);
}

TEST_F(LayoutSnapshotsTest, ASnapshotCutByAKillIsRemovedAtTheNextStart) {
    SetLayout({{"zzz1.lnk", "zzz2.lnk"}}, "x");
    {
        LayoutSnapshots snapshots(files, clock, Root);
        // The kill: the third write (the second shortcut file) never happens.
        files.failWritesAfter = files.writes + 2;
        // The failed write makes KeepBeforeChange report failure instead of keeping a partial
        // snapshot.
        EXPECT_FALSE(snapshots.KeepBeforeChange(true));
    }
    // What the failed run removed itself; a kill leaves it, so put it back as a kill leaves it.
    EXPECT_FALSE(files.IsFolder(Snaps + L"\\2026-12-01.partial"));
    files.failWritesAfter = -1;
    // The ".partial" suffix marks an unfinished snapshot; one is rebuilt here with half a store
    // inside.
    files.MakeFolder(Snaps + L"\\2026-12-01.partial");
    files.Write(Snaps + L"\\2026-12-01.partial\\groups.txt", "half");

    LayoutSnapshots next(files, clock, Root);
    // List skips the ".partial" folder even before RemoveUnfinished runs.
    EXPECT_TRUE(next.List().empty()) << "a half-written snapshot is never offered";
    // RemoveUnfinished returns how many unfinished snapshots it removed, here the single one.
    EXPECT_EQ(next.RemoveUnfinished(), 1u);
    EXPECT_FALSE(files.IsFolder(Snaps + L"\\2026-12-01.partial"));
    EXPECT_EQ(files.BytesBelow(Snaps), 0u);
    EXPECT_NE(log.Text().find(L"Removed a snapshot that was cut short"), std::wstring::npos);
    // The day's snapshot is then taken whole.
    ASSERT_TRUE(next.KeepBeforeChange(true));
    EXPECT_EQ(next.List().at(0).shortcuts, 2u);
}

TEST_F(LayoutSnapshotsTest, AnUnreadableStoreIsNeverKeptOverAGoodDay) {
    LayoutSnapshots snapshots(files, clock, Root);
    SetLayout({{"zzz1.lnk"}}, "good");
    ASSERT_TRUE(snapshots.KeepBeforeChange(true));
    clock.SetDay(1);
    // Nine bytes that do not form a store replace the good one on the next day.
    files.Write(Data + L"\\groups.txt", std::string("\x01\x02garbage", 9));
    // The call still succeeds, but no snapshot is made for the unreadable store.
    EXPECT_TRUE(snapshots.KeepBeforeChange(false));
    // Only the good first day is listed; the unreadable day does not push any snapshot out.
    EXPECT_EQ(Names(snapshots), (std::vector<std::wstring>{L"2026-12-01"}));
    EXPECT_NE(log.Text().find(L"it is not kept as a snapshot"), std::wstring::npos);
}

TEST_F(LayoutSnapshotsTest, RestoreReplacesTheLayoutAndCanItselfBeUndone) {
    LayoutSnapshots snapshots(files, clock, Root);
    SetLayout({{"zzz1.lnk", "zzz2.lnk"}}, "old");
    ASSERT_TRUE(snapshots.KeepBeforeChange(true));
    // The next day: a change that drops zzz2, adds zzz3 and rewrites zzz1.
    clock.SetDay(1);
    // This call copies the old layout a second time, under the second day's name, before the
    // change below.
    ASSERT_TRUE(snapshots.KeepBeforeChange(true));
    // zzz2 must be removed by hand because SetLayout only writes files and never deletes any.
    files.Remove(Data + L"\\zzz2.lnk");
    SetLayout({{"zzz1.lnk"}, {"zzz3.lnk"}}, "new");
    // Kept so the undo below can be checked against the state the restore replaced.
    const std::string changedStore = files.files[Data + L"\\groups.txt"];

    // Restore first keeps the current state as a snapshot of its own, then puts the chosen
    // snapshot back into Data.
    const auto restored = snapshots.Restore(L"2026-12-01");
    ASSERT_TRUE(restored.ok) << restored.error;
    // Today has its snapshot already, so the state before the restore gets the time as well.
    EXPECT_EQ(restored.keptAs, L"2026-12-02-120000");
    EXPECT_EQ(files.files[Data + L"\\groups.txt"], StoreText({{"zzz1.lnk", "zzz2.lnk"}}));
    EXPECT_EQ(files.files[Data + L"\\zzz1.lnk"], "target of zzz1.lnkold");
    EXPECT_EQ(files.files[Data + L"\\zzz2.lnk"], "target of zzz2.lnkold");
    EXPECT_FALSE(files.IsFile(Data + L"\\zzz3.lnk")) << "only the replaced store named it";

    // Restoring the snapshot the first restore kept brings back the changed state, undoing the
    // restore.
    const auto undone = snapshots.Restore(restored.keptAs);
    ASSERT_TRUE(undone.ok) << undone.error;
    // The day-and-time name is already taken within the same clock second, so this one gets "_2".
    EXPECT_EQ(undone.keptAs, L"2026-12-02-120000_2");
    EXPECT_EQ(files.files[Data + L"\\groups.txt"], changedStore);
    EXPECT_EQ(files.files[Data + L"\\zzz1.lnk"], "target of zzz1.lnknew");
    EXPECT_EQ(files.files[Data + L"\\zzz3.lnk"], "target of zzz3.lnknew");
    // zzz2 is absent again because the restored state's store did not name it.
    EXPECT_FALSE(files.IsFile(Data + L"\\zzz2.lnk"));
}

// A kill at every step of a restore in turn: the next start leaves the Data folder exactly as it
// was before the restore or exactly as the whole restore leaves it, never a mix, and nothing of
// the restore behind.
TEST_F(LayoutSnapshotsTest, AKillAtAnyStepOfARestoreLeavesTheLayoutBeforeOrAfter) {
    SetLayout({{"zzz1.lnk", "zzz2.lnk"}, {"zzz4.lnk"}}, "old");
    // A temporary LayoutSnapshots keeps the day-0 layout; its result is not checked here.
    LayoutSnapshots(files, clock, Root).KeepBeforeChange(true);
    clock.SetDay(1);
    files.Remove(Data + L"\\zzz2.lnk");
    SetLayout({{"zzz1.lnk"}, {"zzz3.lnk", "zzz4.lnk"}}, "new");
    // start and whole are copies, so the restore on whole leaves files and start untouched.
    const TestSupport::MemoryFileStore start = files;
    TestSupport::MemoryFileStore whole = files;
    // Running the full restore on a copy yields the "after" state every trial is compared with.
    ASSERT_TRUE(LayoutSnapshots(whole, clock, Root).Restore(L"2026-12-01").ok);
    const auto before = start.FilesBelow(Data);
    const auto after = whole.FilesBelow(Data);
    // The two states must differ, or the check below could not tell a half-done restore from a
    // whole one.
    ASSERT_NE(before, after);

    int kills = 0;
    // Each trial lets one more file step through before the store throws Killed, so successive
    // trials cut the restore at each of its steps in turn.
    for (long kill = 0;; ++kill) {
        SCOPED_TRACE(kill);
        TestSupport::MemoryFileStore trial = start;
        trial.killAfter = kill;
        bool finished = false;
        try {
            finished = LayoutSnapshots(trial, clock, Root).Restore(L"2026-12-01").ok;
        } catch (const TestSupport::MemoryFileStore::Killed&) {
            ++kills;
        }
        // killAfter of -1 lets every later step run, so the cleanup below does not itself get
        // killed.
        trial.killAfter = -1;
        // A new LayoutSnapshots with RemoveUnfinished stands for the program's next start after
        // the kill.
        LayoutSnapshots(trial, clock, Root).RemoveUnfinished();
        const auto data = trial.FilesBelow(Data);
        EXPECT_TRUE(data == before || data == after);
        EXPECT_FALSE(trial.IsFolder(Snaps + L"\\restoring"));
        EXPECT_FALSE(trial.IsFolder(Snaps + L"\\restoring.partial"));
        // The first trial whose kill count lies beyond the restore's last step finishes, and that
        // ends the loop.
        if (finished) {
            break;
        }
        ASSERT_LT(kill, 1000);
    }
    // More than ten kills shows the restore took that many steps, so the loop did test the points
    // between them.
    EXPECT_GT(kills, 10);
}

TEST_F(LayoutSnapshotsTest, ARestoreThatCannotKeepTheCurrentStateChangesNothing) {
    LayoutSnapshots snapshots(files, clock, Root);
    SetLayout({{"zzz1.lnk"}}, "old");
    ASSERT_TRUE(snapshots.KeepBeforeChange(true));
    clock.SetDay(1);
    SetLayout({{"zzz9.lnk"}}, "new");
    const auto before = files.files;
    // The very next write fails, so the restore cannot even keep the current state first.
    files.failWritesAfter = files.writes;
    const auto result = snapshots.Restore(L"2026-12-01");
    EXPECT_FALSE(result.ok);
    EXPECT_FALSE(result.error.empty());
    // Not one file in the store changed: the restore stopped before touching Data.
    EXPECT_EQ(files.files, before);
    EXPECT_FALSE(snapshots.Restore(L"2026-11-30").ok) << "a day that has no snapshot";
    // A name that leads out of the Snapshots folder is refused like one with no snapshot.
    EXPECT_FALSE(snapshots.Restore(L"..\\Data").ok);
}

// Links in the Snapshots folder lead out of it, to the user's own folders: one named as a cut
// snapshot, one as the oldest day, one as an old day behind which lies a huge file. None is a snapshot: the start
// removes only the link of the cut one, and nothing prunes, counts, lists or restores any.
TEST_F(LayoutSnapshotsTest, LinksInTheSnapshotsFolderAreNeverFollowed) {
    SetLayout({{"zzz1.lnk"}}, "x");
    for (const std::wstring name : {L"2026-11-20.partial", L"2026-11-01", L"2026-10-15"}) {
        files.MakeFolder(Snaps + L"\\" + name);
        // Marking the path in links makes the file store treat the folder as a link to elsewhere.
        files.links.insert(Snaps + L"\\" + name);
        files.Write(Snaps + L"\\" + name + L"\\groups.txt", StoreText({{"zzz1.lnk"}}));
        files.Write(Snaps + L"\\" + name + L"\\mine.txt", std::string(1000, 'm'));
    }
    // The file behind this link is as large as the whole bound, so counting it would prune every
    // real snapshot.
    files.Write(Snaps + L"\\2026-10-15\\big.bin", std::string(LayoutSnapshots::MaxTotalBytes, 'b'));
    const std::size_t behindLinks = files.BytesBelow(Snaps + L"\\2026-11-20.partial") +
                                    files.BytesBelow(Snaps + L"\\2026-11-01") +
                                    files.BytesBelow(Snaps + L"\\2026-10-15");

    LayoutSnapshots snapshots(files, clock, Root);
    // The link named as an unfinished snapshot is not counted as one removed, yet the check below
    // shows the link itself is gone.
    EXPECT_EQ(snapshots.RemoveUnfinished(), 0u);
    EXPECT_FALSE(files.IsFolder(Snaps + L"\\2026-11-20.partial"));
    for (int day = 0; day < 31; ++day) {
        clock.SetDay(day);
        ASSERT_TRUE(snapshots.KeepBeforeChange(true));
    }
    const auto names = Names(snapshots);
    // Exactly thirty real snapshots remain: the links were neither counted among them nor dropped
    // as the oldest days.
    ASSERT_EQ(names.size(), 30u);
    EXPECT_EQ(names.front(), L"2026-12-31");
    EXPECT_TRUE(files.IsFolder(Snaps + L"\\2026-11-01"));
    EXPECT_TRUE(files.IsFolder(Snaps + L"\\2026-10-15"));
    // Restore refuses a name whose folder is a link, even though a store lies behind it.
    EXPECT_FALSE(snapshots.Restore(L"2026-11-01").ok);
    // The bytes behind the links are unchanged, so no file behind a link was written or deleted.
    EXPECT_EQ(files.BytesBelow(Snaps + L"\\2026-11-20.partial") + files.BytesBelow(Snaps + L"\\2026-11-01") +
                  files.BytesBelow(Snaps + L"\\2026-10-15"),
              behindLinks);
    EXPECT_NE(log.Text().find(L"Not a snapshot but a link to elsewhere"), std::wstring::npos);
}

TEST_F(LayoutSnapshotsTest, TheListingGivesTheNewestWithinItsBound) {
    for (int day = 1; day <= 28; ++day) {
        for (int hour = 10; hour < 16; ++hour) {
            // Days below ten get a leading zero, and hours 10 to 15 give two-digit times followed
            // by "0000".
            const std::wstring name = L"2026-11-" + std::wstring(day < 10 ? L"0" : L"") + std::to_wstring(day) + L"-" +
                                      std::to_wstring(hour) + L"0000";
            files.MakeFolder(Snaps + L"\\" + name);
        }
    }
    // The 28 days of six folders each make 168 snapshots, more than List returns.
    LayoutSnapshots snapshots(files, clock, Root);
    const auto names = Names(snapshots);
    ASSERT_EQ(names.size(), LayoutSnapshots::MaxListed);
    // The newest of all, the last day's last hour, comes first.
    EXPECT_EQ(names.front(), L"2026-11-28-150000");
}

TEST(LayoutSnapshotNames, OnlyDaysAndTimesAreSnapshots) {
    const struct {
        const wchar_t* name;
        bool snapshot;
    } cases[] = {
        {L"2026-12-09", true},
        {L"2026-12-09-235959", true},
        {L"2026-12-09-235959_2", true},
        {L"2026-12-09_3", true},
        {L"2026-12-09.partial", false},
        {L"2026-12-9", false},
        {L"2026-12-09-2359", false},
        {L"2026-12-09_", false},
        {L"..", false},
        {L"2026-12-09\\..", false},
        {L"", false},
        {L"abcd-ef-gh", false},
    };
    // A day, or a day with a six-digit time, each optionally followed by an underscore and a
    // number, is a snapshot; unfinished folders, unpadded or short parts, a bare underscore and
    // anything with a path step are not.
    for (const auto& c : cases) {
        EXPECT_EQ(LayoutSnapshots::IsSnapshotName(c.name), c.snapshot) << c.name;
    }
}

} // namespace
