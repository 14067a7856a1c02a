/*
 * Builds and lays out the band's buttons and labels on the panel form. The constructor fixes their
 * looks. ApplyScale sizes them, LoadGlyphs gives the buttons pictures for a picture scale, and
 * Place positions them from the sizes already set, so ApplyScale must come before Place. The band
 * also decides whether the first-run offer shows, fills the popup menu and the link label from an
 * AdItems list set from outside and held only by pointer, and lists the controls Tab reaches.
 * Without that list, the link methods do nothing.
 */
#include "forms/PanelBand.h"

#include "culture/ICultureManager.h"
#include "forms/PanelPictures.h"
#include "foundation/logging/Log.h"
#include "foundation/win32/FunctionTrace.h"
#include "foundation/win32/TodayDayNumber.h"
#include "framework/Form.h"
#include "model/PanelModel.h"
#include "views/PanelView.h"
#include "weblinks/WebAddresses.h"
#include "weblinks/WebPages.h"

namespace {

// Design pixels. The labels of the band.
constexpr wchar_t LabelFont[] = L"Verdana";
constexpr int LabelFontHeight = 13;
// The first-run offer reads as the hint's second line, from the middle of the hint line to the
// top of the offer below it.
constexpr int FirstRunOfferFontHeight = 15;
// The distance from the hint's line to the offer's top; Place adds it below the hint line.
constexpr int FirstRunOfferBelowHint = 24;
// The band's buttons: the flat buttons' size and the glyphs' design size.
constexpr int ButtonWidth = 23;
constexpr int ButtonHeight = 24;
constexpr int LinksButtonSize = 21;
constexpr int GlyphSize = 16;

// Loads the named PNG and appends it, returning the index where it landed in the list.
int AddGlyph(TImageList& list, const wchar_t* name) {
    TAlphaImage glyph;
    PanelPictures::LoadPng(glyph, name);
    return list.Add(glyph);
}

} // namespace

PanelBand::PanelBand(TForm& panel)
    : mBtnStick(panel), mBtnAdd(panel), mBtnShowAdMenu(panel), mLbLink(panel), mLbProductName(panel),
      mLbBottomLeft(panel), mLbFirstRunFill(panel), mLbStatus(panel) {
    mBtnStick.GroupIndex = 10;
    mBtnStick.AllowAllUp = true;
    mBtnShowAdMenu.SetVisible(false);
    // The four clickable labels share the look of links: white, underlined, with a hand cursor.
    // The status label below gets only the font and colour.
    for (TLabel* label : {&mLbLink, &mLbProductName, &mLbBottomLeft, &mLbFirstRunFill}) {
        label->SetFontName(LabelFont);
        label->SetFontColor(RGB(255, 255, 255));
        label->SetFontUnderline(true);
        label->SetCursor(LoadCursorW(nullptr, IDC_HAND));
    }
    mLbLink.SetCaption(L"Get More Apps ...");
    mLbLink.SetVisible(false);
    mLbBottomLeft.SetCaption(WebAddresses::SiteCaption);
    mLbProductName.SetCaption(L"Tilebay");
    // Shown once the loaded store says the panel is empty.
    mLbFirstRunFill.SetCaption(L"Fill it from my Desktop and Start menu");
    mLbFirstRunFill.SetVisible(false);
    mLbStatus.SetFontName(LabelFont);
    mLbStatus.SetFontColor(RGB(255, 255, 255));
    mLbStatus.SetVisible(false);
}

void PanelBand::ShowStatus(const std::wstring& text) {
    mLbStatus.SetCaption(text);
    mLbStatus.SetVisible(!text.empty());
}

