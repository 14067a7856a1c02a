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

// Adds the imported groups to the model, each moved by (dx, dy), and writes every shortcut file
// under a fresh name in the model's Data folder, so nothing there is replaced. All or nothing:
// an import that would give the panel more groups than a store loads, or write more than
// LayoutArchive::MaxImportBytes, is refused, and when a shortcut file cannot be written (a full
// disk) the files written so far are removed again and the model is left as it was; the error
// says why. On success the model is marked changed.
LayoutImportOutcome AddImportedGroups(PanelModel& model, const LayoutArchive::ImportResult& import, int dx, int dy);
