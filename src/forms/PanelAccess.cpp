/*
 * Answers screen readers' questions about the panel through PanelAccessSource: the pane itself,
 * its groups by reading position, each group's shortcuts, and the band's controls numbered by
 * BandControl. Each element is built afresh on every call from GroupViews, KeyboardFocus and
 * PanelBand, so any index a reader holds is checked against what is there now. Rectangles are kept
 * in client pixels and turned into screen ones by ToScreen, with visibility given by ViewState.
 * DoDefaultAction only records a request and posts ActionMessage; RunPendingAction does the work
 * later and finds the group again by its id.
 */
#include "forms/PanelAccess.h"

#include "forms/GroupViews.h"
#include "forms/KeyboardFocus.h"
#include "forms/PanelBand.h"
#include "forms/PanelTexts.h"
#include "foundation/logging/Log.h"
#include "framework/Accessibility.h"
#include "framework/Form.h"
#include "model/LinkGroupModel.h"
#include "model/LinkItemModel.h"
#include "views/PanelView.h"

#include <algorithm>

namespace {

// The band's controls in the order readers list them.
// The offer and the hint show on an empty panel only.
enum BandControl { AddButton, PinButton, ProductLabel, SiteLabel, FirstRunOffer, EmptyHint, BandControls };

// The empty panel's hint is drawn by the panel: a line this high (design pixels) across it.
constexpr int HintLineHeight = 30;

} // namespace

PanelAccess::PanelAccess(TForm& panel, GroupViews& views, KeyboardFocus& focus, PanelBand& band,
                         const PanelTexts& texts)
    : mPanel(panel), mViews(views), mFocus(focus), mBand(band), mTexts(texts) {
    // Focus moving onto a band control is announced as the child after the groups: with 3 groups,
    // the pin button (number 1) is child 5. Nothing is sent for other controls (number -1) or
    // while the panel window lacks the keyboard.
    mFocus.OnControlFocused = [this](const TGraphicControl* control) {
        const int number = ControlNumberOf(control);
        if (number >= 0 && HasFocus()) {
            Accessibility::Notify(EVENT_OBJECT_FOCUS, mPanel.Handle(), OBJID_CLIENT,
                                  static_cast<LONG>(mViews.Count()) + 1 + number);
        }
    };
}

// The array's index is the BandControl value. The hint has no control, so the list stops before
// EmptyHint, and the static_assert stops the build if the enum gains a control this list lacks.
int PanelAccess::ControlNumberOf(const TGraphicControl* control) {
    const TGraphicControl* controls[] = {&mBand.AddButton(), &mBand.PinButton(), &mBand.ProductLabel(),
                                         &mBand.SiteLabel(), &mBand.FirstRunOffer()};
    static_assert(std::size(controls) == EmptyHint, "one entry per control of the band, in reader order");
    const auto at = std::find(std::begin(controls), std::end(controls), control);
    return at == std::end(controls) ? -1 : static_cast<int>(at - std::begin(controls));
}

HWND PanelAccess::AccessWindow() const {
    return mPanel.Handle();
}

bool PanelAccess::HasFocus() const {
    return mPanel.Handle() != nullptr && GetFocus() == mPanel.Handle();
}

RECT PanelAccess::ToScreen(RECT rect) const {
    const POINT topLeft = mPanel.ClientToScreen(POINT{rect.left, rect.top});
    OffsetRect(&rect, topLeft.x - rect.left, topLeft.y - rect.top);
    return rect;
}

// A rectangle is out of view when it misses the client area, or when its screen copy misses the
// whole virtual desktop across every monitor. Returns 0 when it is in view.
long PanelAccess::ViewState(const RECT& rect) const {
    const RECT client = mPanel.ClientRect();
    RECT seen{};
    if (mPanel.Handle() == nullptr || !IsWindowVisible(mPanel.Handle())) {
        return STATE_SYSTEM_INVISIBLE;
    }
    // A panel slid away keeps its window above the screen's top.
    const RECT screen = ToScreen(rect);
    const RECT desktop{GetSystemMetrics(SM_XVIRTUALSCREEN), GetSystemMetrics(SM_YVIRTUALSCREEN),
                       GetSystemMetrics(SM_XVIRTUALSCREEN) + GetSystemMetrics(SM_CXVIRTUALSCREEN),
                       GetSystemMetrics(SM_YVIRTUALSCREEN) + GetSystemMetrics(SM_CYVIRTUALSCREEN)};
    if (!IntersectRect(&seen, &rect, &client) || !IntersectRect(&seen, &screen, &desktop)) {
        return STATE_SYSTEM_INVISIBLE | STATE_SYSTEM_OFFSCREEN;
    }
    return 0;
}

