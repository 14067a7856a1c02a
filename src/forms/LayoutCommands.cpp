/*
 * Carries out the panel's layout commands: restoring a kept snapshot, exporting and importing the
 * groups as a zip archive, answering such requests from a second start, and filling an empty panel
 * from the Desktop and the Start menu. Restore and export go through RunBeside, which disables the
 * panel's window and pumps its messages on a detached thread's behalf until that thread's flag is
 * set. Import and fill instead post ImportDoneMessage or FillDoneMessage back to the panel, and
 * FinishImport or FinishFill then adds the groups on the panel's own thread. Restore and
 * StartImport refuse to start while mImport or mBusy is set, and the ImportJob is shared between
 * the panel and the import thread under its mutex.
 */
#include "forms/LayoutCommands.h"

#include "forms/PanelTexts.h"
#include "foundation/lang/Exception.h"
#include "foundation/logging/Log.h"
#include "foundation/win32/FunctionTrace.h"
#include "foundation/win32/SystemFunction.h"
#include "framework/Form.h"
#include "framework/Menus.h"
#include "layout/LayoutRequest.h"
#include "model/PanelModel.h"

#include <commdlg.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>

LayoutCommands::LayoutCommands(TForm& panel, PanelModel& model, const PanelTexts& texts)
    : mPanel(panel), mModel(model), mTexts(texts) {
    // Each day's first change keeps the layout before it; so does deleting a shortcut's file.
    mModel.BeforeStoreChange = [this] { KeepBeforeChange(); };
}

// Shared by the panel and the import thread. The mutex guards prepared, givenUp and result. The
// fields finished and error are touched only on the panel's thread, by FinishImport and by
// Import's wait.
struct LayoutCommands::ImportJob {
    bool fromMenu = false;
    std::mutex mutex;
    // Set by the import's thread.
    bool prepared = false;
    // Set by the destructor; a thread that finds it set abandons its own prepared import instead
    // of handing it over.
    bool givenUp = false;
    LayoutKeeper::PreparedImport result;
    // Set by FinishImport.
    bool finished = false;
    std::wstring error;
};

// The import thread is not waited for. Both sides act under the same lock, so exactly one of them
// abandons the prepared import: either this destructor (the result was handed over but not
// finished) or the thread (it found givenUp set).
LayoutCommands::~LayoutCommands() {
    if (mImport) {
        const std::lock_guard<std::mutex> lock(mImport->mutex);
        mImport->givenUp = true;
        if (mImport->prepared && !mImport->finished) {
            LayoutKeeper::Abandon(mImport->result);
        }
    }
}

void LayoutCommands::KeepBeforeChange() {
    // The flag tells the keeper whether the store was read without a problem.
    mKeeper.KeepBeforeChange(mModel.LoadProblem().empty());
}

void LayoutCommands::FillRestoreMenu(TMenuItem& restore, const std::function<void(TMenuItem& item)>& onClick) {
    // The menu and mRestoreNames are cleared together, so every Tag indexes the names of this fill
    // only.
    restore.Clear();
    mRestoreNames.clear();
    const auto snapshots = mKeeper.Snapshots();
    if (snapshots.empty()) {
        restore.Add(mTexts.Text(L"MainWindow_Menu_RestoreLayoutNone", L"No snapshots yet")).Enabled = false;
        return;
    }
    for (const auto& snapshot : snapshots) {
        TMenuItem& item = restore.Add(
            PanelTexts::Fill(mTexts.Text(L"MainWindow_Menu_RestoreLayoutItem", L"%1 — %2, %3"),
                             {LayoutKeeper::DisplayName(snapshot.name),
                              mTexts.Count(snapshot.groups, L"MainWindow_Count_OneGroup", L"1 group",
                                           L"MainWindow_Count_Groups", L"%1 groups"),
                              mTexts.Count(snapshot.shortcuts, L"MainWindow_Count_OneShortcut", L"1 shortcut",
                                           L"MainWindow_Count_Shortcuts", L"%1 shortcuts")}));
        // The Tag is an index rather than a pointer to the name, so Restore can check it against
        // the list; for example, the third snapshot gets Tag 2.
        item.Tag = static_cast<std::intptr_t>(mRestoreNames.size());
        mRestoreNames.push_back(snapshot.name);
        item.OnClick = onClick;
    }
}

