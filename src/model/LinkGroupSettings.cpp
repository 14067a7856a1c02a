/*
 * Setters of one group's display settings, each routed through Assign so that OnChanged fires only
 * when the stored value differs. Positions are clamped and titles flattened to one line before
 * that comparison, so input that normalises to the held value raises nothing.
 */
#include "model/LinkGroupSettings.h"

#include <algorithm>

template <typename T> void LinkGroupSettings::Assign(T& field, T value) {
    if (field == value) {
        return;
    }
    field = value;
    if (OnChanged) {
        OnChanged();
    }
}

int ClampedGroupPosition(long long position) {
    // Computed in long long so any int fits: 20000 becomes 16384 and -20000 becomes -16384.
    return static_cast<int>(std::clamp<long long>(position, -MaxGroupPosition, MaxGroupPosition));
}

void LinkGroupSettings::SetX(int x) {
    Assign(mX, ClampedGroupPosition(x));
}

void LinkGroupSettings::SetY(int y) {
    Assign(mY, ClampedGroupPosition(y));
}

void LinkGroupSettings::SetColumn(int column) {
    Assign(mColumn, column);
}

void LinkGroupSettings::SetIsLargeIcon(bool isLargeIcon) {
    Assign(mIsLargeIcon, isLargeIcon);
}

void LinkGroupSettings::SetIsTitleVisible(bool isTitleVisible) {
    Assign(mIsTitleVisible, isTitleVisible);
}

void LinkGroupSettings::SetBackgroundIndex(int backgroundIndex) {
    Assign(mBackgroundIndex, backgroundIndex);
}

void LinkGroupSettings::SetTitle(std::wstring title) {
    Assign(mTitle, OneLineName(std::move(title)));
}

std::wstring OneLineName(std::wstring name) {
    for (wchar_t& c : name) {
        // 0x7F is DEL, and 0x2028 and 0x2029 are the Unicode line and paragraph separators, which
        // would also break a line.
        if (c < 0x20 || c == 0x7F || c == 0x2028 || c == 0x2029) {
            c = L' ';
        }
    }
    return name;
}
