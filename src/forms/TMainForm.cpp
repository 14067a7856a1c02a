#include "forms/TMainForm.h"

#include "culture/ICultureManager.h"
#include "forms/TOptionsForm.h"
#include "foundation/lang/Exception.h"
#include "foundation/logging/Log.h"
#include "foundation/win32/DataFolder.h"
#include "foundation/win32/FunctionTrace.h"
#include "framework/Application.h"
#include "framework/ErrorSink.h"
#include "framework/HintWindow.h"
#include "graphics/Canvas.h"
#include "os/IOsSpecific.h"
#include "settings/ConfigItems.h"
#include "settings/IUserSettings.h"
#include "weblinks/WebAddresses.h"
#include "weblinks/WebPages.h"

namespace {

// The panel's design colour, seen only before the first paint.
constexpr COLORREF PanelColor = RGB(166, 202, 240);
constexpr int DesignClientWidth = 984;
constexpr int DesignClientHeight = 562;

} // namespace

TMainForm::TMainForm() {
    TRACE_FUNCTION("TMainForm::TMainForm");
    SetColor(PanelColor);
    // The root view keeps the panel's picture rendered off screen and copies it to the window in
    // one step; a second buffer would copy the whole panel twice more. Only the thin band and its
    // buttons are drawn over it on the window.
    SetDoubleBuffered(false);
    WireParts();
    WireCommands();
    ApplyScale();
}

void TMainForm::WireParts() {
    mGroupViews.SetHooks(GroupViews::Hooks{
        [this](IElementView* view) { InvalidateElement(view); },
        [this](TCanvas* canvas, RECT& body) {
            const bool reflection = mUserSettings != nullptr && mUserSettings->GetIsDrawingReflectionEnabled();
            mPictures.Decorate(*canvas, body, reflection, Scale());
        },
        [this](LinkGroupView*, std::wstring& text, POINT point) {
            Application->HintWindow().ActivateHint(text, ClientToScreen(point));
        },
        [this] { HideLinkToolTip(); }, [this](LinkItemModel* link) { mIcons.Request({link}); },
        [this](int background) -> const TBitmap& { return mPictures.Background(background); }});
    // A tooltip of one of its shortcuts may still show.
    mGroupViews.OnForget([this](LinkGroupView*) { HideLinkToolTip(); });
    mRootView.OnInvalidate = [this](IElementView* view, bool) { InvalidateElement(view); };
    mRootView.SetDragDropManager(&mDrag.State());

    mDrag.OnDragStarted = [this] { HideLinkToolTip(); };
    mDrag.OnGroupRaised = [this](LinkGroupView* group) {
        mSaves.Reporting([&] { mPanelModel.MoveGroupToEnd(group->GetModel()); });
        // Now over the groups it overlaps, also when a shortcut of it is dragged.
        InvalidateElement(group);
    };
    // A shortcut dragged to another place keeps its mark there.
    mDrag.OnDropped = [this] { mSearch.Refresh(); };
    mDrag.OnMoveWindow = [this](int dx, int dy) { SetBounds(Left() + dx, Top() + dy, Width(), Height()); };

    // As a click does: the panel may go, and the shortcut runs.
    const auto run = [this](LinkGroupView* view, int index) {
        RequestToHide.Raise(this, nullptr);
        view->RunAt(index);
    };
    const auto hide = [this] {
        if (OnHideRequested) {
            OnHideRequested();
        }
    };
    mFocus.OnRun = run;
    mFocus.OnOpenMenu = [this](LinkGroupView* view, int index, POINT point) {
        HideLinkToolTip();
        mMenus.ShowFor(view, index, point);
    };
    mFocus.OnOpenPanelMenu = [this](POINT point) { mMenus.ShowPanelMenu(point); };
    mFocus.OnHideRequested = hide;
    mFocus.OnChanged = [this] { mSearch.ApplyMarks(); };
    mSearch.OnRun = run;
    mSearch.OnHideRequested = hide;
    mAccessSource.OnRun = run;
    // A name that arrives may be the one typed.
    mIcons.OnNamesArrived = [this] { mSearch.Refresh(); };

    mLayouts.SaveNow = [this] { SaveChangesNow(); };
    mLayouts.OnGroupsAdded = [this](const std::vector<LinkGroupModel*>& groups) { ShowAddedGroups(groups); };
    mLayouts.OnRestored = [this] { ReloadGroupViews(); };
    mLayouts.OnBusy = [this](const std::wstring& text) { mBand.ShowStatus(text); };
    mSaves.OnTick() = [this] { mTimerSaveChangesTimer(); };
    mStart.OnFirstPaintShown = [this] {
        // Drops, once the panel is on the screen: the process's first drop target starts OLE's
        // server thread, some 10 ms the first paint does not wait for.
        mDropTarget.Register(mDropTargetRegistration);
        if (OnFirstPaintDone) {
            OnFirstPaintDone();
        }
    };
}

