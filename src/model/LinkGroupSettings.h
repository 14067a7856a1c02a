#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

// How far from the panel's corner a group may stand, each way, in the design's units: beyond any
// screen, and small enough that no sum of a place, a card's size and a display scale overflows.
// A place beyond it (a crafted store, an imported archive) is taken as the nearest one within.
inline constexpr int MaxGroupPosition = 16384;
int ClampedGroupPosition(long long position);

// Keys of a store's section that this program does not know, with their values, in file order.
using OtherKeys = std::vector<std::pair<std::wstring, std::wstring>>;

// The display settings of one group. Each setter raises OnChanged after it stored a value that
// differs from the one it had, so a command that changes two fields raises it twice, and setting
// a field to what it holds (laying a group out at its stored place, say) raises nothing. The
// names are the keys of the group store.
class LinkGroupSettings {
public:
    // Raised after a field changed; empty until the group belongs to a root model.
    std::function<void()> OnChanged;

    // Left and top edge of the group in the panel's client area, in the design's units; within
    // MaxGroupPosition each way.
    int X() const { return mX; }
    int Y() const { return mY; }
    // Number of shortcut columns; 0 or less is laid out as 5.
    int Column() const { return mColumn; }
    // Large (32 x 32) icons; false: small icons.
    bool IsLargeIcon() const { return mIsLargeIcon; }
    // Names shown under large icons.
    bool IsTitleVisible() const { return mIsTitleVisible; }
    // Background and colour of the group, used modulo 7.
    int BackgroundIndex() const { return mBackgroundIndex; }
    // The name the user gave the group, shown in the card's head; empty for a group without one.
    const std::wstring& Title() const { return mTitle; }

    void SetX(int x);
    void SetY(int y);
    void SetColumn(int column);
    void SetIsLargeIcon(bool isLargeIcon);
    void SetIsTitleVisible(bool isTitleVisible);
    void SetBackgroundIndex(int backgroundIndex);
    // Line breaks and other control characters become blanks: a title is one line.
    void SetTitle(std::wstring title);

    // Keys of the group's section that this program does not know (written by a newer one), in
    // the order read, so that a save writes them back. Setting them raises nothing.
    const OtherKeys& KeptKeys() const { return mKeptKeys; }
    void SetKeptKeys(OtherKeys keys) { mKeptKeys = std::move(keys); }

private:
    // Stores value and raises OnChanged when it differs from what field holds.
    template <typename T> void Assign(T& field, T value);

    int mX = 0;
    int mY = 0;
    int mColumn = 5;
    bool mIsLargeIcon = true;
    bool mIsTitleVisible = false;
    int mBackgroundIndex = 0;
    std::wstring mTitle;
    OtherKeys mKeptKeys;
};

// A name given to a group or a shortcut as one line: control characters (line breaks, tabs)
// become blanks; everything else is kept as given.
std::wstring OneLineName(std::wstring name);