PanelAccessSource::Element PanelAccess::PanelElement() {
    Element element;
    int index = -1;
    element.name = mTexts.Text(L"Access_Panel", L"Shortcut groups");
    element.role = ROLE_SYSTEM_PANE;
    element.screen = ToScreen(mPanel.ClientRect());
    element.state = STATE_SYSTEM_FOCUSABLE | ViewState(mPanel.ClientRect());
    // The pane counts as focused only when the window has the keyboard and neither a group, a
    // shortcut nor a band control is current.
    if (HasFocus() && mFocus.Current(index) == nullptr && mFocus.CurrentControl() == nullptr) {
        element.state |= STATE_SYSTEM_FOCUSED;
    }
    return element;
}

std::vector<std::uint64_t> PanelAccess::GroupKeys() {
    std::vector<std::uint64_t> keys;
    for (const LinkGroupView* view : mViews.InReadingOrder()) {
        keys.push_back(mViews.IdOf(view));
    }
    return keys;
}

PanelAccessSource::Element PanelAccess::GroupElement(int group) {
    Element element;
    const LinkGroupView* view = mViews.AtReadingPosition(group);
    if (view == nullptr) {
        return element;
    }
    // With the default texts, an untitled first group holding 3 shortcuts is read as "Group 1, 3
    // shortcuts", and one titled Work as "Work, 3 shortcuts".
    const std::size_t count = view->GetModel()->GetLinks().size();
    const std::wstring& title = view->GetModel()->GetSettings().Title();
    // A titled group is called by its title, as the panel shows it; others by their place.
    element.name = PanelTexts::Fill(title.empty() ? mTexts.Text(L"Access_Group", L"Group %1, %2")
                                                  : mTexts.Text(L"Access_TitledGroup", L"%1, %2"),
                                    {title.empty() ? std::to_wstring(group + 1) : title,
                                     mTexts.Count(count, L"MainWindow_Count_OneShortcut", L"1 shortcut",
                                                  L"MainWindow_Count_Shortcuts", L"%1 shortcuts")});
    element.role = ROLE_SYSTEM_LIST;
    const RECT body = view->GetBodyRect();
    element.screen = ToScreen(body);
    element.state = STATE_SYSTEM_FOCUSABLE | ViewState(body);
    int index = -1;
    // A negative index means the group itself is current, not one of its shortcuts.
    if (view == mFocus.Current(index) && index < 0 && HasFocus()) {
        element.state |= STATE_SYSTEM_FOCUSED;
    }
    return element;
}

int PanelAccess::ShortcutCount(int group) {
    const LinkGroupView* view = mViews.AtReadingPosition(group);
    // The smaller of laid-out cells and model links, so a shortcut without a cell, or a cell whose
    // link is gone, is never offered. ShortcutElement relies on this bound before indexing the
    // links.
    return view != nullptr ? std::min(view->GetCellCount(), static_cast<int>(view->GetModel()->GetLinks().size())) : 0;
}

PanelAccessSource::Element PanelAccess::ShortcutElement(int group, int link) {
    Element element;
    const LinkGroupView* view = mViews.AtReadingPosition(group);
    if (view == nullptr || link < 0 || link >= ShortcutCount(group)) {
        return element;
    }
    const LinkItemModel& item = *view->GetModel()->GetLinks()[static_cast<std::size_t>(link)];
    element.name = item.ShownName();
    element.role = ROLE_SYSTEM_LISTITEM;
    element.defaultAction = mTexts.Text(L"Access_Open", L"Open");
    const RECT cell = view->GetCellRect(link);
    element.screen = ToScreen(cell);
    element.state = STATE_SYSTEM_FOCUSABLE | STATE_SYSTEM_SELECTABLE | ViewState(cell);
    int index = -1;
    // Selected whenever it is the current shortcut, but focused only while the panel has the
    // keyboard, so a reader still sees the selection when another window is active.
    if (view == mFocus.Current(index) && link == index) {
        element.state |= STATE_SYSTEM_SELECTED;
        if (HasFocus()) {
            element.state |= STATE_SYSTEM_FOCUSED;
        }
    }
    return element;
}