void PanelBand::ApplyScale(Tessel::Common::DisplayScale scale) {
    // Only size and top are set here; Place sets the left edges from the client width.
    mBtnStick.SetBounds(mBtnStick.Left(), scale.Px(2), scale.Px(ButtonWidth), scale.Px(ButtonHeight));
    mBtnAdd.SetBounds(mBtnAdd.Left(), scale.Px(2), scale.Px(ButtonWidth), scale.Px(ButtonHeight));
    mBtnShowAdMenu.SetBounds(scale.Px(2), scale.Px(2), scale.Px(LinksButtonSize), scale.Px(LinksButtonSize + 1));
    for (TLabel* label : {&mLbLink, &mLbProductName, &mLbBottomLeft, &mLbStatus}) {
        label->SetFontHeight(scale.Px(LabelFontHeight));
    }
    mLbFirstRunFill.SetFontHeight(scale.Px(FirstRunOfferFontHeight));
}

void PanelBand::LoadGlyphs(int pictureScale) {
    // The glyphs are drawn at 16, 24 and 32 pixels: the one of the picture scale.
    const int glyphSize = GlyphSize * pictureScale / 100;
    const std::wstring size = std::to_wstring(glyphSize);
    // The buttons hold pointers into mGlyphs, so they let go of them before the list is replaced
    // below.
    mBtnAdd.SetGlyph(nullptr);
    mBtnStick.SetGlyph(nullptr, nullptr);
    mBtnShowAdMenu.SetGlyph(nullptr);
    mGlyphs = TImageList(glyphSize, glyphSize);
    const int add = AddGlyph(mGlyphs, (L"GlyphAdd" + size).c_str());
    const int stickUp = AddGlyph(mGlyphs, (L"GlyphPinUp" + size).c_str());
    const int stickDown = AddGlyph(mGlyphs, (L"GlyphPinDown" + size).c_str());
    const int links = AddGlyph(mGlyphs, (L"GlyphLinks" + size).c_str());
    mBtnAdd.SetGlyph(&mGlyphs[add]);
    // The pin button gets separate pictures for its up and down states.
    mBtnStick.SetGlyph(&mGlyphs[stickUp], &mGlyphs[stickDown]);
    mBtnShowAdMenu.SetGlyph(&mGlyphs[links]);
}

void PanelBand::Place(int width, int height, Tessel::Common::DisplayScale scale) {
    const int top = scale.Px(2);
    // Example at 100 percent on a 400-pixel-wide client: the add button's left is 370, the pin's
    // 345 and the product label's 200.
    mBtnShowAdMenu.SetBounds(scale.Px(2), top, mBtnShowAdMenu.Width(), mBtnShowAdMenu.Height());
    mBtnAdd.SetBounds(width - scale.Px(30), top, mBtnAdd.Width(), mBtnAdd.Height());
    mBtnStick.SetBounds(width - scale.Px(55), top, mBtnStick.Width(), mBtnStick.Height());
    mLbLink.SetBounds(scale.Px(28), scale.Px(5), mLbLink.Width(), mLbLink.Height());
    mLbStatus.SetBounds(scale.Px(8), scale.Px(5), mLbStatus.Width(), mLbStatus.Height());
    mLbProductName.SetBounds(width - scale.Px(200), scale.Px(5), mLbProductName.Width(), mLbProductName.Height());
    // Anchored to the bottom-left corner.
    mLbBottomLeft.SetBounds(scale.Px(8), height - scale.Px(8) - mLbBottomLeft.Height(), mLbBottomLeft.Width(),
                            mLbBottomLeft.Height());
    // Centred under the hint, whose line stands HintRise above the middle of the panel.
    const int offerTop = height / 2 - scale.Px(PanelView::HintRise) + scale.Px(FirstRunOfferBelowHint);
    mLbFirstRunFill.SetBounds((width - mLbFirstRunFill.Width()) / 2, offerTop, mLbFirstRunFill.Width(),
                              mLbFirstRunFill.Height());
}

void PanelBand::ApplyTexts(ICultureManager& t) {
    // Texts come from the culture manager by key; the link and site labels keep the captions set
    // in the constructor.
    mBtnAdd.SetHint(t.GetText(L"MainWindow_Btn_AddNewGroup"));
    mBtnStick.SetHint(t.GetText(L"MainWindow_Btn_EnableOrDisableAutoHide"));
    mLbProductName.SetCaption(t.GetText(L"MainWindow_Lb_ProductName"));
    mLbFirstRunFill.SetCaption(t.GetText(L"MainWindow_FillFromDesktopAndStartMenu"));
}

