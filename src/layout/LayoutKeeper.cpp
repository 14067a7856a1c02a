/*
 * Serves the panel's layout actions: export to a zip archive, import from one, and the snapshots
 * kept before changes. Export first checks the target: a full path, outside the data folder, not a
 * folder and, when asked, replacing only a layout archive. It then builds the archive from the
 * links folder and writes it. Import runs in two steps. PrepareImport reads the archive and writes
 * its files without a model. FinishImport checks the group count again, places the groups with
 * ImportPlacement and adds them, or hands the files to Abandon on any error.
 */
#include "layout/LayoutKeeper.h"

#include "foundation/logging/Log.h"
#include "foundation/win32/AtomicFile.h"
#include "foundation/win32/UniqueHandle.h"
#include "layout/ImportPlacement.h"
#include "model/PanelModel.h"

#include <cwchar>
#include <cwctype>
#include <utility>

namespace {

// An archive larger than this holds no layout the import would take.
constexpr std::uint64_t MaxArchiveBytes = 300ull << 20;

// Which file or folder a path names, whatever its spelling (letter case, short names, a second
// path through a link): its volume and its number there. False when nothing can be opened there.
bool IdentityOf(const std::wstring& path, std::pair<DWORD, ULONGLONG>& identity) {
    // FILE_FLAG_BACKUP_SEMANTICS lets the same call open folders. Asking only for attributes, with
    // every share mode, lets it open items other programs hold open.
    const Tessel::Common::UniqueFileHandle handle(
        CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                    OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    BY_HANDLE_FILE_INFORMATION info{};
    if (!handle || !GetFileInformationByHandle(handle.Get(), &info)) {
        return false;
    }
    // The volume serial and the 64-bit file index together name one file or folder.
    identity = {info.dwVolumeSerialNumber, (static_cast<ULONGLONG>(info.nFileIndexHigh) << 32) | info.nFileIndexLow};
    return true;
}

bool StartsWithFolder(const std::wstring& path, const std::wstring& folder) {
    std::wstring base = folder;
    while (!base.empty() && (base.back() == L'\\' || base.back() == L'/')) {
        base.pop_back();
    }
    if (base.empty() || path.size() < base.size() ||
        CompareStringOrdinal(path.c_str(), static_cast<int>(base.size()), base.c_str(), static_cast<int>(base.size()),
                             TRUE) != CSTR_EQUAL) {
        return false;
    }
    // The prefix matched ordinally, ignoring case, must end at a separator or at the path's end:
    // C:\Data\x is inside C:\Data, C:\Data2 is not. An empty folder matches nothing.
    return path.size() == base.size() || path[base.size()] == L'\\' || path[base.size()] == L'/';
}

// Whether path is folder or lies anywhere below it: by its spelling, and by the identity of each
// folder on its way up, so that no other spelling of the same place gets through.
bool LiesInside(const std::wstring& path, const std::wstring& folder) {
    const std::wstring full = LayoutKeeper::FullPath(path);
    // The spelling test comes first; handles are opened only when it fails. A folder that cannot
    // be opened gives false.
    if (StartsWithFolder(full, LayoutKeeper::FullPath(folder))) {
        return true;
    }
    std::pair<DWORD, ULONGLONG> target;
    if (!IdentityOf(folder, target)) {
        return false;
    }
    std::wstring up = full;
    // Each level up is opened and compared, and one that cannot be opened, such as a zip not yet
    // written, is passed over. For C:\a\b\x.zip the tests are C:\a\b\x.zip, C:\a\b and C:\a; the
    // drive's root is not tested.
    for (int depth = 0; depth < 64 && !up.empty(); ++depth) {
        std::pair<DWORD, ULONGLONG> identity;
        if (IdentityOf(up, identity) && identity == target) {
            return true;
        }
        const std::size_t cut = up.find_last_of(L"\\/");
        // Up to the drive ("C:") or the share's server, not beyond.
        if (cut == std::wstring::npos || cut <= 2 || up[cut - 1] == L':') {
            break;
        }
        up.resize(cut);
    }
    return false;
}

} // namespace

std::wstring LayoutKeeper::FullPath(const std::wstring& path) {
    // The first call returns the size with the terminator and the second the length without it, so
    // success means length < needed. A failure, or a result that no longer fits, empties the
    // string, and the input is returned as given.
    const DWORD needed = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
    if (needed == 0) {
        return path;
    }
    std::wstring full(needed, L'\0');
    const DWORD length = GetFullPathNameW(path.c_str(), needed, full.data(), nullptr);
    full.resize(length < needed ? length : 0);
    return full.empty() ? path : full;
}

bool LayoutKeeper::IsFullPath(const std::wstring& path) {
    const auto separator = [](wchar_t c) { return c == L'\\' || c == L'/'; };
    if (path.size() >= 3 && std::iswalpha(path[0]) && path[1] == L':' && separator(path[2])) {
        return true;
    }
    return path.size() >= 3 && separator(path[0]) && separator(path[1]) && !separator(path[2]);
}

std::wstring LayoutKeeper::ExportTargetProblem(const std::wstring& dataFolder, const std::wstring& zipPath,
                                               Replacing replacing) {
    // An empty result means the target may be written. The checks run in order: a full path,
    // outside the data folder, and then, only if something exists there, not a folder and (with
    // OnlyLayoutArchive) a file read within the size cap and recognized as a layout archive.
    if (!IsFullPath(zipPath)) {
        return L"The path " + zipPath + L" is not a full path (a drive or a share and the folders to the file)";
    }
    if (!dataFolder.empty() && LiesInside(zipPath, dataFolder)) {
        return L"The path " + zipPath + L" lies in Tilebay's own data folder (" + dataFolder +
               L"), which holds the groups themselves; choose a place outside it";
    }
    const DWORD attributes = GetFileAttributesW(zipPath.c_str());
    // Nothing there, or attributes that cannot be read, leaves the export to write a new file.
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        return {};
    }
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        return L"The path " + zipPath + L" is a folder";
    }
    if (replacing == Replacing::OnlyLayoutArchive) {
        WindowsFileStore files;
        std::string existing;
        if (!files.Read(zipPath, MaxArchiveBytes, existing) || !LayoutArchive::IsLayoutArchive(existing)) {
            return L"A file that is not a Tilebay export stands at " + zipPath +
                   L"; it is kept (remove it or choose another name)";
        }
    }
    return {};
}

