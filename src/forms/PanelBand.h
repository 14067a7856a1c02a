#pragma once

#include "foundation/geometry/DisplayScale.h"
#include "framework/Controls.h"
#include "framework/ImageList.h"
#include "framework/Menus.h"
#include "weblinks/AdItem.h"

#include <functional>
#include <string>
#include <vector>

class ICultureManager;
class PanelModel;
class TForm;

// The controls the panel draws over its picture: along the top band the links button and the
// link of the day (both hidden as the panel is designed), the add and auto-hide buttons and the
// product label; the site label in the lower left corner; and, on an empty panel, the offer to
// fill it from the Desktop and the Start menu under the hint. It owns the advertised links'
// menu. What the controls do when pressed is the panel's; the band only lays them out and
// names them.
class PanelBand {
public:
    explicit PanelBand(TForm& panel);
    PanelBand(const PanelBand&) = delete;
    PanelBand& operator=(const PanelBand&) = delete;

    TSpeedButton& PinButton() { return mBtnStick; }
    TSpeedButton& AddButton() { return mBtnAdd; }
    TSpeedButton& LinksButton() { return mBtnShowAdMenu; }
    TLabel& LinkLabel() { return mLbLink; }
    TLabel& ProductLabel() { return mLbProductName; }
    TLabel& SiteLabel() { return mLbBottomLeft; }
    TLabel& FirstRunOffer() { return mLbFirstRunFill; }
    const TLabel& FirstRunOffer() const { return mLbFirstRunFill; }

    // Sizes the controls and their fonts for the display scale.
    void ApplyScale(Tessel::Common::DisplayScale scale);
    // The buttons' glyphs drawn for the picture scale (100, 150 or 200 percent).
    void LoadGlyphs(int pictureScale);
    // Places the controls on a client area of that size.
    void Place(int clientWidth, int clientHeight, Tessel::Common::DisplayScale scale);
    void ApplyTexts(ICultureManager& texts);

    // A line of what the panel is busy with (a restore's progress) on the band's left; empty
    // hides it.
    void ShowStatus(const std::wstring& text);

    // The controls Tab reaches after the groups, in that order: the first-run offer while it
    // shows, the add button and the auto-hide button.
    std::vector<TGraphicControl*> KeyStops();

    // Shows the first-run offer while the store was read and holds no group (and there is a Data
    // folder to put copies in); to be called whenever groups come or go.
    void UpdateFirstRunOffer(const PanelModel& model);

    // The advertised links: their menu behind the links button, and the link of the day.
    void SetAdItems(const AdItems* items) { mAdItems = items; }
    void BuildAdMenu(const std::function<void(TMenuItem& item)>& onClick);
    void ShowAdMenu(HWND owner, POINT screenCorner);
    // Shows advertised link index (modulo their number) in the link label; nothing without links.
    void ShowAdInLinkLabel(int index);
    // The link label stays hidden on the day of the first run (firstRunDay -1 is that day).
    void HideLinkLabelOnFirstRunDay(int firstRunDay);
    // Opens the advertised link of that index, or the one in the link label.
    void OpenAd(std::size_t index) const;
    void OpenLabelAd() const { OpenAd(static_cast<std::size_t>(mLbLink.Tag)); }

private:
    TSpeedButton mBtnStick;
    TSpeedButton mBtnAdd;
    TSpeedButton mBtnShowAdMenu;
    TLabel mLbLink;
    TLabel mLbProductName;
    TLabel mLbBottomLeft;
    TLabel mLbFirstRunFill;
    TLabel mLbStatus;
    TImageList mGlyphs{16, 16};
    TPopupMenu mPopupMenuAd;
    const AdItems* mAdItems = nullptr;
    // Whether the offer's state has been decided (and logged) once since the start.
    bool mFirstRunOfferDecided = false;
};
