#pragma once

#include "forms/GroupViews.h"
#include "foundation/win32/UniqueHandle.h"

#include <windows.h>

#include <functional>
#include <memory>
#include <string>

class LinkGroupView;
class LinkItemModel;
class PanelTexts;
class TEdit;
class TForm;

// Renaming in place: a box opens over a group's title (or where its title goes) or over a
// shortcut's name, holding the name selected. Enter keeps what was typed, Esc gives up, and a
// click elsewhere or another window taking the keyboard keeps it too. An empty title takes the
// group's title away; an empty shortcut name gives the shortcut its target's name again. Blanks
// at the ends of what was typed are dropped.
class NameEditing {
public:
    NameEditing(TForm& panel, GroupViews& views, const PanelTexts& texts);
    ~NameEditing();
    NameEditing(const NameEditing&) = delete;
    NameEditing& operator=(const NameEditing&) = delete;

    // A name changed (the group's card may have grown or shrunk by its title line).
    std::function<void(LinkGroupView* view)> OnRenamed;

    // Opens the box over a group's title (index -1) or a shortcut's name (index >= 0).
    void Open(LinkGroupView* view, int index);
    // Keeps what the box holds and closes it; nothing without a box open.
    void Commit();
    // Closes the box and changes nothing.
    void Cancel();
    bool Active() const { return mActive; }
    // Gives the shortcut its target's name again.
    void ResetName(LinkGroupView* view, int index);

private:
    TEdit& Box();
    bool BoxKey(WORD key);
    void Close();
    // The box's place on the panel for what it renames.
    RECT PlaceFor(LinkGroupView* view, int index) const;
    // The shortcut the box was opened on, while it is still at its place; null otherwise.
    static LinkItemModel* Renamed(LinkGroupView* view, int index, const LinkItemModel* link);

    TForm& mPanel;
    GroupViews& mViews;
    const PanelTexts& mTexts;
    Tessel::Common::UniqueFont mFont;
    std::unique_ptr<TEdit> mBox;
    bool mActive = false;
    GroupViews::Id mGroup = 0;
    int mIndex = -1;
    const LinkItemModel* mLink = nullptr;
};

// A name as typed, without the blanks at its ends.
std::wstring TrimmedName(const std::wstring& typed);
