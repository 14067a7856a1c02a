#include "forms/NameEditing.h"

#include "forms/KeyboardFocus.h"
#include "forms/PanelMenus.h"
#include "forms/PanelSearch.h"
#include "forms/PanelTexts.h"
#include "foundation/logging/Log.h"
#include "framework/ErrorSink.h"
#include "framework/Form.h"
#include "framework/StdCtrls.h"
#include "graphics/Canvas.h"
#include "model/LinkGroupModel.h"
#include "model/LinkItemModel.h"
#include "views/LinkGroupView.h"
#include "views/PanelView.h"

#include <algorithm>

namespace {

// The box, in design pixels: its height, its font's, and the least width it takes (a shortcut's
// name is often wider than its cell).
constexpr int BoxHeight = 22;
constexpr int BoxFontHeight = 14;
constexpr int LeastWidth = 140;

bool IsBlank(wchar_t c) {
    return c == L' ' || c == L'\t' || c == 0x3000 || c == 0x00A0;
}

// A name as typed, without the blanks at its ends.
std::wstring TrimmedName(const std::wstring& typed) {
    std::size_t first = 0;
    std::size_t last = typed.size();
    while (first < last && IsBlank(typed[first])) {
        ++first;
    }
    while (last > first && IsBlank(typed[last - 1])) {
        --last;
    }
    return typed.substr(first, last - first);
}

} // namespace

NameEditing::NameEditing(TForm& panel, GroupViews& views, PanelView& root, const PanelTexts& texts)
    : mPanel(panel), mViews(views), mRoot(root), mTexts(texts) {
    // What the box renames is going: the box goes with it, and nothing is renamed.
    mViews.OnForget([this](LinkGroupView* view) {
        if (mActive && mViews.IdOf(view) == mGroup) {
            Close();
        }
    });
}

NameEditing::~NameEditing() = default;

void NameEditing::ListenTo(PanelMenus& menus, KeyboardFocus& focus, PanelSearch& search) {
    mFocus = &focus;
    mSearch = &search;
    focus.OnRename = [this](LinkGroupView* view, int index) { Open(view, index); };
    menus.RenameGroup().OnClick = [this, &menus](TMenuItem&) { Open(menus.MenuGroup(menus.GroupMenu()), -1); };
    for (TMenuItem* item : {&menus.RenameLink(), &menus.ResetName()}) {
        item->OnClick = [this, &menus](TMenuItem& chosen) {
            // The shortcut the menu was opened on may have gone meanwhile.
            if (menus.MenuLink(chosen) == nullptr) {
                return;
            }
            LinkGroupView* group = menus.MenuGroup(menus.LinkMenu());
            const int index = static_cast<int>(chosen.Tag);
            &chosen == &menus.RenameLink() ? Open(group, index) : ResetName(group, index);
        };
    }
}

LinkGroupView* NameEditing::TitleAt(POINT point) const {
    LinkGroupView* group = mRoot.ContextTargetAt(point).group;
    return group != nullptr && group->IsOnTitle(point) ? group : nullptr;
}

void NameEditing::EndByPress() {
    mPressEnded = mActive;
    Commit();
}

bool NameEditing::Press(POINT point, bool doubleClick) {
    // The press that ended a rename does nothing else: the card it pointed at may have grown or
    // shrunk by its title line since.
    if (mPressEnded) {
        return true;
    }
    LinkGroupView* titled = doubleClick ? TitleAt(point) : nullptr;
    if (titled == nullptr) {
        return false;
    }
    Open(titled, -1);
    return true;
}

TEdit& NameEditing::Box() {
    if (mBox == nullptr) {
        mBox = std::make_unique<TEdit>(mPanel);
        mBox->SetVisible(false);
        mBox->OnKeyDown = [this](WORD key) { return BoxKey(key); };
        mBox->OnExit = [this] { Guarded([this] { Commit(); }); };
        mPanel.CreateControlWindow(*mBox);
    }
    return *mBox;
}

