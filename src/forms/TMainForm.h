#pragma once

#include "forms/DragController.h"
#include "forms/GlobalHotkey.h"
#include "forms/GroupViews.h"
#include "forms/IconLookUps.h"
#include "forms/KeyboardFocus.h"
#include "forms/LayoutCommands.h"
#include "forms/NameEditing.h"
#include "forms/PanelAccess.h"
#include "forms/PanelBand.h"
#include "forms/PanelDropTarget.h"
#include "forms/PanelMenus.h"
#include "forms/PanelPictures.h"
#include "forms/PanelSaves.h"
#include "forms/PanelSearch.h"
#include "forms/PanelStart.h"
#include "forms/PanelTexts.h"
#include "foundation/lang/TesselEvent.h"
#include "framework/Form.h"
#include "model/PanelModel.h"
#include "views/PanelView.h"
#include "weblinks/AdItem.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class ConfigItems;
class ICultureManager;
class IOsSpecific;
class IUserSettings;
class TCanvas;

// The large panel of shortcut groups that slides down from the button. Its client area is drawn
// by the root view: the panel picture, the group cards and, on an empty panel, a hint; a
// translucent band along the top carries the add and auto-hide buttons and two labels. The
// window only turns messages into calls of the parts it owns, each keeping its own state: the
// group views, the mouse's drags, the keyboard focus and the search, what screen readers are
// told, the icon look-ups, the pictures, the band's controls, the menus and the layout commands.
// The commands of the buttons, labels and menus are its handlers.
class TMainForm : public TForm {
public:
    // The seven group backgrounds, by a group's background index modulo 7.
    static constexpr int BackgroundCount = PanelPictures::BackgroundCount;
    // Height of the translucent band along the top (design pixels); a drag on empty space above
    // it moves the panel.
    static constexpr int BandHeight = LayoutCommands::BandHeight;

    TMainForm();
    ~TMainForm() override = default;

    // Services lent by the edge window before the panel is first shown; none is owned.
    // listing, when given, is the shortcut folder's (LinksFolderOf), started early by
    // PanelModel::StartListing; the panel's load checks the shortcut files against it.
    void SetDataFolder(const std::wstring& folder, std::unique_ptr<Tessel::Common::FolderFiles> listing = nullptr);
    // The folder of the group store and the shortcut files within the data folder.
    static std::wstring LinksFolderOf(const std::wstring& dataFolder);
    void SetOsSpecific(IOsSpecific* osSpecific) { mOsSpecific = osSpecific; }
    void SetUserSettings(IUserSettings* settings) { mUserSettings = settings; }
    void SetConfigItems(ConfigItems* items) { mConfigItems = items; }
    void SetCultureManager(ICultureManager* texts) { mTexts.SetCultureManager(texts); }
    void SetAdItems(const AdItems* items) { mBand.SetAdItems(items); }

    // Shows advertised link index (modulo their number) in the link label; nothing without links.
    void ShowAdInLinkLabel(int index) { mBand.ShowAdInLinkLabel(index); }

