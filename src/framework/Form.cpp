/*
 * A top-level window that owns two kinds of children: windowless TGraphicControls, which it paints
 * and routes mouse input to itself, and native TWinControls, whose windows it creates along with
 * its own. A press belongs either to the form (mFormPress) or to one control (mControlPress,
 * mPressControl) from the first button down until all buttons are up. The hot control under the
 * pointer drives MouseEnter/MouseLeave and a delayed hint. The form calls hooks in a fixed order:
 * AfterConstruction creates the handle, then FormCreate runs; Destroy runs FormDestroy, then
 * destroys the handle. ShowModal disables the thread's other windows, filters messages through
 * DialogMessage and runs its own loop until a modal result is set.
 */
#include "framework/Form.h"

#include "foundation/lang/Exception.h"
#include "framework/Controls.h"
#include "framework/Dpi.h"
#include "framework/ErrorSink.h"
#include "framework/FormHost.h"
#include "framework/HintWindow.h"
#include "framework/StdCtrls.h"
#include "graphics/Canvas.h"

#include <windowsx.h>

#include <algorithm>

using Tessel::Common::ScopedSelectObject;
using Tessel::Common::UniqueBitmap;
using Tessel::Common::UniqueMemoryDc;

namespace {

// Converts the MK_ flags of a mouse message. Alt is not among them, so it is read from
// GetKeyState, whose result is negative while the key is down.
TShiftState ShiftFromKeys(WPARAM keys) {
    TShiftState shift = 0;
    if (keys & MK_SHIFT)
        shift |= ssShift;
    if (keys & MK_CONTROL)
        shift |= ssCtrl;
    if (keys & MK_LBUTTON)
        shift |= ssLeft;
    if (keys & MK_RBUTTON)
        shift |= ssRight;
    if (keys & MK_MBUTTON)
        shift |= ssMiddle;
    if (GetKeyState(VK_MENU) < 0)
        shift |= ssAlt;
    return shift;
}

// A control hint shows this far below the pointer's hot spot, clear of the arrow.
constexpr int HintBelowPointer = 20;

// Set by TApplication's constructor and cleared by its destructor.
TFormHost* gHost = nullptr;

} // namespace

// Without a host, every form shares one default-constructed TFormHost.
TFormHost& TForm::Host() {
    static TFormHost standalone;
    return gHost != nullptr ? *gHost : standalone;
}

void TForm::SetHost(TFormHost* host) {
    gHost = host;
}

// Starts at the system density and is replaced by the window's own density in CreateHandle.
TForm::TForm() : mDpi(SystemDpi()) {
    mHintTimer.OnTimer = [this] { ShowControlHint(); };
}

TForm::~TForm() = default;

void TForm::CreateParams(TCreateParams& /*params*/) {}

