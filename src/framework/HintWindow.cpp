/*
 * Shows one hint at a time as a topmost popup that never activates and lets the pointer pass
 * through. It is sized to its word-wrapped text and kept inside the work area of the monitor
 * nearest the point. ActivateHint creates the window on first use, measures the text with
 * WindowSizeFor, places the window and asks for a repaint. WM_PAINT then draws a vertical
 * gradient, a border and the text kept in mText. The status font from the system's non-client
 * metrics is made once and kept in mFont, so measuring and painting use the same font.
 */
#include "framework/HintWindow.h"

#include <algorithm>

using Tessel::Common::ScopedSelectObject;
using Tessel::Common::ScopedWindowDc;

namespace {

constexpr wchar_t HintWindowClass[] = L"THintWindow";
// Breaks lines between words, and a word wider than the hint between its characters.
constexpr UINT TextFormat = DT_NOPREFIX | DT_WORDBREAK | DT_EDITCONTROL | DT_LEFT | DT_TOP;

// A calm look in any theme: a light background that darkens a little towards the bottom, a grey
// border and dark grey text.
constexpr COLORREF BackgroundTop = RGB(255, 255, 255);
constexpr COLORREF BackgroundBottom = RGB(228, 229, 240);
constexpr COLORREF BorderColor = RGB(118, 118, 118);
constexpr COLORREF TextColor = RGB(76, 76, 76);

} // namespace

THintWindow::~THintWindow() {
    DestroyHandle();
}

void THintWindow::CreateIfNeeded() {
    // Created only once; later calls reuse the window, whether it is hidden or shown.
    if (Handle() != nullptr) {
        return;
    }
    RegisterWindowClass(HintWindowClass, CS_SAVEBITS | CS_DROPSHADOW, IDC_ARROW, nullptr);
    // Owned by the application window, so that the hint has no taskbar button of its own.
    CreateWindowHandle(WS_EX_TOOLWINDOW | WS_EX_TOPMOST | WS_EX_NOACTIVATE, HintWindowClass, L"", WS_POPUP, 0, 0, 0, 0,
                       DefaultOwner());
}

HFONT THintWindow::Font() {
    if (!mFont) {
        NONCLIENTMETRICSW metrics = {};
        metrics.cbSize = sizeof(metrics);
        if (SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0)) {
            mFont.Reset(CreateFontIndirectW(&metrics.lfStatusFont));
        }
    }
    // Falls back to the stock GUI font when the metrics or the font could not be had; mFont stays
    // empty then, so the next call tries again.
    return mFont ? mFont.Get() : static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
}

SIZE THintWindow::WindowSizeFor(const std::wstring& text) {
    ScopedWindowDc screen(nullptr);
    ScopedSelectObject select(screen.Get(), Font());
    RECT rect{0, 0, MaxTextWidth, 0};
    DrawTextW(screen.Get(), text.c_str(), static_cast<int>(text.size()), &rect, TextFormat | DT_CALCRECT);
    // Adds on each side the padding and one pixel of border: text measured 120 wide with a
    // PaddingX of 4, say, gives 120 + 2 * 5 = 130.
    return SIZE{(rect.right - rect.left) + 2 * (PaddingX + 1), (rect.bottom - rect.top) + 2 * (PaddingY + 1)};
}