void LayoutKeeper::SetDataFolder(const std::wstring& dataFolder) {
    // Replaces any earlier snapshot keeper and at once calls RemoveUnfinished on the new one.
    // Snapshot calls do nothing or report no data folder until this has run.
    mDataFolder = dataFolder;
    mSnapshots = std::make_unique<LayoutSnapshots>(mFiles, mClock, dataFolder);
    mSnapshots->RemoveUnfinished();
}

void LayoutKeeper::KeepBeforeChange(bool storeIsSound) {
    if (mSnapshots) {
        mSnapshots->KeepBeforeChange(storeIsSound);
    }
}

std::vector<LayoutSnapshots::Info> LayoutKeeper::Snapshots() {
    return mSnapshots ? mSnapshots->List() : std::vector<LayoutSnapshots::Info>{};
}

LayoutSnapshots::RestoreResult LayoutKeeper::Restore(const std::wstring& name) {
    if (!mSnapshots) {
        return {false, L"", L"no data folder"};
    }
    return mSnapshots->Restore(name);
}

LayoutSnapshots::RestoreResult LayoutKeeper::RestoreIn(const std::wstring& dataFolder, const std::wstring& name,
                                                       const LayoutSnapshots::Progress& progress) {
    // Uses its own file store and clock and no member, so it works on any data folder.
    WindowsFileStore files;
    Tessel::Common::DateTime clock;
    return LayoutSnapshots(files, clock, dataFolder).Restore(name, progress);
}

std::wstring LayoutKeeper::Export(const std::wstring& zipPath, Replacing replacing) {
    // mSnapshots is set only by SetDataFolder, so it tells whether mDataFolder holds a folder.
    return mSnapshots ? ExportIn(mDataFolder, zipPath, replacing) : L"no data folder";
}

std::wstring LayoutKeeper::ExportIn(const std::wstring& dataFolder, const std::wstring& zipPath, Replacing replacing) {
    if (const std::wstring problem = ExportTargetProblem(dataFolder, zipPath, replacing); !problem.empty()) {
        LOG_ERR("LayoutKeeper::Export", problem);
        return problem;
    }
    WindowsFileStore files;
    Tessel::Common::DateTime clock;
    Tessel::Common::Archive::ZipTime time;
    // The time is formatted as six space-separated numbers and read back into the ZipTime fields;
    // a field not read keeps its prior value.
    const std::wstring now = clock.Format(clock.Now(), L"%Y %m %d %H %M %S");
    std::swscanf(now.c_str(), L"%d %d %d %d %d %d", &time.year, &time.month, &time.day, &time.hour, &time.minute,
                 &time.second);
    // The archive is built from the links folder inside the data folder.
    LayoutArchive::ExportResult exported =
        LayoutArchive::Export(files, JoinStorePath(dataFolder, LayoutSnapshots::LinksFolderName), time);
    if (!exported.Ok()) {
        LOG_ERR("LayoutKeeper::Export", exported.error);
        return exported.error;
    }
    DWORD error = 0;
    if (!Tessel::Common::ReplaceFileAtomicallyWithOwnTemporary(zipPath, exported.zip, &error)) {
        // The Win32 error of the write goes into the message and the log.
        const std::wstring why = L"Unable to write to " + zipPath + L" (error " + std::to_wstring(error) + L")";
        LOG_ERR("LayoutKeeper::Export", why);
        return why;
    }
    LOG_INF("LayoutKeeper::Export", L"Exported " << exported.groups << L" groups, " << exported.shortcuts
                                                 << L" shortcut files to " << zipPath << L" (" << exported.zip.size()
                                                 << L" bytes)");
    return {};
}