int PanelAccess::ControlCount() {
    return BandControls;
}

PanelAccessSource::Element PanelAccess::ControlElement(int control) {
    Element element;
    const TGraphicControl* shown = nullptr;
    switch (control) {
    case AddButton:
        shown = &mBand.AddButton();
        element.name = mTexts.Text(L"MainWindow_Btn_AddNewGroup", L"Add a new group");
        element.role = ROLE_SYSTEM_PUSHBUTTON;
        break;
    case PinButton:
        shown = &mBand.PinButton();
        element.name = mTexts.Text(L"MainWindow_Btn_EnableOrDisableAutoHide", L"Enable/disable auto hide");
        element.role = ROLE_SYSTEM_CHECKBUTTON;
        // The state set in a case is later combined with focus and visibility bits, not replaced.
        element.state = mBand.PinButton().Down() ? STATE_SYSTEM_CHECKED : 0;
        break;
    case ProductLabel:
        shown = &mBand.ProductLabel();
        element.name = mBand.ProductLabel().Caption();
        element.role = ROLE_SYSTEM_LINK;
        break;
    case SiteLabel:
        shown = &mBand.SiteLabel();
        element.name = mBand.SiteLabel().Caption();
        element.role = ROLE_SYSTEM_LINK;
        break;
    case FirstRunOffer:
        shown = &mBand.FirstRunOffer();
        element.name = mBand.FirstRunOffer().Caption();
        element.role = ROLE_SYSTEM_LINK;
        break;
    // The hint is drawn by the panel, so its place comes from HintRect and it is visible only
    // while there are no groups. It returns early, so it is never focusable or focused.
    case EmptyHint: {
        // Its action is what it asks for: a new group.
        element.name = mTexts.Text(L"MainWindow_AddNewGroupTip", L"");
        element.role = ROLE_SYSTEM_STATICTEXT;
        element.defaultAction = mTexts.Text(L"Access_Press", L"Press");
        const RECT bounds = HintRect();
        element.screen = ToScreen(bounds);
        element.state = mViews.Count() == 0 ? ViewState(bounds) : STATE_SYSTEM_INVISIBLE;
        return element;
    }
    default:
        return element;
    }
    // The common tail for real controls: their bounds are their positions on the panel, and a
    // hidden control is invisible whatever its rectangle.
    element.defaultAction = mTexts.Text(L"Access_Press", L"Press");
    if (shown == mFocus.CurrentControl() && HasFocus()) {
        element.state |= STATE_SYSTEM_FOCUSED;
    }
    const RECT bounds{shown->Left(), shown->Top(), shown->Left() + shown->Width(), shown->Top() + shown->Height()};
    element.screen = ToScreen(bounds);
    element.state |= STATE_SYSTEM_FOCUSABLE | (shown->Visible() ? ViewState(bounds) : STATE_SYSTEM_INVISIBLE);
    return element;
}

RECT PanelAccess::HintRect() const {
    const Tessel::Common::DisplayScale scale = mPanel.Scale();
    const RECT client = mPanel.ClientRect();
    // For example, a client 400 high with a scaled rise of 40 puts the middle at 160, and a scaled
    // line of 30 then spans 145 to 175.
    const int middle = (client.top + client.bottom) / 2 - scale.Px(PanelView::HintRise);
    return RECT{client.left, middle - scale.Px(HintLineHeight) / 2, client.right,
                middle + scale.Px(HintLineHeight) / 2};
}

// A current band control wins over any group. Otherwise the link is kept only when the group has a
// reading position.
PanelAccessSource::Place PanelAccess::FocusPlace() {
    int index = -1;
    const LinkGroupView* view = mFocus.Current(index);
    Place place;
    if (mFocus.CurrentControl() != nullptr) {
        place.control = ControlNumberOf(mFocus.CurrentControl());
        return place;
    }
    place.group = mViews.ReadingPositionOf(view);
    place.link = place.group >= 0 ? index : -1;
    return place;
}

