/*
 * Collects the user's Desktop and Start-menu files, examines each one on a helper thread with a
 * time limit per file, copies the ones a plan takes into the data folder, and turns those copies
 * into panel groups. ListFiles walks the folders through List and Find. ExamineAll hands the paths
 * to detached threads running an Examiner and collects their results through a shared Examination
 * record. WriteCopies then writes one list of files per entry of GroupsToMake, and
 * AddWrittenGroups matches those lists to the same entries by index, so both calls must get the
 * same plan. Only AddWrittenGroups touches PanelModel.
 */
#include "model/FirstRunFill.h"

#include "foundation/logging/Log.h"
#include "foundation/win32/AtomicFile.h"
#include "foundation/win32/DataFolder.h"
#include "model/PanelModel.h"
#include "model/ShellLinkFile.h"
#include "model/ShortcutFactory.h"
#include "model/WindowsFileStore.h"

#include <windows.h>

#include <shlobj.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>

namespace FirstRunFill {

using FirstRunPlan::FoundItem;
using FirstRunPlan::ItemKind;

namespace {

// Shortcut and internet-shortcut files are a few kilobytes; anything far larger is not one.
constexpr std::uint64_t MaxCopiedFileBytes = 1 << 20;
// Buffer size in wide characters handed to GetPrivateProfileStringW, the terminating null
// included.
constexpr DWORD MaxUrlLength = 4096;

bool SamePath(const std::wstring& a, const std::wstring& b) {
    return CompareStringOrdinal(a.c_str(), -1, b.c_str(), -1, TRUE) == CSTR_EQUAL;
}

// Appends the known folder's current path unless the call fails, gives an empty path, or the path
// is already present by SamePath. The first occurrence is kept, so calling it for the user's
// folder before the public one lists the user's first.
void AddKnownFolder(int csidl, std::vector<std::wstring>& folders) {
    wchar_t path[MAX_PATH] = {};
    const HRESULT result = SHGetFolderPathW(nullptr, csidl, nullptr, SHGFP_TYPE_CURRENT, path);
    if (FAILED(result) || path[0] == L'\0') {
        LOG_INF("FirstRunFill::FoldersOfThisUser", L"The system knows no folder " << csidl << L" (" << result << L")");
        return;
    }
    const std::wstring folder(path);
    if (std::none_of(folders.begin(), folders.end(), [&](const std::wstring& f) { return SamePath(f, folder); })) {
        folders.push_back(folder);
    }
}

// Full paths of one folder's entries, split into files and folders.
struct Listing {
    std::vector<std::wstring> files;
    std::vector<std::wstring> folders;
};

// Gives an empty listing when the folder cannot be opened. Folders that are reparse points are
// dropped, and "." and ".." are skipped.
Listing List(const std::wstring& folder) {
    Listing listing;
    WIN32_FIND_DATAW found;
    const HANDLE search = FindFirstFileW((folder + L"\\*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) {
        LOG_INF("FirstRunFill::FindItems", L"Folder not listed (error " << GetLastError() << L"): " << folder);
        return listing;
    }
    do {
        const std::wstring name = found.cFileName;
        if (name == L"." || name == L"..") {
            continue;
        }
        if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
            // A folder link could lead back up the tree.
            if ((found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) {
                listing.folders.push_back(folder + L"\\" + name);
            }
        } else {
            listing.files.push_back(folder + L"\\" + name);
        }
    } while (FindNextFileW(search, &found));
    FindClose(search);
    // Sorted ordinally without case, so the order does not depend on the order the file system
    // returns entries in.
    const auto byName = [](const std::wstring& a, const std::wstring& b) {
        return CompareStringOrdinal(a.c_str(), -1, b.c_str(), -1, TRUE) == CSTR_LESS_THAN;
    };
    std::sort(listing.files.begin(), listing.files.end(), byName);
    std::sort(listing.folders.begin(), listing.folders.end(), byName);
    return listing;
}

// Depth first: the folder's own files come first, then each subfolder's in name order. Depth 0
// takes only the direct files, and depth 1 adds the files of the immediate subfolders.
void Find(const std::wstring& folder, int depth, std::vector<std::wstring>& paths) {
    const Listing listing = List(folder);
    paths.insert(paths.end(), listing.files.begin(), listing.files.end());
    if (depth > 0) {
        for (const std::wstring& subfolder : listing.folders) {
            Find(subfolder, depth - 1, paths);
        }
    }
}

// The examinations of one thread, from a path on, while the caller waits for each in turn.
struct Examination {
    // Every path, including those before the start. It is held by shared_ptr so a detached thread
    // still has it after ExamineAll has returned.
    std::shared_ptr<const std::vector<std::wstring>> paths;
    std::mutex mutex;
    std::condition_variable changed;
    // Results from the thread's start index on, in order. The caller copies out only the part past
    // what it has already taken.
    std::vector<FoundItem> done;
    // Set by the thread when it stops.
    bool ended = false;
    // Set by the caller on a timeout. The thread then drops the result it is working on and stops.
    bool leftBehind = false;
};

// Kind still comes from the path, so the plan can tell what the unexamined file was.
FoundItem Unanswered(const std::wstring& path, const std::wstring& why) {
    FoundItem item;
    item.path = path;
    item.kind = FirstRunPlan::KindOf(path);
    item.broken = true;
    item.problem = why;
    return item;
}

// "0x" plus eight uppercase hex digits: eleven characters with the null, which fits in 16.
std::wstring HexCode(HRESULT result) {
    wchar_t code[16] = {};
    swprintf(code, 16, L"0x%08lX", static_cast<unsigned long>(result));
    return code;
}

// Fills target and, where the shortcut is unusable, broken and problem. GetPath is the only
// lookup: nothing is resolved.
void ExamineShortcut(FoundItem& item) {
    Microsoft::WRL::ComPtr<IShellLinkW> link;
    const HRESULT opened = ShellLinkFile::Open(item.path, link);
    if (FAILED(opened)) {
        item.broken = true;
        item.problem = L"the shortcut cannot be read (" + HexCode(opened) + L")";
        return;
    }
    wchar_t target[MAX_PATH] = {};
    // A failed GetPath is treated as a shortcut with no path, which leads to the ID-list check
    // below.
    if (FAILED(link->GetPath(target, MAX_PATH, nullptr, SLGP_UNCPRIORITY))) {
        target[0] = L'\0';
    }
    item.target = target;
    if (item.target.empty()) {
        // A shortcut to a shell item without a path (a control-panel entry) has only an ID list.
        PIDLIST_ABSOLUTE list = nullptr;
        if (FAILED(link->GetIDList(&list)) || list == nullptr) {
            item.broken = true;
            item.problem = L"the shortcut points at nothing";
        }
        // CoTaskMemFree accepts null, so it runs whether or not GetIDList gave a list.
        CoTaskMemFree(list);
        return;
    }
    // Broken only when the target is neither an existing file nor an existing folder.
    if (!Tessel::Common::FileExists(item.target) && !Tessel::Common::DirectoryExists(item.target)) {
        item.broken = true;
        item.problem = L"its target " + item.target + L" is missing";
    }
}

void ExamineInternetShortcut(FoundItem& item) {
    std::wstring url(MaxUrlLength, L'\0');
    // The return value is the count of characters copied, without the null, so the resize trims
    // the buffer to the URL. A missing key gives the default "" and so a length of 0.
    url.resize(GetPrivateProfileStringW(L"InternetShortcut", L"URL", L"", url.data(), MaxUrlLength, item.path.c_str()));
    item.target = url;
    if (item.target.empty()) {
        item.broken = true;
        item.problem = L"the internet shortcut holds no URL";
    }
}

// Writes the file for one item under a fresh name in folder; its path, or empty with the reason.
std::wstring WriteCopy(const FoundItem& item, const std::wstring& folder, std::wstring& problem) {
    // A program has no shortcut file of its own: it gets a new shortcut instead of a copy.
    const bool copied = item.kind != ItemKind::Program;
    std::string bytes;
    if (copied) {
        WindowsFileStore files;
        // The limit is 1 << 20 = 1,048,576 bytes.
        if (!files.Read(item.path, MaxCopiedFileBytes, bytes)) {
            problem = L"the file cannot be read or is larger than " + std::to_wstring(MaxCopiedFileBytes) + L" bytes";
            return L"";
        }
    }
    const std::wstring path =
        ShortcutFactory::NewFilePath(folder, item.kind == ItemKind::InternetShortcut ? L".url" : L".lnk", problem);
    if (path.empty()) {
        return L"";
    }
    if (copied) {
        DWORD error = 0;
        if (!Tessel::Common::ReplaceFileAtomically(path, bytes, &error)) {
            // Removes whatever was left at the new path, so no partial file stays in the data
            // folder.
            DeleteFileW(path.c_str());
            problem = L"the copy " + path + L" could not be written (error " + std::to_wstring(error) + L")";
            return L"";
        }
        return path;
    }
    const HRESULT written = ShortcutFactory::CreateShortcutToPath(path, item.path);
    if (FAILED(written)) {
        DeleteFileW(path.c_str());
        problem = L"the shortcut " + path + L" could not be written (" + HexCode(written) + L")";
        return L"";
    }
    return path;
}

} // namespace

// Each list holds the user's folder first, then the common one.
Folders FoldersOfThisUser() {
    Folders folders;
    AddKnownFolder(CSIDL_DESKTOPDIRECTORY, folders.desktop);
    AddKnownFolder(CSIDL_COMMON_DESKTOPDIRECTORY, folders.desktop);
    AddKnownFolder(CSIDL_PROGRAMS, folders.programs);
    AddKnownFolder(CSIDL_COMMON_PROGRAMS, folders.programs);
    return folders;
}

std::vector<std::wstring> ListFiles(const std::vector<std::wstring>& folders, int subfolderDepth) {
    std::vector<std::wstring> paths;
    for (const std::wstring& folder : folders) {
        Find(folder, subfolderDepth, paths);
    }
    return paths;
}

// Each pass of the outer loop starts a thread at the first path without a result and collects its
// results one by one. A timeout records that path as unanswered and starts the next pass at the
// path after it.
std::vector<FoundItem> ExamineAll(const std::vector<std::wstring>& paths, const Examiner& examine, unsigned timeoutMs) {
    std::vector<FoundItem> items;
    items.reserve(paths.size());
    // Copied once, and shared by every thread of every pass.
    const auto shared = std::make_shared<const std::vector<std::wstring>>(paths);
    int unanswered = 0;
    while (items.size() < paths.size()) {
        // After MaxUnansweredFiles timeouts, each remaining path gets an unanswered item, one per
        // pass, with no thread started.
        if (unanswered >= MaxUnansweredFiles) {
            items.push_back(Unanswered(paths[items.size()], L"not examined: " + std::to_wstring(unanswered) +
                                                                L" files before it did not answer"));
            continue;
        }
        // A thread of its own examines from here on; the caller waits for one file at a time.
        const auto examination = std::make_shared<Examination>();
        examination->paths = shared;
        const std::size_t from = items.size();
        try {
            // Captures the shared_ptr and a copy of examine by value, so the detached thread owns
            // everything it uses after the caller moves on.
            std::thread([examination, examine, from] {
                // Each thread gets its own COM apartment, because loading a shortcut uses COM.
                // CoUninitialize is called only when the initialisation succeeded.
                const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
                for (std::size_t i = from; i < examination->paths->size(); ++i) {
                    FoundItem item = examine((*examination->paths)[i]);
                    const std::lock_guard<std::mutex> lock(examination->mutex);
                    // Checked under the lock after examine returns, so a result that arrives after
                    // the caller gave up is dropped.
                    if (examination->leftBehind) {
                        break;
                    }
                    examination->done.push_back(std::move(item));
                    examination->changed.notify_all();
                }
                if (SUCCEEDED(com)) {
                    CoUninitialize();
                }
                const std::lock_guard<std::mutex> lock(examination->mutex);
                examination->ended = true;
                examination->changed.notify_all();
            }).detach();
        } catch (const std::system_error&) {
            // No thread to spare: examined here, without a bound.
            for (std::size_t i = from; i < paths.size(); ++i) {
                items.push_back(examine(paths[i]));
            }
            break;
        }
        // The lock is held between waits, so the thread can add results only while the caller is
        // waiting.
        std::unique_lock<std::mutex> lock(examination->mutex);
        for (;;) {
            const std::size_t seen = examination->done.size();
            // wait_for returns false only when the time ran out with no new result and the thread
            // has not ended. Each new result restarts the clock, so the limit applies per file.
            const bool moved = examination->changed.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] {
                return examination->done.size() > seen || examination->ended;
            });
            // Example: with from = 5 and 7 items, done[0] and done[1] are already taken, so
            // copying starts at done[2].
            for (std::size_t i = items.size() - from; i < examination->done.size(); ++i) {
                items.push_back(examination->done[i]);
            }
            // From the caller's side, ended means the thread got through every path: it stops
            // early only after leftBehind is set, and the caller leaves right after setting it.
            if (examination->ended || items.size() == paths.size()) {
                break;
            }
            // On a timeout, the path at items.size() is the one the thread is stuck on.
            if (!moved) {
                examination->leftBehind = true;
                ++unanswered;
                const std::wstring& path = paths[items.size()];
                LOG_ERR("FirstRunFill::ExamineAll", L"No answer within " << timeoutMs << L" ms, left: " << path);
                items.push_back(Unanswered(path, L"it did not answer within " + std::to_wstring(timeoutMs) +
                                                     L" ms (a target on a share that does not answer, or a file "
                                                     L"that cannot be read)"));
                // The outer loop then starts a fresh thread at the next path.
                break;
            }
        }
    }
    return items;
}

