/*
 * Runs the panel's keyboard search. On opening it lists every viewed group's shortcuts into mCells
 * in panel order, gives their shown names and file stems to one matcher, and gives titled groups'
 * titles to another. Each change of the box's text runs both matchers into mMatches and selects
 * the first match: name matches come first, then the not yet taken cells of groups whose titles
 * match. The selection is handed to KeyboardFocus; arrows, Enter and Tab act on it. Close empties
 * every list, so no Cell keeps pointing at a view the views have forgotten.
 */
#include "forms/PanelSearch.h"

#include "forms/GroupViews.h"
#include "forms/KeyboardFocus.h"
#include "forms/PanelTexts.h"
#include "foundation/logging/Log.h"
#include "foundation/win32/FunctionTrace.h"
#include "framework/ErrorSink.h"
#include "framework/Form.h"
#include "framework/StdCtrls.h"
#include "graphics/Canvas.h"
#include "layout/GroupGeometry.h"
#include "model/PanelModel.h"
#include "views/LinkGroupView.h"

#include <algorithm>
#include <unordered_map>

namespace {

// The box on the band, in design pixels.
constexpr int BoxWidth = 300;
constexpr int BoxHeight = 22;
constexpr int BoxTop = 3;
// All four are multiplied by the display scale in Place.
constexpr int BoxFontHeight = 14;

} // namespace

PanelSearch::PanelSearch(TForm& panel, PanelModel& model, GroupViews& views, KeyboardFocus& focus,
                         const PanelTexts& texts)
    : mPanel(panel), mModel(model), mViews(views), mFocus(focus), mTexts(texts) {
    // The search points at the group's shortcuts: it ends.
    mViews.OnForget([this](LinkGroupView*) { Close(); });
}

PanelSearch::~PanelSearch() = default;

// Made on the first call. mBox is set before ApplyTexts and Place run, because both return early
// while mBox is null; hint, font and bounds are all set before the control's window is created.
TEdit& PanelSearch::Box() {
    if (mBox == nullptr) {
        TRACE_FUNCTION("TMainForm::FilterBox");
        mBox = std::make_unique<TEdit>(mPanel);
        mBox->SetVisible(false);
        mBox->OnChange = [this] { QueryChanged(); };
        mBox->OnKeyDown = [this](WORD key) { return BoxKey(key); };
        ApplyTexts();
        Place();
        mPanel.CreateControlWindow(*mBox);
    }
    return *mBox;
}

void PanelSearch::ApplyTexts() {
    // Without a culture manager the hint is left as it is.
    if (mBox != nullptr && mTexts.CultureManager() != nullptr) {
        const std::wstring hint = mTexts.Text(L"MainWindow_Filter_Hint", L"");
        mBox->SetCueBanner(hint);
        mBox->SetAccessibleName(hint);
    }
}

void PanelSearch::Place() {
    if (mBox == nullptr) {
        return;
    }
    const Tessel::Common::DisplayScale scale = mPanel.Scale();
    // The new font goes to the box before it replaces mFont, so the old one is let go only once
    // the box no longer uses it. If no font could be made, the box keeps its current one.
    if (Tessel::Common::UniqueFont made = MessageFontOfHeight(scale.Px(BoxFontHeight))) {
        mBox->SetFont(made.Get());
        mFont = std::move(made);
    }
    const int width = scale.Px(BoxWidth);
    // Centred across the panel: at 150 percent the width is 450, so a client 1000 wide puts the
    // box at left 275, top 4 or 5 depending on rounding.
    mBox->SetBounds((mPanel.ClientWidth() - width) / 2, scale.Px(BoxTop), width, scale.Px(BoxHeight));
}

std::wstring PanelSearch::Text() const {
    return mBox ? mBox->Text() : std::wstring();
}

