#pragma once

#include "foundation/text/ShortcutMatcher.h"
#include "foundation/win32/UniqueHandle.h"
#include "views/CellNavigation.h"

#include <windows.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class GroupViews;
class KeyboardFocus;
class LinkGroupView;
class PanelModel;
class PanelTexts;
class TEdit;
class TForm;

// The panel's keyboard search: a box on the band (made when first needed, so that a start makes
// no control window), typing dims the shortcuts that do not match and selects the best match,
// arrows move the selection among the matches across groups, Enter runs it as a click does, Tab
// takes the keyboard onto the panel at the selection, and Esc clears the box and then asks for
// the panel to go. The search runs over each shortcut's shown name and file name, and over the
// groups' titles (a group whose title matches offers its shortcuts after those matched by their
// own names); it is prepared
// anew when shortcuts come, go or move, and when names arrive from the icon worker.
class PanelSearch {
public:
    PanelSearch(TForm& panel, PanelModel& model, GroupViews& views, KeyboardFocus& focus, const PanelTexts& texts);
    ~PanelSearch();
    PanelSearch(const PanelSearch&) = delete;
    PanelSearch& operator=(const PanelSearch&) = delete;

    // Runs a group's shortcut as a click does.
    std::function<void(LinkGroupView* view, int index)> OnRun;
    // Esc in an empty box: the panel goes out of view.
    std::function<void()> OnHideRequested;

    // Puts the keyboard in the box; byHotkey when the hotkey brings the panel.
    void Open(bool byHotkey);
    // Clears the box and puts it away: the panel shows as it did before.
    void Close();
    bool Active() const { return mActive; }
    // The box has the keyboard on a panel the hotkey brought: turning to another program does not
    // hide it.
    bool HoldsKeyboard() const;
    std::wstring Text() const;
    // A character typed on the panel: a printable one opens the search and goes into the box
    // (true); others are not the search's.
    bool TypeOnPanel(WPARAM character, LPARAM flags);
    // The selected match: its group and index there; null without one.
    LinkGroupView* Selection(int& index) const;
    // Prepares the search anew and shows the query's marks again (shortcuts moved, or names
    // arrived); nothing without a search.
    void Refresh();
    // Draws the marks of the query and the keyboard's selection.
    void ApplyMarks();
    // Places the box on the band and gives it its font for the display scale; texts for the
    // language.
    void Place();
    void ApplyTexts();

private:
    struct Cell {
        LinkGroupView* view;
        int index;
    };
    TEdit& Box();
    void BuildCandidates();
    std::size_t Signature() const;
    void QueryChanged();
    bool BoxKey(WORD key);
    void SelectInDirection(CellNavigation::Direction direction);
    void RunSelection();
    // Puts the keyboard focus on the selected match (none without one).
    void FocusSelection();
    void LeaveBox();

    TForm& mPanel;
    PanelModel& mModel;
    GroupViews& mViews;
    KeyboardFocus& mFocus;
    const PanelTexts& mTexts;
    // The box's font outlives the box.
    Tessel::Common::UniqueFont mFont;
    std::unique_ptr<TEdit> mBox;
    bool mActive = false;
    bool mShownByHotkey = false;
    // One candidate per shortcut in panel order, its texts kept for the matcher.
    Tessel::Common::ShortcutMatcher mMatcher;
    std::vector<std::wstring> mTextsSearched;
    std::vector<Cell> mCells;
    // The titled groups' titles, and where each group's cells begin in mCells and how many.
    Tessel::Common::ShortcutMatcher mTitleMatcher;
    std::vector<std::wstring> mTitles;
    struct TitledCells {
        std::uint32_t first;
        std::uint32_t count;
    };
    std::vector<TitledCells> mTitledCells;
    // The candidates the query matches, best first, and the selected one among them.
    std::vector<std::uint32_t> mMatches;
    int mSelected = -1;
    std::size_t mSignature = 0;
};
