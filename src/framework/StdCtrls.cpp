/*
 * Wraps standard system controls as objects that keep their settings while they have no window and
 * push them to the window once it exists. The controls are push buttons, check boxes, edit and
 * hotkey boxes, up-down arrows, static text, an owner-drawn colour button and a tab control with
 * its pages. TWinControl registers with its TControlHost and creates its window in CreateHandle
 * under the form or its container. It subclasses that window so its messages reach the virtual
 * WndProc. A parent passes notifications through ReflectMessage back to the sending control's
 * Command, Notify, DrawItem, ControlColor or Scroll.
 */
#include "framework/StdCtrls.h"

#include "framework/Accessibility.h"

#include "foundation/lang/Exception.h"
#include "foundation/win32/SystemFunction.h"
#include "framework/ErrorSink.h"
#include "framework/NumberText.h"

#include <uxtheme.h>
#include <vssym32.h>

#include <algorithm>

using Tessel::Common::ScopedSelectObject;
using Tessel::Common::ScopedWindowDc;
using Tessel::Common::UniqueBitmap;
using Tessel::Common::UniqueBrush;
using Tessel::Common::UniqueMemoryDc;

namespace {

// The window property that leads from a control's window to its object.
constexpr wchar_t ControlProperty[] = L"Tilebay.TWinControl";
// The id paired with SubclassProc; removing the subclass must pass the same pair.
constexpr UINT_PTR SubclassId = 1;

// The common controls library, loaded when the first control is made rather than as the process
// starts: mapping it and registering its window classes takes some 12 ms, which a window without
// controls (the button, on the screen before the panel makes its controls) need not wait for.
struct CommonControlsLibrary {
    decltype(&::InitCommonControlsEx) initCommonControlsEx = nullptr;
    decltype(&::SetWindowSubclass) setWindowSubclass = nullptr;
    decltype(&::RemoveWindowSubclass) removeWindowSubclass = nullptr;
    decltype(&::DefSubclassProc) defSubclassProc = nullptr;
};

const CommonControlsLibrary& CommonControls() {
    // Loaded once, on the first call, in a static initializer the language makes run once; the
    // checks below treat a null pointer as a function not found.
    static const CommonControlsLibrary library = [] {
        using Tessel::Common::SystemFunction;
        CommonControlsLibrary loaded;
        loaded.initCommonControlsEx =
            SystemFunction<decltype(::InitCommonControlsEx)>(L"comctl32.dll", "InitCommonControlsEx");
        loaded.setWindowSubclass = SystemFunction<decltype(::SetWindowSubclass)>(L"comctl32.dll", "SetWindowSubclass");
        loaded.removeWindowSubclass =
            SystemFunction<decltype(::RemoveWindowSubclass)>(L"comctl32.dll", "RemoveWindowSubclass");
        loaded.defSubclassProc = SystemFunction<decltype(::DefSubclassProc)>(L"comctl32.dll", "DefSubclassProc");
        if (loaded.initCommonControlsEx != nullptr) {
            INITCOMMONCONTROLSEX init{};
            init.dwSize = sizeof(init);
            // Besides the standard classes, the ones this file creates: the tab control, the
            // up-down arrows and the hotkey box.
            init.dwICC = ICC_STANDARD_CLASSES | ICC_TAB_CLASSES | ICC_UPDOWN_CLASS | ICC_HOTKEY_CLASS;
            loaded.initCommonControlsEx(&init);
        }
        return loaded;
    }();
    return library;
}

void EnsureCommonControls() {
    const CommonControlsLibrary& library = CommonControls();
    // Every control needs the subclass functions to get its messages, so without them making a
    // control throws here, before any window exists.
    if (library.setWindowSubclass == nullptr || library.removeWindowSubclass == nullptr ||
        library.defSubclassProc == nullptr) {
        throw Exception(L"The common controls library could not be loaded");
    }
}

void RegisterTabSheetClass() {
    WNDCLASSEXW existing{};
    existing.cbSize = sizeof(existing);
    // The page class is registered once per process; a later page finds it and returns.
    if (GetClassInfoExW(GetModuleHandleW(nullptr), TTabSheet::WindowClassName, &existing)) {
        return;
    }
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof(windowClass);
    // Pages need no window procedure of their own: the subclass of TWinControl gives them theirs.
    windowClass.lpfnWndProc = DefWindowProcW;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    windowClass.lpszClassName = TTabSheet::WindowClassName;
    RegisterClassExW(&windowClass);
}

// Black or white, whichever reads better on the colour.
COLORREF ReadableTextColor(COLORREF background) {
    // Weights of 299, 587 and 114 per thousand: a mid grey RGB(128, 128, 128) gives 128, which
    // gets black text, and pure blue RGB(0, 0, 255) gives 29, which gets white.
    const int luminance =
        (299 * GetRValue(background) + 587 * GetGValue(background) + 114 * GetBValue(background)) / 1000;
    return luminance < 128 ? RGB(255, 255, 255) : RGB(0, 0, 0);
}

} // namespace

// ---------------------------------------------------------------------------------------------
// TWinControl

TWinControl::TWinControl(TControlHost& form, TWinControl* container)
    : mForm(form), mContainer(container), mId(form.NextControlId()) {
    // The library is loaded before the host hears of the control, so a missing library throws
    // before any registration.
    EnsureCommonControls();
    // The host keeps the control until the destructor removes it.
    mForm.AddWinControl(this);
}

TWinControl::~TWinControl() {
    mForm.RemoveWinControl(this);
    // Detach comes before DestroyWindow, so the window's last messages, WM_NCDESTROY among them,
    // no longer reach this object while it is being destroyed.
    if (mHandle != nullptr) {
        const HWND window = mHandle;
        Detach();
        DestroyWindow(window);
    }
}