bool PanelSearch::TypeOnPanel(WPARAM character, LPARAM flags) {
    // Control characters (below space, and DEL) are left to the panel, so Backspace, Tab, Enter
    // and Esc keep their panel meaning.
    if (character < 0x20 || character == 0x7F) {
        return false;
    }
    Guarded([this] { Open(false); });
    // The character is still claimed (true) when the box has no window to take it.
    if (mBox != nullptr && mBox->Handle() != nullptr) {
        SendMessageW(mBox->Handle(), WM_CHAR, character, flags);
    }
    return true;
}

// A fingerprint of the views: their count, then each view's shortcut count, folded by 31. For two
// views of 3 and 5 shortcuts it is 2*31+3 = 65, then 65*31+5 = 2020. Reordering or renaming within
// a group leaves it unchanged; those cases reach the search through Refresh.
std::size_t PanelSearch::Signature() const {
    std::size_t signature = mViews.Count();
    for (const auto& view : mViews.All()) {
        signature = signature * 31 + view->GetModel()->GetLinks().size();
    }
    return signature;
}

void PanelSearch::Refresh() {
    if (mActive) {
        BuildCandidates();
        QueryChanged();
    }
}

// Cell i pairs with texts 2i (shown name) and 2i+1 (file stem), and becomes candidate i, so a name
// match's index is an mCells index.
void PanelSearch::BuildCandidates() {
    mTextsSearched.clear();
    mCells.clear();
    mTitles.clear();
    mTitledCells.clear();
    // Panel order: the groups as stored (the one dragged last is last), each in its order.
    for (const auto& group : mModel.GetGroups()) {
        LinkGroupView* view = mViews.ViewOf(group.get());
        // A group without a view gets no cells and cannot be matched or selected.
        if (view == nullptr) {
            continue;
        }
        const auto& links = group->GetLinks();
        // A titled group's cells are the next links.size() cells. After 4 cells, a titled group of
        // 3 gets {4, 3}, which covers cells 4 to 6.
        if (!group->GetSettings().Title().empty() && !links.empty()) {
            mTitles.push_back(group->GetSettings().Title());
            mTitledCells.push_back(
                TitledCells{static_cast<std::uint32_t>(mCells.size()), static_cast<std::uint32_t>(links.size())});
        }
        for (std::size_t i = 0; i < links.size(); ++i) {
            const LinkItemModel& link = *links[i];
            mTextsSearched.push_back(link.ShownName());
            mTextsSearched.push_back(link.FileStem());
            mCells.push_back(Cell{view, static_cast<int>(i)});
        }
    }
    std::vector<Tessel::Common::ShortcutMatcher::Candidate> candidates;
    candidates.reserve(mCells.size());
    for (std::size_t i = 0; i < mCells.size(); ++i) {
        candidates.push_back({mTextsSearched[2 * i], mTextsSearched[2 * i + 1]});
    }
    mMatcher = Tessel::Common::ShortcutMatcher(candidates);
    std::vector<Tessel::Common::ShortcutMatcher::Candidate> titles;
    titles.reserve(mTitles.size());
    for (const std::wstring& title : mTitles) {
        // A title candidate has no second text.
        titles.push_back({title, {}});
    }
    mTitleMatcher = Tessel::Common::ShortcutMatcher(titles);
    // Recorded so QueryChanged can tell when shortcuts have been added or removed since.
    mSignature = Signature();
}

void PanelSearch::Open(bool byHotkey) {
    TRACE_FUNCTION("TMainForm::BeginFilter");
    // A search opened by the hotkey stays so while open: a later Open(false), as typing makes,
    // keeps the flag. A new search takes byHotkey as given.
    mShownByHotkey = byHotkey || (mActive && mShownByHotkey);
    if (!mActive) {
        mActive = true;
        BuildCandidates();
        Box().SetVisible(true);
        LOG_INF("TMainForm::BeginFilter",
                L"Filter box shown" << (byHotkey ? L" by the hotkey" : L"") << L", " << mCells.size() << L" shortcuts");
    }
    if (byHotkey) {
        // Only the hotkey brings the panel over another program, so only then is it made the
        // foreground window.
        SetForegroundWindow(mPanel.Handle());
    }
    Box().SetFocus();
}

