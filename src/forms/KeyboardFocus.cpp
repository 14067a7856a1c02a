#include "forms/KeyboardFocus.h"

#include "forms/GroupViews.h"
#include "forms/PanelAccessible.h"
#include "forms/PanelBand.h"
#include "foundation/logging/Log.h"
#include "framework/Accessibility.h"
#include "framework/Form.h"
#include "layout/GroupGeometry.h"
#include "model/LinkGroupModel.h"
#include "model/LinkItemModel.h"
#include "views/LinkGroupView.h"

#include <algorithm>

namespace {

// Height of the translucent band along the top (design pixels): a group's menu opened by the
// keyboard stands this far below the group's top.
constexpr int BandHeight = 28;

bool ShiftDown() {
    return GetKeyState(VK_SHIFT) < 0;
}

} // namespace

KeyboardFocus::KeyboardFocus(TForm& panel, GroupViews& views, PanelBand& band)
    : mPanel(panel), mViews(views), mBand(band) {
    mViews.OnForget([this](LinkGroupView* view) {
        if (mView == view) {
            Forget();
        }
    });
}

LinkGroupView* KeyboardFocus::Current(int& index) const {
    if (mView == nullptr) {
        return nullptr;
    }
    const int count = static_cast<int>(mView->GetModel()->GetLinks().size());
    index = mIndex < count ? mIndex : count - 1;
    return mView;
}

void KeyboardFocus::Set(LinkGroupView* view, int index) {
    if (view != nullptr) {
        const int count = static_cast<int>(view->GetModel()->GetLinks().size());
        index = count == 0 ? -1 : std::clamp(index, 0, count - 1);
    } else {
        index = -1;
    }
    const bool moved = view != mView || index != mIndex;
    SetControl(nullptr);
    if (mView != nullptr && mView != view) {
        mView->SetGroupFocused(mPanel.Handle(), false);
    }
    mView = view;
    mIndex = index;
    if (view != nullptr) {
        view->SetGroupFocused(mPanel.Handle(), index < 0);
    }
    if (OnChanged) {
        OnChanged();
    }
    if (moved && view != nullptr) {
        const LinkItemModel* link =
            index >= 0 ? view->GetModel()->GetLinks()[static_cast<std::size_t>(index)].get() : nullptr;
        LOG_INF("TMainForm::SetKeyFocus", L"Keyboard on group " << mViews.ReadingPositionOf(view) + 1
                                                                << (link != nullptr ? L", " + link->FileName() : L""));
        Announce();
    }
}

void KeyboardFocus::Forget() {
    mView = nullptr;
    mIndex = -1;
    SetControl(nullptr);
}

void KeyboardFocus::SetControl(TGraphicControl* control) {
    mControl = control;
    mPanel.SetKeyControl(control);
}

void KeyboardFocus::Clear() {
    if (mView != nullptr) {
        mView->SetGroupFocused(mPanel.Handle(), false);
    }
    Forget();
    if (OnChanged) {
        OnChanged();
    }
}

void KeyboardFocus::Announce() {
    int index = -1;
    const LinkGroupView* view = Current(index);
    const int group = mViews.ReadingPositionOf(view);
    if (group < 0 || mPanel.Handle() == nullptr) {
        return;
    }
    const LONG child = PanelAccessible::EventChildId(group, index);
    // In the search box the keyboard stays in the box: readers hear of the selection only.
    if (GetFocus() == mPanel.Handle()) {
        Accessibility::Notify(EVENT_OBJECT_FOCUS, mPanel.Handle(), OBJID_CLIENT, child);
    }
    if (index >= 0) {
        Accessibility::Notify(EVENT_OBJECT_SELECTION, mPanel.Handle(), OBJID_CLIENT, child);
    }
}

void KeyboardFocus::MoveToGroup(bool forward) {
    // The stops in Tab order: the groups in reading order, then the band's controls.
    const std::vector<LinkGroupView*> groups = mViews.InReadingOrder();
    const std::vector<TGraphicControl*> controls = mBand.KeyStops();
    const std::size_t count = groups.size() + controls.size();
    if (count == 0) {
        return;
    }
    std::size_t current = count;
    if (mControl != nullptr) {
        const auto at = std::find(controls.begin(), controls.end(), mControl);
        current = at == controls.end() ? count : groups.size() + static_cast<std::size_t>(at - controls.begin());
    } else if (const auto at = std::find(groups.begin(), groups.end(), mView); at != groups.end()) {
        current = static_cast<std::size_t>(at - groups.begin());
    }
    std::size_t next = 0;
    if (current == count) {
        next = forward ? 0 : count - 1;
    } else {
        next = forward ? (current + 1) % count : (current + count - 1) % count;
    }
    if (next < groups.size()) {
        Set(groups[next], 0);
        return;
    }
    // Off the groups: their rings go, and the control's shows.
    Set(nullptr, -1);
    SetControl(controls[next - groups.size()]);
    LOG_INF("TMainForm::SetKeyFocus",
            L"Keyboard on the band's control " << next - groups.size() + 1 << L" of " << controls.size());
    if (OnControlFocused) {
        OnControlFocused(mControl);
    }
}

