/*
 * Keeps dated copies of the layout (the group store, the shortcut files it names and the settings
 * file) in a snapshots folder; it also prunes them by day count and total size, lists them and
 * restores one. Each copy is written into a folder carrying UnfinishedSuffix and renamed to its
 * name once complete. A restore is staged the same way, and its rename commits it; Apply then
 * copies the files into the links folder. RemoveUnfinished removes folders cut short and finishes
 * a committed restore. mKeptDay remembers the day already handled, so KeepBeforeChange takes at
 * most one snapshot per day.
 */
#include "model/LayoutSnapshots.h"

#include "foundation/logging/Log.h"
#include "foundation/text/Utf8.h"
#include "foundation/time/IDateTime.h"
#include "model/GroupStoreLayout.h"
#include "model/StoreSummary.h"

#include <algorithm>
#include <cwctype>
#include <map>
#include <set>
#include <unordered_set>

namespace {

constexpr const wchar_t* SettingsFileName = L"Settings.ini";

// False when the range runs past the end, so callers need no length check of their own.
bool AllDigits(const std::wstring& text, std::size_t from, std::size_t count) {
    if (from + count > text.size()) {
        return false;
    }
    for (std::size_t i = from; i < from + count; ++i) {
        if (text[i] < L'0' || text[i] > L'9') {
            return false;
        }
    }
    return true;
}

// The yyyy-MM-dd part; callers pass only names IsSnapshotName accepted, which are at least ten
// characters long.
std::wstring DayOf(const std::wstring& name) {
    return name.substr(0, 10);
}

} // namespace

LayoutSnapshots::LayoutSnapshots(IFileStore& files, Tessel::Common::IDateTime& clock, std::wstring dataFolder)
    : mFiles(files), mClock(clock), mDataFolder(std::move(dataFolder)) {}

std::wstring LayoutSnapshots::Folder() const {
    return JoinStorePath(mDataFolder, FolderName);
}

std::wstring LayoutSnapshots::LinksFolder() const {
    return JoinStorePath(mDataFolder, LinksFolderName);
}

bool LayoutSnapshots::IsSnapshotName(const std::wstring& name) {
    // yyyy-MM-dd
    if (name.size() < 10 || !AllDigits(name, 0, 4) || name[4] != L'-' || !AllDigits(name, 5, 2) || name[7] != L'-' ||
        !AllDigits(name, 8, 2)) {
        return false;
    }
    // The accepted form is yyyy-MM-dd, then an optional -HHmmss of six digits, then an optional _n
    // of one to four digits. For yyyy-MM-dd-HHmmss_2, at moves from 10 to 17 and then to the end;
    // a trailing letter leaves at short of the size.
    std::size_t at = 10;
    if (at < name.size() && name[at] == L'-') {
        if (!AllDigits(name, at + 1, 6)) {
            return false;
        }
        at += 7;
    }
    if (at < name.size() && name[at] == L'_') {
        const std::size_t digits = name.size() - at - 1;
        // digits counts everything after the underscore, so _12345 or _2x fails here.
        if (digits == 0 || digits > 4 || !AllDigits(name, at + 1, digits)) {
            return false;
        }
        at = name.size();
    }
    return at == name.size();
}

std::wstring LayoutSnapshots::Today() {
    return mClock.Format(mClock.Now(), L"%Y-%m-%d");
}

std::size_t LayoutSnapshots::RemoveUnfinished() {
    std::size_t removed = 0;
    const std::wstring suffix = UnfinishedSuffix;
    bool restoring = false;
    for (const IFileStore::Entry& entry : mFiles.List(Folder())) {
        if (!entry.isFolder) {
            continue;
        }
        const std::wstring path = JoinStorePath(Folder(), entry.name);
        // The name must be longer than the suffix, so a folder named just the suffix is left
        // alone.
        const bool unfinished = entry.name.size() > suffix.size() &&
                                entry.name.compare(entry.name.size() - suffix.size(), suffix.size(), suffix) == 0;
        if (!unfinished && entry.name != RestoringFolderName) {
            continue;
        }
        if (entry.isLink || mFiles.IsLink(path)) {
            // Never a folder this program wrote: the link goes, if it can, and nothing behind it.
            LOG_ERR("LayoutSnapshots::RemoveUnfinished", L"Not a snapshot but a link to elsewhere: " << path);
            mFiles.RemoveTree(path);
        } else if (!unfinished) {
            restoring = true;
        } else if (mFiles.RemoveTree(path)) {
            ++removed;
            LOG_INF("LayoutSnapshots::RemoveUnfinished", L"Removed a snapshot that was cut short: " << path);
        } else {
            LOG_ERR("LayoutSnapshots::RemoveUnfinished",
                    L"A snapshot that was cut short could not be removed: " << path);
        }
    }
    if (restoring) {
        LOG_INF("LayoutSnapshots::RemoveUnfinished", L"A restore cut short after it was committed is finished");
        if (const std::wstring problem = Apply(JoinStorePath(Folder(), RestoringFolderName)); !problem.empty()) {
            LOG_ERR("LayoutSnapshots::RemoveUnfinished", L"The restore cut short could not be finished: " << problem);
        }
    }
    // Counts only the unfinished folders removed, not the links or the applied restore.
    return removed;
}

