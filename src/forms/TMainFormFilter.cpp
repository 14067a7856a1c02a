// The panel's keyboard search: a hotkey brings the panel down with the keyboard in a box on the
// band, typing dims the shortcuts that do not match and selects the best match, arrows move the
// selection among the matches across groups, Enter runs it as a click does, and Esc clears the
// box and then hides the panel.
#include "forms/TMainForm.h"

#include "culture/ICultureManager.h"
#include "foundation/logging/Log.h"
#include "foundation/win32/FunctionTrace.h"
#include "graphics/Canvas.h"
#include "settings/ConfigItems.h"

#include <algorithm>

namespace {

// The box on the band, in design pixels.
constexpr int FilterWidth = 300;
constexpr int FilterHeight = 22;
constexpr int FilterTop = 3;
constexpr int FilterFontHeight = 14;

} // namespace

// Made on first use and kept from then on, so every later call returns the same box. It starts
// hidden, and its change and key handlers are hooked before the window is created. Its texts and
// bounds are set first, so the new control opens with its cue, font and place already in effect.
TEdit& TMainForm::FilterBox() {
    if (mFilterEdit == nullptr) {
        TRACE_FUNCTION("TMainForm::FilterBox");
        mFilterEdit = std::make_unique<TEdit>(*this);
        mFilterEdit->SetVisible(false);
        mFilterEdit->OnChange = [this] { FilterChanged(); };
        mFilterEdit->OnKeyDown = [this](WORD key) { return FilterKey(key); };
        ApplyFilterBoxTexts();
        PlaceFilterBox();
        CreateControlWindow(*mFilterEdit);
    }
    return *mFilterEdit;
}

// Does nothing until both the box and the texts exist, so it can be called early and again when
// the culture changes. The same hint serves as the cue banner and the accessible name, so a screen
// reader announces what the empty box shows.
void TMainForm::ApplyFilterBoxTexts() {
    if (mFilterEdit != nullptr && mTexts != nullptr) {
        mFilterEdit->SetCueBanner(mTexts->GetText(L"MainWindow_Filter_Hint"));
        mFilterEdit->SetAccessibleName(mTexts->GetText(L"MainWindow_Filter_Hint"));
    }
}

// Called again on resize or scale changes; nothing happens before the box exists. The font is kept
// in mFilterFont because the control only uses it. If CreateFontIndirectW fails, the previous font
// stays. A negative lfHeight asks for a character height rather than a cell height. The box is
// centred across the client width. For example, at 150% the width is 450, so a 1000-pixel-wide
// client puts it at (1000 - 450) / 2 = 275.
void TMainForm::PlaceFilterBox() {
    if (mFilterEdit == nullptr) {
        return;
    }
    const Tessel::Common::DisplayScale scale = Scale();
    LOGFONTW font = SystemMessageFont();
    font.lfHeight = -scale.Px(FilterFontHeight);
    font.lfWidth = 0;
    Tessel::Common::UniqueFont made(CreateFontIndirectW(&font));
    if (made) {
        mFilterEdit->SetFont(made.Get());
        mFilterFont = std::move(made);
    }
    const int width = scale.Px(FilterWidth);
    mFilterEdit->SetBounds((ClientWidth() - width) / 2, scale.Px(FilterTop), width, scale.Px(FilterHeight));
}

// Mixes the group count with each group's shortcut count, so adding or removing a shortcut changes
// the value. For example, groups of 3 and 5 shortcuts give 2*31+3 = 65, then 65*31+5 = 2020. It
// changes only when a count does.
std::size_t TMainForm::FilterSignature() const {
    std::size_t signature = mGroupViews.size();
    for (const auto& view : mGroupViews) {
        signature = signature * 31 + view->GetModel()->GetLinks().size();
    }
    return signature;
}

// Prepares the search again and reapplies the current query, but only while the box is open.
void TMainForm::RefreshFilter() {
    if (mFiltering) {
        BuildFilterCandidates();
        FilterChanged();
    }
}

