#pragma once

#include "model/LayoutArchive.h"

#include <cstddef>
#include <string>
#include <vector>

class LinkGroupModel;
class PanelModel;

struct LayoutImportOutcome {
    std::vector<LinkGroupModel*> groups;
    std::size_t shortcuts = 0;
    // Why nothing was imported; empty when everything was.
    std::wstring error;

    bool Ok() const { return error.empty(); }
};

// The shortcut files of an import, written before any group is made: for each imported group,
// the paths of its links' files in order; or why nothing was written.
struct WrittenImport {
    std::vector<std::vector<std::wstring>> paths;
    std::wstring error;

    bool Ok() const { return error.empty(); }
};

// Why a panel of that many groups cannot be: more than a start loads; empty when it can.
std::wstring GroupCountProblem(std::size_t groups);

// The slow part of AddImportedGroups, for any thread: checks the bounds against existingGroups
// and writes the files into dataFolder, all or nothing.
WrittenImport WriteImportedFiles(const std::wstring& dataFolder, const LayoutArchive::ImportResult& import,
                                 std::size_t existingGroups);
// Removes written files again (an import given up before its groups were made).
void RemoveWrittenImport(const WrittenImport& written);
// The quick part, on the model's thread: adds the groups with the files written for them.
LayoutImportOutcome AddWrittenImport(PanelModel& model, const LayoutArchive::ImportResult& import,
                                     const WrittenImport& written, int dx, int dy);

// Adds the imported groups to the model, each moved by (dx, dy), and writes every shortcut file
// under a fresh name in the model's Data folder, so nothing there is replaced. All or nothing:
// an import that would give the panel more groups than a store loads, or write more than
// LayoutArchive::MaxImportBytes, is refused, and when a shortcut file cannot be written (a full
// disk) the files written so far are removed again and the model is left as it was; the error
// says why. On success the model is marked changed.
LayoutImportOutcome AddImportedGroups(PanelModel& model, const LayoutArchive::ImportResult& import, int dx, int dy);