void LayoutCommands::Restore(const TMenuItem& item) {
    // An item whose Tag falls outside the current list does nothing.
    if (item.Tag < 0 || static_cast<std::size_t>(item.Tag) >= mRestoreNames.size()) {
        return;
    }
    const std::wstring name = mRestoreNames[static_cast<std::size_t>(item.Tag)];
    const std::wstring question = PanelTexts::Fill(
        mTexts.Text(L"MainWindow_RestoreLayoutConfirm",
                    L"Restore the groups and shortcuts of %1? The current layout is kept as a snapshot first, so "
                    L"you can go back to it."),
        {LayoutKeeper::DisplayName(name)});
    LOG_INF("TMainForm::RestoreLayoutClick", L"Asking: " << question);
    // Any answer but Yes, closing the box among them, cancels.
    if (MessageBoxW(mPanel.Handle(), question.c_str(), L"Tilebay", MB_YESNO | MB_ICONQUESTION) != IDYES) {
        LOG_INF("TMainForm::RestoreLayoutClick", L"Restore of " << name << L" not confirmed");
        return;
    }
    // This check follows the question, so the user may confirm and then be told that another task
    // runs.
    if (mImport || mBusy) {
        ShowError(L"MainWindow_RestoreLayoutFailed", L"The layout could not be restored: %1",
                  L"another layout task is running");
        return;
    }
    // What the panel shows is what the snapshot of the current state keeps.
    if (SaveNow) {
        SaveNow();
    }
    const std::optional<LayoutSnapshots::RestoreResult> restored = RestoreBeside(name);
    // An empty result means the program began to end during the wait; nothing more is done and no
    // error is shown.
    if (!restored) {
        LOG_INF("TMainForm::RestoreLayoutClick", L"The program ends before the restore of " << name << L" did");
        return;
    }
    const LayoutSnapshots::RestoreResult& result = *restored;
    if (!result.ok) {
        ShowError(L"MainWindow_RestoreLayoutFailed", L"The layout could not be restored: %1", result.error);
        return;
    }
    if (OnRestored) {
        OnRestored();
    }
}

bool LayoutCommands::RunBeside(const std::function<void()>& work, const std::function<std::wstring()>& status) {
    // The job is held through a shared_ptr by the thread's lambda and by this frame, so it stays
    // alive if the wait ends before the work does.
    struct Job {
        std::function<void()> work;
        std::atomic<bool> finished{false};
    };
    const auto job = std::make_shared<Job>();
    job->work = work;
    const HWND panel = mPanel.Handle();
    const auto run = [job, panel] {
        job->work();
        job->finished = true;
        // Wakes the loop that waits for it.
        PostMessageW(panel, WM_NULL, 0, 0);
    };
    mBusy = true;
    // The panel takes no input meanwhile, so that no change meets the files being worked on; it
    // goes on painting and answering, and its band shows what it does.
    EnableWindow(panel, FALSE);
    std::wstring shown;
    // Polled on each pass of the message loop; OnBusy hears only of text that differs from what
    // was last shown.
    const auto show = [&] {
        const std::wstring text = status();
        if (text != shown && OnBusy) {
            shown = text;
            OnBusy(text);
        }
    };
    show();
    bool ending = false;
    try {
        std::thread(run).detach();
        // ProcessMessagesUntil returns false when the program began to end, and that return value
        // is negated here.
        ending = !TForm::ProcessMessagesUntil([&] {
            show();
            return job->finished.load();
        });
    } catch (const std::system_error&) {
        // Without a thread the work runs here on the panel's thread, still with the window
        // disabled; no messages are pumped until it returns.
        run();
    }
    // Re-enabled after either path, so the panel takes input again even when the program is
    // ending.
    EnableWindow(panel, TRUE);
    if (OnBusy) {
        OnBusy(L"");
    }
    mBusy = false;
    return !ending;
}