void PanelSearch::Close() {
    if (!mActive) {
        return;
    }
    TRACE_FUNCTION("TMainForm::EndFilter");
    // Cleared before the text is emptied below: SetText fires OnChange, and QueryChanged then
    // returns at once instead of matching again.
    mActive = false;
    mShownByHotkey = false;
    if (mBox != nullptr) {
        mBox->SetText(L"");
        mBox->SetVisible(false);
    }
    mMatches.clear();
    mSelected = -1;
    mFocus.Forget();
    // Every view loses its dimming and group focus, so the panel looks as it did before the
    // search.
    for (const auto& view : mViews.All()) {
        view->SetMarks(mPanel.Handle(), {}, -1);
        view->SetGroupFocused(mPanel.Handle(), false);
    }
    mCells.clear();
    mTextsSearched.clear();
    mMatcher = Tessel::Common::ShortcutMatcher();
    mTitles.clear();
    mTitledCells.clear();
    mTitleMatcher = Tessel::Common::ShortcutMatcher();
    // Focus moves back to the panel only when the now hidden box had it.
    if (mPanel.Handle() != nullptr && mBox != nullptr && GetFocus() == mBox->Handle()) {
        ::SetFocus(mPanel.Handle());
    }
}

bool PanelSearch::HoldsKeyboard() const {
    return mActive && mShownByHotkey && mBox != nullptr && mBox->Handle() != nullptr && GetFocus() == mBox->Handle();
}

LinkGroupView* PanelSearch::Selection(int& index) const {
    if (mSelected < 0 || static_cast<std::size_t>(mSelected) >= mMatches.size()) {
        return nullptr;
    }
    const Cell& cell = mCells[mMatches[static_cast<std::size_t>(mSelected)]];
    // mCells may be stale until it is rebuilt, so the cell's index is checked against the group's
    // current shortcuts. When null is returned, index is left untouched.
    if (cell.index < 0 || static_cast<std::size_t>(cell.index) >= cell.view->GetModel()->GetLinks().size()) {
        return nullptr;
    }
    index = cell.index;
    return cell.view;
}

void PanelSearch::QueryChanged() {
    if (!mActive) {
        return;
    }
    const std::wstring query = Text();
    // Shortcuts added or removed since the search was prepared: it is prepared anew.
    if (mSignature != Signature()) {
        BuildCandidates();
    }
    mMatches.clear();
    mSelected = -1;
    // An empty or all-space query matches nothing and selects nothing; FocusSelection then clears
    // the keyboard focus.
    if (query.find_first_not_of(L' ') != std::wstring::npos) {
        // taken keeps a cell that matched by name from being added again through its group's
        // title.
        std::vector<bool> taken(mCells.size(), false);
        for (const Tessel::Common::ShortcutMatch& match : mMatcher.Match(query)) {
            mMatches.push_back(match.index);
            taken[match.index] = true;
        }
        // Then the shortcuts of the groups whose titles match, best title first, in group order.
        for (const Tessel::Common::ShortcutMatch& match : mTitleMatcher.Match(query)) {
            const TitledCells& cells = mTitledCells[match.index];
            // Covers cells first to first+count-1: {4, 3} adds 4, 5 and 6 in group order, skipping
            // any already taken.
            for (std::uint32_t i = cells.first; i < cells.first + cells.count; ++i) {
                if (!taken[i]) {
                    taken[i] = true;
                    mMatches.push_back(i);
                }
            }
        }
        // Matches are best first, so the best one is selected.
        mSelected = mMatches.empty() ? -1 : 0;
    }
    FocusSelection();
    LOG_INF("TMainForm::FilterChanged", L"Filter \"" << query << L"\": " << mMatches.size() << L" matches");
}