void TWinControl::CreateHandle() {
    if (mHandle != nullptr) {
        return;
    }
    HWND parent = mForm.Handle();
    // The container's window is made first, because a child needs its parent; with no window for
    // the form or the container, nothing is made yet.
    if (mContainer != nullptr) {
        mContainer->CreateHandle();
        parent = mContainer->Handle();
    }
    if (parent == nullptr) {
        return;
    }
    TWinCreateParams params;
    CreateParams(params);
    // The style begins with what the class asks for, plus the bits ChangeStyle added and minus
    // those it cleared; WS_CHILD, WS_VISIBLE and WS_DISABLED then follow the object, whatever the
    // class gave.
    DWORD style = (params.style | mStyleSet) & ~mStyleClear;
    style |= WS_CHILD;
    style = mVisible ? (style | WS_VISIBLE) : (style & ~WS_VISIBLE);
    style = mEnabled ? (style & ~WS_DISABLED) : (style | WS_DISABLED);
    const HWND window = CreateWindowExW(
        params.exStyle, params.className.c_str(), mText.c_str(), style, mBounds.left, mBounds.top, Width(), Height(),
        parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(mId)), GetModuleHandleW(nullptr), nullptr);
    if (window == nullptr) {
        throw Exception(L"Error creating window " + params.className);
    }
    mHandle = window;
    // The property lets FromHandle find the object from its window; the subclass data carries the
    // same pointer to SubclassProc.
    SetPropW(window, ControlProperty, this);
    CommonControls().setWindowSubclass(window, SubclassProc, SubclassId, reinterpret_cast<DWORD_PTR>(this));
    // A null font leaves the control with its own default.
    if (mFont != nullptr) {
        SendMessageW(window, WM_SETFONT, reinterpret_cast<WPARAM>(mFont), FALSE);
    }
    // Subclasses push here what they kept while there was no window, such as a check state, a cue
    // banner or a range.
    HandleCreated();
}

void TWinControl::Detach() noexcept {
    if (mHandle != nullptr) {
        // A second call finds mHandle null and does nothing.
        CommonControls().removeWindowSubclass(mHandle, SubclassProc, SubclassId);
        RemovePropW(mHandle, ControlProperty);
        mHandle = nullptr;
    }
}

LRESULT CALLBACK TWinControl::SubclassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR /*id*/,
                                           DWORD_PTR data) noexcept {
    auto* control = reinterpret_cast<TWinControl*>(data);
    // WM_NCDESTROY is the window's last message: the object lets go of it and mHandle becomes
    // null, so the destructor does not destroy it again.
    if (message == WM_NCDESTROY) {
        control->Detach();
        return CommonControls().defSubclassProc(window, message, wParam, lParam);
    }
    LRESULT result = 0;
    // Exceptions must not cross the system's window procedure; they go to HandleCurrentException,
    // and the message answers 0.
    try {
        result = control->WndProc(message, wParam, lParam);
        // The host hears of a control that got the focus only after the control's own handling.
        if (message == WM_SETFOCUS) {
            control->mForm.ControlFocused(control);
        }
    } catch (...) {
        HandleCurrentException();
    }
    return result;
}

LRESULT TWinControl::WndProc(UINT message, WPARAM wParam, LPARAM lParam) {
    // Only for the client object and only when a name was set; when Accessibility answers 0, the
    // default handling follows.
    if (message == WM_GETOBJECT && static_cast<LONG>(lParam) == OBJID_CLIENT && !mAccessibleName.empty()) {
        if (const LRESULT object = Accessibility::NamedClientObject(mHandle, wParam, mAccessibleName)) {
            return object;
        }
    }
    return DefaultHandler(message, wParam, lParam);
}

LRESULT TWinControl::DefaultHandler(UINT message, WPARAM wParam, LPARAM lParam) {
    return CommonControls().defSubclassProc(mHandle, message, wParam, lParam);
}

TWinControl* TWinControl::FromHandle(HWND window) {
    if (window == nullptr) {
        return nullptr;
    }
    return static_cast<TWinControl*>(GetPropW(window, ControlProperty));
}

// Called by a parent with a message it got: true with result set when the control that sent it
// took it, false to leave it to the parent.
bool TWinControl::ReflectMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
    HWND from = nullptr;
    switch (message) {
    case WM_COMMAND:
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLOREDIT:
    case WM_VSCROLL:
    case WM_HSCROLL:
        from = reinterpret_cast<HWND>(lParam);
        break;
    case WM_NOTIFY:
        // WM_NOTIFY and WM_DRAWITEM carry the sender inside a structure; a menu item has no
        // window, so owner-drawn menus are left to the parent.
        from = lParam != 0 ? reinterpret_cast<NMHDR*>(lParam)->hwndFrom : nullptr;
        break;
    case WM_DRAWITEM: {
        const auto* draw = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
        from = draw != nullptr && draw->CtlType != ODT_MENU ? draw->hwndItem : nullptr;
        break;
    }
    default:
        return false;
    }
    TWinControl* control = FromHandle(from);
    // A window without the property, one not made by TWinControl, goes back to the parent.
    if (control == nullptr) {
        return false;
    }
    switch (message) {
    case WM_COMMAND:
        result = 0;
        // The high word of wParam is the notification code, such as BN_CLICKED or EN_CHANGE.
        return control->Command(HIWORD(wParam));
    case WM_NOTIFY:
        return control->Notify(*reinterpret_cast<NMHDR*>(lParam), result);
    case WM_DRAWITEM:
        // TRUE tells the system the item was drawn.
        result = TRUE;
        return control->DrawItem(*reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
    case WM_VSCROLL:
    case WM_HSCROLL:
        result = 0;
        // The low word of wParam is the scroll code, such as SB_THUMBPOSITION.
        return control->Scroll(LOWORD(wParam));
    default: {
        // Only the colour messages reach here; a null brush leaves the colours to the default
        // handling.
        const HBRUSH brush = control->ControlColor(message, reinterpret_cast<HDC>(wParam));
        result = reinterpret_cast<LRESULT>(brush);
        return brush != nullptr;
    }
    }
}