// Needs the settings and a window handle, because the hotkey is registered to the handle. It does
// nothing when the keys are unchanged and are either held or zero, which means no hotkey. A
// success resets the flag, so the next refusal is logged again, while repeated refusals log once.
void TMainForm::ApplyHotkey() {
    if (mConfigItems == nullptr || Handle() == nullptr) {
        return;
    }
    const int keys = mConfigItems->Hotkey.value;
    if (keys == mHotkey.Keys() && (mHotkey.Held() || keys == 0)) {
        return;
    }
    if (mHotkey.Set(Handle(), keys)) {
        mHotkeyRefusalLogged = false;
        if (keys != 0) {
            LOG_INF("TMainForm::ApplyHotkey", L"Hotkey: " << HotkeyKeys::Describe(keys));
        }
    } else if (!mHotkeyRefusalLogged) {
        mHotkeyRefusalLogged = true;
        LOG_ERR("TMainForm::ApplyHotkey", L"The hotkey " << HotkeyKeys::Describe(keys)
                                                         << L" is held by another program; the panel has no hotkey");
    }
}

// Each cell i owns two texts, its shown name at 2*i and its file stem at 2*i+1. Candidate i is
// built from both, so a match index from the matcher is an index into mFilterCells. Groups without
// a view are skipped for texts and cells alike, which keeps the two aligned. The signature is
// taken last, so FilterChanged can tell when this list is out of date.
void TMainForm::BuildFilterCandidates() {
    mFilterTexts.clear();
    mFilterCells.clear();
    // Panel order: the groups as stored (the one dragged last is last), each in its order.
    for (const auto& group : mOrvexModel.GetGroups()) {
        const auto view = std::find_if(mGroupViews.begin(), mGroupViews.end(),
                                       [&](const auto& v) { return v->GetModel() == group.get(); });
        if (view == mGroupViews.end()) {
            continue;
        }
        const auto& links = group->GetLinks();
        for (std::size_t i = 0; i < links.size(); ++i) {
            const LinkItemModel& link = *links[i];
            mFilterTexts.push_back(link.ShownName());
            mFilterTexts.push_back(link.FileStem());
            mFilterCells.push_back(FilterCell{view->get(), static_cast<int>(i)});
        }
    }
    std::vector<Tessel::Common::ShortcutMatcher::Candidate> candidates;
    candidates.reserve(mFilterCells.size());
    for (std::size_t i = 0; i < mFilterCells.size(); ++i) {
        candidates.push_back({mFilterTexts[2 * i], mFilterTexts[2 * i + 1]});
    }
    mMatcher = Tessel::Common::ShortcutMatcher(candidates);
    mFilterSignature = FilterSignature();
}

// Once set by the hotkey, mShownByHotkey stays set for later calls without it until EndFilter. The
// candidates are built only when the box opens; a second call just takes the keyboard again. A
// hotkey arrives while another program is in front, so the window is brought to the foreground
// first.
void TMainForm::BeginFilter(bool byHotkey) {
    TRACE_FUNCTION("TMainForm::BeginFilter");
    mShownByHotkey = byHotkey || (mFiltering && mShownByHotkey);
    if (!mFiltering) {
        mFiltering = true;
        BuildFilterCandidates();
        FilterBox().SetVisible(true);
        LOG_INF("TMainForm::BeginFilter",
                L"Filter box shown" << (byHotkey ? L" by the hotkey" : L"") << L", " << mFilterCells.size()
                                    << L" shortcuts");
    }
    if (byHotkey) {
        SetForegroundWindow(Handle());
    }
    FilterBox().SetFocus();
}

// Clears everything BeginFilter and typing set up: the text, matches, selection, key focus, every
// group's marks and focus, and the matcher. The keyboard goes back to the window only if the box
// had it, so focus elsewhere is left alone.
void TMainForm::EndFilter() {
    if (!mFiltering) {
        return;
    }
    TRACE_FUNCTION("TMainForm::EndFilter");
    mFiltering = false;
    mShownByHotkey = false;
    if (mFilterEdit != nullptr) {
        mFilterEdit->SetText(L"");
        mFilterEdit->SetVisible(false);
    }
    mFilterMatches.clear();
    mFilterSelected = -1;
    mFocusView = nullptr;
    mFocusIndex = -1;
    for (const auto& view : mGroupViews) {
        view->SetMarks(Handle(), {}, -1);
        view->SetGroupFocused(Handle(), false);
    }
    mFilterCells.clear();
    mFilterTexts.clear();
    mMatcher = Tessel::Common::ShortcutMatcher();
    if (Handle() != nullptr && mFilterEdit != nullptr && GetFocus() == mFilterEdit->Handle()) {
        ::SetFocus(Handle());
    }
}

