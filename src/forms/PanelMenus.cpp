/*
 * Builds the panel's three popup menus once and keeps a pointer to each item, so other code can
 * reach the items and wire them up, and ApplyTexts can swap in translated captions. Opening a menu
 * records what it was opened on: the group view's id goes in the menu's Tag and the shortcut's
 * index goes in each shortcut item's Tag. MenuGroup and MenuLink read these back when a command
 * runs, and UpdateGroupChecks, ApplyIconStyle and ApplyBackground change a group's settings and
 * check marks in step. The menus belong to this object; the items are reached through the pointers
 * it keeps.
 */
#include "forms/PanelMenus.h"

#include "forms/GroupViews.h"
#include "forms/PanelPictures.h"
#include "forms/PanelTexts.h"
#include "framework/Form.h"
#include "model/LinkGroupModel.h"
#include "model/LinkItemModel.h"
#include "views/LinkGroupView.h"

// Items are added in the order they appear, and "-" adds a separator. The Show Tooltip check set
// here only lasts until ShowLinkMenu sets it from the shortcut.
PanelMenus::PanelMenus(TForm& panel, GroupViews& views, PanelPictures& pictures)
    : mPanel(panel), mViews(views), mPictures(pictures) {
    TMenuItem& link = mLink.Items;
    mOpenFileLocation = &link.Add(L"Open File Location ...");
    mShowToolTip = &link.Add(L"Show Tooltip");
    mShowToolTip->Checked = true;
    mLinkProperties = &link.Add(L"Properties ...");
    link.Add(L"-");
    mRenameLink = &link.Add(L"Rename...");
    mResetName = &link.Add(L"Reset Name");
    link.Add(L"-");
    mDeleteLink = &link.Add(L"Delete Shortcut");

    TMenuItem& group = mGroup.Items;
    mIconStyle = &group.Add(L"Icon Style");
    mIconLarge = &mIconStyle->Add(L"Large");
    mIconLargeWithText = &mIconStyle->Add(L"Large with text");
    mIconSmall = &mIconStyle->Add(L"Small");
    // Which of these is checked is set again by UpdateGroupChecks each time the group menu opens.
    for (TMenuItem* style : {mIconLarge, mIconLargeWithText, mIconSmall}) {
        style->RadioItem = true;
    }
    mBackground = &group.Add(L"Background");
    group.Add(L"-");
    mRenameGroup = &group.Add(L"Rename Group...");
    mDeleteGroup = &group.Add(L"Delete Group");
    // Each background item keeps its index in Tag. ApplyBackground turns it back into a picture,
    // and UpdateGroupChecks compares it with the group's stored background.
    for (int i = 0; i < PanelPictures::BackgroundCount; ++i) {
        TMenuItem& item = mBackground->Add(mPictures.BackgroundCaption(i));
        item.Bitmap = mPictures.BackgroundBitmap(i);
        item.Tag = i;
        item.RadioItem = true;
    }

    TMenuItem& panelItems = mPanelMenu.Items;
    mAddNewGroup = &panelItems.Add(L"Add new group");
    panelItems.Add(L"-");
    mOptions = &panelItems.Add(L"Options ...");
    mAbout = &panelItems.Add(L"About");
    panelItems.Add(L"-");
    mRestoreLayout = &panelItems.Add(L"Restore Layout");
    mExportGroups = &panelItems.Add(L"Export Groups ...");
    mImportGroups = &panelItems.Add(L"Import Groups ...");
    panelItems.Add(L"-");
    mExitApplication = &panelItems.Add(L"Exit Application");
}

// The lambda passes the item's current caption as the second argument to Text. The last three
// items pass literals equal to the captions set in the constructor.
void PanelMenus::ApplyTexts(const PanelTexts& texts) {
    const auto text = [&texts](TMenuItem* item, const wchar_t* key) {
        item->Caption = texts.Text(key, item->Caption.c_str());
    };
    text(mOpenFileLocation, L"MainWindow_Menu_OpenFileLocation");
    text(mShowToolTip, L"MainWindow_Menu_ShowToolTip");
    text(mLinkProperties, L"MainWindow_Menu_Properties");
    text(mDeleteLink, L"MainWindow_Menu_DeleteShortcut");
    text(mRenameLink, L"MainWindow_Menu_RenameShortcut");
    text(mResetName, L"MainWindow_Menu_ResetName");
    text(mRenameGroup, L"MainWindow_Menu_RenameGroup");
    text(mIconStyle, L"MainWindow_Menu_GroupIconStyle");
    text(mIconLarge, L"MainWindow_Menu_GroupIconStyleLarge");
    text(mIconLargeWithText, L"MainWindow_Menu_GroupIconStyleLargeWithText");
    text(mIconSmall, L"MainWindow_Menu_GroupIconStyleSmall");
    text(mBackground, L"MainWindow_Menu_GroupBackground");
    text(mDeleteGroup, L"MainWindow_Menu_DeleteGroup");
    text(mAddNewGroup, L"MainWindow_Menu_AddNewGroup");
    text(mOptions, L"MainWindow_Menu_Options");
    text(mAbout, L"MainWindow_Menu_About");
    text(mExitApplication, L"MainWindow_Menu_ExitApplication");
    mRestoreLayout->Caption = texts.Text(L"MainWindow_Menu_RestoreLayout", L"Restore Layout");
    mExportGroups->Caption = texts.Text(L"MainWindow_Menu_ExportGroups", L"Export Groups ...");
    mImportGroups->Caption = texts.Text(L"MainWindow_Menu_ImportGroups", L"Import Groups ...");
}

