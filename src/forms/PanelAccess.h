#pragma once

#include "forms/PanelAccessible.h"

#include <functional>

class GroupViews;
class KeyboardFocus;
class LinkGroupView;
class PanelBand;
class PanelTexts;
class TForm;
class TGraphicControl;

// What screen readers are told of the panel: its groups in reading order (each by its view's
// id, which no later group of the run gets), their shortcuts, and the band's controls; and what
// they ask of it (the focus, a default action, a selection). Default actions run once the
// reader's call has returned, from a message the panel posts itself.
class PanelAccess final : public PanelAccessSource {
public:
    // Posted to the panel to run the default action a reader asked for.
    static constexpr UINT ActionMessage = WM_APP + 0x141;

    PanelAccess(TForm& panel, GroupViews& views, KeyboardFocus& focus, PanelBand& band, const PanelTexts& texts);

    // Runs a group's shortcut as a click does.
    std::function<void(LinkGroupView* view, int index)> OnRun;
    // Runs the default action a reader asked for, if its element is still there.
    void RunPendingAction();

    HWND AccessWindow() const override;
    Element PanelElement() override;
    std::vector<std::uint64_t> GroupKeys() override;
    Element GroupElement(int group) override;
    int ShortcutCount(int group) override;
    Element ShortcutElement(int group, int link) override;
    int ControlCount() override;
    Element ControlElement(int control) override;
    Place FocusPlace() override;
    Place PlaceAt(POINT screen) override;
    bool DoDefaultAction(const Place& place) override;
    bool Select(const Place& place) override;

private:
    // States of an element whose panel rectangle is rect: out of view when it is not on the
    // panel's client area or the panel is not shown.
    long ViewState(const RECT& rect) const;
    RECT ToScreen(RECT rect) const;
    // The number readers know a band's control by; -1 for another control.
    int ControlNumberOf(const TGraphicControl* control);
    // The line of the empty panel's hint, in client pixels.
    RECT HintRect() const;
    bool HasFocus() const;

    TForm& mPanel;
    GroupViews& mViews;
    KeyboardFocus& mFocus;
    PanelBand& mBand;
    const PanelTexts& mTexts;
    // A default action a screen reader asked for, run once its call has returned; its group by
    // the view's id.
    Place mPendingAction;
    std::uint64_t mPendingGroup = 0;
};
