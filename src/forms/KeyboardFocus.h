#pragma once

#include "views/CellNavigation.h"

#include <windows.h>

#include <functional>

class GroupViews;
class LinkGroupView;
class PanelBand;
class TForm;
class TGraphicControl;

// Where the keyboard is on the panel: a shortcut or a group, reached by Tab and Shift+Tab (from
// group to group in reading order, then to the band's buttons and back; Enter presses a
// button), the arrows (from shortcut to shortcut across groups), Home
// and End, or a search. Enter runs the shortcut, F2 renames what has the focus (Shift+F2 its
// group), the menu key or Shift+F10 opens the menu of
// what has the focus, Esc lets go of the focus and then asks for the panel to go. Screen readers
// hear of every move.
class KeyboardFocus {
public:
    KeyboardFocus(TForm& panel, GroupViews& views, PanelBand& band);
    KeyboardFocus(const KeyboardFocus&) = delete;
    KeyboardFocus& operator=(const KeyboardFocus&) = delete;

    // Runs a group's shortcut as a click does.
    std::function<void(LinkGroupView* view, int index)> OnRun;
    // Opens the menu of a shortcut (index >= 0) or a group (index -1) at a client point.
    std::function<void(LinkGroupView* view, int index, POINT client)> OnOpenMenu;
    // F2: renames the shortcut (index >= 0) or group (index -1) the keyboard is on; Shift+F2 the
    // group.
    std::function<void(LinkGroupView* view, int index)> OnRename;
    // Opens the panel's menu at a client point.
    std::function<void(POINT client)> OnOpenPanelMenu;
    // Esc without a focus: the panel goes.
    std::function<void()> OnHideRequested;
    // The focus moved (or went): the marks that show it are drawn again.
    std::function<void()> OnChanged;
    // The keyboard went onto one of the band's controls: readers hear of it.
    std::function<void(const TGraphicControl* control)> OnControlFocused;

    // The shortcut (index >= 0) or group (index -1) the keyboard is on; null without one.
    LinkGroupView* Current(int& index) const;
    // Puts the keyboard on a shortcut (index >= 0, held within the group's) or a group (index
    // -1), or nowhere (null): the cell shows the selection ring, and readers hear of it.
    void Set(LinkGroupView* view, int index);
    // The band's control the keyboard is on (Tab goes on from the groups to the first-run offer,
    // the add and the auto-hide buttons); null when it is on a group or nowhere.
    TGraphicControl* CurrentControl() const { return mControl; }
    // Lets go of the focus without telling anyone (the view's ring stays to whoever clears it).
    void Forget();
    // Lets go of the focus and takes its ring away.
    void Clear();
    void MoveToGroup(bool forward);
    void Move(CellNavigation::Direction direction);
    // Opens the menu of what has the focus; false without a focus.
    bool OpenMenu();
    // A key of the panel's window; true when it was the focus's.
    bool Key(UINT message, WPARAM key);
    // Tells screen readers where the focus is.
    void Announce();

private:
    void RunFocused();
    void SetControl(TGraphicControl* control);

    TForm& mPanel;
    GroupViews& mViews;
    PanelBand& mBand;
    TGraphicControl* mControl = nullptr;
    LinkGroupView* mView = nullptr;
    int mIndex = -1;
};