void TMainForm::WireCommands() {
    mBand.PinButton().OnClick = [this] { mBtnStickClick(); };
    mBand.AddButton().OnClick = [this] { mBtnAddClick(); };
    mBand.LinksButton().OnClick = [this] { mBtnShowAdMenuClick(); };
    mBand.LinkLabel().OnClick = [this] { mLbLinkClick(); };
    mBand.ProductLabel().OnClick = [this] { mLbProductNameClick(); };
    mBand.SiteLabel().OnClick = [this] { mLbBottomLeftClick(); };
    mBand.FirstRunOffer().OnClick = [this] { mLbFirstRunFillClick(); };
    mMenus.OpenFileLocation().OnClick = [this](TMenuItem&) { mMenuItemOpenFileLocationClick(); };
    mMenus.ShowToolTip().OnClick = [this](TMenuItem&) { mMenuItemShowToolTipClick(); };
    mMenus.LinkProperties().OnClick = [this](TMenuItem&) { mMenuItemLinkItemOpenPropertiesClick(); };
    mMenus.DeleteLink().OnClick = [this](TMenuItem&) { mMenuItemDeleteLinkItemClick(); };
    for (TMenuItem* style : {&mMenus.IconLarge(), &mMenus.IconLargeWithText(), &mMenus.IconSmall()}) {
        style->OnClick = [this](TMenuItem& item) { MenuItemChangeIconStyleClick(item); };
    }
    for (std::size_t i = 0; i < mMenus.Backgrounds().Count(); ++i) {
        mMenus.Backgrounds()[i].OnClick = [this](TMenuItem& item) { OnGroupBackgroundMenuItemClick(item); };
    }
    mMenus.DeleteGroup().OnClick = [this](TMenuItem&) { mMenuItemDeleteGroupClick(); };
    mNames.ListenTo(mMenus, mFocus, mSearch);
    mMenus.AddNewGroup().OnClick = [this](TMenuItem&) { mMenuItemAddNewGroupClick(); };
    mMenus.Options().OnClick = [this](TMenuItem&) { mMenuItemOptionsClick(); };
    mMenus.About().OnClick = [this](TMenuItem&) { mMenuItemAboutClick(); };
    mMenus.ExportGroups().OnClick = [this](TMenuItem&) { mMenuItemExportGroupsClick(); };
    mMenus.ImportGroups().OnClick = [this](TMenuItem&) { mMenuItemImportGroupsClick(); };
    mMenus.ExitApplication().OnClick = [this](TMenuItem&) { mMenuItemExitApplicationClick(); };
    mMenus.PanelMenu().OnPopup = [this] {
        mLayouts.FillRestoreMenu(mMenus.RestoreLayout(), [this](TMenuItem& item) { RestoreLayoutClick(item); });
    };
}

void TMainForm::LoadDecorationPictures() {
    if (mPictures.LoadDecoration(Scale())) {
        mBand.LoadGlyphs(mPictures.PictureScale());
    }
}

