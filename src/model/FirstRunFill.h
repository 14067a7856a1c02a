#pragma once

#include "model/FirstRunPlan.h"

#include <cstddef>
#include <functional>
#include <string>
#include <utility>
#include <vector>

class LinkGroupModel;
class PanelModel;

// The Windows side of the first-run fill: finds the shortcuts of the Desktop and Start-menu
// folders and copies them into the Data folder as two new groups. The user's files are only
// read, never moved or changed. Finding, examining and copying need COM on the calling thread
// and no model; only adding the groups does. No look-up searches for a moved target, and icons
// come later through the icon worker as for any group.
namespace FirstRunFill {

struct Folders {
    std::vector<std::wstring> desktop;  // the user's Desktop, then the public one
    std::vector<std::wstring> programs; // the user's Start-menu programs, then all users'
};

// The folders of the user running the program; a folder the system does not know is left out,
// and one that appears twice (a user whose Desktop is the public one) is listed once.
Folders FoldersOfThisUser();

// Examines one file: ExamineItem, or a stand-in in tests.
using Examiner = std::function<FirstRunPlan::FoundItem(const std::wstring& path)>;
// How long the examination of one file may take: a shortcut whose target lies on a share that
// does not answer, or a file that blocks reading (a pipe named like a shortcut), takes longer.
inline constexpr unsigned ExamineTimeoutMs = 3000;
// After this many files that did not answer in time, the rest are not examined either.
inline constexpr int MaxUnansweredFiles = 4;

// The paths of the files directly in each folder and, up to subfolderDepth levels below, in its
// subfolders, folder by folder in the order given and by name inside each. A folder that is
// missing or cannot be read gives nothing and is logged; a link to a folder is not followed.
std::vector<std::wstring> ListFiles(const std::vector<std::wstring>& folders, int subfolderDepth);

// Each path examined, in order, on threads of their own: one whose examination does not end
// within timeoutMs is left to its thread and comes back broken, saying it did not answer; after
// MaxUnansweredFiles of those, the rest come back broken unexamined. So the whole takes bounded
// time, whatever the files and their targets do.
std::vector<FirstRunPlan::FoundItem> ExamineAll(const std::vector<std::wstring>& paths, const Examiner& examine,
                                                unsigned timeoutMs = ExamineTimeoutMs);

// ListFiles examined by ExamineItem through ExamineAll.
std::vector<FirstRunPlan::FoundItem> FindItems(const std::vector<std::wstring>& folders, int subfolderDepth);

// Kind, target and soundness of one file: a ".lnk" is loaded and its target read without a
// search (a shortcut that cannot be loaded, points nowhere or whose target path is missing is
// broken); a ".url" is broken without a URL; an ".exe" opens itself.
FirstRunPlan::FoundItem ExamineItem(const std::wstring& path);

// Where a new group goes and how many columns it gets.
struct Placement {
    int x = 0;
    int y = 0;
    int columns = 0;
};

struct Outcome {
    std::vector<LinkGroupModel*> groups;       // the groups made, Desktop first
    std::size_t shortcuts = 0;                 // shortcut files written
    std::vector<FirstRunPlan::Skipped> failed; // items taken by the plan whose copy failed
};

// The titles the two groups get, in the user's language.
struct Titles {
    std::wstring desktop = L"Desktop";
    std::wstring programs = L"Programs";
};

// The planned groups that get made: those with at least one item, Desktop first.
std::vector<const FirstRunPlan::Group*> GroupsToMake(const FirstRunPlan::Plan& plan);

// The files written for the groups to make, before any group is: for each entry of
// GroupsToMake, the path of each file written with the name of the file it was made from.
struct Copies {
    std::vector<std::vector<std::pair<std::wstring, std::wstring>>> written;
    std::vector<FirstRunPlan::Skipped> failed; // items whose copy failed
};

// Writes a file into dataFolder for each item of the groups to make, under a fresh unique name:
// a ".lnk" or ".url" is copied byte for byte, an ".exe" gets a new shortcut. An item whose file
// cannot be written is left out and logged. Touches no model: any thread may do it.
Copies WriteCopies(const FirstRunPlan::Plan& plan, const std::wstring& dataFolder);

// Removes the files of copies again (a fill given up before its groups were made).
void RemoveCopies(const Copies& copies);

// Adds the groups of copies to the model: one per entry of GroupsToMake(plan) that has a file
// written, at its placement (large icons with names), each shortcut named after the file it
// was made from and each group with its title. placements holds one entry per group to make;
// missing entries place a group at (0, 0) with the default columns. The model is marked changed
// when a group was made.
Outcome AddWrittenGroups(PanelModel& model, const FirstRunPlan::Plan& plan, const Copies& copies,
                         const std::vector<Placement>& placements, const Titles& titles = Titles{});

// WriteCopies into the model's Data folder, then AddWrittenGroups: a group none of whose files
// could be written is not made.
Outcome AddGroups(PanelModel& model, const FirstRunPlan::Plan& plan, const std::vector<Placement>& placements,
                  const Titles& titles = Titles{});

} // namespace FirstRunFill