void THintWindow::ActivateHint(const std::wstring& text, POINT screenPoint) {
    if (text.empty()) {
        HideHint();
        return;
    }
    CreateIfNeeded();
    const SIZE size = WindowSizeFor(text);
    MONITORINFO monitor = {};
    monitor.cbSize = sizeof(monitor);
    GetMonitorInfoW(MonitorFromPoint(screenPoint, MONITOR_DEFAULTTONEAREST), &monitor);
    const RECT& work = monitor.rcWork;
    // A hint larger than the work area is cut to its size and then pushed inside it: with work
    // 0..1920 and width 300, a point at x 1800 gives left min(1800, 1620) = 1620, and the max
    // keeps it from going left of 0.
    const int width = std::min<int>(size.cx, work.right - work.left);
    const int height = std::min<int>(size.cy, work.bottom - work.top);
    const int left = std::max<int>(work.left, std::min<int>(screenPoint.x, work.right - width));
    const int top = std::max<int>(work.top, std::min<int>(screenPoint.y, work.bottom - height));
    const RECT bounds{left, top, left + width, top + height};
    // The same text already shown at the same place changes nothing, so repeated calls as the
    // pointer moves cause no move or repaint.
    if (Visible() && text == mText && EqualRect(&bounds, &mShownBounds)) {
        return;
    }
    mText = text;
    mShownBounds = bounds;
    SetWindowPos(Handle(), HWND_TOPMOST, left, top, width, height, SWP_NOACTIVATE | SWP_SHOWWINDOW);
    // FALSE: the background is never erased by the system here, and Paint covers the whole client
    // area.
    InvalidateRect(Handle(), nullptr, FALSE);
}

void THintWindow::HideHint() {
    if (Visible()) {
        ShowWindow(Handle(), SW_HIDE);
    }
}

bool THintWindow::Visible() const {
    return Handle() != nullptr && IsWindowVisible(Handle());
}

void THintWindow::Paint(HDC dc) {
    RECT client;
    GetClientRect(Handle(), &client);
    // COLORREF channels have 8 bits and TRIVERTEX channels 16, so each is shifted into the high
    // byte: 228 becomes 0xE400.
    TRIVERTEX vertices[2] = {
        {client.left, client.top, static_cast<COLOR16>(GetRValue(BackgroundTop) << 8),
         static_cast<COLOR16>(GetGValue(BackgroundTop) << 8), static_cast<COLOR16>(GetBValue(BackgroundTop) << 8), 0},
        {client.right, client.bottom, static_cast<COLOR16>(GetRValue(BackgroundBottom) << 8),
         static_cast<COLOR16>(GetGValue(BackgroundBottom) << 8), static_cast<COLOR16>(GetBValue(BackgroundBottom) << 8),
         0},
    };
    GRADIENT_RECT gradient{0, 1};
    GdiGradientFill(dc, vertices, 2, &gradient, 1, GRADIENT_FILL_RECT_V);
    // DC_BRUSH takes its colour from the DC, so the border needs no brush of its own; the old
    // colour is put back afterwards.
    const COLORREF previousBrush = SetDCBrushColor(dc, BorderColor);
    FrameRect(dc, &client, static_cast<HBRUSH>(GetStockObject(DC_BRUSH)));
    SetDCBrushColor(dc, previousBrush);
    ScopedSelectObject select(dc, Font());
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, TextColor);
    RECT text = client;
    // The same inset that WindowSizeFor added, so the text wraps at the width it was measured at.
    InflateRect(&text, -(PaddingX + 1), -(PaddingY + 1));
    DrawTextW(dc, mText.c_str(), static_cast<int>(mText.size()), &text, TextFormat);
}

LRESULT THintWindow::WndProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_PAINT: {
        PAINTSTRUCT paint;
        const HDC dc = BeginPaint(Handle(), &paint);
        Paint(dc);
        EndPaint(Handle(), &paint);
        return 0;
    }
    case WM_ERASEBKGND:
        // 1 tells the system the background is erased; Paint fills all of it.
        return 1;
    case WM_NCHITTEST:
        // The pointer goes through to whatever lies below.
        return HTTRANSPARENT;
    case WM_MOUSEACTIVATE:
        // A click never activates the hint, so the focus stays where it was.
        return MA_NOACTIVATE;
    case WM_CLOSE:
        // A task manager's close request reaches every top-level window of the program; the hint
        // window lives as long as the program does.
        return 0;
    default:
        return DefaultHandler(message, wParam, lParam);
    }
}
