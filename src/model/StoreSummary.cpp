/*
 * Reads a group store the way loading reads it and gathers its groups, their settings and the
 * shortcut file names their entries give. SummarizeStore asks GroupStoreLayout which group and
 * link indices to read, then reads each group's section and its link sections in that order.
 * FileNameKey lists each file name once whatever its letter case, and ReadGroupPosition turns a
 * stored X or Y into a place on the panel.
 */
#include "model/StoreSummary.h"

#include "foundation/archive/ZipEntryName.h"
#include "model/GroupStoreLayout.h"
#include "model/LinkGroupSettings.h"

#include <unordered_set>

std::wstring FileNameKey(const std::wstring& name) {
    return Tessel::Common::Archive::ZipEntryNameKey(name);
}

StoreSummary SummarizeStore(const Tessel::Common::IniDocument& store) {
    StoreSummary summary;
    const GroupStoreLayout layout(store);
    std::vector<std::size_t> groups =
        layout.Groups(store.ReadInteger(L"Group", L"GroupCount", 0), SummaryMaxGroupsWithoutSection);
    // Only the first SummaryMaxGroups groups the layout yields are read, as loading reads them.
    if (groups.size() > SummaryMaxGroups) {
        groups.resize(SummaryMaxGroups);
    }
    std::unordered_set<std::wstring> seen;
    for (const std::size_t g : groups) {
        const std::wstring section = L"Group-" + std::to_wstring(g);
        StoreSummary::Group group;
        const Tessel::Common::IniDocument::SectionId id = store.FindSectionId(section);
        group.hasSection = id != Tessel::Common::IniDocument::NoSection;
        // X and Y both add to the same placeProblem, so one group can report two faults joined by
        // "; ".
        group.x = ReadGroupPosition(store, id, L"X", group.placeProblem);
        group.y = ReadGroupPosition(store, id, L"Y", group.placeProblem);
        group.column = store.ReadInteger(section, L"Column", 0);
        group.isLargeIcon = store.ReadBool(section, L"IsLargeIcon", true);
        group.isTitleVisible = store.ReadBool(section, L"IsTitleVisible", false);
        group.hasBackground = store.TryReadInteger(section, L"BackgroundIndex", group.backgroundIndex);
        group.title = store.ReadString(section, L"Title", L"");
        for (const std::size_t k : layout.Links(g, store.ReadInteger(section, L"LinkCount", 0))) {
            const std::wstring linkSection = section + L"-Link-" + std::to_wstring(k);
            std::wstring name = store.ReadString(linkSection, L"Lnk", L"");
            if (!IsShortcutFileName(name)) {
                // An empty "Lnk" is skipped without being counted as a bad name.
                if (!name.empty()) {
                    ++summary.badNames;
                }
                continue;
            }
            // "A.lnk" and "a.LNK" give one fileNames entry, yet each still becomes a link of its
            // group.
            if (seen.insert(FileNameKey(name)).second) {
                summary.fileNames.push_back(name);
            }
            group.links.push_back({std::move(name), store.ReadBool(linkSection, L"IsShowingToolTip", true),
                                   store.ReadString(linkSection, L"Name", L"")});
        }
        summary.groups.push_back(std::move(group));
    }
    return summary;
}

int ReadGroupPosition(const Tessel::Common::IniDocument& store, Tessel::Common::IniDocument::SectionId section,
                      std::wstring_view key, std::wstring& problem) {
    const std::wstring text = store.ReadString(section, key, L"");
    if (text.empty()) {
        return 0;
    }
    std::int64_t read = 0;
    int position = 0;
    // Text that does not parse leaves position at 0. Text that parses but is clamped differs from
    // read, so it is reported as well.
    if (Tessel::Common::ParseInt64(text, read)) {
        position = ClampedGroupPosition(read);
        if (position == read) {
            return position;
        }
    }
    // Long text is cut to 40 characters plus "..." to keep log lines short.
    problem += (problem.empty() ? L"" : L"; ") + std::wstring(key) + L"=" + text.substr(0, 40) +
               (text.size() > 40 ? L"..." : L"") + L" is not a place on the panel, taken as " +
               std::to_wstring(position);
    return position;
}