// Uses the default ExamineTimeoutMs.
std::vector<FoundItem> FindItems(const std::vector<std::wstring>& folders, int subfolderDepth) {
    return ExamineAll(ListFiles(folders, subfolderDepth), ExamineItem);
}

// An Other file comes back with an empty target and not marked broken.
FoundItem ExamineItem(const std::wstring& path) {
    FoundItem item;
    item.path = path;
    item.kind = FirstRunPlan::KindOf(path);
    switch (item.kind) {
    case ItemKind::Shortcut:
        ExamineShortcut(item);
        break;
    case ItemKind::InternetShortcut:
        ExamineInternetShortcut(item);
        break;
    case ItemKind::Program:
        item.target = path;
        break;
    case ItemKind::Other:
        break;
    }
    return item;
}

// Desktop before programs, and groups without items are left out.
std::vector<const FirstRunPlan::Group*> GroupsToMake(const FirstRunPlan::Plan& plan) {
    std::vector<const FirstRunPlan::Group*> groups;
    for (const FirstRunPlan::Group* group : {&plan.desktop, &plan.programs}) {
        if (!group->items.empty()) {
            groups.push_back(group);
        }
    }
    return groups;
}

Copies WriteCopies(const FirstRunPlan::Plan& plan, const std::wstring& dataFolder) {
    Copies copies;
    for (const FirstRunPlan::Group* group : GroupsToMake(plan)) {
        // An entry is added even when every copy in the group fails, so index g still matches
        // GroupsToMake.
        auto& written = copies.written.emplace_back();
        for (const FoundItem& item : group->items) {
            std::wstring problem;
            std::wstring path = WriteCopy(item, dataFolder, problem);
            if (path.empty()) {
                LOG_ERR("FirstRunFill::AddGroups",
                        L"Not added to \"" << group->name << L"\": " << item.path << L": " << problem);
                copies.failed.push_back({item.path, problem});
                continue;
            }
            // Each pair holds the written path and the display name taken from the user's original
            // file.
            written.emplace_back(std::move(path), FirstRunPlan::NameOf(item.path));
        }
    }
    return copies;
}