HBRUSH TWinControl::ControlColor(UINT message, HDC dc) {
    // Only static text and buttons inside a container take its background; other controls, and any
    // control straight on the form, keep the system's colours.
    if (mContainer == nullptr || (message != WM_CTLCOLORSTATIC && message != WM_CTLCOLORBTN)) {
        return nullptr;
    }
    return mContainer->ChildBackground(dc, mHandle);
}

void TWinControl::SetBounds(int left, int top, int width, int height) {
    // Negative sizes become 0, so right is never left of left: SetBounds(10, 10, -5, 20) keeps a
    // width of 0.
    mBounds = RECT{left, top, left + std::max(width, 0), top + std::max(height, 0)};
    if (mHandle != nullptr) {
        SetWindowPos(mHandle, nullptr, left, top, Width(), Height(), SWP_NOZORDER | SWP_NOACTIVATE);
    }
}

void TWinControl::ReadBounds() {
    if (mHandle == nullptr) {
        return;
    }
    RECT r{};
    GetWindowRect(mHandle, &r);
    // GetWindowRect gives screen coordinates; both corners are mapped into the parent's client
    // coordinates, the ones SetBounds uses.
    MapWindowPoints(nullptr, GetParent(mHandle), reinterpret_cast<POINT*>(&r), 2);
    mBounds = r;
}

void TWinControl::SetVisible(bool visible) {
    mVisible = visible;
    if (mHandle != nullptr) {
        // SW_SHOWNA shows the window without activating it, so the focus and the active window
        // stay.
        ShowWindow(mHandle, visible ? SW_SHOWNA : SW_HIDE);
    }
}

void TWinControl::SetEnabled(bool enabled) {
    mEnabled = enabled;
    if (mHandle != nullptr) {
        EnableWindow(mHandle, enabled ? TRUE : FALSE);
    }
}

// With a window, its text is read back, since the user may have typed into it; mText may then be
// out of date.
std::wstring TWinControl::Text() const {
    if (mHandle == nullptr) {
        return mText;
    }
    const int length = GetWindowTextLengthW(mHandle);
    // One more character for the terminating null that GetWindowTextW writes; the result is cut to
    // what was copied, and is empty on failure.
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    const int copied = GetWindowTextW(mHandle, text.data(), length + 1);
    text.resize(copied > 0 ? static_cast<std::size_t>(copied) : 0);
    return text;
}

void TWinControl::SetText(const std::wstring& text) {
    mText = text;
    if (mHandle != nullptr) {
        SetWindowTextW(mHandle, text.c_str());
    }
}