std::wstring LayoutSnapshots::Apply(const std::wstring& committed, const std::function<void()>& fileDone) {
    for (const IFileStore::Entry& entry : mFiles.List(committed)) {
        // Only shortcut files are copied in this loop. The store is written after all of them, so
        // the store in the links folder never names a restored file before that file is in place.
        if (entry.isFolder || entry.isLink || FileNameKey(entry.name) == FileNameKey(GroupStoreFileName) ||
            FileNameKey(entry.name) == FileNameKey(ReplacedListName)) {
            continue;
        }
        std::string bytes;
        std::string existing;
        const std::wstring target = JoinStorePath(LinksFolder(), entry.name);
        if (!mFiles.Read(JoinStorePath(committed, entry.name), MaxFileBytes, bytes)) {
            return L"the shortcut file could not be read: " + entry.name;
        }
        // A file that already holds the same bytes is not rewritten, so applying the same folder
        // again after a kill writes only what is still missing.
        if (!(mFiles.Read(target, MaxFileBytes, existing) && existing == bytes) && !mFiles.Write(target, bytes)) {
            return L"the shortcut file could not be written: " + target;
        }
        if (fileDone) {
            // Called for every copied file, rewritten or not, so a restore's progress reaches its
            // total.
            fileDone();
        }
    }
    std::string store;
    const std::wstring storePath = JoinStorePath(LinksFolder(), GroupStoreFileName);
    if (!mFiles.Read(JoinStorePath(committed, GroupStoreFileName), MaxFileBytes, store) ||
        !mFiles.Write(storePath, store)) {
        return L"the group store could not be written: " + storePath;
    }
    std::string replaced;
    if (mFiles.Read(JoinStorePath(committed, ReplacedListName), MaxFileBytes, replaced)) {
        const std::wstring text = Tessel::Common::Utf8ToUtf16(replaced);
        std::size_t start = 0;
        // One file name per line; a trailing \r is dropped, so lines Restore wrote with \r\n come
        // back plain.
        while (start < text.size()) {
            std::size_t end = text.find(L'\n', start);
            if (end == std::wstring::npos) {
                end = text.size();
            }
            std::wstring file = text.substr(start, end - start);
            if (!file.empty() && file.back() == L'\r') {
                file.pop_back();
            }
            // Only names that pass IsShortcutFileName are removed, each joined to the links
            // folder.
            if (IsShortcutFileName(file)) {
                mFiles.Remove(JoinStorePath(LinksFolder(), file));
            }
            start = end + 1;
        }
    }
    // Removing the committed folder marks the restore done. If that fails, the next
    // RemoveUnfinished applies the folder again, which the equality check above keeps cheap.
    mFiles.RemoveTree(committed);
    return {};
}

std::vector<std::wstring> LayoutSnapshots::SnapshotNames() {
    std::vector<std::wstring> names;
    for (const IFileStore::Entry& entry : mFiles.List(Folder())) {
        // A link with a snapshot's name leads elsewhere: it is no snapshot, and never pruned,
        // counted, listed or restored.
        if (entry.isFolder && !entry.isLink && IsSnapshotName(entry.name) &&
            !mFiles.IsLink(JoinStorePath(Folder(), entry.name))) {
            names.push_back(entry.name);
        }
    }
    // Names begin with a fixed-width day, so sorting puts older days first; within one day the
    // plain name comes before its timed and numbered variants.
    std::sort(names.begin(), names.end());
    return names;
}

std::uint64_t LayoutSnapshots::FolderBytes(const std::wstring& folder) {
    std::uint64_t bytes = 0;
    for (const IFileStore::Entry& entry : mFiles.List(folder)) {
        // Only files directly in folder count; links and subfolders add nothing.
        bytes += entry.isFolder || entry.isLink ? 0 : entry.size;
    }
    return bytes;
}