PanelAccessSource::Place PanelAccess::PlaceAt(POINT screen) {
    Place place;
    if (mPanel.Handle() == nullptr) {
        return place;
    }
    const POINT point = mPanel.ScreenToClient(screen);
    // Controls are hit-tested first, with the same elements readers get, so hidden controls, and
    // the hint while groups exist, are skipped. Controls are compared in screen points, cards in
    // client points.
    for (int control = 0; control < BandControls; ++control) {
        const Element element = ControlElement(control);
        if ((element.state & STATE_SYSTEM_INVISIBLE) == 0 && PtInRect(&element.screen, screen)) {
            place.control = control;
            return place;
        }
    }
    // The card drawn last is on top.
    const auto& views = mViews.All();
    // The place reports the card's reading position, not its index in All. A point on the card but
    // off every cell gives the group with link -1.
    for (auto view = views.rbegin(); view != views.rend(); ++view) {
        const RECT body = (*view)->GetBodyRect();
        if (!PtInRect(&body, point)) {
            continue;
        }
        int side = 0;
        const int link = (*view)->GetLinkIndexByPos(point, side);
        place.group = mViews.ReadingPositionOf(view->get());
        place.link = link >= 0 && link < (*view)->GetCellCount() ? link : -1;
        return place;
    }
    return place;
}

// A control needs no group, and a shortcut needs both group and link. A group alone has no action
// and is refused.
bool PanelAccess::DoDefaultAction(const Place& place) {
    const LinkGroupView* view = place.group >= 0 ? mViews.AtReadingPosition(place.group) : nullptr;
    if (place.control < 0 && (view == nullptr || place.link < 0)) {
        return false;
    }
    // Run once the reader's call has returned: a program started or a dialog shown inside it
    // would keep the reader waiting.
    mPendingAction = place;
    // The group is kept by its id, so the action still finds it if the reading order changes
    // before the message arrives. A second request before then replaces the first.
    mPendingGroup = mViews.IdOf(view);
    PostMessageW(mPanel.Handle(), ActionMessage, 0, 0);
    return true;
}

void PanelAccess::RunPendingAction() {
    // The request is cleared before it runs, so anything the click triggers sees no pending
    // action.
    const Place place = mPendingAction;
    mPendingAction = Place{};
    if (place.control >= 0) {
        LOG_USER_ACTION("TMainForm::AccessAction");
        switch (place.control) {
        case AddButton:
            mBand.AddButton().PerformClick();
            break;
        case PinButton:
            mBand.PinButton().PerformClick();
            break;
        case ProductLabel:
            mBand.ProductLabel().PerformClick();
            break;
        case SiteLabel:
            mBand.SiteLabel().PerformClick();
            break;
        case FirstRunOffer:
            // The offer, like the hint below, may have gone between request and run, so it is
            // checked again. Pressing the hint presses the add button.
            if (mBand.FirstRunOffer().Visible()) {
                mBand.FirstRunOffer().PerformClick();
            }
            break;
        case EmptyHint:
            if (mViews.Count() == 0) {
                mBand.AddButton().PerformClick();
            }
            break;
        default:
            break;
        }
        return;
    }
    // The group may have moved in the order or gone since.
    LinkGroupView* view = mViews.Find(mPendingGroup);
    // The cells may have changed since the request, and OnRun may never have been set.
    if (view != nullptr && place.link >= 0 && place.link < view->GetCellCount() && OnRun) {
        LOG_USER_ACTION("TMainForm::AccessAction");
        OnRun(view, place.link);
    }
}

bool PanelAccess::Select(const Place& place) {
    LinkGroupView* view = mViews.AtReadingPosition(place.group);
    if (view == nullptr) {
        return false;
    }
    // The keyboard moves to the panel only when the panel is already the foreground window, so a
    // reader's selection never pulls it in front of another program.
    if (mPanel.Handle() != nullptr && GetFocus() != mPanel.Handle() && GetForegroundWindow() == mPanel.Handle()) {
        ::SetFocus(mPanel.Handle());
    }
    mFocus.Set(view, place.link);
    return true;
}
