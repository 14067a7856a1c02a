#include "model/LayoutImport.h"

#include "foundation/logging/Log.h"
#include "foundation/win32/AtomicFile.h"
#include "model/PanelModel.h"
#include "model/ShortcutFactory.h"

#include <windows.h>

LayoutImportOutcome AddImportedGroups(PanelModel& model, const LayoutArchive::ImportResult& import, int dx, int dy) {
    LayoutImportOutcome outcome;
    const auto refuse = [&](const std::wstring& why) {
        outcome.error = why;
        LOG_ERR("AddImportedGroups", L"Nothing imported: " << why);
        return outcome;
    };
    const std::size_t groups = model.GetGroups().size() + import.groups.size();
    if (groups > PanelModel::MaxGroups) {
        return refuse(L"the panel would hold " + std::to_wstring(groups) + L" groups, more than the " +
                      std::to_wstring(PanelModel::MaxGroups) + L" a layout can hold");
    }
    const std::uint64_t bytes = import.BytesToWrite();
    if (bytes > LayoutArchive::MaxImportBytes) {
        return refuse(L"its shortcuts would take " + std::to_wstring(bytes >> 20) + L" MiB, more than the " +
                      std::to_wstring(LayoutArchive::MaxImportBytes >> 20) + L" MiB an import may add");
    }

    // Every file is written before the model changes, so that a failure leaves nothing behind.
    const std::wstring& folder = model.GetDataFolder();
    std::vector<std::vector<std::wstring>> written(import.groups.size());
    const auto undo = [&](const std::wstring& why) {
        for (const auto& paths : written) {
            for (const std::wstring& path : paths) {
                DeleteFileW(path.c_str());
            }
        }
        return refuse(why);
    };
    for (std::size_t g = 0; g < import.groups.size(); ++g) {
        for (const LayoutArchive::ImportedLink& link : import.groups[g].links) {
            std::wstring problem;
            const std::wstring path = ShortcutFactory::NewShortcutPath(folder, problem);
            if (path.empty()) {
                return undo(L"no name for the shortcut " + link.name + L": " + problem);
            }
            DWORD error = 0;
            if (!link.bytes || !Tessel::Common::ReplaceFileAtomically(path, *link.bytes, &error)) {
                DeleteFileW(path.c_str());
                return undo(L"the shortcut " + link.name + L" could not be written to " + path + L" (error " +
                            std::to_wstring(error) + L")");
            }
            written[g].push_back(path);
        }
    }

    for (std::size_t g = 0; g < import.groups.size(); ++g) {
        const StoreSummary::Group& s = import.groups[g].settings;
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
        for (std::size_t k = 0; k < written[g].size(); ++k) {
            const LayoutArchive::ImportedLink& link = import.groups[g].links[k];
            const std::wstring& path = written[g][k];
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
