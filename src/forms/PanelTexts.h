#pragma once

#include <cstddef>
#include <initializer_list>
#include <string>

class ICultureManager;

// The panel's texts in the user's language, each with the English it falls back to when the
// language has none (or no texts are loaded yet).
class PanelTexts {
public:
    void SetCultureManager(ICultureManager* texts) { mTexts = texts; }
    ICultureManager* CultureManager() const { return mTexts; }
    std::wstring Text(const wchar_t* key, const wchar_t* fallback) const;
    // "1 shortcut" or "7 shortcuts": the one-text for one, else the many-text with %1 filled.
    std::wstring Count(std::size_t count, const wchar_t* oneKey, const wchar_t* one, const wchar_t* manyKey,
                       const wchar_t* many) const;
    // Replaces %1, %2, ... in text by the arguments.
    static std::wstring Fill(std::wstring text, std::initializer_list<std::wstring> args);

private:
    ICultureManager* mTexts = nullptr;
};
