#include "model/WindowsFileStore.h"

#include "foundation/logging/Log.h"
#include "foundation/win32/AtomicFile.h"
#include "foundation/win32/DataFolder.h"
#include "foundation/win32/IniFile.h"
#include "foundation/win32/UniqueHandle.h"

#include <windows.h>

#include <algorithm>

using namespace Tessel::Common;

namespace {

// Where the system resolves path to, links followed, without the "\\?\" mark: "C:\a\b" or
// "\\server\share\b". Empty when it cannot be opened.
std::wstring ResolvedPath(const std::wstring& path) {
    const UniqueFileHandle handle(CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES,
                                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                              OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (!handle) {
        return {};
    }
    std::wstring resolved(MAX_PATH, L'\0');
    for (int attempt = 0; attempt < 2; ++attempt) {
        const DWORD length =
            GetFinalPathNameByHandleW(handle.Get(), resolved.data(), static_cast<DWORD>(resolved.size()), 0);
        if (length == 0) {
            return {};
        }
        if (length < resolved.size()) {
            resolved.resize(length);
            break;
        }
        resolved.assign(length + 1, L'\0');
    }
    if (resolved.compare(0, 8, L"\\\\?\\UNC\\") == 0) {
        return L"\\" + resolved.substr(7);
    }
    return resolved.compare(0, 4, L"\\\\?\\") == 0 ? resolved.substr(4) : resolved;
}

bool SameText(const std::wstring& a, const std::wstring& b) {
    return a.size() == b.size() && CompareStringOrdinal(a.c_str(), static_cast<int>(a.size()), b.c_str(),
                                                        static_cast<int>(b.size()), TRUE) == CSTR_EQUAL;
}

// Whether the entry name of a folder (which the system resolves to folderResolved) leads
// elsewhere: a reparse point, or a place that resolves other than to the folder's own entry (a
// link that the file system itself made, which some systems do not mark).
bool LeadsElsewhere(const std::wstring& folderResolved, const std::wstring& name, DWORD attributes) {
    if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
        return true;
    }
    if (folderResolved.empty()) {
        return true;
    }
    const std::wstring resolved = ResolvedPath(JoinPath(folderResolved, name));
    const std::wstring expected =
        folderResolved.back() == L'\\' ? folderResolved + name : folderResolved + L"\\" + name;
    return !SameText(resolved, expected);
}

// The folder path stands in, and the name it has there.
void SplitPath(const std::wstring& path, std::wstring& folder, std::wstring& name) {
    std::wstring trimmed = path;
    while (trimmed.size() > 3 && (trimmed.back() == L'\\' || trimmed.back() == L'/')) {
        trimmed.pop_back();
    }
    const std::size_t cut = trimmed.find_last_of(L"\\/");
    folder = cut == std::wstring::npos ? std::wstring() : trimmed.substr(0, cut);
    name = cut == std::wstring::npos ? trimmed : trimmed.substr(cut + 1);
}

// Removes the link at path itself where the system does that without touching what it leads to:
// a junction or a symbolic link the system marks as such. A link it does not mark is left (some
// systems remove the target in its place); the log says so either way.
bool RemoveLinkItself(const std::wstring& path) {
    WIN32_FIND_DATAW found{};
    const UniqueFindHandle search(FindFirstFileW(path.c_str(), &found));
    const bool marked =
        search && (found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 &&
        (found.dwReserved0 == IO_REPARSE_TAG_MOUNT_POINT || found.dwReserved0 == IO_REPARSE_TAG_SYMLINK);
    if (marked) {
        const bool folder = (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
        if (folder ? RemoveDirectoryW(path.c_str()) : DeleteFileW(path.c_str())) {
            LOG_INF("WindowsFileStore::RemoveTree", L"Removed a link, and nothing it leads to: " << path);
            return true;
        }
    }
    LOG_ERR("WindowsFileStore::RemoveTree", L"A link is left where it is, and what it leads to untouched: "
                                                << path << L" (error " << GetLastError() << L")");
    return false;
}

} // namespace

std::vector<IFileStore::Entry> WindowsFileStore::List(const std::wstring& folder) {
    std::vector<Entry> entries;
    WIN32_FIND_DATAW found{};
    const UniqueFindHandle search(FindFirstFileW(JoinPath(folder, L"*").c_str(), &found));
    if (!search) {
        return entries;
    }
    do {
        const std::wstring name = found.cFileName;
        if (name == L"." || name == L"..") {
            continue;
        }
        const bool isFolder = (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
        Entry entry{name, isFolder,
                    isFolder ? 0 : (static_cast<std::uint64_t>(found.nFileSizeHigh) << 32) | found.nFileSizeLow};
        entry.isLink = (found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
        entries.push_back(std::move(entry));
    } while (FindNextFileW(search.Get(), &found));
    return entries;
}

bool WindowsFileStore::IsFile(const std::wstring& path) {
    return FileExists(path);
}

bool WindowsFileStore::IsFolder(const std::wstring& path) {
    return DirectoryExists(path);
}

bool WindowsFileStore::IsLink(const std::wstring& path) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        return false;
    }
    std::wstring parent;
    std::wstring name;
    SplitPath(path, parent, name);
    return LeadsElsewhere(ResolvedPath(parent), name, attributes);
}

bool WindowsFileStore::Read(const std::wstring& path, std::uint64_t maxSize, std::string& bytes) {
    DWORD error = 0;
    const UniqueFileHandle file = OpenFileForReading(path, error);
    if (!file) {
        return false;
    }
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(file.Get(), &size) || size.QuadPart < 0 || static_cast<std::uint64_t>(size.QuadPart) > maxSize) {
        return false;
    }
    bytes.assign(static_cast<std::size_t>(size.QuadPart), '\0');
    std::size_t done = 0;
    while (done < bytes.size()) {
        DWORD read = 0;
        const DWORD want = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - done, 1u << 20));
        if (!ReadFile(file.Get(), bytes.data() + done, want, &read, nullptr) || read == 0) {
            bytes.clear();
            return false;
        }
        done += read;
    }
    return true;
}