void TMainForm::ApplyScale() {
    const Tessel::Common::DisplayScale scale = Scale();
    mBand.ApplyScale(scale);
    mRootView.SetScale(scale);
    mGroupViews.SetMetrics(GroupGeometry::MetricsFor(scale));
}

void TMainForm::CreateParams(TCreateParams& params) {
    TRACE_FUNCTION("TMainForm::CreateParams");
    params.windowClassName = L"TMainForm";
    params.caption = L"Tilebay";
    params.style = WS_OVERLAPPED | WS_CAPTION | WS_THICKFRAME | WS_CLIPCHILDREN;
    // The edge window places and sizes the panel from the settings before showing it.
    params.x = 0;
    params.y = 0;
    params.width = Scale().Px(DesignClientWidth);
    params.height = Scale().Px(DesignClientHeight);
}

void TMainForm::FormCreate() {
    TRACE_FUNCTION("TMainForm::FormCreate");
    // No caption, but the sizing border stays.
    const LONG_PTR style = GetWindowLongPtrW(Handle(), GWL_STYLE);
    SetWindowLongPtrW(Handle(), GWL_STYLE, style & ~static_cast<LONG_PTR>(WS_CAPTION));
    SetWindowPos(Handle(), nullptr, 0, 0, 0, 0, SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER);
}

std::wstring TMainForm::LinksFolderOf(const std::wstring& dataFolder) {
    return Tessel::Common::JoinPath(dataFolder, L"Data");
}

void TMainForm::SetDataFolder(const std::wstring& folder, std::unique_ptr<Tessel::Common::FolderFiles> listing) {
    mDataFolder = folder;
    mLinksFolder = LinksFolderOf(folder);
    mStartedListing = std::move(listing);
    if (!Tessel::Common::PathExists(mLinksFolder)) {
        Tessel::Common::ForceDirectories(mLinksFolder);
    }
    mIcons.SetFolders(mDataFolder, mLinksFolder);
    mLayouts.SetDataFolder(folder);
}

void TMainForm::FormShow() {
    TRACE_FUNCTION("TMainForm::FormShow");
    // What only the shown panel needs comes after the button is on the screen.
    LoadDecorationPictures();
    mPanelModel.SetDataFolder(mLinksFolder, std::move(mStartedListing));
    mPanelModel.Load();
    mPictures.ChoosePanelPicture(
        mLinksFolder, mConfigItems != nullptr ? &mConfigItems->LastBackgroundImageIndex.value : nullptr, Scale());
    mRootView.SetBackground(&GetPanelPicture());
    mGroupViews.AddAll(mPanelModel);
    mIcons.Start();
    ApplyCultureTexts();
    mBand.UpdateFirstRunOffer(mPanelModel);
    mBand.BuildAdMenu([this](TMenuItem& item) { OnAdMenuItemClick(item); });
    if (mUserSettings != nullptr) {
        mBand.HideLinkLabelOnFirstRunDay(mUserSettings->GetFirstRunDate());
    }
    ApplyHotkey();
    // A store that could not be read is reported once the panel shows what could be read; the
    // message goes to the application's handler, which shows it after this handler returns.
    if (!mPanelModel.LoadProblem().empty()) {
        throw Exception(mPanelModel.LoadProblem());
    }
}

void TMainForm::ApplyCultureTexts() {
    ICultureManager* texts = mTexts.CultureManager();
    if (texts == nullptr) {
        return;
    }
    mMenus.ApplyTexts(mTexts);
    mBand.ApplyTexts(*texts);
    mRootView.SetHintText(texts->GetText(L"MainWindow_AddNewGroupTip"));
    mBand.Place(ClientWidth(), ClientHeight(), Scale());
    mSearch.ApplyTexts();
}

