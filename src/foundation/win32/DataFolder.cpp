/*
 * Finds where the program keeps its per-user data: the documents folder, or else local application
 * data, or else the temporary folder, plus a subfolder per major.minor version of the running
 * executable. It also offers small path and existence helpers. FolderFiles lists a folder's files
 * once, through NtQueryDirectoryFile, either on a thread its constructor starts or on the first
 * question. It packs all names into one string and indexes them in an open-addressing hash table.
 * Every question first passes Wait, which runs or joins that listing exactly once; after that the
 * shared Found data is only read.
 */
#include "foundation/win32/DataFolder.h"

#include "foundation/logging/Log.h"
#include "foundation/win32/UniqueHandle.h"
#include "foundation/win32/WindowsFileVersionInfoReader.h"

#include <shlobj.h>
#include <windows.h>
#include <winternl.h>

#include <cstddef>
#include <system_error>
#include <utility>

namespace Tessel::Common {

namespace {

// Asks the shell for the folder without creating it (last argument FALSE); a failed call or an
// empty answer gives an empty string, which callers treat as unknown.
std::wstring SpecialFolder(int csidl) {
    wchar_t buffer[MAX_PATH] = {};
    if (SHGetSpecialFolderPathW(nullptr, buffer, csidl, FALSE) && buffer[0] != L'\0') {
        return buffer;
    }
    return {};
}

// Both separators count, so paths written with "/" are trimmed and split the same way as those
// with "\".
bool IsDelimiter(wchar_t c) {
    return c == L'\\' || c == L'/';
}

} // namespace

std::wstring GetDocumentsFolder() {
    std::wstring folder = SpecialFolder(CSIDL_PERSONAL);
    if (folder.empty()) {
        folder = SpecialFolder(CSIDL_LOCAL_APPDATA);
    }
    if (folder.empty()) {
        // GetTempPathW returns the length without the terminator, or the size it needs when the
        // buffer is too small; a result above MAX_PATH is therefore a refusal, and folder stays
        // empty.
        wchar_t buffer[MAX_PATH + 1] = {};
        const DWORD length = GetTempPathW(MAX_PATH + 1, buffer);
        if (length > 0 && length <= MAX_PATH) {
            folder.assign(buffer, length);
            // The temporary path ends in a separator, which is dropped except from a root such as
            // "C:\" (3 characters), which needs it to name the root.
            while (folder.size() > 3 && IsDelimiter(folder.back())) {
                folder.pop_back();
            }
        }
    }
    return folder;
}

// An empty folder yields the bare name, and a folder already ending in a separator gets no second
// one: "C:\" and "a" give "C:\a", while "C:\d" and "a" give "C:\d\a".
std::wstring JoinPath(const std::wstring& folder, const std::wstring& name) {
    if (folder.empty()) {
        return name;
    }
    if (IsDelimiter(folder.back())) {
        return folder + name;
    }
    return folder + L"\\" + name;
}

// Only major and minor enter the path: "D:\Docs" with version 2.5 gives "D:\Docs\Tilebay\2.5".
std::wstring MakeDataFolderPath(const std::wstring& documentsFolder, const FileVersion& version) {
    return JoinPath(JoinPath(documentsFolder, L"Tilebay"),
                    std::to_wstring(version.major) + L"." + std::to_wstring(version.minor));
}

std::wstring GetProgramFilePath() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        // When the buffer is too small, GetModuleFileNameW fills it with a truncated path and
        // returns its size, so only a length below the size proves the whole path came back;
        // otherwise the buffer doubles (260, 520, 1040, ...) and the call repeats.
        const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0) {
            return {};
        }
        if (length < path.size()) {
            path.resize(length);
            return path;
        }
        path.resize(path.size() * 2);
    }
}

FileVersion ReadProgramFileVersion() {
    FileVersion version;
    WindowsFileVersionInfoReader reader;
    // The reader's result is not checked: version is returned as the reader left it.
    reader.ReadVersion(GetProgramFilePath(), version);
    return version;
}

std::wstring GetDataFolderPath() {
    return MakeDataFolderPath(GetDocumentsFolder(), ReadProgramFileVersion());
}

