#pragma once

#include "forms/GroupViews.h"
#include "foundation/win32/UniqueHandle.h"

#include <windows.h>

#include <functional>
#include <memory>
#include <string>

class KeyboardFocus;
class LinkGroupView;
class LinkItemModel;
class PanelMenus;
class PanelSearch;
class PanelTexts;
class PanelView;
class TEdit;
class TForm;

// Renaming in place: a box opens over a group's title (or where its title goes) or over a
// shortcut's name, holding the name selected. Enter keeps what was typed, Esc gives up, and a
// click elsewhere or another window taking the keyboard keeps it too. An empty title takes the
// group's title away; an empty shortcut name gives the shortcut its target's name again. Blanks
// at the ends of what was typed are dropped.
class NameEditing {
public:
    NameEditing(TForm& panel, GroupViews& views, PanelView& root, const PanelTexts& texts);
    ~NameEditing();
    NameEditing(const NameEditing&) = delete;
    NameEditing& operator=(const NameEditing&) = delete;

    // Renames from the menus' items and the keyboard's F2; a new name goes to the search and,
    // for what has the keyboard, to screen readers.
    void ListenTo(PanelMenus& menus, KeyboardFocus& focus, PanelSearch& search);
    // Any press of the mouse on the panel, on a control too: it keeps the name typed.
    void EndByPress();
    // A press on the panel itself, after EndByPress: true when it is the renaming's (it ended a
    // rename, or it is the second press of a double-click on a group's title, which opens the box
    // there); the panel does nothing else with it, nor with the click it makes.
    bool Press(POINT point, bool doubleClick);
    bool HoldsClick() const { return mActive || mPressEnded; }
    // The group whose title is under a client point; null elsewhere.
    LinkGroupView* TitleAt(POINT point) const;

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
    // What follows a new name: the group laid out again, the search and readers told.
    void Renamed(LinkGroupView* view);
    // The box's place on the panel for what it renames.
    RECT PlaceFor(LinkGroupView* view, int index) const;
    // Where the shortcut the box was opened on is in its group now; -1 when it went.
    static int PlaceOf(LinkGroupView* view, const LinkItemModel* link);

    TForm& mPanel;
    GroupViews& mViews;
    PanelView& mRoot;
    const PanelTexts& mTexts;
    Tessel::Common::UniqueFont mFont;
    std::unique_ptr<TEdit> mBox;
    bool mActive = false;
    GroupViews::Id mGroup = 0;
    // The shortcut renamed; null while the group's title is.
    const LinkItemModel* mLink = nullptr;
    HWND mKeyboardBefore = nullptr;
    bool mPressEnded = false;
    KeyboardFocus* mFocus = nullptr;
    PanelSearch* mSearch = nullptr;
};