void TMainForm::FormDpiChanged() {
    TRACE_FUNCTION("TMainForm::FormDpiChanged");
    LOG_INF("TMainForm::FormDpiChanged", L"The panel is on a screen of " << Dpi() << L" DPI now");
    LoadDecorationPictures();
    ApplyScale();
    mIcons.Restart();
    // The same picture again, at the new scale.
    mPictures.Rescale(Scale());
    mRootView.SetBackground(&GetPanelPicture());
    mRootView.UpdateLayout();
    FormResize();
}

void TMainForm::FormPaint(HDC dc, const RECT& clip) {
    TRACE_FUNCTION("TMainForm::FormPaint");
    mRootView.Paint(dc, &clip);
    const RECT band{0, 0, ClientWidth(), Scale().Px(BandHeight)};
    RECT overlap;
    if (IntersectRect(&overlap, &band, &clip)) {
        mPictures.BandOverlay().StretchDraw(dc, band);
    }
    mStart.Painted();
}

void TMainForm::ApplyHotkey() {
    if (mConfigItems != nullptr && Handle() != nullptr) {
        mHotkey.Apply(Handle(), mConfigItems->Hotkey.value);
    }
}

bool TMainForm::PreDispatch(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
    switch (message) {
    case IconLookUps::ResultsMessage:
        Guarded([this] { mIcons.TakeResults(); });
        result = 0;
        return true;
    case WM_HOTKEY:
        if (wParam == GlobalHotkey::Id && OnHotkey) {
            LOG_USER_ACTION("TMainForm::Hotkey");
            Guarded([this] { OnHotkey(); });
        }
        result = 0;
        return true;
    case WM_CHAR:
        // Typing on the panel goes to the filter box.
        result = 0;
        return Handle() != nullptr && mSearch.TypeOnPanel(wParam, lParam);
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_SYSKEYDOWN:
    case WM_SYSKEYUP: {
        bool taken = false;
        Guarded([&] { taken = mFocus.Key(message, wParam); });
        result = 0;
        return taken;
    }
    case WM_GETOBJECT:
        if (static_cast<LONG>(lParam) == OBJID_CLIENT) {
            Guarded([&] { result = mAccess.Answer(wParam); });
            return result != 0;
        }
        return false;
    case PanelStart::AfterFirstPaintMessage:
        Guarded([this] { mStart.AfterFirstPaint(); });
        result = 0;
        return true;
    case PanelAccess::ActionMessage:
        Guarded([this] { mAccessSource.RunPendingAction(); });
        result = 0;
        return true;
    case LayoutCommands::ImportDoneMessage:
        Guarded([this] { mLayouts.FinishImport(); });
        result = 0;
        return true;
    case LayoutCommands::FillDoneMessage:
        Guarded([this] { mLayouts.FinishFill(); });
        result = 0;
        return true;
    case WM_COPYDATA:
        return mLayouts.OnRequest(lParam, result);
    case WM_ERASEBKGND:
        // The root view paints every pixel.
        result = 1;
        return true;
    case WM_NCCALCSIZE:
    case WM_NCHITTEST:
    case WM_NCPAINT:
    case WM_NCACTIVATE:
        return OnNcMessage(message, wParam, lParam, result);
    default:
        return false;
    }
}

bool TMainForm::OnNcMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
    if (mOsSpecific == nullptr) {
        return false;
    }
    WindowMessage record{Handle(), message, wParam, lParam};
    if (mOsSpecific->PreProcessMessage(record, result)) {
        return true;
    }
    result = DefaultHandler(record.message, record.wParam, record.lParam);
    mOsSpecific->PostProcessMessage(record, result);
    return true;
}

void TMainForm::FormResize() {
    TRACE_FUNCTION("TMainForm::FormResize");
    mBand.Place(ClientWidth(), ClientHeight(), Scale());
    mSearch.Place();
    mRootView.SetBounds(ClientRect());
    Invalidate();
}