bool WindowsFileStore::Write(const std::wstring& path, std::string_view bytes) {
    return ReplaceFileAtomically(path, bytes);
}

bool WindowsFileStore::Remove(const std::wstring& path) {
    return DeleteFileW(path.c_str()) != FALSE;
}

bool WindowsFileStore::MakeFolder(const std::wstring& path) {
    return ForceDirectories(path);
}

bool WindowsFileStore::RenameFolder(const std::wstring& from, const std::wstring& to) {
    return MoveFileExW(from.c_str(), to.c_str(), 0) != FALSE;
}

bool WindowsFileStore::RemoveTree(const std::wstring& path) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        return !PathExists(path);
    }
    // What the path itself is comes first: a link is never descended.
    if (IsLink(path)) {
        return RemoveLinkItself(path);
    }
    const std::wstring resolved = ResolvedPath(path);
    bool whole = true;
    for (const Entry& entry : List(path)) {
        const std::wstring child = JoinPath(path, entry.name);
        // A file that leads elsewhere is left as well: removing it removes its target on some
        // systems.
        if (entry.isLink || LeadsElsewhere(resolved, entry.name, GetFileAttributesW(child.c_str()))) {
            whole = RemoveLinkItself(child) && whole;
        } else if (entry.isFolder) {
            whole = RemoveTree(child) && whole;
        } else {
            SetFileAttributesW(child.c_str(), FILE_ATTRIBUTE_NORMAL);
            DeleteFileW(child.c_str());
        }
    }
    RemoveDirectoryW(path.c_str());
    return whole && !PathExists(path);
}

std::wstring WindowsFileStore::DecodeText(std::string_view bytes) {
    return IniFile::Decode(bytes);
}