RECT NameEditing::PlaceFor(LinkGroupView* view, int index) const {
    const Tessel::Common::DisplayScale scale = mPanel.Scale();
    const int height = scale.Px(BoxHeight);
    RECT place{};
    const RECT title = view->GetTitleRect();
    if (index < 0 && IsRectEmpty(&title) == FALSE) {
        place = title;
    } else if (index < 0) {
        // A group without a title: the box ends where its cells begin, over the card's head and
        // top edge, so that it hides none of the shortcuts.
        place = view->GetTitleRectOrPlace();
        const int cellsTop = view->GetCellCount() > 0
                                 ? static_cast<int>(view->GetCellRect(0).top)
                                 : static_cast<int>(view->GetBodyRect().top +
                                                    scale.Px(GroupGeometry::VerticalInset + GroupGeometry::TopGap));
        place.top = cellsTop - height;
        place.bottom = cellsTop;
    } else {
        const RECT cell = view->GetCellRect(index);
        const int width = std::max<int>(cell.right - cell.left, scale.Px(LeastWidth));
        const int middle = (cell.left + cell.right) / 2;
        // Over the name: the lower part of a cell with a name under its icon, the whole row of a
        // small one, the lower edge of a large icon without a name.
        const int top = std::max<int>(cell.top, cell.bottom - height);
        place = RECT{middle - width / 2, top, middle - width / 2 + width, top + height};
        if (view->GetCellHeight() <= height) {
            place.left = cell.left;
            place.right = cell.left + width;
        }
    }
    // Centred on the line it covers, and whole on the panel.
    const int middle = (place.top + place.bottom) / 2;
    place.top = middle - height / 2;
    place.bottom = place.top + height;
    const int width = place.right - place.left;
    place.left = std::clamp<int>(place.left, 0, std::max(0, mPanel.ClientWidth() - width));
    place.right = place.left + width;
    return place;
}

