/*
 * Loads and holds the panel's pictures. These are the frame pieces drawn around a body at a
 * picture scale matched to the display scale, the group backgrounds loaded on first use, and the
 * panel picture taken from a Back*.bmp file in the links folder or else built into the program.
 * LoadDecoration reloads the frame only when the picture scale changes, and Decorate draws with
 * what was last loaded. ChoosePanelPicture, Rescale, LoadBuiltIn and ScaleUserPicture share
 * mPanelPicture and mPanelPicturePath, and an empty path means the built-in picture is in use. A
 * missing built-in frame or background resource throws an Exception; a user file that can't be
 * read is logged and skipped.
 */
#include "forms/PanelPictures.h"

#include "forms/PanelDecoration.h"
#include "foundation/lang/Exception.h"
#include "foundation/logging/Log.h"
#include "foundation/win32/DataFolder.h"
#include "foundation/win32/FunctionTrace.h"
#include "foundation/win32/UniqueHandle.h"
#include "graphics/Canvas.h"
#include "layout/GroupGeometry.h"

namespace {

PanelDecoration::Size SizeOf(const TGraphic& picture) {
    return PanelDecoration::Size{picture.Width(), picture.Height()};
}

RECT ToRECT(const PanelDecoration::Rect& r) {
    return RECT{r.left, r.top, r.right, r.bottom};
}

} // namespace

// The order here fixes each background's index, which is what group settings and menu Tags hold.
// Each bitmap stays empty until Background first asks for it.
PanelPictures::PanelPictures()
    : mBackgrounds{{{L"Green", L"gradient_green_light", {}},
                    {L"Purple", L"gradient_purple_light", {}},
                    {L"Red", L"gradient_red_light", {}},
                    {L"Gray", L"gradient_black_light", {}},
                    {L"Blue", L"gradient_blue_light", {}},
                    {L"Jade", L"gradient_jade_light", {}},
                    {L"Orange", L"gradient_orange_light", {}}}} {}

// The resource is looked up in the running program's own module.
void PanelPictures::LoadPng(TAlphaImage& image, const wchar_t* name) {
    if (!image.LoadFromResource(GetModuleHandleW(nullptr), name)) {
        throw Exception(std::wstring(L"The picture ") + name + L" is missing from the program");
    }
}

// Returns false and loads nothing when the display scale maps to the picture scale already loaded.
bool PanelPictures::LoadDecoration(Tessel::Common::DisplayScale scale) {
    TRACE_FUNCTION("TMainForm::LoadDecorationPictures");
    const int pictureScale = PanelDecoration::PictureScaleFor(scale);
    if (pictureScale == mPictureScale) {
        return false;
    }
    const auto load = [pictureScale](TAlphaImage& image, const wchar_t* name) {
        LoadPng(image, PanelDecoration::ScaledPictureName(name, pictureScale).c_str());
    };
    load(mTopLeft, L"PngTopLeft");
    load(mTopRight, L"PngTopRight");
    load(mLeft, L"PngLeft");
    load(mRight, L"PngRight");
    load(mTop, L"PngTop");
    load(mBottom, L"PngBottom");
    load(mBottomLeft, L"PngBottomLeft");
    load(mBottomRight, L"PngBottomRight");
    load(mReflection, L"PngReflection");
    load(mBandOverlay, L"transparent40percent");
    // This is set only after all ten pictures loaded. If one throws, the old scale stays, and the
    // next call tries the whole set again.
    mPictureScale = pictureScale;
    return true;
}

// The piece rectangles are computed for the scale the pictures were made for, mPictureScale * 96 /
// 100; for example, a picture scale of 150 gives DisplayScale(144).
void PanelPictures::Decorate(TCanvas& canvas, RECT& body, bool reflection, Tessel::Common::DisplayScale scale) const {
    TRACE_FUNCTION("TMainForm::DecorateRect");
    const PanelDecoration::FramePictureSizes sizes{SizeOf(mTopLeft), SizeOf(mTop),         SizeOf(mTopRight),
                                                   SizeOf(mLeft),    SizeOf(mRight),       SizeOf(mBottomLeft),
                                                   SizeOf(mBottom),  SizeOf(mBottomRight), SizeOf(mReflection)};
    // The pieces lie around the body as the scale they were drawn for has them.
    const PanelDecoration::FramePieces pieces =
        PanelDecoration::FramePiecesFor(PanelDecoration::Rect{body.left, body.top, body.right, body.bottom}, sizes,
                                        Tessel::Common::DisplayScale(mPictureScale * 96 / 100));
    // The reflection is drawn first, so the frame pieces drawn after it lie on top.
    if (reflection) {
        canvas.StretchDraw(ToRECT(pieces.reflection), mReflection);
    }
    canvas.StretchDraw(ToRECT(pieces.top), mTop);
    canvas.StretchDraw(ToRECT(pieces.left), mLeft);
    canvas.StretchDraw(ToRECT(pieces.right), mRight);
    canvas.StretchDraw(ToRECT(pieces.bottom), mBottom);
    // Corners are drawn after the edges, so they cover any place where edges overlap.
    canvas.StretchDraw(ToRECT(pieces.topLeft), mTopLeft);
    canvas.StretchDraw(ToRECT(pieces.topRight), mTopRight);
    canvas.StretchDraw(ToRECT(pieces.bottomLeft), mBottomLeft);
    canvas.StretchDraw(ToRECT(pieces.bottomRight), mBottomRight);
    // With a clear pen, RoundRect fills the body with the canvas's current brush and draws no
    // outline. The corner radius follows the display scale.
    canvas.SetPenStyle(TPenStyle::psClear);
    const int corner = scale.Px(GroupGeometry::Corner);
    canvas.RoundRect(body.left, body.top, body.right, body.bottom, corner, corner);
}

