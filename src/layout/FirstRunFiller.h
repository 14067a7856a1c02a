#pragma once

#include "layout/GroupGeometry.h"
#include "model/FirstRunFill.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class PanelModel;

// The first-run fill as the panel offers it: the group "Desktop" from the user's and the public
// Desktop, the group "Programs" from the Start menu's program folders (the top level and one
// level of subfolders), sized to their content and placed in area (the panel's client area in
// the stored units) where they cover no group. Everything found and not taken is logged with
// the reason. The model is marked changed; the panel's save timer writes the store.
namespace FirstRunFiller {

// What the slow part of a fill made: the plan, the files written and where the groups go.
struct Prepared {
    FirstRunPlan::Plan plan;
    FirstRunFill::Copies copies;
    std::vector<FirstRunFill::Placement> placements;
};

// The slow part, for any thread (COM is set up on it here): lists and examines the folders'
// files, plans the groups, places them beside the existing ones (design units) and writes the
// copies into dataFolder. Touches no model.
Prepared Prepare(const FirstRunFill::Folders& folders, const std::vector<GroupGeometry::Rect>& existing,
                 GroupGeometry::Rect area, const std::wstring& dataFolder,
                 const FirstRunFill::Examiner& examine = FirstRunFill::ExamineItem,
                 unsigned timeoutMs = FirstRunFill::ExamineTimeoutMs);

// The quick part, on the model's thread: adds the prepared groups.
FirstRunFill::Outcome Finish(PanelModel& model, const Prepared& prepared, const FirstRunFill::Titles& titles);

// Both parts at once, on the calling thread, from the given folders.
FirstRunFill::Outcome FillFrom(PanelModel& model, const FirstRunFill::Folders& folders, GroupGeometry::Rect area,
                               const FirstRunFill::Titles& titles = FirstRunFill::Titles{});

// A fill whose slow part runs on a thread of its own, so that the panel answers throughout: the
// constructor starts it and returns at once; done is called on that thread when the prepared
// result can be taken (the panel posts itself a message). One destroyed before it is taken
// leaves the thread to end on its own (a file it waits for may never answer) and has the
// copies that thread writes removed; nothing waits for it.
class BackgroundFill {
public:
    BackgroundFill(FirstRunFill::Folders folders, std::vector<GroupGeometry::Rect> existing, GroupGeometry::Rect area,
                   std::wstring dataFolder, std::function<void()> done,
                   FirstRunFill::Examiner examine = FirstRunFill::ExamineItem,
                   unsigned timeoutMs = FirstRunFill::ExamineTimeoutMs);
    ~BackgroundFill();
    BackgroundFill(const BackgroundFill&) = delete;
    BackgroundFill& operator=(const BackgroundFill&) = delete;

    // The prepared result once done was called, once; empty before.
    std::optional<Prepared> Take();

private:
    struct State;
    std::shared_ptr<State> mState;
};

} // namespace FirstRunFiller