void NameEditing::Open(LinkGroupView* view, int index) {
    if (view == nullptr || view->GetModel() == nullptr) {
        return;
    }
    if (mActive) {
        Commit();
    }
    const auto& links = view->GetModel()->GetLinks();
    if (index >= static_cast<int>(links.size())) {
        return;
    }
    std::wstring name;
    std::wstring what;
    if (index < 0) {
        name = view->GetModel()->GetSettings().Title();
        what = PanelTexts::Fill(mTexts.Text(L"Access_RenameGroup", L"Name of the group %1"),
                                {std::to_wstring(mViews.ReadingPositionOf(view) + 1)});
        mLink = nullptr;
    } else {
        const LinkItemModel& link = *links[static_cast<std::size_t>(index)];
        name = link.ShownName();
        what = PanelTexts::Fill(mTexts.Text(L"Access_RenameShortcut", L"Name of the shortcut %1"), {name});
        mLink = &link;
    }
    mGroup = mViews.IdOf(view);
    mActive = true;

    TEdit& box = Box();
    const Tessel::Common::DisplayScale scale = mPanel.Scale();
    if (Tessel::Common::UniqueFont made = MessageFontOfHeight(scale.Px(BoxFontHeight))) {
        box.SetFont(made.Get());
        mFont = std::move(made);
    }
    const RECT place = PlaceFor(view, index);
    box.SetBounds(place.left, place.top, place.right - place.left, place.bottom - place.top);
    box.SetAccessibleName(what);
    box.SetText(name);
    box.SetVisible(true);
    if (box.Handle() != nullptr) {
        // Above the cards, which the panel draws itself.
        SetWindowPos(box.Handle(), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    }
    // The keyboard goes back where it was (the search box, say) when the box closes.
    mKeyboardBefore = GetFocus();
    box.SetFocus();
    box.SelectAll();
    LOG_INF("NameEditing::Open", (index < 0 ? L"Renaming group " : L"Renaming shortcut ")
                                     << (index < 0 ? std::to_wstring(mViews.ReadingPositionOf(view) + 1) : name));
}

int NameEditing::PlaceOf(LinkGroupView* view, const LinkItemModel* link) {
    // By the shortcut itself: a drop or a move meanwhile may have shifted it in its group.
    const auto& links = view->GetModel()->GetLinks();
    for (std::size_t i = 0; i < links.size(); ++i) {
        if (links[i].get() == link) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

void NameEditing::Commit() {
    if (!mActive) {
        return;
    }
    const std::wstring typed = TrimmedName(mBox->Text());
    LinkGroupView* view = mViews.Find(mGroup);
    // Without a shortcut the box renamed the group.
    const LinkItemModel* renamed = mLink;
    Close();
    if (view == nullptr || view->GetModel() == nullptr) {
        LOG_INF("NameEditing::Commit", L"The group renamed went before the name was kept");
        return;
    }
    LinkGroupModel& group = *view->GetModel();
    if (renamed == nullptr) {
        const std::wstring before = group.GetSettings().Title();
        group.GetSettings().SetTitle(typed);
        if (group.GetSettings().Title() == before) {
            return;
        }
        LOG_INF("NameEditing::Commit", L"Group " << mViews.ReadingPositionOf(view) + 1
                                                 << (typed.empty() ? L" has no title now" : L" titled " + typed));
    } else {
        const int place = PlaceOf(view, renamed);
        LinkItemModel* link = place >= 0 ? group.GetLinks()[static_cast<std::size_t>(place)].get() : nullptr;
        if (link == nullptr) {
            LOG_INF("NameEditing::Commit", L"The shortcut renamed moved or went before the name was kept");
            return;
        }
        const std::wstring before = link->OwnName();
        group.RenameLink(place, typed);
        if (link->OwnName() == before) {
            return;
        }
        LOG_INF("NameEditing::Commit", L"Shortcut "
                                           << link->FileName()
                                           << (typed.empty() ? L" shows its target's name again" : L" named " + typed));
    }
    Renamed(view);
}

void NameEditing::ResetName(LinkGroupView* view, int index) {
    if (view == nullptr || view->GetModel() == nullptr) {
        return;
    }
    const auto& links = view->GetModel()->GetLinks();
    if (index < 0 || index >= static_cast<int>(links.size()) ||
        links[static_cast<std::size_t>(index)]->OwnName().empty()) {
        return;
    }
    LOG_INF("NameEditing::ResetName",
            L"Shortcut " << links[static_cast<std::size_t>(index)]->FileName() << L" shows its target's name again");
    view->GetModel()->RenameLink(index, L"");
    Renamed(view);
}

void NameEditing::Renamed(LinkGroupView* view) {
    // The card grew or shrank by its title line, or the name in a cell changed.
    view->RefreshFromModel();
    if (mSearch != nullptr) {
        mSearch->Refresh();
    }
    if (mFocus != nullptr) {
        mFocus->Announce();
    }
}

void NameEditing::Cancel() {
    if (mActive) {
        LOG_INF("NameEditing::Cancel", L"Renaming given up");
        Close();
    }
}

void NameEditing::Close() {
    mActive = false;
    mLink = nullptr;
    if (mBox == nullptr) {
        return;
    }
    const bool hadKeyboard = mBox->Handle() != nullptr && GetFocus() == mBox->Handle();
    mBox->SetVisible(false);
    if (hadKeyboard && mPanel.Handle() != nullptr) {
        const bool back = mKeyboardBefore != nullptr && mKeyboardBefore != mBox->Handle() &&
                          IsChild(mPanel.Handle(), mKeyboardBefore) && IsWindowVisible(mKeyboardBefore);
        ::SetFocus(back ? mKeyboardBefore : mPanel.Handle());
    }
    mKeyboardBefore = nullptr;
}

bool NameEditing::BoxKey(WORD key) {
    switch (key) {
    case VK_RETURN:
        Guarded([this] { Commit(); });
        return true;
    case VK_ESCAPE:
        Cancel();
        return true;
    default:
        return false;
    }
}