void TWinControl::SetFont(HFONT font) {
    mFont = font;
    if (mHandle != nullptr) {
        SendMessageW(mHandle, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
    }
}

void TWinControl::SetFocus() {
    if (mHandle != nullptr) {
        ::SetFocus(mHandle);
    }
}

bool TWinControl::Focused() const {
    return mHandle != nullptr && GetFocus() == mHandle;
}

void TWinControl::SendToBack() {
    if (mHandle != nullptr) {
        SetWindowPos(mHandle, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    }
}

void TWinControl::SetId(int id) {
    mId = id;
    if (mHandle != nullptr) {
        SetWindowLongPtrW(mHandle, GWLP_ID, id);
    }
}

void TWinControl::ChangeStyle(DWORD set, DWORD clear) {
    // Keeps the two masks apart: a bit set here leaves mStyleClear, and a bit cleared leaves
    // mStyleSet, so for each bit the last call wins when the window is made later.
    mStyleSet = (mStyleSet | set) & ~clear;
    mStyleClear = (mStyleClear | clear) & ~set;
    if (mHandle != nullptr) {
        const LONG_PTR style = GetWindowLongPtrW(mHandle, GWL_STYLE);
        // On the live window, cleared bits win over set ones too; the repaint shows styles that
        // change the look.
        SetWindowLongPtrW(mHandle, GWL_STYLE, (style | set) & ~static_cast<LONG_PTR>(clear));
        InvalidateRect(mHandle, nullptr, TRUE);
    }
}

DWORD TWinControl::Style() const {
    // 0 without a window: only the live style is read.
    return mHandle != nullptr ? static_cast<DWORD>(GetWindowLongPtrW(mHandle, GWL_STYLE)) : 0;
}

// ---------------------------------------------------------------------------------------------
// TButton

TButton::TButton(TControlHost& form, TWinControl* container) : TWinControl(form, container) {}

TButton::~TButton() = default;

void TButton::CreateParams(TWinCreateParams& params) {
    params.className = L"BUTTON";
    // mShownDefault, not mDefault, picks the style, so a window made later shows what
    // ShowAsDefault last asked for.
    params.style = WS_TABSTOP | (mShownDefault ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON);
}

void TButton::SetDefault(bool isDefault) {
    mDefault = isDefault;
    // Enter in a dialog asks for the button with the id IDOK when nothing else answers.
    if (isDefault) {
        SetId(IDOK);
    } else if (Id() == IDOK) {
        // Only a button that holds IDOK gives it up, taking a fresh id from the form.
        SetId(Form().NextControlId());
    }
    // The form is told whether the flag was set or cleared.
    Form().DefaultButtonChanged();
}

void TButton::SetCancel(bool cancel) {
    mCancel = cancel;
    // Esc in a dialog presses the button with the id IDCANCEL.
    if (cancel) {
        SetId(IDCANCEL);
    } else if (Id() == IDCANCEL) {
        SetId(Form().NextControlId());
    }
}

void TButton::ShowAsDefault(bool shown) {
    mShownDefault = shown;
    // The window's own style decides: the system's dialog keys change it too.
    if (Handle() != nullptr && ((Style() & BS_TYPEMASK) == BS_DEFPUSHBUTTON) != shown) {
        // TRUE makes the button redraw in the new style.
        SendMessageW(Handle(), BM_SETSTYLE, shown ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON, TRUE);
    }
}

void TButton::Click() {
    if (OnClick) {
        // A copy: the handler may replace itself.
        const auto handler = OnClick;
        handler();
    }
    // Read after the handler ran, so a handler that changes ModalResult decides what the form
    // gets.
    if (ModalResult != TModalResult::mrNone) {
        Form().SetModalResult(ModalResult);
    }
}

bool TButton::Command(WORD code) {
    if (code != BN_CLICKED) {
        return false;
    }
    Click();
    return true;
}

// ---------------------------------------------------------------------------------------------
// TCheckBox

TCheckBox::TCheckBox(TControlHost& form, TWinControl* container) : TWinControl(form, container) {}

void TCheckBox::CreateParams(TWinCreateParams& params) {
    params.className = L"BUTTON";
    // BS_AUTOCHECKBOX toggles itself on a click; Command then reads the new state.
    params.style = WS_TABSTOP | BS_AUTOCHECKBOX;
}

void TCheckBox::HandleCreated() {
    // Pushes the state kept while there was no window.
    SendMessageW(Handle(), BM_SETCHECK, mChecked ? BST_CHECKED : BST_UNCHECKED, 0);
}

bool TCheckBox::Checked() const {
    if (Handle() == nullptr) {
        return mChecked;
    }
    return SendMessageW(Handle(), BM_GETCHECK, 0, 0) == BST_CHECKED;
}

void TCheckBox::SetChecked(bool checked) {
    mChecked = checked;
    if (Handle() != nullptr) {
        SendMessageW(Handle(), BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
    }
}

bool TCheckBox::Command(WORD code) {
    if (code != BN_CLICKED) {
        return false;
    }
    // Read back from the window before the handler runs, so the handler and later reads without a
    // window agree.
    mChecked = Checked();
    if (OnClick) {
        OnClick();
    }
    return true;
}

// ---------------------------------------------------------------------------------------------
// TEdit

TEdit::TEdit(TControlHost& form, TWinControl* container) : TWinControl(form, container) {}

void TEdit::CreateParams(TWinCreateParams& params) {
    params.className = L"EDIT";
    // ES_AUTOHSCROLL lets the text run past the right edge instead of stopping there.
    params.style = WS_TABSTOP | ES_AUTOHSCROLL | ES_LEFT;
    params.exStyle = WS_EX_CLIENTEDGE;
}

void TEdit::SelectAll() {
    if (Handle() != nullptr) {
        SendMessageW(Handle(), EM_SETSEL, 0, -1);
    }
}

bool TEdit::Command(WORD code) {
    switch (code) {
    case EN_CHANGE:
        if (OnChange) {
            OnChange();
        }
        return true;
    case EN_KILLFOCUS:
        // Leaving the box settles the number typed into it for the up-down arrows, before OnExit
        // runs.
        if (mUpDown != nullptr) {
            mUpDown->AssociateLeft();
        }
        if (OnExit) {
            OnExit();
        }
        return true;
    default:
        return false;
    }
}

HBRUSH TEdit::ControlColor(UINT /*message*/, HDC /*dc*/) {
    // An edit box keeps the system's colours, on a page too.
    return nullptr;
}

void TEdit::SetCueBanner(const std::wstring& text) {
    mCueBanner = text;
    if (Handle() != nullptr) {
        // TRUE keeps the cue shown while the box is empty, even when it has the focus.
        SendMessageW(Handle(), EM_SETCUEBANNER, TRUE, reinterpret_cast<LPARAM>(mCueBanner.c_str()));
    }
}

void TEdit::HandleCreated() {
    if (!mCueBanner.empty()) {
        SendMessageW(Handle(), EM_SETCUEBANNER, TRUE, reinterpret_cast<LPARAM>(mCueBanner.c_str()));
    }
}

LRESULT TEdit::WndProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (OnKeyDown) {
        // A handler that returns true takes the key, and the edit box never sees it.
        if (message == WM_KEYDOWN && OnKeyDown(static_cast<WORD>(wParam))) {
            return 0;
        }
        // Enter and Esc taken as keys above would also beep as characters.
        if (message == WM_CHAR && (wParam == L'\r' || wParam == 0x1B)) {
            return 0;
        }
    }
    return TWinControl::WndProc(message, wParam, lParam);
}

// ---------------------------------------------------------------------------------------------
// THotKey

THotKey::THotKey(TControlHost& form, TWinControl* container) : TWinControl(form, container) {}

void THotKey::CreateParams(TWinCreateParams& params) {
    params.className = HOTKEY_CLASSW;
    params.style = WS_TABSTOP;
    params.exStyle = WS_EX_CLIENTEDGE;
}

void THotKey::HandleCreated() {
    // A combination of a key alone or with Shift alone becomes Ctrl+Alt and the key.
    SendMessageW(Handle(), HKM_SETRULES, HKCOMB_NONE | HKCOMB_S, MAKELPARAM(HOTKEYF_CONTROL | HOTKEYF_ALT, 0));
    // Pushes the keys kept while there was no window.
    SendMessageW(Handle(), HKM_SETHOTKEY, static_cast<WPARAM>(mKeys), 0);
}

int THotKey::Keys() const {
    // The low word holds the virtual key in its low byte and the HOTKEYF_ modifier flags in its
    // high byte.
    return Handle() != nullptr ? static_cast<int>(LOWORD(SendMessageW(Handle(), HKM_GETHOTKEY, 0, 0))) : mKeys;
}

void THotKey::SetKeys(int keys) {
    // Only those 16 bits are kept; anything above them is dropped.
    mKeys = keys & 0xFFFF;
    if (Handle() != nullptr) {
        SendMessageW(Handle(), HKM_SETHOTKEY, static_cast<WPARAM>(mKeys), 0);
    }
}

bool THotKey::Command(WORD code) {
    // The hotkey box reports its changes with EN_CHANGE.
    if (code == EN_CHANGE) {
        if (OnChange) {
            OnChange();
        }
        return true;
    }
    return false;
}

// ---------------------------------------------------------------------------------------------
// TUpDown

TUpDown::TUpDown(TControlHost& form, TWinControl* container) : TWinControl(form, container) {}

TUpDown::~TUpDown() {
    // The edit is unlinked only while it still points here, so an edit since given to another
    // up-down keeps that link.
    if (mAssociate != nullptr && mAssociate->mUpDown == this) {
        mAssociate->mUpDown = nullptr;
    }
}

void TUpDown::CreateParams(TWinCreateParams& params) {
    params.className = UPDOWN_CLASSW;
    // UDS_SETBUDDYINT makes the arrows write their number into the edit box; UDS_ALIGNRIGHT puts
    // the arrows inside the box's right edge and narrows the box.
    params.style = UDS_SETBUDDYINT | UDS_ALIGNRIGHT | UDS_ARROWKEYS | UDS_NOTHOUSANDS | UDS_HOTTRACK;
}

void TUpDown::HandleCreated() {
    // The 32-bit range message takes the minimum in wParam and the maximum in lParam.
    SendMessageW(Handle(), UDM_SETRANGE32, static_cast<WPARAM>(mMin), static_cast<LPARAM>(mMax));
    if (mAssociate != nullptr && mAssociate->Handle() != nullptr) {
        SendMessageW(Handle(), UDM_SETBUDDY, reinterpret_cast<WPARAM>(mAssociate->Handle()), 0);
        // Aligned inside the box's right edge: the box gave up the room the arrows take.
        ReadBounds();
        mAssociate->ReadBounds();
    }
    // Clamps the kept position into the range and writes it to the arrows and the box.
    SetPosition(mPosition);
}

void TUpDown::SetRange(int minimum, int maximum) {
    // Limits given in the wrong order are swapped: SetRange(10, 0) gives 0..10, and the position
    // is then clamped to it.
    mMin = std::min(minimum, maximum);
    mMax = std::max(minimum, maximum);
    if (Handle() != nullptr) {
        SendMessageW(Handle(), UDM_SETRANGE32, static_cast<WPARAM>(mMin), static_cast<LPARAM>(mMax));
    }
    SetPosition(mPosition);
}

int TUpDown::Position() const {
    if (mAssociate != nullptr) {
        // What the box shows wins when it is a whole number in the range; otherwise the kept
        // position answers. With 0..100, a box showing 42 gives 42, and one showing 420 gives
        // mPosition.
        if (const std::optional<int> typed = WholeNumberInRange(mAssociate->Text(), mMin, mMax)) {
            return *typed;
        }
    }
    return mPosition;
}

void TUpDown::SetPosition(int position) {
    mPosition = std::clamp(position, mMin, mMax);
    if (Handle() != nullptr) {
        SendMessageW(Handle(), UDM_SETPOS32, 0, static_cast<LPARAM>(mPosition));
    }
    if (mAssociate != nullptr) {
        const std::wstring text = std::to_wstring(mPosition);
        // Only a different text is written, so setting the same number again does not change the
        // box.
        if (mAssociate->Text() != text) {
            mAssociate->SetText(text);
        }
    }
}

void TUpDown::SetAssociate(TEdit* edit) {
    // The old edit is unlinked first, but only while it still points here.
    if (mAssociate != nullptr && mAssociate->mUpDown == this) {
        mAssociate->mUpDown = nullptr;
    }
    mAssociate = edit;
    if (edit != nullptr) {
        edit->mUpDown = this;
        if (Handle() != nullptr && edit->Handle() != nullptr) {
            SendMessageW(Handle(), UDM_SETBUDDY, reinterpret_cast<WPARAM>(edit->Handle()), 0);
            ReadBounds();
            edit->ReadBounds();
        }
        SetPosition(mPosition);
    }
}

bool TUpDown::Scroll(WORD code) {
    if (code != SB_THUMBPOSITION) {
        return false;
    }
    // The arrows stepped (from what the box showed, when that was a number in the range).
    BOOL error = FALSE;
    const int stepped = static_cast<int>(SendMessageW(Handle(), UDM_GETPOS32, 0, reinterpret_cast<LPARAM>(&error)));
    // Clamped into the kept range; with UDS_SETBUDDYINT the box already shows the number the
    // arrows wrote.
    mPosition = std::clamp(stepped, mMin, mMax);
    return true;
}

// Called by the edit when it loses the focus: a valid number becomes the position, and anything
// else is replaced by the old position's text. In 0..10, 7 gives 7, and x shows the old number
// again.
void TUpDown::AssociateLeft() {
    if (const std::optional<int> typed = WholeNumberInRange(mAssociate->Text(), mMin, mMax)) {
        mPosition = *typed;
    } else {
        SetPosition(mPosition);
    }
}

// ---------------------------------------------------------------------------------------------
// TStaticText

TStaticText::TStaticText(TControlHost& form, TWinControl* container) : TWinControl(form, container) {}

void TStaticText::CreateParams(TWinCreateParams& params) {
    params.className = L"STATIC";
    // SS_NOTIFY makes the control send the STN_CLICKED and STN_DBLCLK that Command handles.
    params.style = SS_LEFT | SS_NOTIFY;
}

void TStaticText::HandleCreated() {
    // The text, font and bounds setters below each end in AdjustSize too, so the size follows
    // every change.
    AdjustSize();
}

void TStaticText::SetAutoSize(bool autoSize) {
    mAutoSize = autoSize;
    AdjustSize();
}

void TStaticText::SetText(const std::wstring& text) {
    TWinControl::SetText(text);
    AdjustSize();
}

void TStaticText::SetFont(HFONT font) {
    TWinControl::SetFont(font);
    AdjustSize();
}

void TStaticText::SetBounds(int left, int top, int width, int height) {
    TWinControl::SetBounds(left, top, width, height);
    AdjustSize();
}

void TStaticText::AdjustSize() {
    if (!mAutoSize) {
        return;
    }
    ScopedWindowDc screen(nullptr);
    // Measured with the control's font, or with the stock GUI font when none was set.
    ScopedSelectObject select(screen.Get(), Font() != nullptr ? Font() : GetStockObject(DEFAULT_GUI_FONT));
    const std::wstring text = Text();
    RECT r{0, 0, 0, 0};
    // A space keeps the line's height when there is no text.
    DrawTextW(screen.Get(), text.empty() ? L" " : text.c_str(), -1, &r, DT_CALCRECT | DT_SINGLELINE | DT_LEFT);
    // An empty text keeps the height of one line but has a width of 0.
    const int width = text.empty() ? 0 : r.right - r.left;
    if (width != Width() || r.bottom - r.top != Height()) {
        // The base SetBounds, not this class's own, so the resize does not call AdjustSize again.
        TWinControl::SetBounds(Left(), Top(), width, r.bottom - r.top);
    }
}

bool TStaticText::Command(WORD code) {
    // Taken only when a handler is set; otherwise false leaves the notification to the parent.
    if (code == STN_CLICKED && OnClick) {
        OnClick();
        return true;
    }
    if (code == STN_DBLCLK && OnDblClick) {
        OnDblClick();
        return true;
    }
    return false;
}

// ---------------------------------------------------------------------------------------------
// TColorPanel

TColorPanel::TColorPanel(TControlHost& form, TWinControl* container) : TWinControl(form, container) {}

void TColorPanel::CreateParams(TWinCreateParams& params) {
    params.className = L"BUTTON";
    // BS_OWNERDRAW: the parent gets WM_DRAWITEM, which ReflectMessage passes to DrawItem.
    params.style = WS_TABSTOP | BS_OWNERDRAW;
}

void TColorPanel::SetColor(COLORREF color) {
    mColor = color;
    if (Handle() != nullptr) {
        InvalidateRect(Handle(), nullptr, FALSE);
    }
}

bool TColorPanel::Command(WORD code) {
    if (code != BN_CLICKED) {
        return false;
    }
    if (OnClick) {
        OnClick();
    }
    return true;
}

bool TColorPanel::DrawItem(const DRAWITEMSTRUCT& draw) {
    const HDC dc = draw.hDC;
    RECT r = draw.rcItem;
    const bool pressed = (draw.itemState & ODS_SELECTED) != 0;
    // The brush is made and freed at each paint, so a colour changed between paints needs no other
    // step.
    UniqueBrush fill(CreateSolidBrush(mColor));
    FillRect(dc, &r, fill.Get());
    DrawEdge(dc, &r, pressed ? BDR_SUNKENOUTER : BDR_RAISEDINNER, BF_RECT);

    RECT textRect = r;
    if (pressed) {
        // A pressed panel moves its text one pixel down and to the right.
        OffsetRect(&textRect, 1, 1);
    }
    ScopedSelectObject select(dc, Font());
    SetBkMode(dc, TRANSPARENT);
    const bool disabled = (draw.itemState & ODS_DISABLED) != 0;
    // Grey text when disabled; otherwise black or white, by the fill's brightness.
    SetTextColor(dc, disabled ? GetSysColor(COLOR_GRAYTEXT) : ReadableTextColor(mColor));
    const std::wstring text = Text();
    // DT_HIDEPREFIX hides the & underline when the item state asks to hide keyboard cues.
    const UINT format = DT_CENTER | DT_VCENTER | DT_SINGLELINE | ((draw.itemState & ODS_NOACCEL) ? DT_HIDEPREFIX : 0);
    DrawTextW(dc, text.c_str(), -1, &textRect, format);
    if ((draw.itemState & ODS_FOCUS) && !(draw.itemState & ODS_NOFOCUSRECT)) {
        RECT focus = r;
        InflateRect(&focus, -3, -3);
        // DrawFocusRect draws with the DC's text and background colours, which are set to black
        // and white after the text colour above.
        SetTextColor(dc, RGB(0, 0, 0));
        SetBkColor(dc, RGB(255, 255, 255));
        DrawFocusRect(dc, &focus);
    }
    return true;
}

// ---------------------------------------------------------------------------------------------
// TTabSheet

TTabSheet::TTabSheet(TPageControl& pageControl) : TWinControl(pageControl.Form()), mPageControl(pageControl) {
    // A page is built on the page control's form, not inside the tab control; LayOutPages gives it
    // its bounds.
    RegisterTabSheetClass();
    // Hidden until LayOutPages shows the active page.
    SetVisible(false);
    // The first page added becomes the active page.
    mPageControl.AddPage(this);
}

TTabSheet::~TTabSheet() {
    mPageControl.RemovePage(this);
}

void TTabSheet::CreateParams(TWinCreateParams& params) {
    params.className = WindowClassName;
    // WS_CLIPCHILDREN keeps the page's body paint off its controls.
    params.style = WS_CLIPCHILDREN;
    // The keyboard goes through the page's controls as if they lay on the form.
    params.exStyle = WS_EX_CONTROLPARENT;
}

void TTabSheet::HandleCreated() {
    // A page's window may come after the tab control's, so the layout runs again now that the page
    // can be placed.
    mPageControl.LayOutPages();
}

void TTabSheet::SetText(const std::wstring& text) {
    TWinControl::SetText(text);
    mPageControl.PageTextChanged(this);
}

LRESULT TTabSheet::WndProc(UINT message, WPARAM wParam, LPARAM lParam) {
    LRESULT result = 0;
    // The page is the parent of its controls, so their notifications come here first.
    if (ReflectMessage(message, wParam, lParam, result)) {
        return result;
    }
    switch (message) {
    case WM_ERASEBKGND:
        PaintBody(reinterpret_cast<HDC>(wParam));
        // 1: the background is painted here, so nothing else erases it.
        return 1;
    case WM_PRINTCLIENT:
        // What themed controls draw behind themselves.
        PaintBody(reinterpret_cast<HDC>(wParam));
        return 0;
    case WM_SIZE:
    case WM_THEMECHANGED:
    case WM_SYSCOLORCHANGE:
        // A new size, theme or system colour makes the cached brush wrong; BodyBrush makes a new
        // one at the next paint.
        mBodyBrush.Reset();
        break;
    case WM_COMMAND:
    case WM_NOTIFY:
    case WM_DRAWITEM:
        // Whatever no control of the page took goes on to the form.
        return SendMessageW(GetParent(Handle()), message, wParam, lParam);
    default:
        break;
    }
    return DefaultHandler(message, wParam, lParam);
}

HBRUSH TTabSheet::BodyBrush() {
    RECT client{};
    GetClientRect(Handle(), &client);
    const SIZE size{client.right, client.bottom};
    // The cached brush serves as long as the page keeps its size.
    if (mBodyBrush && size.cx == mBodyBrushSize.cx && size.cy == mBodyBrushSize.cy) {
        return mBodyBrush.Get();
    }
    mBodyBrush.Reset();
    HTHEME theme =
        IsAppThemed() && mPageControl.Handle() != nullptr ? OpenThemeData(mPageControl.Handle(), L"TAB") : nullptr;
    // Without themes, without a tab control window or without a size, the plain button face colour
    // is used; the system's colour brushes need no freeing.
    if (theme == nullptr || size.cx <= 0 || size.cy <= 0) {
        if (theme != nullptr) {
            CloseThemeData(theme);
        }
        return GetSysColorBrush(COLOR_BTNFACE);
    }
    // The themed body as a picture the size of the page, so that text and buttons on it show
    // the body behind them wherever they lie.
    ScopedWindowDc screen(Handle());
    UniqueMemoryDc memory(CreateCompatibleDC(screen.Get()));
    UniqueBitmap picture(CreateCompatibleBitmap(screen.Get(), size.cx, size.cy));
    if (memory && picture) {
        ScopedSelectObject select(memory.Get(), picture.Get());
        // Drawn with the tab control's theme data, since the page window has none.
        DrawThemeBackground(theme, memory.Get(), TABP_BODY, 0, &client, nullptr);
    }
    CloseThemeData(theme);
    if (!picture) {
        return GetSysColorBrush(COLOR_BTNFACE);
    }
    mBodyBrush.Reset(CreatePatternBrush(picture.Get()));
    mBodyBrushSize = size;
    return mBodyBrush ? mBodyBrush.Get() : GetSysColorBrush(COLOR_BTNFACE);
}

void TTabSheet::PaintBody(HDC dc) {
    RECT client{};
    GetClientRect(Handle(), &client);
    POINT previous{};
    // The brush is a picture of the whole page, so its origin moves to the page's corner for the
    // fill and back afterwards.
    SetBrushOrgEx(dc, 0, 0, &previous);
    FillRect(dc, &client, BodyBrush());
    SetBrushOrgEx(dc, previous.x, previous.y, nullptr);
}

HBRUSH TTabSheet::ChildBackground(HDC dc, HWND child) {
    // Transparent text, so the body shows between the letters.
    SetBkMode(dc, TRANSPARENT);
    POINT origin{0, 0};
    // The child's top-left corner in page coordinates; moving the brush origin back by it lines
    // the picture up with the page behind the child, so a child at (20, 40) gets an origin of
    // (-20, -40).
    MapWindowPoints(child, Handle(), &origin, 1);
    SetBrushOrgEx(dc, -origin.x, -origin.y, nullptr);
    return BodyBrush();
}

// ---------------------------------------------------------------------------------------------
// TPageControl

TPageControl::TPageControl(TControlHost& form) : TWinControl(form) {}

TPageControl::~TPageControl() = default;

void TPageControl::CreateParams(TWinCreateParams& params) {
    params.className = WC_TABCONTROLW;
    // Never painted over its pages, which lie above it.
    params.style = WS_TABSTOP | WS_CLIPSIBLINGS;
}

void TPageControl::HandleCreated() {
    // Tabs for pages added before the window existed, in page order.
    for (int i = 0; i < static_cast<int>(mPages.size()); ++i) {
        InsertTab(i);
    }
    LayOutPages();
}

void TPageControl::Loaded() {
    // Below its pages, and last when the Tab key goes round: from the tabs it goes on to the
    // active page's controls.
    SendToBack();
}

void TPageControl::InsertTab(int index) {
    if (Handle() == nullptr) {
        return;
    }
    // Copied into a local because pszText is a non-const pointer.
    std::wstring text = mPages[index]->Text();
    TCITEMW item{};
    item.mask = TCIF_TEXT;
    item.pszText = text.data();
    SendMessageW(Handle(), TCM_INSERTITEMW, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item));
}

void TPageControl::AddPage(TTabSheet* page) {
    mPages.push_back(page);
    // Without a window no tab is inserted; HandleCreated adds it later.
    InsertTab(static_cast<int>(mPages.size()) - 1);
    if (mActivePage == nullptr) {
        mActivePage = page;
    }
    LayOutPages();
}

void TPageControl::RemovePage(TTabSheet* page) {
    const int index = IndexOf(page);
    if (index < 0) {
        return;
    }
    mPages.erase(mPages.begin() + index);
    if (Handle() != nullptr) {
        // The tab index matches the page index, since pages and tabs are added and removed at the
        // same positions.
        SendMessageW(Handle(), TCM_DELETEITEM, static_cast<WPARAM>(index), 0);
    }
    if (mActivePage == page) {
        // The front page takes over from an active page that goes; there is none when it was the
        // last page.
        mActivePage = mPages.empty() ? nullptr : mPages.front();
    }
    LayOutPages();
}

void TPageControl::PageTextChanged(TTabSheet* page) {
    const int index = IndexOf(page);
    if (index < 0 || Handle() == nullptr) {
        return;
    }
    std::wstring text = page->Text();
    TCITEMW item{};
    item.mask = TCIF_TEXT;
    item.pszText = text.data();
    SendMessageW(Handle(), TCM_SETITEMW, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item));
    // Wider or narrower tabs may take another row: the pages follow.
    LayOutPages();
}