void TMainForm::FormMouseDown(TMouseButton button, TShiftState shift, int x, int y) {
    TRACE_FUNCTION("TMainForm::FormMouseDown");
    LOG_USER_ACTION("TMainForm::FormMouseDown");
    if (mNames.Press(POINT{x, y}, button == TMouseButton::mbLeft && (shift & ssDouble) != 0)) {
        return;
    }
    // The mouse takes over from the keyboard: its ring goes (a search keeps its selection).
    if (!mSearch.Active()) {
        mFocus.Set(nullptr, -1);
    }
    mDrag.ButtonDown(POINT{x, y}, CursorPos());
}

void TMainForm::FormMouseMove(TShiftState /*shift*/, int x, int y) {
    mDrag.Move(Handle(), Scale(), POINT{x, y}, GetKeyState(VK_LBUTTON) < 0, CursorPos());
}

void TMainForm::FormMouseUp(TMouseButton /*button*/, TShiftState /*shift*/, int x, int y) {
    TRACE_FUNCTION("TMainForm::FormMouseUp");
    LOG_USER_ACTION("TMainForm::FormMouseUp");
    mDrag.ButtonUp(Handle(), POINT{x, y});
}

void TMainForm::FormMouseCaptureLost() {
    LOG_INF("TMainForm::FormMouseCaptureLost", L"Another window took the mouse during a press; the press ends here");
    mDrag.CaptureLost(Handle());
}

void TMainForm::FormClick() {
    TRACE_FUNCTION("TMainForm::FormClick");
    LOG_USER_ACTION("TMainForm::FormClick");
    const POINT p = ScreenToClient(CursorPos());
    // A group's title runs nothing, and the panel stays for the second click of a rename.
    if (!mDrag.IsClickAt(p, Scale()) || mNames.TitleAt(p) != nullptr || mNames.HoldsClick()) {
        return;
    }
    const HCURSOR previous = SetCursor(LoadCursorW(nullptr, IDC_WAIT));
    RequestToHide.Raise(this, nullptr);
    const ViewMouseArgs args{Handle(), p};
    mRootView.Click(&args);
    SetCursor(previous != nullptr ? previous : LoadCursorW(nullptr, IDC_ARROW));
}

void TMainForm::FormContextPopup(POINT mousePos, bool& /*handled*/) {
    TRACE_FUNCTION("TMainForm::FormContextPopup");
    // A tooltip would stand over the menu.
    HideLinkToolTip();
    if (mousePos.x == -1 && mousePos.y == -1) {
        // Asked for by the keyboard: the menu of what the keyboard is on, else where the pointer is.
        if (mFocus.OpenMenu()) {
            return;
        }
        mousePos = ScreenToClient(CursorPos());
    }
    // The views only say what is under the point: the menu and its command run after their calls
    // have returned, so a command may remove the group it was opened on.
    const ContextTarget target = mRootView.ContextTargetAt(mousePos);
    mMenus.ShowFor(target.group, target.link, mousePos);
}

void TMainForm::FormDestroy() {
    TRACE_FUNCTION("TMainForm::FormDestroy");
    // Readers holding the panel's objects get no answers from a panel that is gone.
    mAccess.Disconnect();
    mIcons.Stop();
}

void TMainForm::InvalidateElement(IElementView* view) {
    if (Handle() != nullptr) {
        const RECT bounds = view->GetPaintBounds();
        InvalidateRect(Handle(), &bounds, FALSE);
    }
}

void TMainForm::HideLinkToolTip() {
    Application->HintWindow().HideHint();
}

void TMainForm::AddGroupAt(POINT offset) {
    mGroupViews.AddAt(mPanelModel.AddNewGroup(), offset);
    Invalidate();
    mPanelModel.SetChanged();
    mBand.UpdateFirstRunOffer(mPanelModel);
}