// Failures to delete are ignored. Failed items wrote no file, so nothing is listed for them.
void RemoveCopies(const Copies& copies) {
    for (const auto& group : copies.written) {
        for (const auto& file : group) {
            DeleteFileW(file.first.c_str());
        }
    }
}

Outcome AddWrittenGroups(PanelModel& model, const FirstRunPlan::Plan& plan, const Copies& copies,
                         const std::vector<Placement>& placements, const Titles& titles) {
    Outcome outcome;
    outcome.failed = copies.failed;
    const std::vector<const FirstRunPlan::Group*> groups = GroupsToMake(plan);
    // Bounded by both sizes, so a Copies made from a different plan cannot index past either list.
    for (std::size_t g = 0; g < groups.size() && g < copies.written.size(); ++g) {
        const auto& written = copies.written[g];
        if (written.empty()) {
            // An empty card would only be something more for the user to remove.
            LOG_ERR("FirstRunFill::AddGroups", L"Group \"" << groups[g]->name << L"\" not made: no shortcut written");
            continue;
        }
        // A missing placement gives (0, 0) with 0 columns, and 0 columns leaves the setting as it
        // is.
        const Placement place = g < placements.size() ? placements[g] : Placement{};
        LinkGroupModel* group = model.AddGroup(place.x, place.y);
        LinkGroupSettings& settings = group->GetSettings();
        if (place.columns > 0) {
            settings.SetColumn(place.columns);
        }
        settings.SetIsLargeIcon(true);
        settings.SetIsTitleVisible(true);
        settings.SetTitle(groups[g] == &plan.desktop ? titles.desktop : titles.programs);
        for (const auto& [path, name] : written) {
            // The link is keyed by the file-name part of the written path and shows the original
            // file's name.
            group->AppendLink(path.substr(path.find_last_of(L'\\') + 1), path)->SetOwnName(name);
        }
        outcome.shortcuts += written.size();
        LOG_INF("FirstRunFill::AddGroups", L"Group \"" << groups[g]->name << L"\" made at (" << place.x << L", "
                                                       << place.y << L") with " << written.size() << L" shortcuts");
        outcome.groups.push_back(group);
    }
    if (!outcome.groups.empty()) {
        // Only set when a group was made, so a fill that made nothing leaves the model unchanged.
        model.SetChanged();
    }
    return outcome;
}

Outcome AddGroups(PanelModel& model, const FirstRunPlan::Plan& plan, const std::vector<Placement>& placements,
                  const Titles& titles) {
    // The copies go into the model's own data folder, then become groups in the same call.
    return AddWrittenGroups(model, plan, WriteCopies(plan, model.GetDataFolder()), placements, titles);
}

} // namespace FirstRunFill