int TPageControl::IndexOf(const TTabSheet* page) const {
    const auto it = std::find(mPages.begin(), mPages.end(), page);
    return it == mPages.end() ? -1 : static_cast<int>(it - mPages.begin());
}

void TPageControl::SetBounds(int left, int top, int width, int height) {
    TWinControl::SetBounds(left, top, width, height);
    LayOutPages();
}

void TPageControl::SetFont(HFONT font) {
    TWinControl::SetFont(font);
    LayOutPages();
}

void TPageControl::LayOutPages() {
    if (Handle() != nullptr) {
        // TCM_ADJUSTRECT with FALSE turns the control's own rectangle into its display area, the
        // part below the tabs and inside the border.
        RECT display{0, 0, Width(), Height()};
        SendMessageW(Handle(), TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&display));
        const int index = IndexOf(mActivePage);
        if (index >= 0 && SendMessageW(Handle(), TCM_GETCURSEL, 0, 0) != index) {
            SendMessageW(Handle(), TCM_SETCURSEL, static_cast<WPARAM>(index), 0);
        }
        for (TTabSheet* page : mPages) {
            // Pages lie on the form beside the tab control, so the area is shifted by the
            // control's own Left and Top.
            page->SetBounds(Left() + display.left, Top() + display.top, display.right - display.left,
                            display.bottom - display.top);
        }
    }
    // Looked up before any page is hidden, since hiding the page that holds the focus moves the
    // focus.
    const HWND focus = GetFocus();
    bool focusHidden = false;
    for (TTabSheet* page : mPages) {
        if (page != mActivePage && page->Handle() != nullptr && focus != nullptr &&
            (focus == page->Handle() || IsChild(page->Handle(), focus))) {
            focusHidden = true;
        }
    }
    for (TTabSheet* page : mPages) {
        if (page == mActivePage && !page->Visible()) {
            page->SetVisible(true);
        }
    }
    for (TTabSheet* page : mPages) {
        if (page != mActivePage && page->Visible()) {
            page->SetVisible(false);
        }
    }
    // The focus was on a page that went away: it goes to the tabs, as in any dialog with pages.
    if (focusHidden) {
        SetFocus();
    }
}