void TMainForm::ShowAddedGroups(const std::vector<LinkGroupModel*>& groups) {
    const std::vector<LinkItemModel*> links = mGroupViews.AddAll(groups);
    Invalidate();
    mBand.UpdateFirstRunOffer(mPanelModel);
    mIcons.Request(links);
    SaveChangesNow();
}

void TMainForm::ReloadGroupViews() {
    TRACE_FUNCTION("TMainForm::ReloadGroupViews");
    HideLinkToolTip();
    mGroupViews.Clear();
    mPanelModel.Load();
    mGroupViews.AddAll(mPanelModel);
    mIcons.Start();
    Invalidate();
    mBand.UpdateFirstRunOffer(mPanelModel);
    LOG_INF("TMainForm::ReloadGroupViews", L"Groups shown again: " << mGroupViews.Count());
}

void TMainForm::ShowOptions(bool aboutPage) {
    TOptionsForm::ShowFor(mUserSettings, mTexts.CultureManager(), aboutPage,
                          mConfigItems != nullptr ? &mConfigItems->Hotkey.value : nullptr,
                          mHotkey.Held() ? mHotkey.Keys() : 0);
    // OK stored the hotkey: the new one takes the old one's place.
    ApplyHotkey();
}

void TMainForm::SaveChangesNow() {
    TRACE_FUNCTION("TMainForm::SaveChangesNow");
    mSaves.Now();
}

void TMainForm::mTimerSaveChangesTimer() {
    mSaves.Tick();
}

// The commands. Each is a direct user action: traced, with the user marker line.
#define USER_COMMAND(name)                                                                                             \
    TRACE_FUNCTION(name);                                                                                              \
    LOG_USER_ACTION(name)

void TMainForm::mBtnStickClick() {
    USER_COMMAND("TMainForm::mBtnStickClick");
    if (OnStickChanged) {
        OnStickChanged(mBand.PinButton().Down());
    }
}

void TMainForm::mBtnAddClick() {
    USER_COMMAND("TMainForm::mBtnAddClick");
    const POINT cascade = mGroupViews.NextCascade();
    AddGroupAt(POINT{Scale().Px(cascade.x), Scale().Px(cascade.y)});
}

void TMainForm::mBtnShowAdMenuClick() {
    USER_COMMAND("TMainForm::mBtnShowAdMenuClick");
    const RECT bounds = mBand.LinksButton().BoundsRect();
    mBand.ShowAdMenu(Handle(), ClientToScreen(POINT{bounds.right, bounds.top}));
}

void TMainForm::mLbLinkClick() {
    USER_COMMAND("TMainForm::mLbLinkClick");
    mBand.OpenLabelAd();
}

void TMainForm::OnAdMenuItemClick(TMenuItem& item) {
    USER_COMMAND("TMainForm::OnAdMenuItemClick");
    mBand.OpenAd(static_cast<std::size_t>(item.Tag));
}

void TMainForm::mLbProductNameClick() {
    USER_COMMAND("TMainForm::mLbProductNameClick");
    OpenWebPage(WebAddresses::ProductPage);
}

void TMainForm::mLbBottomLeftClick() {
    USER_COMMAND("TMainForm::mLbBottomLeftClick");
    OpenWebPage(WebAddresses::ProductPage);
}

void TMainForm::mLbFirstRunFillClick() {
    USER_COMMAND("TMainForm::mLbFirstRunFillClick");
    mLayouts.FillFromDesktopAndStartMenu();
}

void TMainForm::mMenuItemAddNewGroupClick() {
    USER_COMMAND("TMainForm::mMenuItemAddNewGroupClick");
    // The menu's corner in the panel's client area: the new group's corner is where the user
    // asked for it, not off by the sizing border.
    AddGroupAt(ScreenToClient(mMenus.PanelMenu().PopupPoint()));
}

void TMainForm::MenuItemChangeIconStyleClick(TMenuItem& item) {
    USER_COMMAND("TMainForm::MenuItemChangeIconStyleClick");
    LinkGroupView* group = mMenus.MenuGroup(mMenus.GroupMenu());
    if (group == nullptr || item.Checked) {
        return;
    }
    mMenus.ApplyIconStyle(group, item);
}

