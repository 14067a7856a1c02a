/*
 * Wraps a device context for drawing. The setters only record font, brush and pen settings and
 * mark them changed; each drawing call first runs the matching Require method, which makes and
 * selects a new GDI object only if its setting changed since the last draw, and keeps that handle
 * until a newer one replaces it. The constructor saves the context's state and the destructor
 * restores it, so the canvas's objects are deselected before the handles it owns are deleted. Font
 * sizes follow the system DPI unless SetDpi rescales them.
 */
#include "graphics/Canvas.h"

namespace {

// The default user-interface font of the system, as dialogs and menus use it; asked once,
// since canvases are made for every paint.
const LOGFONTW& DefaultFont() {
    static const LOGFONTW font = SystemMessageFont();
    return font;
}

} // namespace

int SystemDpi() {
    // Worked out on the first call only; a missing screen context or a non-positive value falls
    // back to 96.
    static const int dpi = [] {
        const HDC screen = GetDC(nullptr);
        const int value = screen != nullptr ? GetDeviceCaps(screen, LOGPIXELSY) : 96;
        if (screen != nullptr) {
            ReleaseDC(nullptr, screen);
        }
        return value > 0 ? value : 96;
    }();
    return dpi;
}

Tessel::Common::UniqueFont MessageFontOfHeight(int pixels) {
    LOGFONTW font = SystemMessageFont();
    // A negative height asks for the character height in pixels rather than the cell height, and a
    // width of 0 lets the system pick widths to match.
    font.lfHeight = -pixels;
    font.lfWidth = 0;
    return Tessel::Common::UniqueFont(CreateFontIndirectW(&font));
}

LOGFONTW SystemMessageFont() {
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof(metrics);
    // If the metrics cannot be read, the stock GUI font's description is used instead.
    if (SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0)) {
        return metrics.lfMessageFont;
    }
    LOGFONTW font{};
    GetObjectW(GetStockObject(DEFAULT_GUI_FONT), sizeof(font), &font);
    return font;
}

TCanvas::TCanvas(HDC dc) : mDc(dc), mSavedState(SaveDC(dc)), mDpi(SystemDpi()), mFont(DefaultFont()) {}

void TCanvas::SetDpi(int dpi) {
    if (dpi <= 0 || dpi == mDpi) {
        return;
    }
    // Keeps the current size at the new DPI: a height of -12 at 96 becomes -18 at 144.
    mFont.lfHeight = MulDiv(mFont.lfHeight, dpi, mDpi);
    mFont.lfWidth = MulDiv(mFont.lfWidth, dpi, mDpi);
    mDpi = dpi;
    mFontChanged = true;
}

TCanvas::~TCanvas() {
    // Deselects every object of the canvas before its handles are deleted.
    RestoreDC(mDc, mSavedState);
}

void TCanvas::SetFontName(const std::wstring& name) {
    // Names of LF_FACESIZE characters or more are cut off so the terminator still fits.
    lstrcpynW(mFont.lfFaceName, name.c_str(), LF_FACESIZE);
    mFontChanged = true;
}

void TCanvas::SetFontSize(int points) {
    // Points to pixels: 9 points at 96 DPI give -MulDiv(9, 96, 72) = -12.
    mFont.lfHeight = -MulDiv(points, mDpi, 72);
    mFont.lfWidth = 0;
    mFontChanged = true;
}

void TCanvas::SetFontBold(bool bold) {
    mFont.lfWeight = bold ? FW_BOLD : FW_NORMAL;
    mFontChanged = true;
}

void TCanvas::SetFontUnderline(bool underline) {
    mFont.lfUnderline = underline ? TRUE : FALSE;
    mFontChanged = true;
}

void TCanvas::SetBrushColor(COLORREF color) {
    mBrushColor = color;
    mBrushStyle = TBrushStyle::bsSolid;
    mBrushChanged = true;
}

void TCanvas::SetBrushStyle(TBrushStyle style) {
    mBrushStyle = style;
    mBrushChanged = true;
}

void TCanvas::SetPenColor(COLORREF color) {
    mPenColor = color;
    mPenChanged = true;
}

void TCanvas::SetPenStyle(TPenStyle style) {
    mPenStyle = style;
    mPenChanged = true;
}

void TCanvas::RequireFont() {
    if (mFontChanged) {
        Tessel::Common::UniqueFont font(CreateFontIndirectW(&mFont));
        // The new font is selected before the old handle is released, so the context never holds a
        // deleted font; the stock font stands in if creation failed.
        SelectObject(mDc, font ? static_cast<HGDIOBJ>(font.Get()) : GetStockObject(DEFAULT_GUI_FONT));
        mFontHandle = std::move(font);
        mFontChanged = false;
    }
    SetTextColor(mDc, mFontColor);
}

void TCanvas::RequireBrush() {
    if (mBrushChanged) {
        Tessel::Common::UniqueBrush brush;
        if (mBrushStyle == TBrushStyle::bsSolid) {
            brush.Reset(CreateSolidBrush(mBrushColor));
        }
        // Only bsSolid makes a brush; any other style selects the null brush, so shapes are left
        // unfilled.
        SelectObject(mDc, brush ? static_cast<HGDIOBJ>(brush.Get()) : GetStockObject(NULL_BRUSH));
        mBrushHandle = std::move(brush);
        mBrushChanged = false;
    }
    // bsClear draws text without a background; otherwise text cells are filled with the brush
    // colour.
    if (mBrushStyle == TBrushStyle::bsClear) {
        SetBkMode(mDc, TRANSPARENT);
    } else {
        SetBkMode(mDc, OPAQUE);
        SetBkColor(mDc, mBrushColor);
    }
}

void TCanvas::RequirePen() {
    if (mPenChanged) {
        Tessel::Common::UniquePen pen;
        if (mPenStyle == TPenStyle::psSolid) {
            pen.Reset(CreatePen(PS_SOLID, 1, mPenColor));
        }
        SelectObject(mDc, pen ? static_cast<HGDIOBJ>(pen.Get()) : GetStockObject(NULL_PEN));
        mPenHandle = std::move(pen);
        mPenChanged = false;
    }
}

void TCanvas::FillRect(const RECT& rect) {
    RequireBrush();
    // Any other style leaves the brush handle empty, so nothing is filled.
    if (mBrushStyle == TBrushStyle::bsSolid) {
        ::FillRect(mDc, &rect, mBrushHandle.Get());
    }
}

void TCanvas::RoundRect(int left, int top, int right, int bottom, int ellipseWidth, int ellipseHeight) {
    RequireBrush();
    RequirePen();
    ::RoundRect(mDc, left, top, right, bottom, ellipseWidth, ellipseHeight);
}

void TCanvas::TextRect(RECT rect, const std::wstring& text, unsigned format) {
    RequireFont();
    RequireBrush();
    DrawTextW(mDc, text.c_str(), static_cast<int>(text.size()), &rect, format);
}