std::optional<LayoutSnapshots::RestoreResult> LayoutCommands::RestoreBeside(const std::wstring& name) {
    // Written by the restore thread and read by the status text. The result is read only after the
    // finished flag was seen set, and the atomic store and load of that flag order the write
    // before the read.
    struct Progress {
        std::atomic<std::size_t> done{0};
        std::atomic<std::size_t> total{0};
        LayoutSnapshots::RestoreResult result;
    };
    const auto progress = std::make_shared<Progress>();
    const bool finished = RunBeside(
        [progress, dataFolder = mKeeper.DataFolder(), name] {
            progress->result =
                LayoutKeeper::RestoreIn(dataFolder, name, [&progress](std::size_t done, std::size_t total) {
                    progress->total = total;
                    progress->done = done;
                });
        },
        [&] {
            const std::size_t total = progress->total;
            // Before the first callback total is 0, which shows 0 % instead of dividing by zero; 3
            // done of 12 shows 25 %.
            const std::size_t percent = total == 0 ? 0 : progress->done * 100 / total;
            return PanelTexts::Fill(mTexts.Text(L"MainWindow_RestoreLayoutProgress", L"Restoring %1 ... %2 %"),
                                    {LayoutKeeper::DisplayName(name), std::to_wstring(percent)});
        });
    // The work may still be running, so its result is not touched.
    if (!finished) {
        // A kill of the restore, in effect: the next start finishes or drops it.
        return std::nullopt;
    }
    return progress->result;
}

void LayoutCommands::ShowError(const wchar_t* key, const wchar_t* fallback, const std::wstring& error) {
    // The localized text's %1 is filled with the error.
    const std::wstring text = PanelTexts::Fill(mTexts.Text(key, fallback), {error});
    MessageBoxW(mPanel.Handle(), text.c_str(), L"Tilebay", MB_OK | MB_ICONERROR);
}

// The filter is display text and pattern pairs separated by nulls and closed by a double null;
// appending L'\0' keeps each null inside the string. Saving proposes a default name and asks
// before overwriting, while opening requires an existing file. Cancel, or a dialog function that
// cannot be found, yields an empty path.
std::wstring LayoutCommands::ChooseZipFile(bool save) {
    std::wstring filter = mTexts.Text(L"MainWindow_ZipFiles", L"Zip archives (*.zip)");
    filter += L'\0';
    filter += L"*.zip";
    filter += L'\0';
    filter += L'\0';
    wchar_t path[MAX_PATH] = L"";
    if (save) {
        wcscpy_s(path, L"Tilebay groups.zip");
    }
    OPENFILENAMEW dialog{};
    dialog.lStructSize = sizeof(dialog);
    dialog.hwndOwner = mPanel.Handle();
    dialog.lpstrFilter = filter.c_str();
    dialog.lpstrFile = path;
    dialog.nMaxFile = MAX_PATH;
    dialog.lpstrDefExt = L"zip";
    dialog.Flags =
        OFN_NOCHANGEDIR | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY | (save ? OFN_OVERWRITEPROMPT : OFN_FILEMUSTEXIST);
    // The common dialogs are loaded when a file is first chosen.
    const auto choose = Tessel::Common::SystemFunction<decltype(GetOpenFileNameW)>(
        L"comdlg32.dll", save ? "GetSaveFileNameW" : "GetOpenFileNameW");
    const BOOL chosen = choose != nullptr && choose(&dialog);
    return chosen ? std::wstring(path) : std::wstring();
}

void LayoutCommands::ExportChosen() {
    const std::wstring path = ChooseZipFile(true);
    if (path.empty()) {
        return;
    }
    // The save dialog has asked before a file is replaced.
    const std::wstring error = Export(path, LayoutKeeper::Replacing::AnyFile);
    if (!error.empty()) {
        ShowError(L"MainWindow_ExportGroupsFailed", L"The groups could not be exported: %1", error);
    }
}

void LayoutCommands::ImportChosen() {
    const std::wstring path = ChooseZipFile(false);
    if (path.empty()) {
        return;
    }
    // The groups come when the import is done; a failure is shown then.
    const std::wstring error = StartImport(path, true);
    if (!error.empty()) {
        ShowError(L"MainWindow_ImportGroupsFailed", L"The groups could not be imported: %1", error);
    }
}