void TMainForm::OnGroupBackgroundMenuItemClick(TMenuItem& item) {
    USER_COMMAND("TMainForm::OnGroupBackgroundMenuItemClick");
    LinkGroupView* group = mMenus.MenuGroup(mMenus.GroupMenu());
    if (group == nullptr) {
        return;
    }
    mMenus.ApplyBackground(group, item);
}

void TMainForm::mMenuItemDeleteGroupClick() {
    USER_COMMAND("TMainForm::mMenuItemDeleteGroupClick");
    LinkGroupView* group = mMenus.MenuGroup(mMenus.GroupMenu());
    if (group == nullptr) {
        return;
    }
    LinkGroupModel* model = group->GetModel();
    // No view's call is under way: the menu ran after the views had answered.
    mGroupViews.Remove(group);
    // Frees the group with its shortcuts (their files stay) and writes the store at once.
    mSaves.Reporting([&] { mPanelModel.RemoveGroup(model); });
    Invalidate();
    mBand.UpdateFirstRunOffer(mPanelModel);
}

void TMainForm::mMenuItemDeleteLinkItemClick() {
    USER_COMMAND("TMainForm::mMenuItemDeleteLinkItemClick");
    LinkGroupView* group = mMenus.MenuGroup(mMenus.LinkMenu());
    if (mMenus.MenuLink(mMenus.DeleteLink()) == nullptr) {
        return;
    }
    HideLinkToolTip();
    // The file goes before the store is saved: today's snapshot must hold it first.
    mLayouts.KeepBeforeChange();
    // Deletes the shortcut's file, then the shortcut, and lays the group out again.
    group->RemoveLink(static_cast<int>(mMenus.DeleteLink().Tag), true);
    mPanelModel.SetChanged();
    mSearch.Refresh();
}

void TMainForm::mMenuItemOpenFileLocationClick() {
    USER_COMMAND("TMainForm::mMenuItemOpenFileLocationClick");
    if (LinkItemModel* link = mMenus.MenuLink(mMenus.OpenFileLocation())) {
        link->OpenFileLocation();
    }
}

void TMainForm::mMenuItemShowToolTipClick() {
    USER_COMMAND("TMainForm::mMenuItemShowToolTipClick");
    if (mMenus.ToggleToolTip()) {
        mPanelModel.SetChanged();
    }
}

void TMainForm::mMenuItemLinkItemOpenPropertiesClick() {
    USER_COMMAND("TMainForm::mMenuItemLinkItemOpenPropertiesClick");
    if (LinkItemModel* link = mMenus.MenuLink(mMenus.LinkProperties())) {
        link->OpenProperties();
    }
}

void TMainForm::mMenuItemOptionsClick() {
    USER_COMMAND("TMainForm::mMenuItemOptionsClick");
    ShowOptions(false);
}

void TMainForm::mMenuItemAboutClick() {
    USER_COMMAND("TMainForm::mMenuItemAboutClick");
    ShowOptions(true);
}

void TMainForm::RestoreLayoutClick(TMenuItem& item) {
    USER_COMMAND("TMainForm::RestoreLayoutClick");
    mLayouts.Restore(item);
}

void TMainForm::mMenuItemExportGroupsClick() {
    USER_COMMAND("TMainForm::mMenuItemExportGroupsClick");
    mLayouts.ExportChosen();
}

void TMainForm::mMenuItemImportGroupsClick() {
    USER_COMMAND("TMainForm::mMenuItemImportGroupsClick");
    mLayouts.ImportChosen();
}

void TMainForm::mMenuItemExitApplicationClick() {
    USER_COMMAND("TMainForm::mMenuItemExitApplicationClick");
    if (OnExitApplication) {
        OnExitApplication();
    }
}