void TForm::CreateHandle() {
    // Does nothing if the handle already exists.
    if (Handle() != nullptr) {
        return;
    }
    TCreateParams params;
    CreateParams(params);
    RegisterWindowClass(params.windowClassName);
    if (params.parent == nullptr) {
        // Forms belong to the hidden application window, which keeps them out of the taskbar.
        params.parent = Host().FormOwner(*this);
    }
    // WS_VISIBLE is removed so that the form appears only through Show, which also raises
    // FormShow.
    CreateWindowHandle(params.exStyle, params.windowClassName, params.caption, params.style & ~WS_VISIBLE, params.x,
                       params.y, params.width, params.height, params.parent);
    // The density of the monitor the window was placed on.
    mDpi = WindowDpi(Handle());
    ApplyLayeredStyle();
    // Topmost is a z-order setting made through SetWindowPos, so it can only be applied once the
    // window exists.
    if (mFormStyle == TFormStyle::fsStayOnTop) {
        SetFormStyle(mFormStyle);
    }
    // The native controls, in the order they were constructed: that is the order of their
    // windows among their siblings, which the Tab key follows.
    const std::vector<TWinControl*> controls = WinControls();
    for (std::size_t i = 0; i < controls.size(); ++i) {
        TWinControl* control = controls[i];
        control->CreateHandle();
        HWND after = HWND_TOP;
        // Walks back from i-1 to 0 to find the nearest earlier control in the same container and
        // places this one after it. Example: A and C on the form, B in a panel. A and B each go to
        // HWND_TOP of their own container, and C goes after A.
        for (std::size_t j = i; j-- > 0;) {
            if (controls[j]->Container() == control->Container()) {
                after = controls[j]->Handle();
                break;
            }
        }
        SetWindowPos(control->Handle(), after, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    }
    // Runs only after every handle exists, so a control's Loaded can reach its siblings' windows.
    for (TWinControl* control : controls) {
        control->Loaded();
    }
}

void TForm::CreateControlWindow(TWinControl& control) {
    // Before the form has a handle, this does nothing, because CreateHandle will create the
    // control later. It also does nothing if the control already has a window.
    if (Handle() == nullptr || control.Handle() != nullptr) {
        return;
    }
    control.CreateHandle();
    if (control.Handle() != nullptr) {
        // HWND_TOP makes the late control the first among its siblings in Tab order.
        SetWindowPos(control.Handle(), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        control.Loaded();
    }
}

void TForm::AfterConstruction() {
    // Runs after the constructor has finished, so the virtual CreateParams and FormCreate reach
    // the derived class.
    CreateHandle();
    Guarded([this] { FormCreate(); });
}

void TForm::Destroy() {
    // The flag also makes Close a no-op from here on.
    if (mDestroying) {
        return;
    }
    mDestroying = true;
    Guarded([this] { FormDestroy(); });
    DestroyHandle();
}

LRESULT TForm::WndProc(UINT message, WPARAM wParam, LPARAM lParam) {
    LRESULT result = 0;
    // Two earlier stages may each take the message with its result. The switch below sees only
    // what they leave.
    if (PreDispatch(message, wParam, lParam, result)) {
        return result;
    }
    if (TWinControl::ReflectMessage(message, wParam, lParam, result)) {
        return result;
    }
    switch (message) {
    case WmDpiChanged: {
        // The new density is the message's, also when a test sends it.
        const int dpi = HIWORD(wParam);
        const auto* suggested = reinterpret_cast<const RECT*>(lParam);
        // The new density is in the high word of wParam, for example 0x00900090 gives 144. A zero
        // keeps the old density.
        mDpi = dpi > 0 ? dpi : mDpi;
        if (suggested != nullptr) {
            SetWindowPos(Handle(), nullptr, suggested->left, suggested->top, suggested->right - suggested->left,
                         suggested->bottom - suggested->top, SWP_NOZORDER | SWP_NOACTIVATE);
        }
        Guarded([this] { FormDpiChanged(); });
        return 0;
    }
    case WM_COMMAND:
        // Only commands not sent by a control (lParam 0) can be the Enter or Esc commands handled
        // by DialogCommand.
        if (lParam == 0 && DialogCommand(LOWORD(wParam))) {
            return 0;
        }
        break;
    case DM_GETDEFID:
        // IsDialogMessage asks for the default button. The answer is the button currently drawn as
        // the default.
        if (const TButton* button = ShownDefaultButton()) {
            return MAKELRESULT(button->Id(), DC_HASDEFID);
        }
        break;
    case WM_ACTIVATEAPP:
        // Another program came to the front (Alt+Tab, say): a press of ours lets the mouse go, and
        // the press ends as when another window takes it.
        if (!wParam && (mFormPress || mControlPress) && GetCapture() == Handle()) {
            ReleaseCapture();
        }
        break;
    case WM_ACTIVATE:
        // Forms without native controls keep the default activation handling.
        if (!WinControls().empty()) {
            if (LOWORD(wParam) == WA_INACTIVE) {
                const HWND focus = GetFocus();
                // The focus is remembered on deactivation and restored on activation, unless the
                // form is minimised.
                if (focus != nullptr && IsChild(Handle(), focus)) {
                    mLastFocus = focus;
                }
            } else if (!IsIconic(Handle())) {
                RestoreFocus();
            }
            // The default would put the focus on the form itself.
            return 0;
        }
        break;
    case WM_ERASEBKGND: {
        if (mDoubleBuffered) {
            // The paint fills the whole buffer; erasing the screen first would only flicker.
            return 1;
        }
        RECT client;
        GetClientRect(Handle(), &client);
        const HDC dc = reinterpret_cast<HDC>(wParam);
        // The previous DC brush colour is put back, so the caller's DC is left as it was.
        const COLORREF previous = SetDCBrushColor(dc, mColor);
        FillRect(dc, &client, static_cast<HBRUSH>(GetStockObject(DC_BRUSH)));
        SetDCBrushColor(dc, previous);
        return 1;
    }
    case WM_PAINT:
        PaintMessage();
        return 0;
    case WM_PRINTCLIENT: {
        // The client area drawn into a given context (a snapshot, an animation): the form's
        // colour, its content and its controls.
        const HDC dc = reinterpret_cast<HDC>(wParam);
        const RECT client = ClientRect();
        const COLORREF previous = SetDCBrushColor(dc, mColor);
        FillRect(dc, &client, static_cast<HBRUSH>(GetStockObject(DC_BRUSH)));
        SetDCBrushColor(dc, previous);
        PaintContent(dc, client);
        return 0;
    }
    case WM_SIZE:
        // No return: DefaultHandler still sees WM_SIZE after FormResize.
        FormResize();
        break;
    case WM_LBUTTONDOWN:
        MouseDownMessage(TMouseButton::mbLeft, wParam, lParam);
        return 0;
    case WM_LBUTTONDBLCLK:
        // Only the left button reports a double click, through ssDouble. Right and middle double
        // clicks arrive as plain presses.
        MouseDownMessage(TMouseButton::mbLeft, wParam, lParam, ssDouble);
        return 0;
    case WM_RBUTTONDOWN:
    case WM_RBUTTONDBLCLK:
        MouseDownMessage(TMouseButton::mbRight, wParam, lParam);
        return 0;
    case WM_MBUTTONDOWN:
    case WM_MBUTTONDBLCLK:
        MouseDownMessage(TMouseButton::mbMiddle, wParam, lParam);
        return 0;
    case WM_LBUTTONUP:
        MouseUpMessage(TMouseButton::mbLeft, wParam, lParam);
        return 0;
    case WM_RBUTTONUP:
        MouseUpMessage(TMouseButton::mbRight, wParam, lParam);
        // The default handling turns a right-button release into WM_CONTEXTMENU.
        break;
    case WM_MBUTTONUP:
        MouseUpMessage(TMouseButton::mbMiddle, wParam, lParam);
        return 0;
    case WM_MOUSEMOVE:
        MouseMoveMessage(wParam, lParam);
        return 0;
    case WM_MOUSELEAVE:
        // The TME_LEAVE request is used up by this message. Clearing mMouseInside makes the next
        // move request it again. The hot control is kept during a control press.
        mMouseInside = false;
        if (!mControlPress) {
            SetHotControl(nullptr);
        }
        FormMouseLeave();
        return 0;
    case WM_SETCURSOR:
        if (SetCursorMessage(wParam, lParam)) {
            return TRUE;
        }
        // The default gives the window class's cursor.
        break;
    case WM_CAPTURECHANGED:
        // Someone else took the mouse (a menu, a move loop): the press ends without a click.
        if (reinterpret_cast<HWND>(lParam) != Handle()) {
            CancelControlPress();
            if (mFormPress) {
                mFormPress = false;
                mClicked = false;
                Guarded([this] { FormMouseCaptureLost(); });
            }
        }
        break;
    case WM_SHOWWINDOW:
        // When the form is hidden, any control press is cancelled and the hot control is cleared.
        if (!wParam) {
            CancelControlPress();
            SetHotControl(nullptr);
        }
        break;
    case WM_DESTROY:
        // The hint window is shared, so this form's hint goes before its window does.
        HideControlHint();
        break;
    case WM_CONTEXTMENU: {
        POINT position{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        // (-1,-1) marks a menu requested from the keyboard. It is passed on as is, with no control
        // test.
        if (position.x != -1 || position.y != -1) {
            position = ScreenToClient(position);
            // A right click on a control belongs to the control, not to the form.
            if (ControlAtPos(position) != nullptr) {
                return 0;
            }
        }
        bool handled = false;
        FormContextPopup(position, handled);
        if (handled) {
            return 0;
        }
        break;
    }
    case WM_CLOSE:
        // Closing from the title bar goes through Close, with its query and action, and never
        // reaches the default handler, which would destroy the window.
        Close();
        return 0;
    default:
        break;
    }
    return DefaultHandler(message, wParam, lParam);
}

void TForm::PaintMessage() {
    PAINTSTRUCT paint;
    const HDC dc = BeginPaint(Handle(), &paint);
    // EndPaint runs on every return path and also when painting throws.
    struct EndPaintOnExit {
        HWND window;
        PAINTSTRUCT* paint;
        ~EndPaintOnExit() { EndPaint(window, paint); }
    } endPaint{Handle(), &paint};
    const RECT clip = paint.rcPaint;
    // Without double buffering, or with nothing to paint, the window is painted directly.
    if (!mDoubleBuffered || IsRectEmpty(&clip)) {
        PaintContent(dc, clip);
        return;
    }
    const int width = clip.right - clip.left;
    const int height = clip.bottom - clip.top;
    UniqueMemoryDc buffer(CreateCompatibleDC(dc));
    // The bitmap is made compatible with the window DC, because one compatible with the fresh
    // memory DC would be monochrome.
    UniqueBitmap bitmap(CreateCompatibleBitmap(dc, width, height));
    // If the buffer cannot be allocated, the window is painted directly instead.
    if (!buffer || !bitmap) {
        PaintContent(dc, clip);
        return;
    }
    ScopedSelectObject select(buffer.Get(), bitmap.Get());
    // The buffer covers the update rectangle and is drawn on in client coordinates.
    SetWindowOrgEx(buffer.Get(), clip.left, clip.top, nullptr);
    const COLORREF previous = SetDCBrushColor(buffer.Get(), mColor);
    FillRect(buffer.Get(), &clip, static_cast<HBRUSH>(GetStockObject(DC_BRUSH)));
    SetDCBrushColor(buffer.Get(), previous);
    PaintContent(buffer.Get(), clip);
    // Example: for a clip of (10,20)-(110,70), the bitmap is 100×50 and logical (10,20) maps to
    // its pixel (0,0). The blit reads logical (10,20) and copies it to the same point on screen.
    BitBlt(dc, clip.left, clip.top, width, height, buffer.Get(), clip.left, clip.top, SRCCOPY);
}

void TForm::PaintContent(HDC dc, const RECT& clip) {
    // The form paints first, then its controls in list order, so later controls cover earlier
    // ones. ControlAtPos searches in reverse order to match.
    FormPaint(dc, clip);
    // A copy: painting may add or remove controls.
    const std::vector<TGraphicControl*> controls = Controls();
    for (TGraphicControl* control : controls) {
        RECT meet;
        // Checked again because painting an earlier control may have removed a later one.
        if (!HasControl(control) || !control->Visible() || !IntersectRect(&meet, &control->mBounds, &clip)) {
            continue;
        }
        Guarded([&] {
            TCanvas canvas(dc);
            IntersectClipRect(dc, control->mBounds.left, control->mBounds.top, control->mBounds.right,
                              control->mBounds.bottom);
            control->Paint(canvas);
        });
    }
    // The focus rectangle of the keyboard control is drawn last, over everything else.
    if (mKeyControl != nullptr && HasControl(mKeyControl) && mKeyControl->Visible()) {
        // Drawn once per paint over fresh pixels, so the inverting rectangle always shows.
        const RECT ring = KeyControlRing(mKeyControl->mBounds);
        RECT meet;
        if (IntersectRect(&meet, &ring, &clip)) {
            const int saved = SaveDC(dc);
            IntersectClipRect(dc, clip.left, clip.top, clip.right, clip.bottom);
            DrawFocusRect(dc, &ring);
            RestoreDC(dc, saved);
        }
    }
}

RECT TForm::KeyControlRing(RECT bounds) const {
    // The ring stands Scale().Px(2) outside the bounds on every side.
    const int gap = Scale().Px(2);
    InflateRect(&bounds, gap, gap);
    return bounds;
}

void TForm::SetKeyControl(TGraphicControl* control) {
    if (control == mKeyControl) {
        return;
    }
    // mKeyRing keeps the area last drawn, so the old ring can be erased even after its control has
    // moved.
    mKeyControl = control;
    const RECT ring = control != nullptr ? KeyControlRing(control->mBounds) : RECT{};
    if (Handle() != nullptr) {
        // Where the rectangle was, and where it goes.
        InvalidateRect(Handle(), &mKeyRing, FALSE);
        InvalidateRect(Handle(), &ring, FALSE);
    }
    // Kept even without a handle, so the first invalidation after creation uses the right area.
    mKeyRing = ring;
}

void TForm::MouseDownMessage(TMouseButton button, WPARAM wParam, LPARAM lParam, TShiftState extra) {
    // The capture is taken at every button down, so moves and releases outside the window still
    // arrive.
    SetCapture(Handle());
    Guarded([this] { FormPress(); });
    const POINT point{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    const TShiftState shift = ShiftFromKeys(wParam) | extra;
    // The first button down decides who gets the whole press.
    if (!mControlPress && !mFormPress) {
        if (TGraphicControl* control = ControlAtPos(point)) {
            mControlPress = true;
            mPressControl = control;
            SetHotControl(control);
        } else {
            mFormPress = true;
            SetHotControl(nullptr);
        }
    }
    // Any press hides the hint.
    HideControlHint();
    if (mControlPress) {
        TGraphicControl* control = mPressControl;
        if (control != nullptr) {
            if (button == TMouseButton::mbLeft) {
                // Only the left button marks the control as pressed, which is what makes a click
                // possible.
                control->mPressed = true;
                control->Invalidate();
            }
            Guarded([&] { control->MouseDown(button, shift, point.x, point.y); });
        }
        return;
    }
    if (button == TMouseButton::mbLeft) {
        mClicked = true;
    }
    FormMouseDown(button, shift, point.x, point.y);
}

void TForm::MouseMoveMessage(WPARAM wParam, LPARAM lParam) {
    // The first move after entering or leaving the window requests the leave notification and
    // raises FormMouseEnter.
    if (!mMouseInside) {
        mMouseInside = true;
        TRACKMOUSEEVENT track = {sizeof(track), TME_LEAVE, Handle(), 0};
        TrackMouseEvent(&track);
        FormMouseEnter();
    }
    const POINT point{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    const TShiftState shift = ShiftFromKeys(wParam);
    if (mControlPress) {
        // The pressed control is hot only while the pointer is over it; no other one is.
        TGraphicControl* control = mPressControl;
        if (control != nullptr) {
            SetHotControl(PtInRect(&control->mBounds, point) ? control : nullptr);
        }
        // Checked again because the MouseLeave and MouseEnter handlers run by SetHotControl may
        // have ended the press.
        if (control != nullptr && control == mPressControl) {
            Guarded([&] { control->MouseMove(shift, point.x, point.y); });
        }
        return;
    }
    if (mFormPress) {
        FormMouseMove(shift, point.x, point.y);
        return;
    }
    TGraphicControl* control = ControlAtPos(point);
    SetHotControl(control);
    if (control != nullptr) {
        // Checked again because the enter and leave handlers may have changed the hot control.
        if (control == mHotControl) {
            Guarded([&] { control->MouseMove(shift, point.x, point.y); });
        }
        return;
    }
    FormMouseMove(shift, point.x, point.y);
}

void TForm::MouseUpMessage(TMouseButton button, WPARAM wParam, LPARAM lParam) {
    // The wParam of a button-up lists the buttons still held. Example: with left and right down,
    // releasing right leaves MK_LBUTTON set, so the press goes on.
    const bool allUp = (wParam & (MK_LBUTTON | MK_RBUTTON | MK_MBUTTON)) == 0;
    const POINT position{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    const TShiftState shift = ShiftFromKeys(wParam);
    if (mControlPress) {
        TGraphicControl* control = mPressControl;
        if (allUp) {
            mControlPress = false;
            mPressControl = nullptr;
        }
        bool click = false;
        if (control != nullptr && button == TMouseButton::mbLeft && control->mPressed) {
            control->mPressed = false;
            // A click counts only if the button goes up inside the control's bounds.
            click = PtInRect(&control->mBounds, position) != FALSE;
            control->Invalidate();
        }
        if (allUp && GetCapture() == Handle()) {
            ReleaseCapture();
        }
        // Like the form's, the click comes before the release.
        if (click) {
            Guarded([&] { control->Click(); });
        }
        // Checked again because Click may have removed the control.
        if (control != nullptr && HasControl(control)) {
            Guarded([&] { control->MouseUp(button, shift, position.x, position.y); });
        }
        if (allUp && Handle() != nullptr) {
            // Once all buttons are up, the hot control is worked out again from the release
            // position.
            SetHotControl(ControlAtPos(position));
        }
        return;
    }
    if (allUp) {
        mFormPress = false;
        if (GetCapture() == Handle()) {
            ReleaseCapture();
        }
    }
    // The click comes before the release, and only when the button goes up over the form.
    if (button == TMouseButton::mbLeft && mClicked) {
        mClicked = false;
        const RECT client = ClientRect();
        if (PtInRect(&client, position)) {
            FormClick();
        }
    }
    FormMouseUp(button, shift, position.x, position.y);
    if (allUp && !mFormPress && !mControlPress && Handle() != nullptr) {
        SetHotControl(ControlAtPos(position));
    }
}

bool TForm::SetCursorMessage(WPARAM wParam, LPARAM lParam) {
    // Only this window's client area is handled. During a form press the default cursor is kept.
    if (reinterpret_cast<HWND>(wParam) != Handle() || LOWORD(lParam) != HTCLIENT || mFormPress) {
        return false;
    }
    // During a control press, the pressed control decides the cursor even when the pointer is off
    // it.
    TGraphicControl* control = mPressControl;
    if (!mControlPress) {
        POINT cursor{};
        GetCursorPos(&cursor);
        control = ControlAtPos(ScreenToClient(cursor));
    }
    if (control == nullptr || control->Cursor() == nullptr) {
        return false;
    }
    ::SetCursor(control->Cursor());
    return true;
}

TGraphicControl* TForm::ControlAtPos(POINT point) const {
    // Searches in reverse order, so the control painted last, on top, is found first. Hidden and
    // disabled controls are skipped.
    for (auto it = Controls().rbegin(); it != Controls().rend(); ++it) {
        TGraphicControl* control = *it;
        if (control->Visible() && control->Enabled() && PtInRect(&control->mBounds, point)) {
            return control;
        }
    }
    return nullptr;
}

bool TForm::HasControl(const TGraphicControl* control) const {
    return std::find(Controls().begin(), Controls().end(), control) != Controls().end();
}

void TForm::ControlRemoved(TGraphicControl* control) {
    // Only pointers are cleared here. No event is raised on a control that is being removed.
    if (mPressControl == control) {
        mPressControl = nullptr;
    }
    if (mKeyControl == control) {
        mKeyControl = nullptr;
    }
    if (mHotControl == control) {
        // Nothing more is called on a control that is going.
        mHotControl = nullptr;
        HideControlHint();
    }
}

void TForm::ControlChanged(TGraphicControl* control) {
    if (control == mKeyControl && Handle() != nullptr) {
        // The focus rectangle stands outside the control: where it was and where it goes.
        const RECT ring = KeyControlRing(control->mBounds);
        InvalidateRect(Handle(), &mKeyRing, FALSE);
        InvalidateRect(Handle(), &ring, FALSE);
        mKeyRing = ring;
    }
    // A control that is still visible and enabled keeps its press and hot state.
    if (control->Visible() && control->Enabled()) {
        return;
    }
    if (control == mPressControl) {
        // The rest of the press goes nowhere.
        control->mPressed = false;
        mPressControl = nullptr;
    }
    if (control == mHotControl) {
        SetHotControl(nullptr);
    }
}

// Ends a control press without Click or MouseUp and redraws the control as released.
void TForm::CancelControlPress() {
    if (mPressControl != nullptr) {
        mPressControl->mPressed = false;
        mPressControl->Invalidate();
    }
    mPressControl = nullptr;
    mControlPress = false;
}

void TForm::SetHotControl(TGraphicControl* control) {
    if (control == mHotControl) {
        return;
    }
    // Read before the changes below, because HideControlHint clears mShownHint.
    const bool hintShowing = !mShownHint.empty();
    TGraphicControl* previous = mHotControl;
    mHotControl = control;
    // The timer is stopped on every change and started again below only when a hint applies.
    mHintTimer.SetEnabled(false);
    if (previous != nullptr) {
        previous->mMouseInControl = false;
        Guarded([&] { previous->MouseLeave(); });
    }
    // Checked again because the previous control's MouseLeave may have changed the hot control.
    if (control != nullptr && control == mHotControl) {
        control->mMouseInControl = true;
        Guarded([&] { control->MouseEnter(); });
    }
    if (mHotControl != nullptr && !mHotControl->Hint().empty() && !mControlPress && !mFormPress) {
        if (hintShowing) {
            // Moving from one hint to the next shows the next at once.
            ShowControlHint();
        } else {
            mHintTimer.SetEnabled(true);
        }
    } else {
        HideControlHint();
    }
}

void TForm::ShowControlHint() {
    // Runs from the hint timer or directly. The conditions are checked again because the state may
    // have changed while the timer was waiting.
    mHintTimer.SetEnabled(false);
    if (mHotControl == nullptr || mHotControl->Hint().empty() || mControlPress || mFormPress) {
        return;
    }
    THintWindow* hint = Host().ControlHintWindow();
    if (hint == nullptr) {
        return;
    }
    POINT cursor{};
    GetCursorPos(&cursor);
    mShownHint = mHotControl->Hint();
    // The hint is placed HintBelowPointer pixels below the cursor in screen coordinates.
    hint->ActivateHint(mShownHint, POINT{cursor.x, cursor.y + HintBelowPointer});
}

void TForm::HideControlHint() {
    mHintTimer.SetEnabled(false);
    if (mShownHint.empty()) {
        return;
    }
    // Only the hint this form showed: the same window may show another's by now.
    THintWindow* hint = Host().ControlHintWindow();
    if (hint != nullptr && hint->Visible() && hint->Text() == mShownHint) {
        hint->HideHint();
    }
    // Cleared even when the window now shows another form's hint.
    mShownHint.clear();
}

int TForm::Left() const {
    RECT r{};
    // Window coordinates are in screen pixels. With no handle, GetWindowRect fails and the zeroed
    // rectangle gives 0.
    GetWindowRect(Handle(), &r);
    return r.left;
}

int TForm::Top() const {
    RECT r{};
    GetWindowRect(Handle(), &r);
    return r.top;
}

int TForm::Width() const {
    RECT r{};
    GetWindowRect(Handle(), &r);
    return r.right - r.left;
}

int TForm::Height() const {
    RECT r{};
    GetWindowRect(Handle(), &r);
    return r.bottom - r.top;
}

RECT TForm::BoundsRect() const {
    RECT r{};
    GetWindowRect(Handle(), &r);
    return r;
}

RECT TForm::ClientRect() const {
    RECT r{};
    GetClientRect(Handle(), &r);
    return r;
}

int TForm::ClientWidth() const {
    const RECT r = ClientRect();
    return r.right - r.left;
}

int TForm::ClientHeight() const {
    const RECT r = ClientRect();
    return r.bottom - r.top;
}

void TForm::SetLeft(int left) {
    SetWindowPos(Handle(), nullptr, left, Top(), 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void TForm::SetTop(int top) {
    SetWindowPos(Handle(), nullptr, Left(), top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void TForm::SetBounds(int left, int top, int width, int height) {
    SetWindowPos(Handle(), nullptr, left, top, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
}

void TForm::SetClientSize(int width, int height) {
    RECT window{}, client{};
    GetWindowRect(Handle(), &window);
    GetClientRect(Handle(), &client);
    // The frame is the difference between the window and client sizes. Example: a window of
    // 816×639 with a client area of 800×600 has a 16×39 frame, so SetClientSize(1024,768) sizes
    // the window to 1040×807.
    const int frameX = (window.right - window.left) - (client.right - client.left);
    const int frameY = (window.bottom - window.top) - (client.bottom - client.top);
    SetWindowPos(Handle(), nullptr, 0, 0, width + frameX, height + frameY, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

bool TForm::Visible() const {
    return Handle() != nullptr && IsWindowVisible(Handle());
}

void TForm::Show() {
    // A form put on the screen before it was first shown (to be seen early) still hears that it
    // is shown.
    if (Handle() == nullptr || (Visible() && mShownOnce)) {
        return;
    }
    // FormShow runs before the window appears. The handle is checked again because FormShow may
    // have destroyed it.
    mShownOnce = true;
    Guarded([this] { FormShow(); });
    if (Handle() != nullptr) {
        ShowWindow(Handle(), SW_SHOW);
    }
}

void TForm::Hide() {
    if (!Visible()) {
        return;
    }
    // FormHide runs while the window is still visible.
    Guarded([this] { FormHide(); });
    ShowWindow(Handle(), SW_HIDE);
}

void TForm::SetVisible(bool visible) {
    if (visible) {
        Show();
    } else {
        Hide();
    }
}

bool TForm::Enabled() const {
    return Handle() != nullptr && IsWindowEnabled(Handle());
}

void TForm::SetEnabled(bool enabled) {
    if (Handle() != nullptr) {
        EnableWindow(Handle(), enabled ? TRUE : FALSE);
    }
}

void TForm::BringToFront() {
    if (Handle() != nullptr) {
        // SWP_SHOWWINDOW shows the window without going through Show, so FormShow is not raised.
        SetWindowPos(Handle(), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW);
    }
}

void TForm::Close() {
    const bool isMainForm = Host().MainForm() == this;
    // A main form closed already, by another close request that came in the same moment, closes
    // only once.
    if (mDestroying || Handle() == nullptr || (isMainForm && Host().Ending())) {
        return;
    }
    bool canClose = true;
    FormCloseQuery(canClose);
    if (!canClose) {
        return;
    }
    // The main form defaults to caFree and other forms to caHide. FormClose may change the action,
    // and caNone cancels the close. A non-modal, non-main form given caFree falls to the final
    // Hide.
    TCloseAction action = isMainForm ? TCloseAction::caFree : TCloseAction::caHide;
    FormClose(action);
    if (action == TCloseAction::caNone) {
        return;
    }
    // A modal form only sets its result. A choice made earlier by a button is kept.
    if (mModal) {
        // The modal loop hides the form once the program's other windows are enabled again.
        if (ModalResult() == TModalResult::mrNone) {
            SetModalResult(TModalResult::mrCancel);
        }
    } else if (isMainForm) {
        // The main form is not destroyed here. Terminate ends the loop, and ~TApplication destroys
        // the form.
        Host().Terminate();
    } else if (action == TCloseAction::caMinimize) {
        ShowWindow(Handle(), SW_MINIMIZE);
    } else {
        Hide();
    }
}

void TForm::Invalidate() {
    if (Handle() != nullptr) {
        InvalidateRect(Handle(), nullptr, FALSE);
    }
}

std::wstring TForm::Caption() const {
    // The buffer has room for the terminating null. It is then cut to the count actually copied,
    // which becomes 0 on failure.
    const int length = GetWindowTextLengthW(Handle());
    std::wstring text(length + 1, L'\0');
    const int copied = GetWindowTextW(Handle(), text.data(), length + 1);
    text.resize(copied > 0 ? copied : 0);
    return text;
}

void TForm::SetCaption(const std::wstring& caption) {
    SetWindowTextW(Handle(), caption.c_str());
}

void TForm::SetColor(COLORREF color) {
    mColor = color;
    Invalidate();
}

void TForm::SetAlphaBlend(bool alphaBlend) {
    mAlphaBlend = alphaBlend;
    ApplyLayeredStyle();
}

void TForm::SetAlphaBlendValue(BYTE value) {
    mAlphaBlendValue = value;
    ApplyLayeredStyle();
}

void TForm::ApplyLayeredStyle() {
    if (Handle() == nullptr) {
        return;
    }
    // The style bit is added only when missing. Removing it also drops the alpha setting.
    const LONG_PTR exStyle = GetWindowLongPtrW(Handle(), GWL_EXSTYLE);
    if (mAlphaBlend) {
        if ((exStyle & WS_EX_LAYERED) == 0) {
            SetWindowLongPtrW(Handle(), GWL_EXSTYLE, exStyle | WS_EX_LAYERED);
        }
        SetLayeredWindowAttributes(Handle(), 0, mAlphaBlendValue, LWA_ALPHA);
    } else if (exStyle & WS_EX_LAYERED) {
        SetWindowLongPtrW(Handle(), GWL_EXSTYLE, exStyle & ~static_cast<LONG_PTR>(WS_EX_LAYERED));
    }
}

void TForm::SetFormStyle(TFormStyle style) {
    mFormStyle = style;
    if (Handle() != nullptr) {
        // Before the handle exists, only the field is set, and CreateHandle applies it.
        SetWindowPos(Handle(), style == TFormStyle::fsStayOnTop ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0,
                     SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    }
}

POINT TForm::ScreenToClient(POINT point) const {
    ::ScreenToClient(Handle(), &point);
    return point;
}

POINT TForm::CursorPos() {
    POINT point{0, 0};
    GetCursorPos(&point);
    return point;
}

POINT TForm::ClientToScreen(POINT point) const {
    ::ClientToScreen(Handle(), &point);
    return point;
}

// ---------------------------------------------------------------------------------------------
// Native controls and modal showing

void TForm::WinControlRemoved(TWinControl* control) {
    // Only the pointer is cleared, so focus is not restored to a control that is gone.
    if (mActiveControl == control) {
        mActiveControl = nullptr;
    }
}

void TForm::ControlFocused(TWinControl* control) {
    // Remembered for RestoreFocus, and the default-button look follows the focus.
    mLastFocus = control->Handle();
    UpdateDefaultButton(control);
}

void TForm::DefaultButtonChanged() {
    UpdateDefaultButton(TWinControl::FromHandle(GetFocus()));
}

void TForm::UpdateDefaultButton(TWinControl* focused) {
    // A push button with the focus is the one Enter presses; otherwise the form's default is.
    auto* focusedButton = dynamic_cast<TButton*>(focused);
    for (TWinControl* control : WinControls()) {
        if (auto* button = dynamic_cast<TButton*>(control)) {
            // Example: OK is Default and the focus is on a Cancel push button, so Cancel looks
            // like the default and OK does not. With the focus on an edit, OK looks like the
            // default.
            button->ShowAsDefault(focusedButton != nullptr ? button == focusedButton : button->Default());
        }
    }
}

TButton* TForm::ShownDefaultButton() const {
    for (TWinControl* control : WinControls()) {
        auto* button = dynamic_cast<TButton*>(control);
        // Only a button with a window can be named to the dialog manager.
        if (button != nullptr && button->mShownDefault && button->Handle() != nullptr) {
            return button;
        }
    }
    return nullptr;
}

bool TForm::DialogCommand(WORD id) {
    // Enter or Esc without a button of that id: the default or cancel button, else the form.
    if (id != IDOK && id != IDCANCEL) {
        return false;
    }
    for (TWinControl* control : WinControls()) {
        auto* button = dynamic_cast<TButton*>(control);
        // The first Default (Enter) or Cancel (Esc) button found takes the command. A disabled one
        // still takes it, but is not clicked.
        if (button != nullptr && (id == IDOK ? button->Default() : button->Cancel())) {
            if (button->Enabled()) {
                button->Click();
            }
            return true;
        }
    }
    // A modal form without a cancel button ends with mrCancel on Esc.
    if (id == IDCANCEL && mModal) {
        SetModalResult(TModalResult::mrCancel);
        return true;
    }
    return false;
}

void TForm::RestoreFocus() {
    const auto usable = [this](HWND window) {
        return window != nullptr && IsWindow(window) && IsChild(Handle(), window) && IsWindowVisible(window) &&
               IsWindowEnabled(window);
    };
    // Tried in order: the last focused window, the active control, the first Tab stop, then the
    // form itself.
    HWND target = usable(mLastFocus) ? mLastFocus : nullptr;
    if (target == nullptr && mActiveControl != nullptr && usable(mActiveControl->Handle())) {
        target = mActiveControl->Handle();
    }
    if (target == nullptr) {
        target = GetNextDlgTabItem(Handle(), nullptr, FALSE);
    }
    if (!usable(target)) {
        ::SetFocus(Handle());
        return;
    }
    ::SetFocus(target);
    // A control that accepts selection, such as an edit, gets its whole text selected.
    if (SendMessageW(target, WM_GETDLGCODE, 0, 0) & DLGC_HASSETSEL) {
        SendMessageW(target, EM_SETSEL, 0, -1);
    }
}

bool TForm::DialogMessage(MSG& message) {
    // Runs as the message filter installed by ShowModal, and only for this form's own messages and
    // those of its descendants.
    if (!mModal || Handle() == nullptr || (message.hwnd != Handle() && !IsChild(Handle(), message.hwnd))) {
        return false;
    }
    // Each control may take a key message before the dialog manager sees it.
    if (message.message >= WM_KEYFIRST && message.message <= WM_KEYLAST) {
        const std::vector<TWinControl*> controls = WinControls();
        for (TWinControl* control : controls) {
            if (control->Handle() != nullptr && control->PreviewKey(message)) {
                return true;
            }
        }
    }
    if (!IsDialogMessageW(Handle(), &message)) {
        return false;
    }
    // Moving the focus, the system's dialog keys may take the default look from a button; the
    // focused push button, else the form's default, shows it.
    if (Handle() != nullptr) {
        UpdateDefaultButton(TWinControl::FromHandle(GetFocus()));
    }
    return true;
}

void TForm::CenterOnDesktop() {
    if (Handle() == nullptr) {
        return;
    }
    MONITORINFO info{};
    info.cbSize = sizeof(info);
    // The primary monitor, the one containing (0,0). Its full rectangle is used, not its work
    // area. Example: on 1920×1080, an 800×600 form goes to (560,240).
    const HMONITOR primary = MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY);
    if (!GetMonitorInfoW(primary, &info)) {
        return;
    }
    const RECT& area = info.rcMonitor;
    SetBounds(area.left + ((area.right - area.left) - Width()) / 2,
              area.top + ((area.bottom - area.top) - Height()) / 2, Width(), Height());
}

namespace {

// The windows of this thread that a modal form disables: visible and enabled ones.
std::vector<HWND> DisableThreadWindows(HWND except) {
    // Passed through the LPARAM, because the captureless lambda converts to a plain callback with
    // no state.
    struct Collect {
        HWND except;
        std::vector<HWND> windows;
    } collect{except, {}};
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND window, LPARAM data) -> BOOL {
            auto* c = reinterpret_cast<Collect*>(data);
            if (window != c->except && IsWindowVisible(window) && IsWindowEnabled(window)) {
                c->windows.push_back(window);
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&collect));
    // Windows are disabled only after the enumeration has finished, not while it runs.
    for (HWND window : collect.windows) {
        EnableWindow(window, FALSE);
    }
    return collect.windows;
}

} // namespace

TModalResult TForm::ShowModal() {
    // Throws without changing anything if there is no window, the form is already visible, or it
    // is already modal.
    if (Handle() == nullptr || Visible() || mModal) {
        throw Exception(L"Cannot make a visible window modal");
    }
    const HWND previouslyActive = GetActiveWindow();
    mModal = true;
    SetModalResult(TModalResult::mrNone);
    const std::vector<HWND> disabled = DisableThreadWindows(Handle());
    // The returned id is what RemoveMessageFilter needs.
    const int filter = Host().AddMessageFilter([this](MSG& m) { return DialogMessage(m); });
    // The destructor undoes the setup on every exit, including an exception thrown from
    // ProcessMessage.
    struct EndModal {
        TForm& form;
        const std::vector<HWND>& disabled;
        HWND previouslyActive;
        int filter;
        ~EndModal() {
            Host().RemoveMessageFilter(filter);
            // Enabled before the form hides, so that the activation goes back to this program
            // instead of to another one.
            for (HWND window : disabled) {
                if (IsWindow(window)) {
                    EnableWindow(window, TRUE);
                }
            }
            if (previouslyActive != nullptr && IsWindow(previouslyActive) && IsWindowVisible(previouslyActive)) {
                SetActiveWindow(previouslyActive);
            }
            // mModal is cleared before Hide, so the form hides as an ordinary form.
            form.mModal = false;
            form.Hide();
        }
    } endModal{*this, disabled, previouslyActive, filter};

    // Focus rectangles and underlined access keys show as the last input asks (they stay hidden
    // after a mouse click until a key is used).
    SendMessageW(Handle(), WM_CHANGEUISTATE, MAKEWPARAM(UIS_INITIALIZE, 0), 0);
    Show();
    if (Handle() != nullptr) {
        SetForegroundWindow(Handle());
        // The focus is restored only when it lies outside this form.
        if (GetFocus() == nullptr || (GetFocus() != Handle() && !IsChild(Handle(), GetFocus()))) {
            RestoreFocus();
        }
    }
    MSG message;
    // The loop ends as soon as any handler sets a result: a button, DialogCommand, or Close.
    while (ModalResult() == TModalResult::mrNone) {
        // A form hidden by other means ends with mrCancel.
        if (!Visible()) {
            SetModalResult(TModalResult::mrCancel);
            break;
        }
        const BOOL got = GetMessageW(&message, nullptr, 0, 0);
        if (got == -1) {
            SetModalResult(TModalResult::mrCancel);
            break;
        }
        if (got == 0) {
            // The program is ending: the loop outside must see the quit message too.
            PostQuitMessage(static_cast<int>(message.wParam));
            SetModalResult(TModalResult::mrCancel);
            break;
        }
        Host().ProcessMessage(message);
    }
    return ModalResult();
}

bool TForm::ProcessMessagesUntil(const std::function<bool()>& done) {
    MSG message;
    while (!done()) {
        // Waits at most 50 ms for input, so done is checked again at least that often even with no
        // messages. On WM_QUIT the quit is posted again for the outer loop, and the result is
        // false.
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            if (message.message == WM_QUIT) {
                PostQuitMessage(static_cast<int>(message.wParam));
                return false;
            }
            Host().ProcessMessage(message);
            if (done()) {
                return true;
            }
        }
    }
    return true;
}