bool LayoutSnapshots::KeepBeforeChange(bool storeIsSound) {
    const std::wstring today = Today();
    // An empty date, or a day already handled, needs no file access at all.
    if (today.empty() || mKeptDay == today) {
        return true;
    }
    if (mFiles.IsFolder(JoinStorePath(Folder(), today))) {
        mKeptDay = today;
        return true;
    }
    if (!storeIsSound) {
        // Keeping it could push a good day out; the store itself is copied aside by the model.
        LOG_ERR("LayoutSnapshots::KeepBeforeChange",
                L"The group store could not be read when it was loaded; it is not kept as a snapshot");
        // Marking the day stops this from logging again on every change.
        mKeptDay = today;
        return true;
    }
    if (!mFiles.IsFile(JoinStorePath(LinksFolder(), GroupStoreFileName))) {
        LOG_INF("LayoutSnapshots::KeepBeforeChange", L"No group store yet; no snapshot to keep for " << today);
        mKeptDay = today;
        return true;
    }
    // mKeptDay stays unset when Take fails, so the next change tries again.
    if (!Take(today)) {
        return false;
    }
    mKeptDay = today;
    return true;
}

bool LayoutSnapshots::Take(const std::wstring& name) {
    const std::wstring done = JoinStorePath(Folder(), name);
    const std::wstring partial = done + UnfinishedSuffix;
    // A leftover unfinished folder of the same name is removed first; if it cannot be, nothing is
    // taken.
    if (mFiles.IsFolder(partial) && !mFiles.RemoveTree(partial)) {
        LOG_ERR("LayoutSnapshots::Take", L"A snapshot folder cut short could not be removed: " << partial);
        return false;
    }
    const auto fail = [&](const std::wstring& why) {
        mFiles.RemoveTree(partial);
        LOG_ERR("LayoutSnapshots::Take", L"Snapshot " << name << L" not kept: " << why);
        return false;
    };
    if (!mFiles.MakeFolder(partial)) {
        return fail(L"the folder could not be made: " + partial);
    }
    const std::wstring storePath = JoinStorePath(LinksFolder(), GroupStoreFileName);
    std::string store;
    if (!mFiles.Read(storePath, MaxFileBytes, store)) {
        return fail(L"the group store could not be read: " + storePath);
    }
    if (!mFiles.Write(JoinStorePath(partial, GroupStoreFileName), store)) {
        return fail(L"the group store could not be written");
    }
    // The store is decoded only to find the file names; the bytes kept are the ones read.
    const StoreSummary summary = SummarizeStore(Tessel::Common::IniDocument::Parse(mFiles.DecodeText(store)));
    std::size_t kept = 0;
    for (const std::wstring& file : summary.fileNames) {
        std::string bytes;
        if (!mFiles.Read(JoinStorePath(LinksFolder(), file), MaxFileBytes, bytes)) {
            // Loading skips it as well: the snapshot holds what the panel showed.
            LOG_INF("LayoutSnapshots::Take", L"Shortcut file missing or unreadable, not kept: " << file);
            continue;
        }
        if (!mFiles.Write(JoinStorePath(partial, file), bytes)) {
            return fail(L"the shortcut file could not be written: " + file);
        }
        ++kept;
    }
    const std::wstring settingsPath = JoinStorePath(mDataFolder, SettingsFileName);
    std::string settings;
    // A missing settings file is no error, but one that exists and cannot be copied fails the
    // snapshot.
    if (mFiles.IsFile(settingsPath)) {
        if (!mFiles.Read(settingsPath, MaxFileBytes, settings)) {
            return fail(L"the settings file could not be read: " + settingsPath);
        }
        if (!mFiles.Write(JoinStorePath(partial, SettingsFileName), settings)) {
            return fail(L"the settings file could not be written");
        }
    }
    // Only this rename makes the snapshot visible to SnapshotNames. Before it, the folder carries
    // the suffix that RemoveUnfinished removes.
    if (!mFiles.RenameFolder(partial, done)) {
        return fail(L"the finished folder could not be renamed to " + done);
    }
    LOG_INF("LayoutSnapshots::Take", L"Snapshot kept: " << done << L" (" << summary.groups.size() << L" groups, "
                                                        << kept << L" shortcut files)");
    // Pruning runs after every kept snapshot and never drops the one just made.
    Prune(name);
    return true;
}

