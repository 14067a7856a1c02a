#pragma once

#include "layout/FirstRunFiller.h"
#include "layout/GroupGeometry.h"
#include "layout/LayoutKeeper.h"

#include <windows.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class LinkGroupModel;
class PanelModel;
class PanelTexts;
class TForm;
class TMenuItem;

// The panel's commands that keep, carry and fill the layout: restoring a daily snapshot,
// exporting the groups to a zip file and importing one (from the panel menu, or handed over by a
// second start through WM_COPYDATA), and the first-run fill from the Desktop and the Start menu.
// New groups are placed in the free part of the panel's client area.
class LayoutCommands {
public:
    // Height of the band along the top, where no group is placed (design pixels).
    static constexpr int BandHeight = 28;

    LayoutCommands(TForm& panel, PanelModel& model, const PanelTexts& texts);
    ~LayoutCommands();
    LayoutCommands(const LayoutCommands&) = delete;
    LayoutCommands& operator=(const LayoutCommands&) = delete;

    // Writes the groups when they have changes not written yet.
    std::function<void()> SaveNow;
    // Groups were added to the model: their views are made, their icons asked for, and the store
    // written at once.
    std::function<void(const std::vector<LinkGroupModel*>& groups)> OnGroupsAdded;
    // The model was loaded anew from a restored snapshot.
    std::function<void()> OnRestored;
    // What the panel is busy with, to show on it while it takes no input; empty when done.
    std::function<void(const std::wstring& text)> OnBusy;

    // dataFolder holds "Settings.ini", "Data" and "Snapshots".
    void SetDataFolder(const std::wstring& dataFolder) { mKeeper.SetDataFolder(dataFolder); }
    // Keeps today's snapshot before the day's first change (a store that was not read is never
    // kept).
    void KeepBeforeChange();

    // Lists the kept snapshots under restore, each item calling onClick.
    void FillRestoreMenu(TMenuItem& restore, const std::function<void(TMenuItem& item)>& onClick);
    // Restores the snapshot of an item FillRestoreMenu made, once the user confirms.
    void Restore(const TMenuItem& item);
    // Asks for a zip file and exports to it, or imports from it; a failure is shown.
    void ExportChosen();
    void ImportChosen();
    // The reason on failure, else empty. See LayoutKeeper::Export for what may be replaced.
    std::wstring Export(const std::wstring& path, LayoutKeeper::Replacing replacing);
    // Imports and waits for the end: the archive is read and its files written on a thread of
    // their own while the panel goes on handling its messages, and the groups are added here.
    // The reason on failure (the program ending first among them), else empty.
    std::wstring Import(const std::wstring& path);
    // The panel got ImportDoneMessage: the running import's groups are added.
    static constexpr UINT ImportDoneMessage = WM_APP + 0x144;
    void FinishImport();
    // Answers an export or import handed over by a second start; false for any other WM_COPYDATA.
    // The path must be a full one; an export replaces only an archive that export wrote.
    bool OnRequest(LPARAM lParam, LRESULT& result);
    // Fills the empty panel from the Desktop and the Start menu: the folders are read and the
    // copies written on a thread of their own, and FinishFill adds the groups when the panel
    // gets FillDoneMessage. A fill asked for while one runs is not started twice.
    static constexpr UINT FillDoneMessage = WM_APP + 0x143;
    void FillFromDesktopAndStartMenu();
    void FinishFill();
    bool IsFilling() const { return mFill != nullptr; }
    // Where new groups may go, in the stored (design) units: the client area below the band, off
    // the edges.
    GroupGeometry::Rect GroupArea() const;

private:
    std::wstring ChooseZipFile(bool save);
    void ShowError(const wchar_t* key, const wchar_t* fallback, const std::wstring& error);

    TForm& mPanel;
    PanelModel& mModel;
    const PanelTexts& mTexts;
    LayoutKeeper mKeeper;
    // Runs work on a thread of its own while the panel, taking no input, goes on painting and
    // answering and shows status() on its band; false when the program began to end first (the
    // work then goes on alone, as far as the end lets it). work must own what it uses.
    bool RunBeside(const std::function<void()>& work, const std::function<std::wstring()>& status);
    // Restores a snapshot on a thread of its own while the panel, taking no input, shows how far.
    // Empty when the program began to end first.
    std::optional<LayoutSnapshots::RestoreResult> RestoreBeside(const std::wstring& name);
    struct ImportJob;
    // Starts an import beside the panel; the reason when it cannot start, else empty.
    std::wstring StartImport(const std::wstring& path, bool fromMenu);

    // The import running beside the panel; given up, not waited for, when the panel goes.
    std::shared_ptr<ImportJob> mImport;
    // A restore or an export runs beside the panel.
    bool mBusy = false;
    // The fill running beside the panel; given up, not waited for, when the panel goes.
    std::unique_ptr<FirstRunFiller::BackgroundFill> mFill;
    // The snapshot of each Restore Layout item, by the item's Tag.
    std::vector<std::wstring> mRestoreNames;
};