// True only while the box is open, was opened by the hotkey, has a window and holds the keyboard
// focus.
bool TMainForm::FilterHoldsKeyboard() const {
    return mFiltering && mShownByHotkey && mFilterEdit != nullptr && mFilterEdit->Handle() != nullptr &&
           GetFocus() == mFilterEdit->Handle();
}

// Also checks the cell against its group's current shortcut count, since shortcuts can change
// after the cells were built. On null, index is left as it was.
LinkGroupView* TMainForm::GetFilterSelection(int& index) const {
    if (mFilterSelected < 0 || static_cast<std::size_t>(mFilterSelected) >= mFilterMatches.size()) {
        return nullptr;
    }
    const FilterCell& cell = mFilterCells[mFilterMatches[static_cast<std::size_t>(mFilterSelected)]];
    if (cell.index < 0 || static_cast<std::size_t>(cell.index) >= cell.view->GetModel()->GetLinks().size()) {
        return nullptr;
    }
    index = cell.index;
    return cell.view;
}

void TMainForm::FilterChanged() {
    if (!mFiltering) {
        return;
    }
    const std::wstring query = GetFilterText();
    // Shortcuts added or removed since the search was prepared: it is prepared anew.
    if (mFilterSignature != FilterSignature()) {
        BuildFilterCandidates();
    }
    mFilterMatches.clear();
    mFilterSelected = -1;
    // An empty query, or one of only spaces, gives no matches and no selection. SelectFilterMatch
    // then clears the key focus, and ApplyFilterMarks clears every mark.
    if (query.find_first_not_of(L' ') != std::wstring::npos) {
        for (const Tessel::Common::ShortcutMatch& match : mMatcher.Match(query)) {
            mFilterMatches.push_back(match.index);
        }
        // The first match the matcher returns becomes the selection.
        mFilterSelected = mFilterMatches.empty() ? -1 : 0;
    }
    SelectFilterMatch();
    LOG_INF("TMainForm::FilterChanged", L"Filter \"" << query << L"\": " << mFilterMatches.size() << L" matches");
}

// While a query is active, every shortcut of every group is dimmed, then the matched ones are
// marked. For example, in a group of 4 with matches at cells 1 and 3, the marks are Dimmed,
// Matched, Dimmed, Matched. The group holding the key focus also gets its index highlighted.
void TMainForm::ApplyFilterMarks() {
    const bool active = mFiltering && GetFilterText().find_first_not_of(L' ') != std::wstring::npos;
    std::unordered_map<LinkGroupView*, std::vector<LinkGroupView::Mark>> marks;
    if (active) {
        for (const auto& view : mGroupViews) {
            marks[view.get()].assign(view->GetModel()->GetLinks().size(), LinkGroupView::Mark::Dimmed);
        }
        for (const std::uint32_t match : mFilterMatches) {
            const FilterCell& cell = mFilterCells[match];
            auto& viewMarks = marks[cell.view];
            if (cell.index >= 0 && static_cast<std::size_t>(cell.index) < viewMarks.size()) {
                viewMarks[static_cast<std::size_t>(cell.index)] = LinkGroupView::Mark::Matched;
            }
        }
    }
    int selectedIndex = -1;
    const LinkGroupView* selectedView = GetKeyFocus(selectedIndex);
    for (const auto& view : mGroupViews) {
        auto found = marks.find(view.get());
        // Groups with no entry, which is all of them when no query is active, get an empty list,
        // and their marks are cleared.
        view->SetMarks(Handle(), found != marks.end() ? std::move(found->second) : std::vector<LinkGroupView::Mark>{},
                       view.get() == selectedView ? selectedIndex : -1);
    }
}