// Popup takes screen coordinates, so the client point is converted against the panel first.
void PanelMenus::ShowPanelMenu(POINT client) {
    const POINT screen = mPanel.ClientToScreen(client);
    mPanelMenu.Popup(mPanel.Handle(), screen.x, screen.y);
}

// For example, a group with index 2 opens the shortcut menu for the group's third shortcut, a
// group with index -1 opens the group menu, and a null group opens the panel menu whatever the
// index.
void PanelMenus::ShowFor(LinkGroupView* group, int index, POINT client) {
    if (group == nullptr) {
        ShowPanelMenu(client);
    } else if (index >= 0) {
        ShowLinkMenu(group, index, client);
    } else {
        ShowGroupMenu(group, client);
    }
}

// The Tag stores the view's id, not the pointer, so MenuGroup returns null if the group is removed
// while its menu is open or before a command runs.
void PanelMenus::ShowGroupMenu(LinkGroupView* group, POINT client) {
    mGroup.Tag = static_cast<std::intptr_t>(mViews.IdOf(group));
    // The menu shows all seven backgrounds.
    for (int i = 0; i < PanelPictures::BackgroundCount; ++i) {
        // Background(i) loads each picture from the program's resources the first time it is
        // called and throws if one is missing, so all pictures are loaded before the menu appears.
        mPictures.Background(i);
    }
    UpdateGroupChecks(group);
    const POINT screen = mPanel.ClientToScreen(client);
    mGroup.Popup(mPanel.Handle(), screen.x, screen.y);
}

// Settings map to styles as follows: large with no title is Large, large with a title is Large
// with text, and not large is Small whatever the title setting.
void PanelMenus::UpdateGroupChecks(LinkGroupView* group) {
    const LinkGroupSettings& settings = group->GetModel()->GetSettings();
    mIconLarge->Checked = settings.IsLargeIcon() && !settings.IsTitleVisible();
    mIconLargeWithText->Checked = settings.IsLargeIcon() && settings.IsTitleVisible();
    mIconSmall->Checked = !settings.IsLargeIcon();
    // The stored index is normalised first, so a stored -1 checks the item whose Tag is 6.
    const int background = PanelPictures::BackgroundOf(settings.BackgroundIndex());
    for (std::size_t i = 0; i < mBackground->Count(); ++i) {
        TMenuItem& item = (*mBackground)[i];
        item.Checked = item.Tag == background;
    }
}

// The style is matched by address. Small gives not large with a title, Large gives large with no
// title, and any other item gives large with a title.
void PanelMenus::ApplyIconStyle(LinkGroupView* group, const TMenuItem& style) {
    LinkGroupSettings& settings = group->GetModel()->GetSettings();
    settings.SetIsLargeIcon(&style != mIconSmall);
    settings.SetIsTitleVisible(&style != mIconLarge);
    UpdateGroupChecks(group);
    group->RefreshFromModel();
}

// The view gets the cached bitmap by reference, so the picture is loaded by now; the refresh then
// draws the new setting.
void PanelMenus::ApplyBackground(LinkGroupView* group, const TMenuItem& background) {
    const int index = PanelPictures::BackgroundOf(static_cast<int>(background.Tag));
    group->GetModel()->GetSettings().SetBackgroundIndex(index);
    group->SetBackground(&mPictures.Background(index));
    group->RefreshFromModel();
}

// The shortcut is found through the Tag that ShowLinkMenu gave this item. When the shortcut is
// gone, the check mark stays as it was and false is returned.
bool PanelMenus::ToggleToolTip() {
    LinkItemModel* link = MenuLink(*mShowToolTip);
    if (link == nullptr) {
        return false;
    }
    // The check mark is flipped first, then its new state is copied into the model, so the two
    // stay equal.
    mShowToolTip->Checked = !mShowToolTip->Checked;
    link->SetIsShowingToolTip(mShowToolTip->Checked);
    return true;
}

// Every shortcut item gets the index, so MenuLink can find the shortcut from whichever item was
// clicked.
void PanelMenus::ShowLinkMenu(LinkGroupView* group, int index, POINT client) {
    LinkItemModel* link = group->GetModel()->GetLinks()[static_cast<std::size_t>(index)].get();
    mLink.Tag = static_cast<std::intptr_t>(mViews.IdOf(group));
    for (TMenuItem* item : {mOpenFileLocation, mDeleteLink, mShowToolTip, mLinkProperties, mRenameLink, mResetName}) {
        item->Tag = index;
    }
    // Reset Name is enabled only when the shortcut has a name of its own, and Open File Location
    // only when its target exists.
    mResetName->Enabled = !link->OwnName().empty();
    mOpenFileLocation->Enabled = link->TargetExists();
    mShowToolTip->Checked = link->IsShowingToolTip();
    const POINT screen = mPanel.ClientToScreen(client);
    mLink.Popup(mPanel.Handle(), screen.x, screen.y);
}

LinkGroupView* PanelMenus::MenuGroup(const TPopupMenu& menu) const {
    return mViews.Find(static_cast<GroupViews::Id>(menu.Tag));
}

// The group always comes from the shortcut menu's Tag, whatever menu the item belongs to.
LinkItemModel* PanelMenus::MenuLink(const TMenuItem& item) const {
    const LinkGroupView* group = MenuGroup(mLink);
    if (group == nullptr || group->GetModel() == nullptr) {
        return nullptr;
    }
    const auto& links = group->GetModel()->GetLinks();
    // The group's list may have shrunk since the menu opened. For example, Tag 3 with three
    // shortcuts left gives null.
    if (item.Tag < 0 || item.Tag >= static_cast<std::intptr_t>(links.size())) {
        return nullptr;
    }
    return links[static_cast<std::size_t>(item.Tag)].get();
}