// An empty path is answered false without asking the system.
bool PathExists(const std::wstring& path) {
    return !path.empty() && GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

bool FileExists(const std::wstring& path) {
    const DWORD attributes = path.empty() ? INVALID_FILE_ATTRIBUTES : GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

// The folder is also copied into Found, so the listing thread reads only what it shares through
// the shared_ptr and never this object. With no folder, or with Listing::WhenAsked, no thread
// starts and Wait lists on first use.
FolderFiles::FolderFiles(std::wstring folder, Listing listing)
    : mFolder(std::move(folder)), mFound(std::make_shared<Found>()) {
    mFound->folder = mFolder;
    if (mFolder.empty() || listing == Listing::WhenAsked) {
        return;
    }
    try {
        // The lambda holds its own shared_ptr to Found, so Found lives until both this object and
        // the thread are done; ended is set only after List has written everything.
        mLister = std::thread([found = mFound] {
            List(*found);
            found->ended = true;
        });
    } catch (const std::system_error&) {
        // No thread to spare: the folder is listed when first asked.
    }
}

FolderFiles::~FolderFiles() {
    // Setting limit to 0 makes the listing stop at its next entry check, so a long listing ends
    // early instead of being waited out.
    mFound->limit = 0;
    if (!mLister.joinable()) {
        return;
    }
    // A listing ends at its next batch of entries; one the system holds up is left to end on its
    // own, with what it found, so that no end of the program waits for a share that does not answer.
    const ULONGLONG until = GetTickCount64() + FolderListingEndWaitMs;
    // Polls every 5 ms rather than calling join, because join cannot time out.
    while (!mFound->ended && GetTickCount64() < until) {
        Sleep(5);
    }
    if (mFound->ended) {
        mLister.join();
    } else {
        LOG_ERR("FolderFiles", L"The listing of " << mFolder << L" did not end in " << FolderListingEndWaitMs
                                                  << L" ms; it is left to end on its own");
        mLister.detach();
    }
}

// Takes effect at the listing's next entry check, so a listing already past maxListed entries
// stops there; after Wait the listing is done and this changes nothing.
void FolderFiles::LimitTo(std::size_t maxListed) {
    mFound->limit = maxListed;
}

namespace {

// Folds each character into the hash with an xor and a multiplication. Case matters, so "A.ini"
// and "a.ini" hash differently.
std::size_t HashName(std::wstring_view name) {
    std::size_t hash = 14695981039346656037ull;
    for (const wchar_t c : name) {
        hash = (hash ^ static_cast<std::size_t>(c)) * 1099511628211ull;
    }
    return hash;
}

// Joins the two 32-bit halves into the single 100-ns count that the listing's LastWriteTime
// carries, so stamps from StampOfFile and from the listing compare directly.
std::uint64_t FileTimeValue(const FILETIME& time) {
    return (static_cast<std::uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
}

// The listing asks the system for whole buffers of directory entries at a time. Under Wine this
// lists 10,000 files in about 46 ms, where FindFirstFileExW and FindNextFileW take 56 - 60 ms:
// the find functions also make each entry's short name and hand the entries over one by one.
using QueryDirectoryFile = NTSTATUS(NTAPI*)(HANDLE file, HANDLE event, PIO_APC_ROUTINE apcRoutine, PVOID apcContext,
                                            PIO_STATUS_BLOCK ioStatus, PVOID buffer, ULONG length,
                                            FILE_INFORMATION_CLASS informationClass, BOOLEAN returnSingleEntry,
                                            PUNICODE_STRING fileName, BOOLEAN restartScan);

QueryDirectoryFile DirectoryQuery() {
    // Resolved once, through a function-local static whose initialisation C++ makes thread-safe; a
    // null result means the export is absent.
    static const auto query = reinterpret_cast<QueryDirectoryFile>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "NtQueryDirectoryFile")));
    return query;
}

// Room for a few hundred entries of the longest names per call.
constexpr ULONG ListingBufferBytes = 64 * 1024;

// STATUS_NO_MORE_FILES, which windows.h does not define.
constexpr NTSTATUS NoMoreFiles = static_cast<NTSTATUS>(0x80000006L);

} // namespace