std::wstring LayoutCommands::Export(const std::wstring& path, LayoutKeeper::Replacing replacing) {
    // The file holds what the panel shows.
    if (SaveNow) {
        SaveNow();
    }
    // Still changed after SaveNow means the write failed, and the archive would not hold what the
    // panel shows.
    if (mModel.IsChanged()) {
        return L"Unable to write to " + mModel.GetStorePath();
    }
    if (mBusy) {
        return L"another layout task is running";
    }
    // The files are read and the archive written beside the panel: a large layout, or a target
    // on a share that answers slowly, holds nothing up.
    const auto error = std::make_shared<std::wstring>();
    const bool finished =
        RunBeside([error, dataFolder = mKeeper.DataFolder(), path,
                   replacing] { *error = LayoutKeeper::ExportIn(dataFolder, path, replacing); },
                  [this] { return mTexts.Text(L"MainWindow_ExportGroupsProgress", L"Exporting the groups ..."); });
    return finished ? *error : L"the program is ending";
}

std::wstring LayoutCommands::StartImport(const std::wstring& path, bool fromMenu) {
    if (mModel.GetDataFolder().empty()) {
        return L"the groups are not loaded yet";
    }
    if (mImport || mBusy) {
        return L"another layout task is running";
    }
    auto job = std::make_shared<ImportJob>();
    job->fromMenu = fromMenu;
    mImport = job;
    const HWND panel = mPanel.Handle();
    // The path, the data folder and the number of existing groups are copied when the import
    // starts, so the thread owns everything it uses.
    auto work = [job, panel, path, dataFolder = mModel.GetDataFolder(), existing = mModel.GetGroups().size()] {
        LayoutKeeper::PreparedImport prepared = LayoutKeeper::PrepareImport(path, dataFolder, existing);
        bool kept = false;
        {
            const std::lock_guard<std::mutex> lock(job->mutex);
            if (!job->givenUp) {
                job->result = std::move(prepared);
                job->prepared = true;
                kept = true;
            }
        }
        if (kept) {
            // Only a kept result is announced; a given-up one is dropped by the thread itself.
            PostMessageW(panel, ImportDoneMessage, 0, 0);
        } else {
            LayoutKeeper::Abandon(prepared);
        }
    };
    try {
        std::thread(work).detach();
    } catch (const std::system_error&) {
        // Without a thread the work runs here, and its posted message still reaches FinishImport
        // through the message loop.
        work();
    }
    return {};
}

void LayoutCommands::FinishImport() {
    if (!mImport) {
        return;
    }
    {
        const std::lock_guard<std::mutex> lock(mImport->mutex);
        // A message arriving before the thread handed over its result is ignored.
        if (!mImport->prepared) {
            return;
        }
    }
    // Moving the job out clears mImport before the callbacks run, so the destructor no longer sees
    // a finished job and a new task may start.
    const std::shared_ptr<ImportJob> job = std::move(mImport);
    const LayoutImportOutcome outcome =
        mKeeper.FinishImport(mModel, job->result, GroupArea(), mModel.LoadProblem().empty());
    job->error = outcome.error;
    if (outcome.Ok()) {
        if (OnGroupsAdded) {
            OnGroupsAdded(outcome.groups);
        }
        // OnGroupsAdded writes the store; a store still changed afterwards means that write
        // failed.
        if (mModel.IsChanged()) {
            job->error = L"Unable to write to " + mModel.GetStorePath();
        }
    }
    // Set after error, so Import's wait ends with the error already filled in.
    job->finished = true;
    if (job->fromMenu && !job->error.empty()) {
        ShowError(L"MainWindow_ImportGroupsFailed", L"The groups could not be imported: %1", job->error);
    }
}

std::wstring LayoutCommands::Import(const std::wstring& path) {
    if (const std::wstring problem = StartImport(path, false); !problem.empty()) {
        return problem;
    }
    // Its own reference, because FinishImport moves mImport out; the pumped messages deliver
    // ImportDoneMessage, which sets finished.
    const std::shared_ptr<ImportJob> job = mImport;
    if (!TForm::ProcessMessagesUntil([&job] { return job->finished; })) {
        return L"the program is ending";
    }
    return job->error;
}

