#pragma once

#include <windows.h>

#include <cwchar>

namespace Tessel::Common {

// Loads a library of the system folder, never one of the same name elsewhere: by the search flag
// where the system knows it, else (Windows 7 without KB2533623) by its whole path. Null when it
// cannot be loaded.
inline HMODULE LoadSystemLibrary(const wchar_t* library) {
    if (HMODULE module = LoadLibraryExW(library, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32)) {
        return module;
    }
    wchar_t path[MAX_PATH] = {};
    const UINT length = GetSystemDirectoryW(path, MAX_PATH);
    if (length == 0 || length + 1 + std::wcslen(library) >= MAX_PATH) {
        return nullptr;
    }
    path[length] = L'\\';
    std::wcscpy(path + length + 1, library);
    return LoadLibraryW(path);
}

// A function of a system library that only a few commands use, so that the library is mapped
// when one of them first runs rather than at every start: the library is loaded from the system
// folder on first call (or taken when already loaded) and stays loaded. Null when the library or
// the function is not there.
template <typename Function> Function* SystemFunction(const wchar_t* library, const char* name) {
    HMODULE module = GetModuleHandleW(library);
    if (module == nullptr) {
        module = LoadSystemLibrary(library);
    }
    return module == nullptr ? nullptr
                             : reinterpret_cast<Function*>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

} // namespace Tessel::Common
