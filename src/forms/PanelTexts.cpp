/*
 * Looks texts up in the culture manager when one is set, falling back to the given English when it
 * has no text or returns an empty one. It also fills numbered %n placeholders with arguments.
 */
#include "forms/PanelTexts.h"

#include "culture/ICultureManager.h"

std::wstring PanelTexts::Text(const wchar_t* key, const wchar_t* fallback) const {
    const std::wstring text = mTexts != nullptr ? mTexts->GetText(key) : std::wstring();
    return text.empty() ? fallback : text;
}

std::wstring PanelTexts::Count(std::size_t count, const wchar_t* oneKey, const wchar_t* one, const wchar_t* manyKey,
                               const wchar_t* many) const {
    // Zero takes the many-text too: "%1 shortcuts" gives "0 shortcuts".
    return count == 1 ? Text(oneKey, one) : Fill(Text(manyKey, many), {std::to_wstring(count)});
}

std::wstring PanelTexts::Fill(std::wstring text, std::initializer_list<std::wstring> args) {
    // One pass over the text: an argument that holds "%2" (a title, a name) stays as it is.
    std::wstring filled;
    filled.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Only one digit is read: "%10" is the first argument followed by "0", and "%0" stays as
        // written.
        if (text[i] == L'%' && i + 1 < text.size() && text[i + 1] >= L'1' && text[i + 1] <= L'9') {
            const std::size_t n = static_cast<std::size_t>(text[i + 1] - L'1');
            // A placeholder with no argument stays as written: "%3" with two arguments remains
            // "%3".
            if (n < args.size()) {
                filled += *(args.begin() + n);
                ++i;
                continue;
            }
        }
        filled += text[i];
    }
    return filled;
}