    // Raised by every click on the panel; the edge window hides the panel when auto-hide is on.
    Tessel::CppLang::TesselEvent<void*, void*> RequestToHide;
    // Called with the auto-hide button's Down state when it is clicked.
    std::function<void(bool stick)> OnStickChanged;
    // Called by the exit command: the edge window closes and the application ends.
    std::function<void()> OnExitApplication;
    // Called by the hotkey: the edge window slides the panel in, or out when it is in.
    std::function<void()> OnHotkey;
    // Asked for by Esc in an empty filter box: the panel goes out of view.
    std::function<void()> OnHideRequested;
    // Called once, right after the panel's first paint, for what the start does not show.
    std::function<void()> OnFirstPaintDone;
    // Called before the panel is first shown, when the start ends with a slide: what the first
    // paint does not show (the shell's look-ups of shortcuts without a look, the picture later
    // paints copy from) waits for StartSlideEnded, so that the slide does not share the machine
    // with it.
    void WaitForStartSlide() { mIcons.HoldUntilSlideEnds(); }
    void StartSlideEnded() { mStart.SlideEnded(); }
    // Called when a slide has taken the panel out of view: the pages the built-in panel picture
    // is drawn from are let go of until something is drawn again (the picture paints copy from
    // stays, so the panel comes into view within a frame).
    void OutOfView() { mPictures.ReleaseBuiltIn(); }
    // Registers the hotkey the settings hold, in place of the one held before. When another
    // program holds it, the log says so once.
    void ApplyHotkey();
    const GlobalHotkey& GetHotkey() const { return mHotkey; }
    // Puts the keyboard in the filter box on the band; byHotkey when the hotkey brings the panel.
    void BeginFilter(bool byHotkey) { mSearch.Open(byHotkey); }
    // Clears the filter and puts the box away: the panel shows as it did before.
    void EndFilter() { mSearch.Close(); }
    // Whether the panel keeps its rendered picture for the next paints (see PanelView). Kept, it
    // is made at once. The start draws its first paint straight and keeps it from then on: a
    // panel that comes into view needs the picture to be shown within a frame (drawing it anew
    // on the way in takes about 65 ms, the panel's window showing black meanwhile).
    void SetKeepsPicture(bool keeps) { mStart.SetKeepsPicture(keeps); }
    // The filter box has the keyboard on a panel the hotkey brought: turning to another program
    // does not hide it.
    bool FilterHoldsKeyboard() const { return mSearch.HoldsKeyboard(); }
    bool IsFiltering() const { return mSearch.Active(); }
    std::wstring GetFilterText() const { return mSearch.Text(); }
    // The selected shortcut of the filter: its group and index there; null without one.
    LinkGroupView* GetFilterSelection(int& index) const { return mSearch.Selection(index); }

    // The shortcut (index >= 0) or group (index -1) the keyboard is on, whether reached by Tab,
    // the arrows or a search; null without one.
    LinkGroupView* GetKeyFocus(int& index) const { return mFocus.Current(index); }
    // Groups in the order Tab visits them and screen readers list them: by rows, then columns.
    std::vector<LinkGroupView*> GroupsInReadingOrder() const { return mGroupViews.InReadingOrder(); }

    // Writes the groups now when they have changes the save timer has not written yet: the
    // program is about to end (closed, or the user's session ends).
    void SaveChangesNow();
    // Export and import of the groups as one zip file, as the menu does them; the reason on
    // failure, else empty.
    std::wstring ExportLayout(const std::wstring& path) {
        return mLayouts.Export(path, LayoutKeeper::Replacing::AnyFile);
    }
    std::wstring ImportLayout(const std::wstring& path) { return mLayouts.Import(path); }

    // What tests and the edge window look at.
    const std::wstring& GetLinksFolder() const { return mLinksFolder; }
    PanelModel& GetModel() { return mPanelModel; }
    PanelView& GetRootView() { return mRootView; }
    ShortcutIcons& GetIcons() { return mIcons.Icons(); }
    GroupViews& GetGroupViews() { return mGroupViews; }
    PanelAccessSource& GetAccessSource() { return mAccessSource; }
    // The user's picture when one is shown, else the program's own.
    const TGraphic& GetPanelPicture() const { return mPictures.PanelPicture(); }
    // The display scale the panel's pictures were drawn for (100, 150 or 200 percent).
    int GetPictureScale() const { return mPictures.PictureScale(); }
    // Whether the empty panel offers to fill itself from the Desktop and the Start menu, and
    // where that offer stands (client pixels).
    bool IsOfferingFirstRunFill() const { return mBand.FirstRunOffer().Visible(); }
    RECT GetFirstRunOfferBounds() const { return mBand.FirstRunOffer().BoundsRect(); }

protected:
    void CreateParams(TCreateParams& params) override;
    void FormCreate() override;
    void FormShow() override;
    void FormPaint(HDC dc, const RECT& clip) override;
    void FormResize() override;
    void FormPress() override { mNames.EndByPress(); }
    void FormMouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void FormMouseMove(TShiftState shift, int x, int y) override;
    void FormMouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
    void FormMouseCaptureLost() override;
    void FormClick() override;
    void FormContextPopup(POINT mousePos, bool& handled) override;
    void FormDestroy() override;
    bool PreDispatch(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override;
    void FormDpiChanged() override;

private:
    void WireParts();
    void WireCommands();
    // Loads the frame, band and glyph pictures drawn for the window's display scale, unless they
    // are loaded already.
    void LoadDecorationPictures();
    // Sizes the band's controls and fonts and the groups for the window's display scale.
    void ApplyScale();
    void ApplyCultureTexts();
    bool OnNcMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);
    void InvalidateElement(IElementView* view);
    void HideLinkToolTip();
    // Adds a new group whose view is moved by offset from where it starts.
    void AddGroupAt(POINT offset);
    // Shows groups just added to the model (an import, the first-run fill): their views, their
    // icons asked for, and the store written at once.
    void ShowAddedGroups(const std::vector<LinkGroupModel*>& groups);
    // Shows the model's groups anew after it was loaded again (a restored snapshot).
    void ReloadGroupViews();
    void ShowOptions(bool aboutPage);