// The C++ remainder keeps the sign of a negative index, so BackgroundCount is added before taking
// the remainder again. For example, -1 gives 6 and 9 gives 2.
int PanelPictures::BackgroundOf(int backgroundIndex) {
    // A negative index read from the store still names one of the seven.
    return ((backgroundIndex % BackgroundCount) + BackgroundCount) % BackgroundCount;
}

// The bitmap is cached in its array slot and never replaced after loading, so the returned
// reference stays valid as long as this object.
const TBitmap& PanelPictures::Background(int backgroundIndex) {
    BackgroundPicture& background = mBackgrounds[static_cast<std::size_t>(BackgroundOf(backgroundIndex))];
    if (background.bitmap.Empty() &&
        !background.bitmap.LoadFromResource(GetModuleHandleW(nullptr), background.resource)) {
        throw Exception(std::wstring(L"The picture ") + background.resource + L" is missing from the program");
    }
    return background.bitmap;
}

// On success, *lastShown becomes the number of the picture shown, and that number steers the
// search order of the next call.
void PanelPictures::ChoosePanelPicture(const std::wstring& linksFolder, int* lastShown,
                                       Tessel::Common::DisplayScale scale) {
    TRACE_FUNCTION("TMainForm::ChooseBackgroundPicture");
    // The old picture is dropped first, so a failed search never leaves it on show.
    mPanelPicture = TBitmap();
    // With no lastShown or no links folder, the built-in picture is used.
    if (lastShown != nullptr && !linksFolder.empty()) {
        // One search of the Data folder instead of a look-up per picture name: the folder holds
        // every shortcut file, and a name that is missing costs the system a scan of the folder.
        std::array<bool, PanelDecoration::PictureCount> present{};
        WIN32_FIND_DATAW found{};
        const Tessel::Common::UniqueFindHandle search(
            FindFirstFileW(Tessel::Common::JoinPath(linksFolder, L"Back*.bmp").c_str(), &found));
        if (search) {
            do {
                // A name that PictureNumberOf rejects gives a negative number, and is skipped like
                // a directory.
                const int number = PanelDecoration::PictureNumberOf(found.cFileName);
                if (number >= 0 && (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
                    present[static_cast<std::size_t>(number)] = true;
                }
            } while (FindNextFileW(search.Get(), &found));
        }
        // The first present file that loads wins; the rest are not opened.
        for (int number : PanelDecoration::PictureSearchOrder(*lastShown)) {
            if (!present[static_cast<std::size_t>(number)]) {
                continue;
            }
            const std::wstring path = Tessel::Common::JoinPath(linksFolder, PanelDecoration::PictureFileName(number));
            if (mPanelPicture.LoadFromFile(path)) {
                LOG_INF("TMainForm::ChooseBackgroundPicture", L"Panel picture: " << path);
                *lastShown = number;
                mPanelPicturePath = path;
                ScaleUserPicture(scale);
                return;
            }
            // The next number in the order is then tried.
            LOG_ERR("TMainForm::ChooseBackgroundPicture", L"Not a readable bitmap, skipped: " << path);
        }
    }
    // Reached when no candidate loaded, or when the search was skipped.
    LoadBuiltIn(scale);
}

// The file is read again because ScaleUserPicture replaced the loaded picture with a scaled copy.
// Starting from the file keeps scalings from building on each other. If the file no longer loads,
// the built-in picture is used.
void PanelPictures::Rescale(Tessel::Common::DisplayScale scale) {
    if (mPanelPicturePath.empty() || !mPanelPicture.LoadFromFile(mPanelPicturePath)) {
        LoadBuiltIn(scale);
    } else {
        ScaleUserPicture(scale);
    }
}

// Clearing the path makes later Rescale calls use the built-in picture too. A load failure is only
// logged, and nothing is thrown.
void PanelPictures::LoadBuiltIn(Tessel::Common::DisplayScale scale) {
    mPanelPicturePath.clear();
    mPanelPicture = TBitmap();
    const std::wstring builtIn = PanelDecoration::ScaledPictureName(L"Back", PanelDecoration::PictureScaleFor(scale));
    // Drawn from the program's image as stored (16 colours): no copy, and no conversion.
    if (!mBuiltInPicture.Load(GetModuleHandleW(nullptr), builtIn.c_str())) {
        LOG_ERR("TMainForm::ChooseBackgroundPicture", L"The built-in panel picture could not be loaded");
    }
}

// At design scale, or with no picture, the picture is left as loaded.
void PanelPictures::ScaleUserPicture(Tessel::Common::DisplayScale scale) {
    if (scale.IsDesign() || mPanelPicture.Empty()) {
        return;
    }
    // Once, when the picture is loaded: a smoothing filter costs too much for every paint.
    TBitmap scaled(scale.Px(mPanelPicture.Width()), scale.Px(mPanelPicture.Height()));
    if (scaled.Empty()) {
        return;
    }
    // Win32 requires the brush origin to be reset after choosing HALFTONE, otherwise the brush is
    // misaligned.
    SetStretchBltMode(scaled.Dc(), HALFTONE);
    SetBrushOrgEx(scaled.Dc(), 0, 0, nullptr);
    if (StretchBlt(scaled.Dc(), 0, 0, scaled.Width(), scaled.Height(), mPanelPicture.Dc(), 0, 0, mPanelPicture.Width(),
                   mPanelPicture.Height(), SRCCOPY)) {
        // If StretchBlt fails, the unscaled picture is kept.
        mPanelPicture = std::move(scaled);
    }
}