LayoutArchive::ImportResult LayoutKeeper::Read(const std::wstring& zipPath) {
    LayoutArchive::ImportResult result;
    WindowsFileStore files;
    std::string zip;
    // Reads at most MaxArchiveBytes; a larger or unreadable file gives an error without parsing.
    // Skipped entries are logged as errors even on success, and the result is returned either way.
    if (!files.Read(zipPath, MaxArchiveBytes, zip)) {
        result.error = L"Unable to read " + zipPath + L" (missing, unreadable or larger than " +
                       std::to_wstring(MaxArchiveBytes >> 20) + L" MiB)";
    } else {
        result = LayoutArchive::Import(zip, files);
    }
    for (const std::wstring& line : result.skipped) {
        LOG_ERR("LayoutKeeper::Read", zipPath << L": " << line);
    }
    if (!result.Ok()) {
        LOG_ERR("LayoutKeeper::Read", zipPath << L": " << result.error);
    } else {
        LOG_INF("LayoutKeeper::Read",
                zipPath << L": " << result.groups.size() << L" groups, " << result.ShortcutCount() << L" shortcuts");
    }
    return result;
}

LayoutKeeper::PreparedImport LayoutKeeper::PrepareImport(const std::wstring& zipPath, const std::wstring& dataFolder,
                                                         std::size_t existingGroups) {
    PreparedImport prepared;
    prepared.import = Read(zipPath);
    // Files are written only for an archive read without error; existingGroups is passed on to
    // WriteImportedFiles.
    if (prepared.import.Ok()) {
        prepared.written = WriteImportedFiles(dataFolder, prepared.import, existingGroups);
    }
    return prepared;
}

LayoutImportOutcome LayoutKeeper::FinishImport(PanelModel& model, const PreparedImport& prepared,
                                               GroupGeometry::Rect area, bool storeIsSound) {
    LayoutImportOutcome outcome;
    outcome.error = prepared.Error();
    if (outcome.Ok()) {
        // Groups may have come while the files were written.
        outcome.error = GroupCountProblem(model.GetGroups().size() + prepared.import.groups.size());
    }
    // Any error, from preparation or from the recount, hands the written files to Abandon and adds
    // nothing.
    if (!outcome.Ok()) {
        Abandon(prepared);
        return outcome;
    }
    const std::vector<GroupGeometry::Rect> existing = GroupBounds(model);
    std::vector<GroupGeometry::Rect> imported;
    for (const LayoutArchive::ImportedGroup& group : prepared.import.groups) {
        imported.push_back(ImportPlacement::BoundsOf(group.settings, group.links.size()));
    }
    const GroupGeometry::Point offset = ImportPlacement::Offset(existing, imported, area);
    // The snapshot is kept only once the import will go ahead, just before the model changes.
    KeepBeforeChange(storeIsSound);
    LOG_INF("LayoutKeeper::AddTo", L"Imported groups moved by (" << offset.x << L", " << offset.y << L")");
    return AddWrittenImport(model, prepared.import, prepared.written, offset.x, offset.y);
}

std::vector<GroupGeometry::Rect> LayoutKeeper::GroupBounds(const PanelModel& model) {
    std::vector<GroupGeometry::Rect> bounds;
    // Each group's settings are copied into a StoreSummary::Group so that BoundsOf measures
    // existing groups exactly as it measures imported ones.
    for (const auto& group : model.GetGroups()) {
        const LinkGroupSettings& s = group->GetSettings();
        StoreSummary::Group g;
        g.x = s.X();
        g.y = s.Y();
        g.column = s.Column();
        g.isLargeIcon = s.IsLargeIcon();
        g.isTitleVisible = s.IsTitleVisible();
        g.title = s.Title();
        bounds.push_back(ImportPlacement::BoundsOf(g, group->GetLinks().size()));
    }
    return bounds;
}

LayoutImportOutcome LayoutKeeper::AddTo(PanelModel& model, const LayoutArchive::ImportResult& import,
                                        GroupGeometry::Rect area, bool storeIsSound) {
    PreparedImport prepared;
    prepared.import = import;
    // For an import already read: its files are written on the calling thread into the model's
    // data folder, with the model's group count, and then finished like any prepared import.
    prepared.written = WriteImportedFiles(model.GetDataFolder(), import, model.GetGroups().size());
    return FinishImport(model, prepared, area, storeIsSound);
}

std::wstring LayoutKeeper::DisplayName(const std::wstring& name) {
    // The first ten characters stay. A '-' after them, followed by six more characters, shows
    // those six as three pairs joined by colons, and text after a following '_' goes in
    // parentheses: XXXXXXXXXX-123456_note becomes XXXXXXXXXX 12:34:56 (note).
    std::wstring shown = name.substr(0, 10);
    std::size_t at = 10;
    if (name.size() >= 17 && name[10] == L'-') {
        shown += L" " + name.substr(11, 2) + L":" + name.substr(13, 2) + L":" + name.substr(15, 2);
        at = 17;
    }
    if (at < name.size() && name[at] == L'_') {
        shown += L" (" + name.substr(at + 1) + L")";
    }
    return shown;
}