    // Commands of the buttons, labels and menus.
    void mBtnStickClick();
    void mBtnAddClick();
    void mBtnShowAdMenuClick();
    void mLbLinkClick();
    void mLbProductNameClick();
    void mLbBottomLeftClick();
    void mLbFirstRunFillClick();
    void OnAdMenuItemClick(TMenuItem& item);
    void mMenuItemAddNewGroupClick();
    void MenuItemChangeIconStyleClick(TMenuItem& item);
    void OnGroupBackgroundMenuItemClick(TMenuItem& item);
    void mMenuItemDeleteGroupClick();
    void mMenuItemDeleteLinkItemClick();
    void mMenuItemOpenFileLocationClick();
    void mMenuItemShowToolTipClick();
    void mMenuItemLinkItemOpenPropertiesClick();
    void mMenuItemOptionsClick();
    void mMenuItemAboutClick();
    void RestoreLayoutClick(TMenuItem& item);
    void mMenuItemExportGroupsClick();
    void mMenuItemImportGroupsClick();
    void mMenuItemExitApplicationClick();
    void mTimerSaveChangesTimer();

    // Services lent by the edge window.
    IOsSpecific* mOsSpecific = nullptr;
    IUserSettings* mUserSettings = nullptr;
    ConfigItems* mConfigItems = nullptr;
    std::wstring mDataFolder;
    std::wstring mLinksFolder;
    std::unique_ptr<Tessel::Common::FolderFiles> mStartedListing;

    PanelTexts mTexts;
    PanelPictures mPictures;
    // The icon look-ups come before the model, whose items hold their icons. The group views
    // belong to mGroupViews; the root view only points at them.
    IconLookUps mIcons{*this, mPanelModel, mGroupViews};
    PanelModel mPanelModel;
    PanelView mRootView;
    DragController mDrag{mRootView};
    GroupViews mGroupViews{mRootView, mDrag.State()};
    // The band is made after the focus, which only keeps it until it is asked.
    KeyboardFocus mFocus{*this, mGroupViews, mBand};
    PanelSearch mSearch{*this, mPanelModel, mGroupViews, mFocus, mTexts};
    NameEditing mNames{*this, mGroupViews, mRootView, mTexts};
    PanelBand mBand{*this};
    PanelAccess mAccessSource{*this, mGroupViews, mFocus, mBand, mTexts};
    // Hands the panel's accessible objects out; they answer nothing once the panel is gone.
    PanelAccessible::Connection mAccess{mAccessSource};
    PanelMenus mMenus{*this, mGroupViews, mPictures};
    LayoutCommands mLayouts{*this, mPanelModel, mTexts};
    GlobalHotkey mHotkey;
    PanelSaves mSaves{*this, mPanelModel};

    // The panel as a target of drags from the shell; registered right after its first paint, revoked
    // with the window.
    PanelDropTarget mDropTarget{*this, mOsSpecific, mRootView, mDrag.State(), mPanelModel, mLinksFolder};
    TDropTargetRegistration mDropTargetRegistration{*this};

    PanelStart mStart{*this, mRootView, mIcons};
};
