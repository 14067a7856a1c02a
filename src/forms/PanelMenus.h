#pragma once

#include "framework/Menus.h"

#include <windows.h>

class GroupViews;
class LinkGroupView;
class LinkItemModel;
class PanelPictures;
class PanelTexts;
class TForm;

// The panel's three context menus: a shortcut's, a group's (rename, icon style, background, delete) and
// the panel's own (new group, options, about, the layout commands, exit). A menu remembers what
// it was opened on by the group view's id, so a command that runs after the group went finds
// nothing instead of another group. What the commands do is the panel's: it sets each item's
// OnClick.
class PanelMenus {
public:
    PanelMenus(TForm& panel, GroupViews& views, PanelPictures& pictures);
    PanelMenus(const PanelMenus&) = delete;
    PanelMenus& operator=(const PanelMenus&) = delete;

    TPopupMenu& LinkMenu() { return mLink; }
    TPopupMenu& GroupMenu() { return mGroup; }
    TPopupMenu& PanelMenu() { return mPanelMenu; }

    // The shortcut menu.
    TMenuItem& OpenFileLocation() { return *mOpenFileLocation; }
    TMenuItem& ShowToolTip() { return *mShowToolTip; }
    TMenuItem& LinkProperties() { return *mLinkProperties; }
    TMenuItem& DeleteLink() { return *mDeleteLink; }
    TMenuItem& RenameLink() { return *mRenameLink; }
    TMenuItem& ResetName() { return *mResetName; }
    // The group menu: the three icon styles (radio items), the seven backgrounds (each by its
    // index in Tag) and delete.
    TMenuItem& RenameGroup() { return *mRenameGroup; }
    TMenuItem& IconLarge() { return *mIconLarge; }
    TMenuItem& IconLargeWithText() { return *mIconLargeWithText; }
    TMenuItem& IconSmall() { return *mIconSmall; }
    TMenuItem& Backgrounds() { return *mBackground; }
    TMenuItem& DeleteGroup() { return *mDeleteGroup; }
    // The panel menu.
    TMenuItem& AddNewGroup() { return *mAddNewGroup; }
    TMenuItem& Options() { return *mOptions; }
    TMenuItem& About() { return *mAbout; }
    TMenuItem& RestoreLayout() { return *mRestoreLayout; }
    TMenuItem& ExportGroups() { return *mExportGroups; }
    TMenuItem& ImportGroups() { return *mImportGroups; }
    TMenuItem& ExitApplication() { return *mExitApplication; }

    void ApplyTexts(const PanelTexts& texts);
    // Opens a menu at a client point of the panel; the command chosen runs before it returns.
    void ShowLinkMenu(LinkGroupView* group, int index, POINT client);
    void ShowGroupMenu(LinkGroupView* group, POINT client);
    void ShowPanelMenu(POINT client);
    // The menu of a shortcut (index >= 0), a group (index -1) or, without a group, the panel.
    void ShowFor(LinkGroupView* group, int index, POINT client);
    // The group view the menu was opened on, while it still exists; null otherwise.
    LinkGroupView* MenuGroup(const TPopupMenu& menu) const;
    // The shortcut an item of the shortcut menu was prepared for; null when it is gone.
    LinkItemModel* MenuLink(const TMenuItem& item) const;
    // Checks the group's icon style and background.
    void UpdateGroupChecks(LinkGroupView* group);
    // Gives the group the icon style or the background of an item of its menu (the model is
    // marked changed when it changes).
    void ApplyIconStyle(LinkGroupView* group, const TMenuItem& style);
    void ApplyBackground(LinkGroupView* group, const TMenuItem& background);
    // Turns the tooltip of the shortcut menu's shortcut on or off; false when it is gone.
    bool ToggleToolTip();

private:
    TForm& mPanel;
    GroupViews& mViews;
    PanelPictures& mPictures;
    TPopupMenu mLink;
    TMenuItem* mOpenFileLocation = nullptr;
    TMenuItem* mShowToolTip = nullptr;
    TMenuItem* mLinkProperties = nullptr;
    TMenuItem* mDeleteLink = nullptr;
    TMenuItem* mRenameLink = nullptr;
    TMenuItem* mResetName = nullptr;
    TPopupMenu mGroup;
    TMenuItem* mRenameGroup = nullptr;
    TMenuItem* mIconStyle = nullptr;
    TMenuItem* mIconLarge = nullptr;
    TMenuItem* mIconLargeWithText = nullptr;
    TMenuItem* mIconSmall = nullptr;
    TMenuItem* mBackground = nullptr;
    TMenuItem* mDeleteGroup = nullptr;
    TPopupMenu mPanelMenu;
    TMenuItem* mAddNewGroup = nullptr;
    TMenuItem* mOptions = nullptr;
    TMenuItem* mAbout = nullptr;
    TMenuItem* mRestoreLayout = nullptr;
    TMenuItem* mExportGroups = nullptr;
    TMenuItem* mImportGroups = nullptr;
    TMenuItem* mExitApplication = nullptr;
};