// Returns true when the box consumes the key. False lets the edit handle it as usual.
bool TMainForm::FilterKey(WORD key) {
    switch (key) {
    // Esc is two-step: the first press clears the text, and a press in the empty box asks for the
    // panel to hide.
    case VK_ESCAPE:
        if (GetFilterText().empty()) {
            LOG_USER_ACTION("TMainForm::FilterKey");
            if (OnHideRequested) {
                OnHideRequested();
            }
        } else {
            FilterBox().SetText(L"");
        }
        return true;
    case VK_RETURN:
        RunFilterSelection();
        return true;
    case VK_TAB:
        LeaveFilterBox();
        return true;
    case VK_LEFT:
    case VK_RIGHT:
    case VK_UP:
    case VK_DOWN:
        if (mFilterSelected < 0) {
            // Without a selection the arrows move the caret in the box.
            return false;
        }
        SelectInDirection(key == VK_LEFT    ? CellNavigation::Direction::Left
                          : key == VK_RIGHT ? CellNavigation::Direction::Right
                          : key == VK_UP    ? CellNavigation::Direction::Up
                                            : CellNavigation::Direction::Down);
        return true;
    default:
        return false;
    }
}

// The rectangles follow mFilterMatches, so position k in cells is match k, and mFilterSelected
// indexes both. If any cell no longer exists in its view, the move is dropped.
void TMainForm::SelectInDirection(CellNavigation::Direction direction) {
    std::vector<GroupGeometry::Rect> cells;
    cells.reserve(mFilterMatches.size());
    for (const std::uint32_t match : mFilterMatches) {
        const FilterCell& cell = mFilterCells[match];
        if (cell.index < 0 || cell.index >= cell.view->GetCellCount()) {
            return;
        }
        const RECT r = cell.view->GetCellRect(cell.index);
        cells.push_back(GroupGeometry::Rect{r.left, r.top, r.right, r.bottom});
    }
    const int next = CellNavigation::Next(cells, mFilterSelected, direction);
    if (next != mFilterSelected) {
        mFilterSelected = next;
        int index = -1;
        if (const LinkGroupView* view = GetFilterSelection(index)) {
            LOG_INF("TMainForm::SelectInDirection",
                    L"Selected " << view->GetModel()->GetLinks()[static_cast<std::size_t>(index)]->FileName());
        }
        SelectFilterMatch();
    }
}

// Does nothing without a valid selection.
void TMainForm::RunFilterSelection() {
    TRACE_FUNCTION("TMainForm::RunFilterSelection");
    LOG_USER_ACTION("TMainForm::RunFilterSelection");
    int index = -1;
    LinkGroupView* view = GetFilterSelection(index);
    if (view == nullptr) {
        return;
    }
    // As a click does: the panel may go, and the shortcut runs.
    RequestToHide.Raise(this, nullptr);
    view->RunAt(index);
}

// With a selection, the key focus moves to it. Without one, the previous group's focus is cleared,
// and the marks are reapplied with no highlighted shortcut.
void TMainForm::SelectFilterMatch() {
    int index = -1;
    LinkGroupView* view = GetFilterSelection(index);
    if (view != nullptr) {
        SetKeyFocus(view, index);
    } else {
        if (mFocusView != nullptr) {
            mFocusView->SetGroupFocused(Handle(), false);
        }
        mFocusView = nullptr;
        mFocusIndex = -1;
        ApplyFilterMarks();
    }
}

void TMainForm::LeaveFilterBox() {
    // Tab takes the keyboard from the box onto the panel, at the selected match when there is one.
    int index = -1;
    LinkGroupView* view = GetFilterSelection(index);
    // The selection is read before EndFilter, which clears the matches and cells it is taken from.
    EndFilter();
    ::SetFocus(Handle());
    if (view != nullptr) {
        SetKeyFocus(view, index);
    } else {
        // With no match selected, the keyboard goes to a group instead.
        MoveKeyFocusToGroup(true);
    }
}
