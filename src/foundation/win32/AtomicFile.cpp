/*
 * Writes files so that the target's name only moves over to new content once that content is fully
 * written, flushed and closed. Bytes or a copied file go first into a temporary beside the target,
 * which is then renamed over it with write-through, retrying while another program briefly holds
 * the target. Reads go through a shared open that retries on sharing violations. KeepCopyBeside
 * saves the current file under the first free numbered name. RemoveLeftoverTemporaryFiles deletes
 * temporaries that a cut-short write left beside a file. Every failure is logged and its system
 * error code is passed back through an optional out parameter.
 */
#include "foundation/win32/AtomicFile.h"

#include "foundation/logging/Log.h"
#include "foundation/win32/DataFolder.h"
#include "foundation/win32/UniqueHandle.h"

#include <algorithm>
#include <cstdint>
#include <string>

namespace Tessel::Common {

namespace {

// Sleeps happen only between attempts, so ten attempts 100 ms apart wait at most 900 ms for a held
// target before giving up.
constexpr int RenameAttempts = 10;
constexpr DWORD RenameRetryDelayMs = 100;
// The same budget for opening: nine waits of 100 ms, and only while the open fails with a sharing
// violation.
constexpr int OpenAttempts = 10;
constexpr DWORD OpenRetryDelayMs = 100;
// The names tried are path+suffix, then path+suffix followed by 1 up to 99.
constexpr int MaxKeptCopies = 100;

// These codes are taken as a momentary hold by another program; any other error ends the rename
// retries at once.
bool IsTransientRenameError(DWORD code) {
    return code == ERROR_ACCESS_DENIED || code == ERROR_SHARING_VIOLATION || code == ERROR_LOCK_VIOLATION;
}

// Writes in chunks of at most 2^30 bytes so each size fits a DWORD. A call that reports 0 bytes
// written counts as failure, so the loop cannot spin. Empty input returns true without writing.
bool WriteAll(HANDLE file, std::string_view bytes) {
    while (!bytes.empty()) {
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1u << 30));
        DWORD written = 0;
        if (!WriteFile(file, bytes.data(), chunk, &written, nullptr) || written == 0) {
            return false;
        }
        bytes.remove_prefix(written);
    }
    return true;
}

// Gives the finished temporary file the target's name, trying again while another program holds
// the target for a moment.
bool RenameInPlace(const std::wstring& temporary, const std::wstring& target, bool replace, DWORD& code) {
    // With write-through, MoveFileExW returns only after the move is on disk. Without replace, an
    // existing target fails with a code that is not retried.
    const DWORD flags = MOVEFILE_WRITE_THROUGH | (replace ? MOVEFILE_REPLACE_EXISTING : 0);
    code = ERROR_SUCCESS;
    for (int attempt = 1; attempt <= RenameAttempts; ++attempt) {
        if (MoveFileExW(temporary.c_str(), target.c_str(), flags)) {
            return true;
        }
        code = GetLastError();
        // The last attempt breaks without sleeping, and code keeps the last error for the caller.
        if (!IsTransientRenameError(code) || attempt == RenameAttempts) {
            break;
        }
        Sleep(RenameRetryDelayMs);
    }
    return false;
}

bool EqualsIgnoringCase(std::wstring_view a, std::wstring_view b) {
    return a.size() == b.size() && CompareStringOrdinal(a.data(), static_cast<int>(a.size()), b.data(),
                                                        static_cast<int>(b.size()), TRUE) == CSTR_EQUAL;
}

// Whether rest (a name less the file's name and ".tmp") is one of the suffixes, or a suffix with
// the number of a further copy.
bool IsTemporarySuffix(std::wstring_view rest, std::initializer_list<std::wstring_view> suffixes) {
    // An empty rest is the name plus ".tmp" alone, the fixed temporary that ReplaceFileAtomically
    // and CopyFileAtomically use.
    if (rest.empty()) {
        return true;
    }
    for (const std::wstring_view suffix : suffixes) {
        if (rest.size() < suffix.size() || !EqualsIgnoringCase(rest.substr(0, suffix.size()), suffix)) {
            continue;
        }
        const std::wstring_view number = rest.substr(suffix.size());
        // The number may be empty, so with suffix ".bak", both ".bak" and ".bak3" match, but
        // ".bak3x" does not.
        if (std::all_of(number.begin(), number.end(), [](wchar_t c) { return c >= L'0' && c <= L'9'; })) {
            return true;
        }
    }
    return false;
}

} // namespace

