/*
 * Tests LayoutArchive's Export and Import. The first test round-trips a layout through an
 * in-memory file store. The last one feeds Import hostile archives built by hand, so that each
 * header field can hold whatever a case needs. Build writes each local header and its data, then
 * the central directory, then the end record. Fields writes the run of fields that both header
 * kinds share. Each hostile archive must either be refused whole with a reason, or keep good.lnk
 * and leave out the bad entry with a skipped line that says why.
 */
#include "model/LayoutArchive.h"

#include "support/MemoryFileStore.h"
#include "support/ZipBytes.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <string>
#include <vector>

using TestSupport::Put16;
using TestSupport::Put32;
using TestSupport::RawDeflate;

namespace {

const std::wstring Data = L"C:\\Docs\\Tilebay\\1.0\\Data";

// Two groups both name zzz1.lnk, so Export must put that file in the archive only once.
const std::string Store = "[Group]\r\nGroupCount=2\r\n"
                          "[Group-0]\r\nX=16\r\nY=40\r\nColumn=4\r\nIsLargeIcon=0\r\nIsTitleVisible=1\r\n"
                          "BackgroundIndex=3\r\nLinkCount=2\r\n"
                          "[Group-0-Link-0]\r\nLnk=zzz1.lnk\r\n"
                          "[Group-0-Link-1]\r\nLnk=zzz2.lnk\r\nIsShowingToolTip=0\r\n"
                          "[Group-1]\r\nX=400\r\nY=48\r\nLinkCount=1\r\n"
                          "[Group-1-Link-0]\r\nLnk=zzz1.lnk\r\n";

// One archive entry. Setting deflate stores the content raw-deflated with method 8 instead of
// stored as is.
struct Item {
    std::string name;
    std::string content;
    bool deflate = false;
    // The uncompressed size both headers declare, when not the content's.
    std::uint32_t declaredSize = 0;
};

// Writes the fields shared by the local header and the central record, in ZIP order from "version
// needed" to "extra length". The compressed size is the length of data as stored, while the CRC
// always covers the uncompressed content.
std::string Fields(const Item& item, const std::string& data) {
    std::string out;
    Put16(out, 20);
    // The general purpose flag bit that marks entry names as UTF-8.
    Put16(out, 0x0800);
    Put16(out, item.deflate ? 8 : 0);
    // Fixed time and date fields; no case depends on their values.
    Put16(out, 0x6000);
    Put16(out, 0x5821);
    Put32(out, static_cast<std::uint32_t>(crc32(0L, reinterpret_cast<const Bytef*>(item.content.data()),
                                                static_cast<uInt>(item.content.size()))));
    Put32(out, static_cast<std::uint32_t>(data.size()));
    // Zero falls back to the content's length, so a declared size of zero cannot be written this
    // way.
    Put32(out, item.declaredSize ? item.declaredSize : static_cast<std::uint32_t>(item.content.size()));
    Put16(out, static_cast<std::uint32_t>(item.name.size()));
    Put16(out, 0);
    return out;
}

// A nonzero entriesClaimed replaces the real entry count in the end record. No test here passes
// it.
std::string Build(const std::vector<Item>& items, std::size_t entriesClaimed = 0) {
    std::string zip;
    std::string central;
    for (const Item& item : items) {
        const std::string data = item.deflate ? RawDeflate(item.content) : item.content;
        // Where this local header starts; the central record stores it so a reader can find the
        // entry.
        const std::uint32_t offset = static_cast<std::uint32_t>(zip.size());
        Put32(zip, 0x04034b50);
        zip += Fields(item, data) + item.name + data;
        Put32(central, 0x02014b50);
        // Version made by; Fields then repeats the fields of the local header.
        Put16(central, 20);
        central += Fields(item, data);
        // Comment length, disk number and internal attributes, then external attributes, are all
        // zero, followed by the local header's offset.
        Put16(central, 0);
        Put16(central, 0);
        Put16(central, 0);
        Put32(central, 0);
        Put32(central, offset);
        central += item.name;
    }
    // The central directory begins right after the last entry's data.
    const std::uint32_t centralOffset = static_cast<std::uint32_t>(zip.size());
    zip += central;
    const std::uint32_t count = static_cast<std::uint32_t>(entriesClaimed ? entriesClaimed : items.size());
    Put32(zip, 0x06054b50);
    // Both 16-bit disk number fields, set to zero in a single 32-bit write.
    Put32(zip, 0);
    Put16(zip, count);
    Put16(zip, count);
    Put32(zip, static_cast<std::uint32_t>(central.size()));
    Put32(zip, centralOffset);
    Put16(zip, 0);
    return zip;
}

// A store of one group naming the good shortcut and then name.
std::string StoreNaming(const std::string& name) {
    return "[Group]\r\nGroupCount=1\r\n[Group-0]\r\nLinkCount=2\r\n[Group-0-Link-0]\r\nLnk=good.lnk\r\n"
           "[Group-0-Link-1]\r\nLnk=" +
           name + "\r\n";
}

// Flattens link names across all groups in order, so names[0] is the first group's first shortcut.
std::vector<std::wstring> LinkNames(const LayoutArchive::ImportResult& result) {
    std::vector<std::wstring> names;
    for (const auto& group : result.groups) {
        for (const auto& link : group.links) {
            names.push_back(link.name);
        }
    }
    return names;
}

// Joins the skipped lines with newlines, for searching and for failure messages.
std::wstring AllSkipped(const LayoutArchive::ImportResult& result) {
    std::wstring text;
    for (const std::wstring& line : result.skipped) {
        text += line + L"\n";
    }
    return text;
}

TEST(LayoutArchive, ExportedLayoutImportsAsTheSameGroupsAndShortcutFiles) {
    TestSupport::MemoryFileStore files;
    files.MakeFolder(Data);
    files.Write(Data + L"\\groups.txt", Store);
    files.Write(Data + L"\\zzz1.lnk", "shortcut one");
    files.Write(Data + L"\\zzz2.lnk", std::string(5000, 'x'));
    // Named by no group, so it must not count among the two exported shortcuts.
    files.Write(Data + L"\\unrelated.lnk", "named by no group");

    const auto exported = LayoutArchive::Export(files, Data, {2026, 12, 9, 10, 30, 0});
    ASSERT_TRUE(exported.Ok()) << exported.error;
    EXPECT_EQ(exported.groups, 2u);
    EXPECT_EQ(exported.shortcuts, 2u) << "each file once, however many groups name it";

    // Imports back through the same store the export read from.
    const auto imported = LayoutArchive::Import(exported.zip, files);
    ASSERT_TRUE(imported.Ok()) << imported.error;
    EXPECT_TRUE(imported.skipped.empty()) << AllSkipped(imported);
    ASSERT_EQ(imported.groups.size(), 2u);
    const auto& first = imported.groups[0];
    EXPECT_EQ(first.settings.x, 16);
    EXPECT_EQ(first.settings.y, 40);
    EXPECT_EQ(first.settings.column, 4);
    EXPECT_FALSE(first.settings.isLargeIcon);
    EXPECT_TRUE(first.settings.isTitleVisible);
    EXPECT_EQ(first.settings.backgroundIndex, 3);
    ASSERT_EQ(first.links.size(), 2u);
    // Link bytes are reached through a pointer, so two links naming one file can share them.
    EXPECT_EQ(*first.links[0].bytes, "shortcut one");
    EXPECT_TRUE(first.links[0].showToolTip);
    EXPECT_EQ(*first.links[1].bytes, std::string(5000, 'x'));
    EXPECT_FALSE(first.links[1].showToolTip);
    EXPECT_EQ(imported.groups[1].settings.x, 400);
    EXPECT_EQ(*imported.groups[1].links.at(0).bytes, "shortcut one");
}

TEST(LayoutArchive, ExportWithoutAStoreFailsAndSaysWhy) {
    TestSupport::MemoryFileStore files;
    files.MakeFolder(Data);
    // An empty folder and a zeroed time; the error must name the missing store file.
    const auto exported = LayoutArchive::Export(files, Data, {});
    EXPECT_FALSE(exported.Ok());
    EXPECT_NE(exported.error.find(L"groups.txt"), std::wstring::npos);
}

// Each hostile archive: either refused whole with a reason, or read with the good shortcut kept,
// the hostile one left out and a line that says why.
TEST(LayoutArchive, HostileArchivesKeepOnlyWhatIsSafeAndSayWhy) {
    TestSupport::MemoryFileStore decoder;
    const Item good{"good.lnk", "good shortcut"};
    // Each case's store names good.lnk and then the case's name. The good entry comes before the
    // case's extra entries.
    const auto withStore = [&](const std::string& name, std::vector<Item> extra) {
        std::vector<Item> items{{"groups.txt", StoreNaming(name)}, good};
        items.insert(items.end(), extra.begin(), extra.end());
        return Build(items);
    };
    std::vector<Item> many{{"groups.txt", StoreNaming("zzz1.lnk")}, good};
    // Together with the store and good.lnk this makes 100,002 empty entries, and the whole archive
    // must be refused.
    for (int i = 0; i < 100000; ++i) {
        many.push_back({"a" + std::to_string(i) + ".lnk", ""});
    }
    std::string truncated = withStore("zzz1.lnk", {{"zzz1.lnk", "x"}});
    // Cutting 30 bytes removes the 22-byte end record and the last 8 bytes of the central
    // directory, so no end record remains to be found.
    truncated.resize(truncated.size() - 30);

    // Where reasonContains is empty, find returns 0 and never npos. Those refused cases are
    // checked only by Ok being false and by no groups.
    const struct {
        const char* what;
        std::string zip;
        bool refusedWhole;
        const wchar_t* reasonContains;
    } cases[] = {
        {"absolute name", withStore("C:\\evil.lnk", {{"C:\\evil.lnk", "evil"}, {"/etc/evil.lnk", "evil"}}), false,
         L"evil.lnk"},
        {"parent folder", withStore("..\\..\\evil.lnk", {{"../../evil.lnk", "evil"}, {"..\\evil.lnk", "e"}}), false,
         L"evil.lnk"},
        {"folder in name", withStore("sub\\evil.lnk", {{"sub/evil.lnk", "evil"}}), false, L"evil.lnk"},
        {"device name", withStore("CON.lnk", {{"CON.lnk", "evil"}}), false, L"CON.lnk"},
        {"1 GB declared", withStore("big.lnk", {{"big.lnk", "small", false, 1u << 30}}), false, L"big.lnk"},
        {"1000:1 ratio", withStore("bomb.lnk", {{"bomb.lnk", std::string(10u << 20, '\0'), true}}), false, L"bomb.lnk"},
        {"duplicate names", withStore("twice.lnk", {{"twice.lnk", "first"}, {"TWICE.lnk", "second"}}), false,
         L"TWICE.lnk"},
        {"100,000 entries", Build(many), true, L""},
        {"truncated central directory", truncated, true, L""},
        {"no store", Build({good}), true, L"groups.txt"},
        {"not an archive", std::string("[Group]\r\nGroupCount=1\r\n"), true, L""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto result = LayoutArchive::Import(c.zip, decoder);
        // Refused archives must give no groups at all, not a partial layout.
        if (c.refusedWhole) {
            EXPECT_FALSE(result.Ok());
            EXPECT_TRUE(result.groups.empty());
            EXPECT_NE(result.error.find(c.reasonContains), std::wstring::npos) << result.error;
            continue;
        }
        ASSERT_TRUE(result.Ok()) << result.error;
        const auto names = LinkNames(result);
        ASSERT_FALSE(names.empty());
        // Whatever is skipped, the good shortcut named first in the store survives in first place.
        EXPECT_EQ(names[0], L"good.lnk");
        for (const std::wstring& name : names) {
            // Only the good shortcut and the first of the duplicates may load. Links must never
            // carry the evil bytes or those of the second duplicate, TWICE.lnk.
            EXPECT_TRUE(name == L"good.lnk" || name == L"twice.lnk") << name;
        }
        for (const auto& group : result.groups) {
            for (const auto& link : group.links) {
                EXPECT_NE(*link.bytes, "evil");
                EXPECT_NE(*link.bytes, "second");
            }
        }
        // Every kept archive must still report the hostile entry by name among the skipped lines.
        EXPECT_NE(AllSkipped(result).find(c.reasonContains), std::wstring::npos) << AllSkipped(result);
    }
}

} // namespace
