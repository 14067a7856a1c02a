#pragma once

#include "foundation/geometry/DisplayScale.h"
#include "graphics/Graphic.h"

#include <windows.h>

#include <array>
#include <string>

class TCanvas;

// The pictures the panel draws with: the frame pieces around each card, the band's overlay, the
// seven card backgrounds (each loaded when first shown) and the panel's own picture, the user's
// from the Data folder or the program's. Frames and overlay come drawn for 100, 150 and 200
// percent; the picture scale is the one nearest the display's.
class PanelPictures {
public:
    // The seven group backgrounds, by a group's background index modulo 7.
    static constexpr int BackgroundCount = 7;

    PanelPictures();
    PanelPictures(const PanelPictures&) = delete;
    PanelPictures& operator=(const PanelPictures&) = delete;

    // A picture of the program's; throws when it is missing.
    static void LoadPng(TAlphaImage& image, const wchar_t* name);

    // Loads the frame and band pictures drawn for the display scale, unless they are loaded
    // already; true when it loaded them (what else is drawn for the picture scale follows).
    bool LoadDecoration(Tessel::Common::DisplayScale scale);
    // The display scale the pictures were drawn for (100, 150 or 200 percent; 0 before any).
    int PictureScale() const { return mPictureScale; }
    const TAlphaImage& BandOverlay() const { return mBandOverlay; }
    // Draws the frame around a card's body, with its reflection when asked for, and the body's
    // rounded shape for the card to fill.
    void Decorate(TCanvas& canvas, RECT& body, bool reflection, Tessel::Common::DisplayScale scale) const;

    // The card background of that index (any int names one of the seven).
    const TBitmap& Background(int backgroundIndex);
    static int BackgroundOf(int backgroundIndex);
    const std::wstring& BackgroundCaption(int index) const { return mBackgrounds[index].caption; }
    TBitmap* BackgroundBitmap(int index) { return &mBackgrounds[index].bitmap; }

    // Chooses the panel's picture: the first readable one of the Data folder's, searched from
    // the one after lastShown (which then names it), else the program's own.
    void ChoosePanelPicture(const std::wstring& linksFolder, int* lastShown, Tessel::Common::DisplayScale scale);
    // The same picture again for another display scale.
    void Rescale(Tessel::Common::DisplayScale scale);
    // The user's picture when one is shown, else the program's own.
    const TGraphic& PanelPicture() const {
        return mPanelPicturePath.empty() ? static_cast<const TGraphic&>(mBuiltInPicture) : mPanelPicture;
    }
    // Lets go of the pages the program's picture is drawn from, until it is drawn again.
    void ReleaseBuiltIn() { mBuiltInPicture.Release(); }

private:
    struct BackgroundPicture {
        std::wstring caption;
        const wchar_t* resource;
        TBitmap bitmap;
    };
    void LoadBuiltIn(Tessel::Common::DisplayScale scale);
    void ScaleUserPicture(Tessel::Common::DisplayScale scale);

    std::array<BackgroundPicture, BackgroundCount> mBackgrounds;
    TAlphaImage mTopLeft, mTop, mTopRight, mLeft, mRight, mBottomLeft, mBottom, mBottomRight, mReflection;
    TAlphaImage mBandOverlay;
    TBitmap mPanelPicture;
    TResourcePicture mBuiltInPicture;
    // The user's picture file the panel shows (scaled when loaded); empty for the program's own.
    std::wstring mPanelPicturePath;
    int mPictureScale = 0;
};