void KeyboardFocus::Move(CellNavigation::Direction direction) {
    if (mView == nullptr) {
        // From nowhere or a band control, the arrows go to the first group.
        SetControl(nullptr);
        MoveToGroup(true);
        return;
    }
    // Among every shortcut of the panel, as the search moves among its matches.
    std::vector<GroupGeometry::Rect> cells;
    std::vector<std::pair<LinkGroupView*, int>> owners;
    int from = -1;
    for (LinkGroupView* view : mViews.InReadingOrder()) {
        for (int i = 0; i < view->GetCellCount(); ++i) {
            const RECT r = view->GetCellRect(i);
            if (view == mView && i == mIndex) {
                from = static_cast<int>(cells.size());
            }
            cells.push_back(GroupGeometry::Rect{r.left, r.top, r.right, r.bottom});
            owners.emplace_back(view, i);
        }
    }
    if (from < 0) {
        // On a group without shortcuts: the arrows start from its first neighbour's cells.
        if (!cells.empty()) {
            Set(owners.front().first, owners.front().second);
        }
        return;
    }
    const int next = CellNavigation::Next(cells, from, direction);
    Set(owners[static_cast<std::size_t>(next)].first, owners[static_cast<std::size_t>(next)].second);
}

void KeyboardFocus::RunFocused() {
    int index = -1;
    LinkGroupView* view = Current(index);
    if (view == nullptr || index < 0) {
        return;
    }
    LOG_USER_ACTION("TMainForm::RunKeyFocus");
    if (OnRun) {
        OnRun(view, index);
    }
}

bool KeyboardFocus::OpenMenu() {
    int index = -1;
    LinkGroupView* view = Current(index);
    if (view == nullptr || !OnOpenMenu) {
        return false;
    }
    LOG_USER_ACTION("TMainForm::OpenKeyFocusMenu");
    // Below the middle of what has the focus, as the system places a menu opened by the keyboard.
    if (index >= 0) {
        const RECT cell = view->GetCellRect(index);
        LOG_INF("TMainForm::OpenKeyFocusMenu",
                L"Menu of " << view->GetModel()->GetLinks()[static_cast<std::size_t>(index)]->FileName());
        OnOpenMenu(view, index, POINT{(cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2});
    } else {
        const RECT body = view->GetBodyRect();
        LOG_INF("TMainForm::OpenKeyFocusMenu", L"Menu of group " << mViews.ReadingPositionOf(view) + 1);
        OnOpenMenu(view, -1, POINT{(body.left + body.right) / 2, body.top + mPanel.Scale().Px(BandHeight)});
    }
    return true;
}

bool KeyboardFocus::Key(UINT message, WPARAM key) {
    const auto panelMenu = [this] {
        if (!OpenMenu() && OnOpenPanelMenu) {
            OnOpenPanelMenu(mPanel.ScreenToClient(TForm::CursorPos()));
        }
    };
    if (message == WM_SYSKEYDOWN || message == WM_SYSKEYUP) {
        // Shift+F10 opens the menu of what has the focus (the panel's own without one); F10 alone
        // has no menu bar to go to.
        if (key != VK_F10) {
            return false;
        }
        if (message == WM_SYSKEYDOWN && ShiftDown()) {
            panelMenu();
        }
        return true;
    }
    if (message == WM_KEYUP) {
        // The system would open the menu a second time when the menu key is let go.
        return key == VK_APPS;
    }
    if (mControl != nullptr && key == VK_RETURN) {
        // A control hidden or turned off since (the offer once the panel is filled) does nothing.
        if (mControl->Visible() && mControl->Enabled()) {
            LOG_USER_ACTION("TMainForm::PressKeyControl");
            mControl->PerformClick();
        }
        return true;
    }
    switch (key) {
    case VK_TAB:
        MoveToGroup(!ShiftDown());
        return true;
    case VK_LEFT:
        Move(CellNavigation::Direction::Left);
        return true;
    case VK_RIGHT:
        Move(CellNavigation::Direction::Right);
        return true;
    case VK_UP:
        Move(CellNavigation::Direction::Up);
        return true;
    case VK_DOWN:
        Move(CellNavigation::Direction::Down);
        return true;
    case VK_HOME:
    case VK_END:
        if (mView != nullptr) {
            Set(mView, key == VK_HOME ? 0 : mView->GetCellCount() - 1);
        }
        return true;
    case VK_RETURN:
        RunFocused();
        return true;
    case VK_APPS:
        panelMenu();
        return true;
    case VK_F2: {
        int index = -1;
        LinkGroupView* view = Current(index);
        if (view == nullptr || !OnRename) {
            return false;
        }
        LOG_USER_ACTION("TMainForm::RenameKeyFocus");
        // Shift+F2 renames the group the keyboard is in, whichever of its shortcuts it is on.
        OnRename(view, ShiftDown() ? -1 : index);
        return true;
    }
    case VK_ESCAPE:
        if (mView != nullptr || mControl != nullptr) {
            Set(nullptr, -1);
        } else if (OnHideRequested) {
            LOG_USER_ACTION("TMainForm::PanelKey");
            OnHideRequested();
        }
        return true;
    default:
        return false;
    }
}
