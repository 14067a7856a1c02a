/*
 * Turns an ImportResult into shortcut files in the data folder and groups in the model, in two
 * steps that can run on different threads. WriteImportedFiles checks the group-count and byte
 * bounds. It then writes each link's bytes under a fresh name, and on the first failure removes
 * everything written. Its paths are indexed by group and link in the same order as import.
 * AddWrittenImport builds the groups from those paths, and AddImportedGroups runs both steps in
 * turn.
 */
#include "model/LayoutImport.h"

#include "foundation/logging/Log.h"
#include "foundation/win32/AtomicFile.h"
#include "model/PanelModel.h"
#include "model/ShortcutFactory.h"

#include <windows.h>

std::wstring GroupCountProblem(std::size_t groups) {
    if (groups <= PanelModel::MaxGroups) {
        return {};
    }
    return L"the panel would hold " + std::to_wstring(groups) + L" groups, more than the " +
           std::to_wstring(PanelModel::MaxGroups) + L" a layout can hold";
}

WrittenImport WriteImportedFiles(const std::wstring& dataFolder, const LayoutArchive::ImportResult& import,
                                 std::size_t existingGroups) {
    WrittenImport written;
    // Deletes the files written so far and clears their paths, so a refused WrittenImport names no
    // file and AddWrittenImport adds nothing.
    const auto refuse = [&](const std::wstring& why) {
        RemoveWrittenImport(written);
        written.paths.clear();
        written.error = why;
        LOG_ERR("AddImportedGroups", L"Nothing imported: " << why);
        return written;
    };
    // Both bounds are checked before any file is written, so a refusal here leaves the disk
    // untouched.
    if (const std::wstring problem = GroupCountProblem(existingGroups + import.groups.size()); !problem.empty()) {
        return refuse(problem);
    }
    const std::uint64_t bytes = import.BytesToWrite();
    if (bytes > LayoutArchive::MaxImportBytes) {
        // The shift truncates: 70.9 MiB is reported as 70.
        return refuse(L"its shortcuts would take " + std::to_wstring(bytes >> 20) + L" MiB, more than the " +
                      std::to_wstring(LayoutArchive::MaxImportBytes >> 20) + L" MiB an import may add");
    }
    // There is one path list per imported group, including groups without links, so paths[g] lines
    // up with import.groups[g].
    written.paths.resize(import.groups.size());
    for (std::size_t g = 0; g < import.groups.size(); ++g) {
        for (const LayoutArchive::ImportedLink& link : import.groups[g].links) {
            std::wstring problem;
            const std::wstring path = ShortcutFactory::NewShortcutPath(dataFolder, problem);
            if (path.empty()) {
                return refuse(L"no name for the shortcut " + link.name + L": " + problem);
            }
            DWORD error = 0;
            if (!link.bytes || !Tessel::Common::ReplaceFileAtomically(path, *link.bytes, &error)) {
                // The failed path is not yet in paths, so refuse would not remove it; it is
                // deleted here.
                DeleteFileW(path.c_str());
                return refuse(L"the shortcut " + link.name + L" could not be written to " + path + L" (error " +
                              std::to_wstring(error) + L")");
            }
            written.paths[g].push_back(path);
        }
    }
    return written;
}

void RemoveWrittenImport(const WrittenImport& written) {
    for (const auto& paths : written.paths) {
        for (const std::wstring& path : paths) {
            DeleteFileW(path.c_str());
        }
    }
}

LayoutImportOutcome AddWrittenImport(PanelModel& model, const LayoutArchive::ImportResult& import,
                                     const WrittenImport& written, int dx, int dy) {
    LayoutImportOutcome outcome;
    if (!written.Ok()) {
        outcome.error = written.error;
        return outcome;
    }
    for (std::size_t g = 0; g < import.groups.size() && g < written.paths.size(); ++g) {
        const StoreSummary::Group& s = import.groups[g].settings;
        // The sum is taken in long long, so an offset that pushes past int's range is clamped
        // instead of overflowing.
        LinkGroupModel* group = model.AddGroup(ClampedGroupPosition(static_cast<long long>(s.x) + dx),
                                               ClampedGroupPosition(static_cast<long long>(s.y) + dy));
        LinkGroupSettings& settings = group->GetSettings();
        settings.SetColumn(s.column);
        settings.SetIsLargeIcon(s.isLargeIcon);
        settings.SetIsTitleVisible(s.isTitleVisible);
        settings.SetTitle(s.title);
        if (s.hasBackground) {
            settings.SetBackgroundIndex(s.backgroundIndex);
        }
        // Bounded by both lists, so a WrittenImport shorter than the import adds only the links
        // that have files.
        for (std::size_t k = 0; k < written.paths[g].size() && k < import.groups[g].links.size(); ++k) {
            const LayoutArchive::ImportedLink& link = import.groups[g].links[k];
            const std::wstring& path = written.paths[g][k];
            // The link's name is the file name after the last backslash; a path without one is
            // used whole.
            LinkItemModel* added = group->AppendLink(path.substr(path.find_last_of(L'\\') + 1), path);
            added->SetIsShowingToolTip(link.showToolTip);
            added->SetOwnName(link.ownName);
            ++outcome.shortcuts;
        }
        outcome.groups.push_back(group);
    }
    model.SetChanged();
    LOG_INF("AddImportedGroups",
            L"Imported " << outcome.groups.size() << L" groups, " << outcome.shortcuts << L" shortcuts");
    return outcome;
}

LayoutImportOutcome AddImportedGroups(PanelModel& model, const LayoutArchive::ImportResult& import, int dx, int dy) {
    return AddWrittenImport(model, import, WriteImportedFiles(model.GetDataFolder(), import, model.GetGroups().size()),
                            dx, dy);
}
