/*
 * Turns the packed keys value (a virtual key plus HOTKEYF_ flags) into RegisterHotKey arguments
 * and into readable text. It also keeps one registration, under Id, for a window. Set always drops
 * the old registration first. Apply skips a combination that is already held and logs a refusal
 * only once.
 */
#include "forms/GlobalHotkey.h"

#include "foundation/logging/Log.h"

#include <cwctype>

namespace HotkeyKeys {

UINT Modifiers(int keys) {
    const int flags = Flags(keys);
    // MOD_NOREPEAT keeps a held-down combination from sending repeated WM_HOTKEY messages.
    UINT modifiers = MOD_NOREPEAT;
    if (flags & HOTKEYF_SHIFT) {
        modifiers |= MOD_SHIFT;
    }
    if (flags & HOTKEYF_CONTROL) {
        modifiers |= MOD_CONTROL;
    }
    if (flags & HOTKEYF_ALT) {
        modifiers |= MOD_ALT;
    }
    return modifiers;
}

std::wstring Describe(int keys) {
    if (keys == 0) {
        return L"none";
    }
    std::wstring text;
    const int flags = Flags(keys);
    // The text is always built in the order Ctrl, Alt, Shift, whatever the bit order is: Default
    // reads as "Ctrl+Alt+Space".
    if (flags & HOTKEYF_CONTROL) {
        text += L"Ctrl+";
    }
    if (flags & HOTKEYF_ALT) {
        text += L"Alt+";
    }
    if (flags & HOTKEYF_SHIFT) {
        text += L"Shift+";
    }
    const int key = VirtualKey(keys);
    wchar_t name[64] = {};
    UINT scan = MapVirtualKeyW(static_cast<UINT>(key), MAPVK_VK_TO_VSC);
    // Keys of the extended set (arrows, Insert, Delete...) name themselves only with that bit.
    if ((flags & HOTKEYF_EXT) || key == VK_INSERT || key == VK_DELETE || key == VK_HOME || key == VK_END ||
        key == VK_PRIOR || key == VK_NEXT || (key >= VK_LEFT && key <= VK_DOWN)) {
        scan |= 0x100;
    }
    // GetKeyNameTextW reads the scan code from bits 16 to 23 and the extended flag from bit 24, so
    // the 0x100 set above lands on bit 24. A key with no name comes out as its number, for example
    // "#255".
    if (scan != 0 && GetKeyNameTextW(static_cast<LONG>(scan << 16), name, 64) > 0) {
        // Key names start with a capital, as the keyboard prints them ("Space", "K").
        name[0] = static_cast<wchar_t>(std::towupper(name[0]));
        text += name;
    } else {
        text += L"#" + std::to_wstring(key);
    }
    return text;
}

} // namespace HotkeyKeys

namespace {

bool Usable(int keys) {
    const int flags = HotkeyKeys::Flags(keys);
    // A combination needs a key plus Ctrl or Alt: Shift alone, or no modifier, is refused.
    return HotkeyKeys::VirtualKey(keys) != 0 && (flags & (HOTKEYF_CONTROL | HOTKEYF_ALT)) != 0;
}

} // namespace

bool GlobalHotkey::Set(HWND window, int keys) {
    // Clearing first means a Set that fails leaves no hotkey at all. mKeys is still recorded,
    // which lets Refused report the failure.
    Clear();
    mWindow = window;
    mKeys = keys;
    if (keys == 0) {
        return true;
    }
    mHeld = Usable(keys) && window != nullptr &&
            RegisterHotKey(window, Id, HotkeyKeys::Modifiers(keys), static_cast<UINT>(HotkeyKeys::VirtualKey(keys)));
    return mHeld;
}

void GlobalHotkey::Clear() {
    // The IsWindow check skips unregistering for a window that has already been destroyed.
    if (mHeld && mWindow != nullptr && IsWindow(mWindow)) {
        UnregisterHotKey(mWindow, Id);
    }
    mHeld = false;
    mKeys = 0;
}

bool GlobalHotkey::TakenElsewhere(HWND window, int keys) {
    if (keys == 0 || !Usable(keys)) {
        return false;
    }
    // The probe uses an id other than Id, so this window's own registration is neither replaced
    // nor removed.
    constexpr int ProbeId = 2;
    if (!RegisterHotKey(window, ProbeId, HotkeyKeys::Modifiers(keys), static_cast<UINT>(HotkeyKeys::VirtualKey(keys)))) {
        return true;
    }
    UnregisterHotKey(window, ProbeId);
    return false;
}

void GlobalHotkey::Apply(HWND window, int keys) {
    // A combination that was refused is tried again on every call, because mHeld is false. Only
    // the log line is limited, by mRefusalLogged.
    if (keys == mKeys && (mHeld || keys == 0)) {
        return;
    }
    if (Set(window, keys)) {
        // Resetting this after a success lets a later refusal be logged again.
        mRefusalLogged = false;
        if (keys != 0) {
            LOG_INF("TMainForm::ApplyHotkey", L"Hotkey: " << HotkeyKeys::Describe(keys));
        }
    } else if (!mRefusalLogged) {
        mRefusalLogged = true;
        LOG_ERR("TMainForm::ApplyHotkey", L"The hotkey " << HotkeyKeys::Describe(keys)
                                                         << L" is held by another program; the panel has no hotkey");
    }
}