void PanelSearch::ApplyMarks() {
    // Only a non-blank query dims anything. Otherwise every view gets an empty mark list and only
    // the keyboard's selection is drawn.
    const bool active = mActive && Text().find_first_not_of(L' ') != std::wstring::npos;
    std::unordered_map<LinkGroupView*, std::vector<LinkGroupView::Mark>> marks;
    if (active) {
        for (const auto& view : mViews.All()) {
            marks[view.get()].assign(view->GetModel()->GetLinks().size(), LinkGroupView::Mark::Dimmed);
        }
        for (const std::uint32_t match : mMatches) {
            const Cell& cell = mCells[match];
            auto& viewMarks = marks[cell.view];
            // Skips a stale cell whose index is past its view's current shortcuts.
            if (cell.index >= 0 && static_cast<std::size_t>(cell.index) < viewMarks.size()) {
                viewMarks[static_cast<std::size_t>(cell.index)] = LinkGroupView::Mark::Matched;
            }
        }
    }
    int selectedIndex = -1;
    const LinkGroupView* selectedView = mFocus.Current(selectedIndex);
    for (const auto& view : mViews.All()) {
        auto found = marks.find(view.get());
        view->SetMarks(mPanel.Handle(),
                       found != marks.end() ? std::move(found->second) : std::vector<LinkGroupView::Mark>{},
                       view.get() == selectedView ? selectedIndex : -1);
    }
}

bool PanelSearch::BoxKey(WORD key) {
    // True means the key was handled here and the box does not also take it.
    switch (key) {
    case VK_ESCAPE:
        // The first Esc clears the text, which empties the matches through OnChange; an Esc in an
        // empty box asks for the panel to go.
        if (Text().empty()) {
            LOG_USER_ACTION("TMainForm::FilterKey");
            if (OnHideRequested) {
                OnHideRequested();
            }
        } else {
            Box().SetText(L"");
        }
        return true;
    case VK_RETURN:
        RunSelection();
        return true;
    case VK_TAB:
        LeaveBox();
        return true;
    case VK_LEFT:
    case VK_RIGHT:
    case VK_UP:
    case VK_DOWN:
        if (mSelected < 0) {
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

// Rectangles are taken in mMatches order, so the result of Next is an index into mMatches. A
// single stale cell cancels the whole move.
void PanelSearch::SelectInDirection(CellNavigation::Direction direction) {
    std::vector<GroupGeometry::Rect> cells;
    cells.reserve(mMatches.size());
    for (const std::uint32_t match : mMatches) {
        const Cell& cell = mCells[match];
        if (cell.index < 0 || cell.index >= cell.view->GetCellCount()) {
            return;
        }
        const RECT r = cell.view->GetCellRect(cell.index);
        cells.push_back(GroupGeometry::Rect{r.left, r.top, r.right, r.bottom});
    }
    const int next = CellNavigation::Next(cells, mSelected, direction);
    if (next != mSelected) {
        mSelected = next;
        int index = -1;
        if (const LinkGroupView* view = Selection(index)) {
            LOG_INF("TMainForm::SelectInDirection",
                    L"Selected " << view->GetModel()->GetLinks()[static_cast<std::size_t>(index)]->FileName());
        }
        FocusSelection();
    }
}

void PanelSearch::RunSelection() {
    TRACE_FUNCTION("TMainForm::RunFilterSelection");
    LOG_USER_ACTION("TMainForm::RunFilterSelection");
    int index = -1;
    LinkGroupView* view = Selection(index);
    // Nothing runs without a selection or without a handler.
    if (view != nullptr && OnRun) {
        OnRun(view, index);
    }
}

void PanelSearch::FocusSelection() {
    int index = -1;
    LinkGroupView* view = Selection(index);
    if (view != nullptr) {
        mFocus.Set(view, index);
    } else {
        mFocus.Clear();
    }
}

void PanelSearch::LeaveBox() {
    // Tab takes the keyboard from the box onto the panel, at the selected match when there is one.
    int index = -1;
    // Read before Close, which empties mMatches and mCells and would lose the selection.
    LinkGroupView* view = Selection(index);
    Close();
    ::SetFocus(mPanel.Handle());
    if (view != nullptr) {
        mFocus.Set(view, index);
    } else {
        mFocus.MoveToGroup(true);
    }
}