std::vector<TGraphicControl*> PanelBand::KeyStops() {
    std::vector<TGraphicControl*> stops;
    for (TGraphicControl* control :
         {static_cast<TGraphicControl*>(&mLbFirstRunFill), static_cast<TGraphicControl*>(&mBtnAdd),
          static_cast<TGraphicControl*>(&mBtnStick)}) {
        // Hidden or disabled controls are left out, so the offer drops out of the Tab order while
        // it is hidden.
        if (control->Visible() && control->Enabled()) {
            stops.push_back(control);
        }
    }
    return stops;
}

void PanelBand::UpdateFirstRunOffer(const PanelModel& model) {
    // A store that could not be read still holds the user's groups: the panel only looks empty.
    // Without a Data folder there is nowhere to put the copies.
    const bool noGroups = model.GetGroups().empty();
    const bool offer = noGroups && model.LoadProblem().empty() && !model.GetDataFolder().empty();
    // The first call always sets and logs the offer; later calls act only when its visibility
    // changes, which keeps the log to one line per change.
    if (mFirstRunOfferDecided && offer == mLbFirstRunFill.Visible()) {
        return;
    }
    mFirstRunOfferDecided = true;
    mLbFirstRunFill.SetVisible(offer);
    if (offer) {
        LOG_INF("TMainForm::UpdateFirstRunOffer", L"First-run offer shown");
    } else if (noGroups) {
        LOG_INF("TMainForm::UpdateFirstRunOffer", L"First-run offer hidden: the group store could not be read");
    } else {
        LOG_INF("TMainForm::UpdateFirstRunOffer",
                L"First-run offer hidden: groups on the panel: " << model.GetGroups().size());
    }
}

void PanelBand::BuildAdMenu(const std::function<void(TMenuItem& item)>& onClick) {
    TRACE_FUNCTION("TMainForm::BuildAdMenu");
    // The menu is built at most once: when it already has entries, or when no links are set,
    // nothing is added.
    if (mAdItems == nullptr || mPopupMenuAd.Items.Count() != 0) {
        return;
    }
    for (std::size_t i = 0; i < mAdItems->size(); ++i) {
        TMenuItem& item = mPopupMenuAd.Items.Add((*mAdItems)[i].Text);
        // The tag keeps the item's index so that the shared click handler can find which link was
        // chosen.
        item.Tag = static_cast<std::intptr_t>(i);
        item.OnClick = onClick;
    }
}

void PanelBand::ShowAdMenu(HWND owner, POINT screenCorner) {
    mPopupMenuAd.Popup(owner, screenCorner.x, screenCorner.y);
}

void PanelBand::HideLinkLabelOnFirstRunDay(int firstRunDay) {
    // In any other case the label keeps the visibility it had; nothing here shows it.
    if (firstRunDay == -1 || firstRunDay == Tessel::Common::TodayDayNumber()) {
        mLbLink.SetVisible(false);
    }
}

void PanelBand::ShowAdInLinkLabel(int index) {
    if (mAdItems == nullptr || mAdItems->empty()) {
        return;
    }
    const long long count = static_cast<long long>(mAdItems->size());
    // The double modulo keeps any index in range: index -1 with 3 links gives ((-1 % 3) + 3) % 3 =
    // 2, and 7 gives 1.
    const std::size_t chosen = static_cast<std::size_t>(((index % count) + count) % count);
    const AdItem& item = (*mAdItems)[chosen];
    mLbLink.SetCaption(item.Text);
    mLbLink.SetHint(item.Tooltip);
    // OpenLabelAd reads this tag, so it opens the same link the label shows.
    mLbLink.Tag = static_cast<std::intptr_t>(chosen);
    LOG_DBG("TMainForm::ShowAdInLinkLabel", L"Link of the day " << chosen << L": " << item.Text);
}

void PanelBand::OpenAd(std::size_t index) const {
    if (mAdItems != nullptr) {
        // The whole list and the index go to OpenAdLink; without a list nothing happens.
        OpenAdLink(*mAdItems, index);
    }
}
