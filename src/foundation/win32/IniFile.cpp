/*
 * Reads and writes an INI file whole. Load opens it through OpenFileForReading, reads every byte
 * and passes them through Decode to IniDocument::ParseOwned. Save renders the document with
 * ToText, turns it into bytes with Encode and hands them to ReplaceFileAtomically. IsSavedAsIs
 * encodes exactly as Save does, so comparing with the disk tells whether a Save would change the
 * file.
 */
#include "foundation/win32/IniFile.h"

#include "foundation/lang/Exception.h"
#include "foundation/logging/Log.h"
#include "foundation/text/TextEncoding.h"
#include "foundation/win32/AtomicFile.h"
#include "foundation/win32/UniqueHandle.h"

#include <windows.h>

#include <algorithm>

namespace Tessel::Common {

namespace {

// Calls MultiByteToWideChar twice, first to measure and then to convert; a failed measure gives an
// empty string. It is handed to DecodeText as the conversion for ANSI bytes.
std::wstring DecodeAnsi(std::string_view bytes) {
    if (bytes.empty()) {
        return {};
    }
    const int length = MultiByteToWideChar(CP_ACP, 0, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
    std::wstring text(static_cast<std::size_t>(length > 0 ? length : 0), L'\0');
    if (length > 0) {
        MultiByteToWideChar(CP_ACP, 0, bytes.data(), static_cast<int>(bytes.size()), text.data(), length);
    }
    return text;
}

} // namespace

IniFile::IniFile(std::wstring path) : mPath(std::move(path)) {}

bool IniFile::Load() {
    // Cleared first so that every early return below leaves an empty document and a count of 0.
    mDocument = IniDocument();
    mBytesRead = 0;
    DWORD error = ERROR_SUCCESS;
    const UniqueFileHandle file = OpenFileForReading(mPath, error);
    if (!file) {
        // A missing file or a missing folder counts as a normal first run: an empty document and
        // true.
        if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) {
            return true;
        }
        LOG_ERR("IniFile::Load", L"Cannot open " << mPath << L" (error " << error << L")");
        return false;
    }
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(file.Get(), &size)) {
        LOG_ERR("IniFile::Load", L"Cannot read the size of " << mPath << L" (error " << GetLastError() << L")");
        return false;
    }
    // Checked before allocating, so a huge file claims no memory; the cap also keeps the DWORD
    // cast in ReadFile below in range.
    if (static_cast<unsigned long long>(size.QuadPart) > MaxFileSize) {
        LOG_ERR("IniFile::Load", L"Not read: " << mPath << L" holds " << size.QuadPart << L" bytes");
        return false;
    }
    std::string bytes(static_cast<std::size_t>(size.QuadPart), '\0');
    std::size_t filled = 0;
    while (filled < bytes.size()) {
        DWORD read = 0;
        if (!ReadFile(file.Get(), bytes.data() + filled, static_cast<DWORD>(bytes.size() - filled), &read, nullptr)) {
            LOG_ERR("IniFile::Load", L"Cannot read " << mPath << L" (error " << GetLastError() << L")");
            return false;
        }
        // ReadFile may hand back fewer bytes than asked. A read of 0 means the file ended early
        // (it shrank after its size was taken), and only the bytes that came are kept.
        if (read == 0) {
            break;
        }
        filled += read;
    }
    bytes.resize(filled);
    mBytesRead = filled;
    mDocument = IniDocument::ParseOwned(Decode(bytes));
    return true;
}

void IniFile::Save() const {
    if (!ReplaceFileAtomically(mPath, Encode(mDocument.ToText(), mTravels))) {
        throw Exception(L"Unable to write to " + mPath);
    }
}

bool IniFile::IsSavedAsIs() const {
    return FileHoldsBytes(mPath, Encode(mDocument.ToText(), mTravels));
}

std::string IniFile::Encode(std::wstring_view text, bool travels) {
    if (text.empty()) {
        return {};
    }
    // For a file that travels, any character above 0x7F sends the whole text to UTF-16LE, since
    // its ANSI bytes could read differently elsewhere.
    if (travels && std::any_of(text.begin(), text.end(), [](wchar_t c) { return c > 0x7F; })) {
        return EncodeUtf16LE(text);
    }
    const UINT codePage = GetACP();
    // UTF-8 as the ANSI code page holds every character; the other code pages report a loss.
    BOOL lost = FALSE;
    // WideCharToMultiByte takes no lost-character flag with CP_UTF8, so the flag is passed only
    // for other code pages. WC_NO_BEST_FIT_CHARS makes an unmappable character set lost instead of
    // being swapped for a look-alike. On code page 1252, "café" fits and stays ANSI, while a kanji
    // sets lost and goes to UTF-16LE.
    BOOL* lostFlag = codePage == CP_UTF8 ? nullptr : &lost;
    const DWORD flags = codePage == CP_UTF8 ? 0 : WC_NO_BEST_FIT_CHARS;
    const int length =
        WideCharToMultiByte(codePage, flags, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, lostFlag);
    // A length of 0 means the conversion failed, and that case also falls back to UTF-16LE.
    if (length > 0 && !lost) {
        std::string bytes(static_cast<std::size_t>(length), '\0');
        WideCharToMultiByte(codePage, flags, text.data(), static_cast<int>(text.size()), bytes.data(), length, nullptr,
                            nullptr);
        return bytes;
    }
    return EncodeUtf16LE(text);
}

std::wstring IniFile::Decode(std::string_view bytes) {
    return DecodeText(bytes, DecodeAnsi);
}

} // namespace Tessel::Common
