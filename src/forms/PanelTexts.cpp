#include "forms/PanelTexts.h"

#include "culture/ICultureManager.h"

std::wstring PanelTexts::Text(const wchar_t* key, const wchar_t* fallback) const {
    const std::wstring text = mTexts != nullptr ? mTexts->GetText(key) : std::wstring();
    return text.empty() ? fallback : text;
}

std::wstring PanelTexts::Count(std::size_t count, const wchar_t* oneKey, const wchar_t* one, const wchar_t* manyKey,
                               const wchar_t* many) const {
    return count == 1 ? Text(oneKey, one) : Fill(Text(manyKey, many), {std::to_wstring(count)});
}

std::wstring PanelTexts::Fill(std::wstring text, std::initializer_list<std::wstring> args) {
    int n = 1;
    for (const std::wstring& arg : args) {
        const std::wstring mark = L"%" + std::to_wstring(n++);
        for (std::size_t at = text.find(mark); at != std::wstring::npos; at = text.find(mark, at + arg.size())) {
            text.replace(at, mark.size(), arg);
        }
    }
    return text;
}
