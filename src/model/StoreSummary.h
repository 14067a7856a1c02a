#pragma once

#include "foundation/ini/IniDocument.h"

#include <cstddef>
#include <string>
#include <vector>

// What a group store names, read the way loading reads it: the groups it yields and the
// shortcut files of their entries.
struct StoreSummary {
    struct Link {
        std::wstring name;
        bool showToolTip = true;
        // The shortcut's own name; empty when it shows its target's.
        std::wstring ownName;
    };
    struct Group {
        int x = 0;
        int y = 0;
        // False for a group the count declares without a section of its own.
        bool hasSection = true;
        // What was wrong with the stored place; empty when it was sound.
        std::wstring placeProblem;
        int column = 0;
        bool isLargeIcon = true;
        bool isTitleVisible = false;
        // Absent when the store gives none.
        bool hasBackground = false;
        int backgroundIndex = 0;
        // Empty for a group without a title.
        std::wstring title;
        // Entries whose "Lnk" is a shortcut file name, in order.
        std::vector<Link> links;
    };

    std::vector<Group> groups;
    // Every shortcut file name the groups name, each once (letter case ignored), in order.
    std::vector<std::wstring> fileNames;
    // Entries whose "Lnk" is not a shortcut file name; left out above.
    std::size_t badNames = 0;
};

// Groups beyond these are left out, as loading leaves them out.
inline constexpr std::size_t SummaryMaxGroupsWithoutSection = 1000;
inline constexpr std::size_t SummaryMaxGroups = 2000;

StoreSummary SummarizeStore(const Tessel::Common::IniDocument& store);

// The place a group's section stores under key ("X" or "Y"): 0 when absent. A value that is no
// whole number reads as 0 and one beyond MaxGroupPosition as the nearest place within; problem
// then says what was read and where the group goes, for the log.
int ReadGroupPosition(const Tessel::Common::IniDocument& store, Tessel::Common::IniDocument::SectionId section,
                      std::wstring_view key, std::wstring& problem);

// The key under which a Windows file system takes two names for the same file.
std::wstring FileNameKey(const std::wstring& name);