// Fills found.names, found.listed and found.index. Each Listed records where its name starts in
// names, so all names share one allocation.
void FolderFiles::List(Found& found) {
    const QueryDirectoryFile query = DirectoryQuery();
    if (query == nullptr) {
        // Nothing listed: every name is then checked on its own.
        return;
    }
    // FILE_FLAG_BACKUP_SEMANTICS is what lets CreateFileW open a folder; sharing read, write and
    // delete leaves others free to change the folder while it is listed.
    const UniqueFileHandle folder(CreateFileW(found.folder.c_str(), FILE_LIST_DIRECTORY,
                                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                              OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (!folder) {
        return;
    }
    // 8-byte aligned, as the entries' fields are.
    std::vector<std::uint64_t> buffer(ListingBufferBytes / sizeof(std::uint64_t));
    std::size_t listed = 0;
    // The first call passes restartScan TRUE so the scan starts at the folder's first entry; later
    // calls go on where the last buffer ended.
    bool first = true;
    while (listed < found.limit.load(std::memory_order_relaxed)) {
        IO_STATUS_BLOCK status{};
        // Ends with STATUS_NO_MORE_FILES, a warning, or an error: all stop the listing, and only
        // the first means that it saw the whole folder.
        const NTSTATUS result =
            query(folder.Get(), nullptr, nullptr, nullptr, &status, buffer.data(), ListingBufferBytes,
                  FileDirectoryInformation, FALSE, nullptr, first ? TRUE : FALSE);
        if (result == NoMoreFiles) {
            found.listedWholeFolder = true;
        }
        // Any status other than 0 (success) ends the loop, so a partial listing keeps what it
        // gathered but leaves listedWholeFolder false.
        if (result != 0 || status.Information == 0) {
            break;
        }
        first = false;
        const auto* bytes = reinterpret_cast<const unsigned char*>(buffer.data());
        for (std::size_t offset = 0;;) {
            const auto* entry = reinterpret_cast<const FILE_DIRECTORY_INFORMATION*>(bytes + offset);
            // Stops at a name that would run past the bytes the call reported.
            if (offset + offsetof(FILE_DIRECTORY_INFORMATION, FileName) + entry->FileNameLength > status.Information) {
                break;
            }
            // Folders, among them "." and "..", are not recorded but still count toward the limit
            // below, so LimitTo bounds the entries seen, not the files kept.
            if ((entry->FileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
                const std::wstring_view name(entry->FileName, entry->FileNameLength / sizeof(wchar_t));
                found.listed.push_back(Listed{found.names.size(), name.size(),
                                              Stamp{static_cast<std::uint64_t>(entry->EndOfFile.QuadPart),
                                                    static_cast<std::uint64_t>(entry->LastWriteTime.QuadPart)}});
                found.names.append(name);
            }
            // NextEntryOffset 0 marks the buffer's last entry; the offset check keeps the next
            // entry inside the returned bytes.
            if (++listed >= found.limit.load(std::memory_order_relaxed) || entry->NextEntryOffset == 0 ||
                offset + entry->NextEntryOffset >= status.Information) {
                break;
            }
            offset += entry->NextEntryOffset;
        }
    }

    // A table at most half full, so that a look-up probes a slot or two.
    std::size_t slots = 16;
    // Slots stay a power of two so that & (slots - 1) works as a modulo. For example, 20 files
    // give 16, then 32, then 64 slots, since 32 is still below 40.
    while (slots < 2 * found.listed.size()) {
        slots *= 2;
    }
    // Even an empty listing gets 16 free slots, so Find probes once and misses; index stays empty
    // only when List returned early or never ran.
    found.index.assign(slots, 0);
    for (std::size_t i = 0; i < found.listed.size(); ++i) {
        const std::wstring_view name(found.names.data() + found.listed[i].nameStart, found.listed[i].nameLength);
        std::size_t slot = HashName(name) & (slots - 1);
        // Linear probing: a taken slot sends the entry to the next one, wrapping at the end, and
        // the half-full table always leaves a free slot.
        while (found.index[slot] != 0) {
            slot = (slot + 1) & (slots - 1);
        }
        // Stored as position + 1 so that 0 can mark a free slot.
        found.index[slot] = static_cast<std::uint32_t>(i + 1);
    }
}

FolderFiles::Stamp StampOfFile(const std::wstring& path) {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    // A file that cannot be queried gives a stamp of size 0 and time 0.
    if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)) {
        return {};
    }
    return {(static_cast<std::uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow,
            FileTimeValue(data.ftLastWriteTime)};
}

void FolderFiles::Wait() const {
    // call_once runs the body once even when several threads ask at the same time, and holds the
    // others until it ends. When the constructor started no thread (WhenAsked, or no thread could
    // be made), the listing runs here on the caller's thread.
    std::call_once(mWaited, [this] {
        if (mLister.joinable()) {
            mLister.join();
        } else if (!mFolder.empty()) {
            // Only the listing writes what it found, and only here or on its thread.
            List(*mFound);
        }
    });
}

const FolderFiles::Listed* FolderFiles::Find(std::wstring_view name) const {
    Wait();
    const Found& found = *mFound;
    if (found.index.empty()) {
        return nullptr;
    }
    const std::size_t mask = found.index.size() - 1;
    // A free slot ends the search: there are no removals, and every name sits at or after its hash
    // slot with no gap before it.
    for (std::size_t slot = HashName(name) & mask; found.index[slot] != 0; slot = (slot + 1) & mask) {
        const Listed& listed = found.listed[found.index[slot] - 1];
        if (std::wstring_view(found.names.data() + listed.nameStart, listed.nameLength) == name) {
            return &listed;
        }
    }
    return nullptr;
}

bool FolderFiles::Exists(std::wstring_view name) const {
    // A name missing from the listing is checked on disk directly, whether because of case, a
    // short name, a limit, a failed listing or a file made since.
    return Find(name) != nullptr || FileExists(JoinPath(mFolder, std::wstring(name)));
}

// Unlike Exists, this does not fall back to the disk: a name the listing did not show gives false,
// and stamp is left untouched.
bool FolderFiles::ListedStamp(std::wstring_view name, Stamp& stamp) const {
    const Listed* listed = Find(name);
    if (listed == nullptr) {
        return false;
    }
    stamp = listed->stamp;
    return true;
}

std::vector<std::wstring> FolderFiles::FilesStartingWith(const std::wstring& prefix) const {
    Wait();
    const Found& found = *mFound;
    // A listing cut short by LimitTo or an error, or a folder that could not be opened, cannot
    // answer for names it did not see, so the folder is searched instead.
    if (!found.listedWholeFolder) {
        return SearchFilesStartingWith(mFolder, prefix);
    }
    std::vector<std::wstring> names;
    for (const Listed& listed : found.listed) {
        // With TRUE, CompareStringOrdinal ignores case, and it compares only the name's first
        // prefix.size() characters; the length check keeps that read inside the name.
        if (listed.nameLength >= prefix.size() &&
            CompareStringOrdinal(found.names.data() + listed.nameStart, static_cast<int>(prefix.size()), prefix.data(),
                                 static_cast<int>(prefix.size()), TRUE) == CSTR_EQUAL) {
            names.emplace_back(found.names.data() + listed.nameStart, listed.nameLength);
        }
    }
    return names;
}

std::vector<std::wstring> SearchFilesStartingWith(const std::wstring& folder, const std::wstring& prefix) {
    std::vector<std::wstring> names;
    WIN32_FIND_DATAW found{};
    // The pattern prefix + "*" lets the system filter the names; no match or a missing folder
    // makes FindFirstFileW fail and returns an empty list.
    const UniqueFindHandle search(FindFirstFileW(JoinPath(folder, prefix + L"*").c_str(), &found));
    if (!search) {
        return names;
    }
    do {
        if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
            names.emplace_back(found.cFileName);
        }
    } while (FindNextFileW(search.Get(), &found));
    return names;
}

bool DirectoryExists(const std::wstring& path) {
    const DWORD attributes = path.empty() ? INVALID_FILE_ATTRIBUTES : GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// Trailing separators are trimmed, but "C:\" keeps its own. For example, "C:\a\b\" becomes
// "C:\a\b". If "C:\a" is missing, the recursive call creates it first (its parent "C:" is a root
// and is left alone), and then "C:\a\b" is created.
bool ForceDirectories(const std::wstring& path) {
    std::wstring folder = path;
    while (folder.size() > 3 && IsDelimiter(folder.back())) {
        folder.pop_back();
    }
    if (folder.empty()) {
        return false;
    }
    if (DirectoryExists(folder)) {
        return true;
    }
    const std::size_t split = folder.find_last_of(L"\\/");
    if (split != std::wstring::npos && split > 0) {
        const std::wstring parent = folder.substr(0, split);
        // "C:" and "\\server\share" are roots: they exist or they don't, nothing to create.
        if (!(parent.size() == 2 && parent[1] == L':') && !DirectoryExists(parent)) {
            // The recursive result is ignored: if the parent could not be made, CreateDirectoryW
            // below fails for this folder too.
            ForceDirectories(parent);
        }
    }
    // CreateDirectoryW fails when the folder already exists, for instance when another process
    // made it meanwhile, so success is judged by whether the folder exists now.
    return CreateDirectoryW(folder.c_str(), nullptr) || DirectoryExists(folder);
}

} // namespace Tessel::Common