GroupGeometry::Rect LayoutCommands::GroupArea() const {
    // Group places are stored in design units: the panel's client area in them, below the band
    // and off the edges.
    const Tessel::Common::DisplayScale scale = mPanel.Scale();
    constexpr int Margin = GroupGeometry::SnapGrid;
    // The margin is the snap grid, on top of the band on the top edge; a client width of 800
    // design units with a margin m gives a right edge of 800 − m.
    return GroupGeometry::Rect{Margin, BandHeight + Margin, scale.Design(mPanel.ClientWidth()) - Margin,
                               scale.Design(mPanel.ClientHeight()) - Margin};
}

bool LayoutCommands::OnRequest(LPARAM lParam, LRESULT& result) {
    const auto* data = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
    if (data == nullptr || (data->dwData != LayoutRequest::ExportCode && data->dwData != LayoutRequest::ImportCode)) {
        return false;
    }
    // Any export or import request counts as handled, so true is returned even on failure; the
    // result stays Failed until the work succeeds.
    result = LayoutRequest::Failed;
    // The path must be non-empty, a whole number of wide characters, and no longer than
    // MaxPathBytes.
    if (data->lpData == nullptr || data->cbData == 0 || data->cbData % sizeof(wchar_t) != 0 ||
        data->cbData > LayoutRequest::MaxPathBytes) {
        LOG_ERR("TMainForm::OnLayoutRequest", L"A request from another start carried no usable path; ignored");
        return true;
    }
    std::wstring path(static_cast<const wchar_t*>(data->lpData), data->cbData / sizeof(wchar_t));
    // The copy is cut at the first null, so a terminated payload of 10 bytes, such as "C:\a" plus
    // its null, becomes the 4 characters of the path.
    path = path.c_str();
    const bool exporting = data->dwData == LayoutRequest::ExportCode;
    LOG_INF("TMainForm::OnLayoutRequest", (exporting ? L"Export" : L"Import") << L" asked by another start: " << path);
    if (!LayoutKeeper::IsFullPath(path)) {
        LOG_ERR("TMainForm::OnLayoutRequest", L"The path is not a full path; refused");
        return true;
    }
    std::wstring error;
    try {
        // Errors and exceptions become a reason, so nothing escapes the message handler.
        error = exporting ? Export(path, LayoutKeeper::Replacing::OnlyLayoutArchive) : Import(path);
    } catch (const Exception& e) {
        error = e.Message();
    } catch (...) {
        error = L"unexpected failure";
    }
    if (!error.empty()) {
        LOG_ERR("TMainForm::OnLayoutRequest", (exporting ? L"Export" : L"Import") << L" failed: " << error);
        return true;
    }
    result = LayoutRequest::Done;
    return true;
}

void LayoutCommands::FillFromDesktopAndStartMenu() {
    if (mFill) {
        LOG_INF("TMainForm::mLbFirstRunFillClick", L"The fill runs already");
        return;
    }
    const HWND panel = mPanel.Handle();
    // The fill is given the bounds of the existing groups and the free area, and its callback
    // posts FillDoneMessage to the panel.
    mFill = std::make_unique<FirstRunFiller::BackgroundFill>(
        FirstRunFill::FoldersOfThisUser(), LayoutKeeper::GroupBounds(mModel), GroupArea(), mModel.GetDataFolder(),
        [panel] { PostMessageW(panel, FillDoneMessage, 0, 0); });
}

void LayoutCommands::FinishFill() {
    if (!mFill) {
        return;
    }
    // Take yields nothing until the fill is ready; mFill is kept until then, so IsFilling stays
    // true.
    std::optional<FirstRunFiller::Prepared> prepared = mFill->Take();
    if (!prepared) {
        return;
    }
    mFill.reset();
    const FirstRunFill::Titles titles{mTexts.Text(L"FirstRun_DesktopTitle", L"Desktop"),
                                      mTexts.Text(L"FirstRun_ProgramsTitle", L"Programs")};
    const FirstRunFill::Outcome outcome = FirstRunFiller::Finish(mModel, *prepared, titles);
    // A fill that found nothing leaves the panel as it was.
    if (outcome.groups.empty()) {
        LOG_INF("TMainForm::mLbFirstRunFillClick",
                L"Nothing on the Desktop or in the Start menu to fill the panel with; it stays as it was");
        return;
    }
    // The copies are in the Data folder already: the store names them at once.
    if (OnGroupsAdded) {
        OnGroupsAdded(outcome.groups);
    }
}
