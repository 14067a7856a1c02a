/*
 * Fills a panel model with groups of shortcuts taken from the Desktop and the Start menu's
 * programs folder, in two steps. Prepare does the slow work without touching the model: it lists
 * and examines the files under a timeout, plans the groups, places them clear of the existing
 * group rectangles and writes copies into the data folder. Finish then adds the written groups to
 * the model, and FillFrom runs both steps in turn. BackgroundFill runs Prepare on a detached
 * thread that shares a mutex-guarded State with its owner, which collects the result through Take.
 * Whichever side finds the other gone removes the copies that no one will add.
 */
#include "layout/FirstRunFiller.h"

#include "foundation/logging/Log.h"
#include "layout/FirstRunPlacement.h"
#include "layout/LayoutKeeper.h"
#include "model/PanelModel.h"

#include <windows.h>

#include <mutex>
#include <system_error>
#include <thread>
#include <utility>

namespace FirstRunFiller {

namespace {

// The Start menu keeps programs in folders by maker; deeper folders hold their extras.
constexpr int ProgramSubfolderDepth = 1;

} // namespace

Prepared Prepare(const FirstRunFill::Folders& folders, const std::vector<GroupGeometry::Rect>& existing,
                 GroupGeometry::Rect area, const std::wstring& dataFolder, const FirstRunFill::Examiner& examine,
                 unsigned timeoutMs) {
    // COM is started for the examining on this thread and is ended only when this call started it;
    // S_FALSE also counts as success and is balanced.
    const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    Prepared prepared;
    prepared.plan = FirstRunPlan::Make(
        FirstRunFill::ExamineAll(FirstRunFill::ListFiles(folders.desktop, 0), examine, timeoutMs),
        FirstRunFill::ExamineAll(FirstRunFill::ListFiles(folders.programs, ProgramSubfolderDepth), examine, timeoutMs));
    for (const FirstRunPlan::Skipped& skipped : prepared.plan.skipped) {
        LOG_INF("FirstRunFiller::FillFrom", L"Not taken: " << skipped.path << L": " << skipped.reason);
    }
    // One item count is made for each group to be created, in the order GroupsToMake gives, so
    // that Place can find room for each size.
    std::vector<int> counts;
    for (const FirstRunPlan::Group* group : FirstRunFill::GroupsToMake(prepared.plan)) {
        counts.push_back(static_cast<int>(group->items.size()));
    }
    prepared.placements = FirstRunPlacement::Place(counts, existing, area);
    // The copies are written before the model is changed, and Finish adds groups that refer to
    // them.
    prepared.copies = FirstRunFill::WriteCopies(prepared.plan, dataFolder);
    if (SUCCEEDED(com)) {
        CoUninitialize();
    }
    return prepared;
}

FirstRunFill::Outcome Finish(PanelModel& model, const Prepared& prepared, const FirstRunFill::Titles& titles) {
    FirstRunFill::Outcome outcome =
        FirstRunFill::AddWrittenGroups(model, prepared.plan, prepared.copies, prepared.placements, titles);
    LOG_INF("FirstRunFiller::FillFrom", L"Filled from the Desktop and the Start menu: "
                                            << outcome.groups.size() << L" groups, " << outcome.shortcuts
                                            << L" shortcuts, " << prepared.plan.skipped.size() + outcome.failed.size()
                                            << L" items not taken");
    return outcome;
}

FirstRunFill::Outcome FillFrom(PanelModel& model, const FirstRunFill::Folders& folders, GroupGeometry::Rect area,
                               const FirstRunFill::Titles& titles) {
    // The existing groups' bounds are read from the model before anything is added to it.
    return Finish(model, Prepare(folders, LayoutKeeper::GroupBounds(model), area, model.GetDataFolder()), titles);
}

struct BackgroundFill::State {
    std::mutex mutex;
    std::optional<Prepared> prepared;
    bool givenUp = false;
};

BackgroundFill::BackgroundFill(FirstRunFill::Folders folders, std::vector<GroupGeometry::Rect> existing,
                               GroupGeometry::Rect area, std::wstring dataFolder, std::function<void()> done,
                               FirstRunFill::Examiner examine, unsigned timeoutMs)
    : mState(std::make_shared<State>()) {
    // The worker holds its own shared_ptr to State, so State outlives this object when the
    // destructor runs first.
    auto work = [state = mState, folders = std::move(folders), existing = std::move(existing), area,
                 dataFolder = std::move(dataFolder), done = std::move(done), examine = std::move(examine),
                 timeoutMs]() {
        Prepared prepared = Prepare(folders, existing, area, dataFolder, examine, timeoutMs);
        bool kept = false;
        {
            const std::lock_guard<std::mutex> lock(state->mutex);
            // The result is kept only while the owner is still alive; the lock orders this check
            // against the destructor.
            if (!state->givenUp) {
                state->prepared = std::move(prepared);
                kept = true;
            }
        }
        if (kept) {
            // done is called outside the lock, so it can call Take without deadlocking on the
            // non-recursive mutex.
            if (done) {
                done();
            }
        } else {
            LOG_INF("FirstRunFiller::BackgroundFill", L"The fill was given up; its copies are removed");
            // The copies of a given-up result are removed here, because no one will add them.
            FirstRunFill::RemoveCopies(prepared.copies);
        }
    };
    try {
        std::thread(work).detach();
    } catch (const std::system_error&) {
        LOG_ERR("FirstRunFiller::BackgroundFill", L"No thread for the fill: it runs here");
        // The fill runs on the calling thread instead, so done may be called before the
        // constructor returns.
        work();
    }
}

BackgroundFill::~BackgroundFill() {
    // Because this runs under the lock, either the worker has already stored its result and the
    // copies are removed here, or it will see givenUp and remove them itself.
    const std::lock_guard<std::mutex> lock(mState->mutex);
    mState->givenUp = true;
    if (mState->prepared) {
        // Done but never taken: nothing names the copies.
        FirstRunFill::RemoveCopies(mState->prepared->copies);
        mState->prepared.reset();
    }
}

std::optional<Prepared> BackgroundFill::Take() {
    const std::lock_guard<std::mutex> lock(mState->mutex);
    std::optional<Prepared> prepared = std::move(mState->prepared);
    // A moved-from optional still holds a value, so it is reset to make a second Take return
    // nothing.
    mState->prepared.reset();
    return prepared;
}

} // namespace FirstRunFiller