void LayoutSnapshots::Prune(const std::wstring& keep) {
    std::vector<std::wstring> names = SnapshotNames();
    std::set<std::wstring> days;
    for (const std::wstring& name : names) {
        days.insert(DayOf(name));
    }
    const auto drop = [&](const std::wstring& name, const std::wstring& why) {
        const std::wstring path = JoinStorePath(Folder(), name);
        if (mFiles.RemoveTree(path)) {
            LOG_INF("LayoutSnapshots::Prune", L"Snapshot dropped (" << why << L"): " << path);
            return true;
        }
        LOG_ERR("LayoutSnapshots::Prune", L"Snapshot could not be dropped (" << why << L"): " << path);
        return false;
    };
    // Whole days go, oldest first. With MaxDays + 2 days present, the loop runs twice and drops
    // every snapshot of the two oldest days except keep. A name leaves names even when its folder
    // could not be removed.
    while (days.size() > MaxDays) {
        const std::wstring oldest = *days.begin();
        days.erase(days.begin());
        for (auto it = names.begin(); it != names.end();) {
            if (DayOf(*it) == oldest && *it != keep) {
                drop(*it, L"more than " + std::to_wstring(MaxDays) + L" days");
                it = names.erase(it);
            } else {
                ++it;
            }
        }
    }
    std::map<std::wstring, std::uint64_t> sizes;
    std::uint64_t total = 0;
    for (const std::wstring& name : names) {
        sizes[name] = FolderBytes(JoinStorePath(Folder(), name));
        total += sizes[name];
    }
    // names is sorted oldest first, so size pruning drops the oldest snapshots until the total
    // fits; total falls only by what was actually removed.
    for (const std::wstring& name : names) {
        if (total <= MaxTotalBytes) {
            break;
        }
        if (name == keep) {
            continue;
        }
        if (drop(name, L"all snapshots together pass " + std::to_wstring(MaxTotalBytes) + L" bytes")) {
            total -= sizes[name];
        }
    }
    if (total > MaxTotalBytes) {
        LOG_ERR("LayoutSnapshots::Prune",
                L"The newest snapshot alone holds " << total << L" bytes, more than " << MaxTotalBytes);
    }
}

std::vector<LayoutSnapshots::Info> LayoutSnapshots::List() {
    std::vector<Info> result;
    std::vector<std::wstring> names = SnapshotNames();
    // Reversed to newest first before the cap, so the oldest are the ones that fall off.
    std::reverse(names.begin(), names.end());
    // The menu lists the newest; pruning keeps far fewer unless others were put there.
    if (names.size() > MaxListed) {
        names.resize(MaxListed);
    }
    for (const std::wstring& name : names) {
        const std::wstring folder = JoinStorePath(Folder(), name);
        Info info;
        info.name = name;
        std::unordered_set<std::wstring> present;
        for (const IFileStore::Entry& entry : mFiles.List(folder)) {
            if (!entry.isFolder && !entry.isLink) {
                info.bytes += entry.size;
                present.insert(FileNameKey(entry.name));
            }
        }
        std::string store;
        if (mFiles.Read(JoinStorePath(folder, GroupStoreFileName), MaxFileBytes, store)) {
            const StoreSummary summary = SummarizeStore(Tessel::Common::IniDocument::Parse(mFiles.DecodeText(store)));
            info.groups = summary.groups.size();
            for (const StoreSummary::Group& group : summary.groups) {
                for (const StoreSummary::Link& link : group.links) {
                    // A shortcut counts only when its file is in the folder, compared by
                    // FileNameKey; a file named by two links counts twice. An unreadable store
                    // leaves groups and shortcuts at zero.
                    info.shortcuts += present.count(FileNameKey(link.name));
                }
            }
        }
        result.push_back(std::move(info));
    }
    return result;
}