void TPageControl::SetActivePage(TTabSheet* page) {
    // A page that is already active, or not one of these pages, changes nothing and fires no
    // OnChange.
    if (page == mActivePage || IndexOf(page) < 0) {
        return;
    }
    mActivePage = page;
    LayOutPages();
    if (OnChange) {
        OnChange();
    }
}

void TPageControl::SelectNextPage(bool forward) {
    if (mPages.empty()) {
        return;
    }
    const int count = static_cast<int>(mPages.size());
    // With no active page, stepping starts from the first; adding count - 1 steps back without a
    // negative remainder: at index 0 of 3 pages, going back gives (0 + 2) % 3 = 2.
    const int index = std::max(IndexOf(mActivePage), 0);
    SetActivePage(mPages[(index + (forward ? 1 : count - 1)) % count]);
}

bool TPageControl::Notify(NMHDR& header, LRESULT& result) {
    if (header.code != TCN_SELCHANGE) {
        return false;
    }
    // The tab control has already moved its selection; the page follows it.
    const LRESULT index = SendMessageW(Handle(), TCM_GETCURSEL, 0, 0);
    if (index >= 0 && index < static_cast<LRESULT>(mPages.size())) {
        SetActivePage(mPages[static_cast<std::size_t>(index)]);
    }
    result = 0;
    return true;
}

bool TPageControl::PreviewKey(const MSG& message) {
    // Only a key pressed with Ctrl, on a tab control that is shown and enabled; GetKeyState is
    // negative while a key is down.
    if (message.message != WM_KEYDOWN || GetKeyState(VK_CONTROL) >= 0 || !IsWindowVisible(Handle()) ||
        !IsWindowEnabled(Handle())) {
        return false;
    }
    switch (message.wParam) {
    case VK_TAB:
        // Ctrl+Tab goes forward and Ctrl+Shift+Tab back; Ctrl+PageDown and Ctrl+PageUp do the
        // same.
        SelectNextPage(GetKeyState(VK_SHIFT) >= 0);
        return true;
    case VK_NEXT:
        SelectNextPage(true);
        return true;
    case VK_PRIOR:
        SelectNextPage(false);
        return true;
    default:
        return false;
    }
}