// Shares read, write and delete, so other programs can keep writing or renaming the file while it
// is read. Only ERROR_SHARING_VIOLATION is retried, and the loop leaves only through the return.
UniqueFileHandle OpenFileForReading(const std::wstring& path, DWORD& error) {
    for (int attempt = 1;; ++attempt) {
        UniqueFileHandle file(CreateFileW(path.c_str(), GENERIC_READ,
                                          FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                          OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
        error = file ? ERROR_SUCCESS : GetLastError();
        if (file || error != ERROR_SHARING_VIOLATION || attempt == OpenAttempts) {
            return file;
        }
        Sleep(OpenRetryDelayMs);
    }
}

bool FileHoldsBytes(const std::wstring& path, std::string_view bytes) {
    DWORD error = ERROR_SUCCESS;
    const UniqueFileHandle file = OpenFileForReading(path, error);
    LARGE_INTEGER size{};
    // The size is compared first, so a file of another length fails without being read.
    if (!file || !GetFileSizeEx(file.Get(), &size) || static_cast<std::uint64_t>(size.QuadPart) != bytes.size()) {
        return false;
    }
    // The buffer is at most 64 KiB and is empty when no bytes are expected, in which case an empty
    // file gives true. A read of 0 bytes before everything is compared means the file shrank,
    // which gives false.
    std::string buffer(std::min<std::size_t>(bytes.size(), 64 * 1024), '\0');
    while (!bytes.empty()) {
        DWORD read = 0;
        const DWORD chunk = static_cast<DWORD>(std::min(buffer.size(), bytes.size()));
        if (!ReadFile(file.Get(), buffer.data(), chunk, &read, nullptr) || read == 0 ||
            bytes.substr(0, read) != std::string_view(buffer.data(), read)) {
            return false;
        }
        bytes.remove_prefix(read);
    }
    return true;
}

namespace {

// The temporary file of a replace, created and opened for writing: at path + ".tmp" (made anew
// when a file stands there) or, with unique, at a name no file had, made exclusively. Empty
// handle on failure, with the system's error code in error.
UniqueFileHandle CreateTemporary(const std::wstring& path, bool unique, std::wstring& temporary, DWORD& error) {
    // The fixed name is made with CREATE_ALWAYS, so a leftover from an earlier cut-short write is
    // overwritten. Share mode 0 keeps others out while it is written.
    if (!unique) {
        temporary = path + L".tmp";
        UniqueFileHandle file(
            CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
        error = file ? ERROR_SUCCESS : GetLastError();
        return file;
    }
    // The static counter is raised with InterlockedIncrement, so calls in the same process, on any
    // thread, mix in distinct values. The process id and the performance counter separate
    // processes and moments.
    static LONG counter = 0;
    for (int attempt = 0; attempt < 100; ++attempt) {
        LARGE_INTEGER now{};
        QueryPerformanceCounter(&now);
        const unsigned long long mark = (static_cast<unsigned long long>(GetCurrentProcessId()) << 40) ^
                                        static_cast<unsigned long long>(now.QuadPart) ^
                                        (static_cast<unsigned long long>(InterlockedIncrement(&counter)) << 20);
        // Sixteen hex digits, most significant first. For example, mark 0x1F gives
        // "000000000000001f", so the temporary is path + ".000000000000001f.tmp".
        std::wstring hex(16, L'0');
        for (int i = 0; i < 16; ++i) {
            hex[15 - i] = L"0123456789abcdef"[(mark >> (4 * i)) & 0xF];
        }
        temporary = path + L"." + hex + L".tmp";
        UniqueFileHandle file(
            CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
        error = file ? ERROR_SUCCESS : GetLastError();
        // Only a name clash is retried. After 100 clashes the handle is empty and error holds the
        // last clash code.
        if (file || (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS)) {
            return file;
        }
    }
    return UniqueFileHandle();
}

bool ReplaceThroughTemporary(const std::wstring& path, std::string_view bytes, bool unique, DWORD* error) {
    std::wstring temporary;
    // The temporary is deleted only once it has been created here, never when creation failed.
    const auto fail = [&](const wchar_t* step, DWORD code, bool removeTemporary) {
        if (removeTemporary) {
            DeleteFileW(temporary.c_str());
        }
        LOG_ERR("ReplaceFileAtomically", step << L" failed for " << path << L" (error " << code << L")");
        if (error != nullptr) {
            *error = code;
        }
        return false;
    };

    // A missing target passes this check, so the rename simply creates the file.
    const DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0) {
        // A read-only file is the user's wish to keep it as it is. Checked here, because a rename
        // over it is refused by some systems and allowed by others.
        return fail(L"Replacing the read-only file", ERROR_ACCESS_DENIED, false);
    }
    DWORD created = ERROR_SUCCESS;
    UniqueFileHandle file = CreateTemporary(path, unique, temporary, created);
    if (!file) {
        // Whatever stands at that name (a folder, a file someone holds) is not ours to remove.
        return fail(L"Creating the temporary file", created, false);
    }
    if (!WriteAll(file.Get(), bytes)) {
        // The error is read before Reset, since closing may change it. The handle is closed before
        // fail, because a file opened with share mode 0 cannot be deleted while open.
        const DWORD code = GetLastError();
        file.Reset();
        return fail(L"Writing the temporary file", code, true);
    }
    // The flush puts the content on disk before the rename points the target's name at it.
    if (!FlushFileBuffers(file.Get())) {
        const DWORD code = GetLastError();
        file.Reset();
        return fail(L"Flushing the temporary file", code, true);
    }
    // A failed close also counts as failure, and the temporary is removed.
    if (!file.Reset()) {
        return fail(L"Closing the temporary file", GetLastError(), true);
    }

    DWORD code = ERROR_SUCCESS;
    if (RenameInPlace(temporary, path, true, code)) {
        return true;
    }
    return fail(L"Replacing the file", code, true);
}

} // namespace

bool ReplaceFileAtomically(const std::wstring& path, std::string_view bytes, DWORD* error) {
    return ReplaceThroughTemporary(path, bytes, false, error);
}

bool ReplaceFileAtomicallyWithOwnTemporary(const std::wstring& path, std::string_view bytes, DWORD* error) {
    return ReplaceThroughTemporary(path, bytes, true, error);
}

// The temporary is always target + ".tmp". With replace false, an existing target makes the final
// rename fail and leaves the target as it was.
bool CopyFileAtomically(const std::wstring& source, const std::wstring& target, bool replace, DWORD* error) {
    const std::wstring temporary = target + L".tmp";
    const auto fail = [&](const wchar_t* step, DWORD code, bool removeTemporary) {
        if (removeTemporary) {
            DeleteFileW(temporary.c_str());
        }
        LOG_ERR("CopyFileAtomically",
                step << L" failed for a copy of " << source << L" as " << target << L" (error " << code << L")");
        if (error != nullptr) {
            *error = code;
        }
        return false;
    };

    DWORD code = ERROR_SUCCESS;
    const UniqueFileHandle from = OpenFileForReading(source, code);
    if (!from) {
        return fail(L"Opening the file", code, false);
    }
    UniqueFileHandle to(
        CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!to) {
        return fail(L"Creating the temporary file", GetLastError(), false);
    }
    // Copies through a 64 KiB buffer until ReadFile reports 0 bytes, which is the end of the
    // source.
    std::string buffer(64 * 1024, '\0');
    for (;;) {
        DWORD read = 0;
        if (!ReadFile(from.Get(), buffer.data(), static_cast<DWORD>(buffer.size()), &read, nullptr)) {
            code = GetLastError();
            to.Reset();
            return fail(L"Reading the file", code, true);
        }
        if (read == 0) {
            break;
        }
        if (!WriteAll(to.Get(), std::string_view(buffer.data(), read))) {
            code = GetLastError();
            to.Reset();
            return fail(L"Writing the temporary file", code, true);
        }
    }
    if (!FlushFileBuffers(to.Get())) {
        code = GetLastError();
        to.Reset();
        return fail(L"Flushing the temporary file", code, true);
    }
    if (!to.Reset()) {
        return fail(L"Closing the temporary file", GetLastError(), true);
    }
    if (RenameInPlace(temporary, target, replace, code)) {
        return true;
    }
    return fail(L"Naming the copy", code, true);
}

bool KeepCopyBeside(const std::wstring& path, const std::wstring& suffix, std::wstring& copy) {
    copy.clear();
    // A missing original gives true with copy empty: there is nothing to keep.
    if (GetFileAttributesW(path.c_str()) == INVALID_FILE_ATTRIBUTES) {
        return true;
    }
    // For path "a.ini" and suffix ".bak", when "a.ini.bak" exists, the copy becomes "a.ini.bak1".
    for (int n = 0; n < MaxKeptCopies; ++n) {
        const std::wstring name = path + suffix + (n == 0 ? std::wstring() : std::to_wstring(n));
        if (GetFileAttributesW(name.c_str()) != INVALID_FILE_ATTRIBUTES) {
            continue;
        }
        DWORD code = ERROR_SUCCESS;
        // The copy is made without replace, so a name taken between the check and the rename fails
        // with an exists code and the next number is tried.
        if (CopyFileAtomically(path, name, false, &code)) {
            copy = name;
            return true;
        }
        // The original vanished after the first check, which is treated like an original that was
        // never there.
        if (code == ERROR_FILE_NOT_FOUND) {
            return true;
        }
        if (code != ERROR_ALREADY_EXISTS && code != ERROR_FILE_EXISTS) {
            return false;
        }
    }
    LOG_ERR("KeepCopyBeside", L"No free name for another copy of " << path << L" as " << path + suffix << L"<n>");
    return false;
}

int RemoveLeftoverTemporaryFiles(const std::wstring& path, std::initializer_list<std::wstring_view> suffixes) {
    const std::size_t slash = path.find_last_of(L"\\/");
    // Here the folder has no trailing separator; it and the bare file name are passed to
    // SearchFilesStartingWith, whose result is handed on.
    const std::wstring folder = slash == std::wstring::npos ? std::wstring() : path.substr(0, slash);
    const std::wstring name = slash == std::wstring::npos ? path : path.substr(slash + 1);
    return RemoveLeftoverTemporaryFiles(path, suffixes, SearchFilesStartingWith(folder, name));
}

int RemoveLeftoverTemporaryFiles(const std::wstring& path, std::initializer_list<std::wstring_view> suffixes,
                                 const std::vector<std::wstring>& namesBeside) {
    const std::size_t slash = path.find_last_of(L"\\/");
    // Here the folder keeps its separator, so folder + each is a full path and name starts right
    // after it.
    const std::wstring folder = slash == std::wstring::npos ? std::wstring() : path.substr(0, slash + 1);
    const std::wstring_view name = std::wstring_view(path).substr(folder.size());
    constexpr std::wstring_view Extension = L".tmp";
    int removed = 0;
    for (const std::wstring_view each : namesBeside) {
        // The length check keeps both substr calls in range. For path "C:\d\a.ini" with suffixes
        // {".bak"}, "a.ini.tmp" and "A.INI.bak2.TMP" are removed, but "a.ini.old.tmp" is kept.
        if (each.size() < name.size() + Extension.size() || !EqualsIgnoringCase(each.substr(0, name.size()), name) ||
            !EqualsIgnoringCase(each.substr(each.size() - Extension.size()), Extension) ||
            !IsTemporarySuffix(each.substr(name.size(), each.size() - name.size() - Extension.size()), suffixes)) {
            continue;
        }
        const std::wstring leftover = folder + std::wstring(each);
        // A failed delete is logged but not counted, so the result counts only files actually
        // removed.
        if (DeleteFileW(leftover.c_str())) {
            ++removed;
            LOG_INF("RemoveLeftoverTemporaryFiles", L"Removed " << leftover << L", left by a write that was cut short");
        } else {
            LOG_ERR("RemoveLeftoverTemporaryFiles", L"Cannot remove " << leftover
                                                                      << L", left by a write that was cut short (error "
                                                                      << GetLastError() << L")");
        }
    }
    return removed;
}

} // namespace Tessel::Common