LayoutSnapshots::RestoreResult LayoutSnapshots::Restore(const std::wstring& name, const Progress& progress) {
    RestoreResult result;
    const std::wstring folder = JoinStorePath(Folder(), name);
    const auto fail = [&](const std::wstring& why) {
        result.error = why;
        LOG_ERR("LayoutSnapshots::Restore", L"Snapshot " << name << L" not restored: " << why);
        return result;
    };
    const std::vector<std::wstring> names = SnapshotNames();
    // The name must both have snapshot form and appear among the folders SnapshotNames lists, so a
    // link or a stray folder is never restored.
    if (!IsSnapshotName(name) || std::find(names.begin(), names.end(), name) == names.end()) {
        return fail(L"there is no such snapshot");
    }
    // Everything is read before anything is changed.
    std::string store;
    if (!mFiles.Read(JoinStorePath(folder, GroupStoreFileName), MaxFileBytes, store)) {
        return fail(L"its group store cannot be read");
    }
    const StoreSummary summary = SummarizeStore(Tessel::Common::IniDocument::Parse(mFiles.DecodeText(store)));
    std::vector<std::pair<std::wstring, std::string>> links;
    for (const std::wstring& file : summary.fileNames) {
        std::string bytes;
        // A file the snapshot lacks is left out, though the restored store still names it.
        if (mFiles.Read(JoinStorePath(folder, file), MaxFileBytes, bytes)) {
            links.emplace_back(file, std::move(bytes));
        }
    }

    // The state now, so that this restore can be undone; today's name when today has none yet.
    std::string current;
    const std::wstring currentPath = JoinStorePath(LinksFolder(), GroupStoreFileName);
    const bool hasCurrent = mFiles.Read(currentPath, MaxFileBytes, current);
    std::vector<std::wstring> currentFiles;
    if (hasCurrent) {
        currentFiles = SummarizeStore(Tessel::Common::IniDocument::Parse(mFiles.DecodeText(current))).fileNames;
        const std::wstring today = Today();
        std::wstring keepAs = today;
        // If today's folder is taken, the name gets the time, then _2 up to _9999, until a free
        // name is found.
        if (mFiles.IsFolder(JoinStorePath(Folder(), keepAs))) {
            const std::wstring timed = mClock.Format(mClock.Now(), L"%Y-%m-%d-%H%M%S");
            keepAs = timed;
            for (int n = 2; mFiles.IsFolder(JoinStorePath(Folder(), keepAs)) && n < 10000; ++n) {
                keepAs = timed + L"_" + std::to_wstring(n);
            }
        }
        if (!Take(keepAs)) {
            return fail(L"the current layout could not be kept first");
        }
        result.keptAs = keepAs;
        // The day counts as kept, so KeepBeforeChange does not take a second snapshot today.
        mKeptDay = today;
    }

    // The restore's files are staged whole beside the snapshots first; the rename of the staging
    // folder commits it. A kill before that leaves the layout as it was (the start removes the
    // unfinished staging), one after it is finished at the next start.
    std::unordered_set<std::wstring> restored;
    for (const auto& link : links) {
        restored.insert(FileNameKey(link.first));
    }
    std::wstring replaced;
    for (const std::wstring& file : currentFiles) {
        // The files only the replaced store named are in the snapshot just kept.
        if (restored.count(FileNameKey(file)) == 0 &&
            mFiles.IsFile(JoinStorePath(JoinStorePath(Folder(), result.keptAs), file))) {
            replaced += file + L"\r\n";
        }
    }
    const std::wstring committed = JoinStorePath(Folder(), RestoringFolderName);
    const std::wstring staging = committed + UnfinishedSuffix;
    // A leftover staging folder is cleared. An existing committed folder means a restore is still
    // to be applied, and this one is refused.
    if ((mFiles.IsFolder(staging) && !mFiles.RemoveTree(staging)) || mFiles.IsFolder(committed)) {
        return fail(L"an earlier restore is not finished");
    }
    const auto stagingFailed = [&](const std::wstring& why) {
        mFiles.RemoveTree(staging);
        return fail(why);
    };
    if (!mFiles.MakeFolder(staging)) {
        return stagingFailed(L"the folder for its files could not be made: " + staging);
    }
    // Each file is written twice: staged, then put in place.
    const std::size_t total = 2 * links.size();
    std::size_t done = 0;
    const auto fileDone = [&] {
        if (progress) {
            // done counts the staged writes up to links.size(); Apply's copies then take it to
            // total.
            progress(++done, total);
        }
    };
    for (const auto& [file, bytes] : links) {
        if (!mFiles.Write(JoinStorePath(staging, file), bytes)) {
            return stagingFailed(L"the shortcut file could not be written: " + file);
        }
        fileDone();
    }
    // The replaced list is written as UTF-8, the form Apply reads it back in.
    if (!mFiles.Write(JoinStorePath(staging, ReplacedListName), Tessel::Common::Utf16ToUtf8(replaced)) ||
        !mFiles.Write(JoinStorePath(staging, GroupStoreFileName), store)) {
        return stagingFailed(L"the group store could not be written");
    }
    // From here on the restore is committed: a failure in Apply is reported, but the committed
    // folder stays for the next start.
    if (!mFiles.RenameFolder(staging, committed)) {
        return stagingFailed(L"its files could not be committed");
    }
    if (const std::wstring problem = Apply(committed, fileDone); !problem.empty()) {
        return fail(problem + L"; the next start finishes it");
    }
    LOG_INF("LayoutSnapshots::Restore", L"Snapshot " << name << L" restored: " << summary.groups.size() << L" groups, "
                                                     << links.size() << L" shortcut files");
    result.ok = true;
    return result;
}
