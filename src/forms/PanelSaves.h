#pragma once

#include "forms/SaveFailureNotice.h"
#include "framework/Window.h"

#include <functional>

class PanelModel;

// When the panel's groups are written: at once by the commands that change the store, every five
// seconds for the rest (moves, resizes, settings), and when the program ends. A failed write is
// logged and told to the user only when it starts a run of failures; the model stays changed for
// the next tick to try again.
class PanelSaves {
public:
    PanelSaves(TWindow& panel, PanelModel& model);
    PanelSaves(const PanelSaves&) = delete;
    PanelSaves& operator=(const PanelSaves&) = delete;

    // Called every five seconds.
    std::function<void()>& OnTick() { return mTimer.OnTimer; }
    // Runs an action that writes the store, reporting a failure as above.
    void Reporting(const std::function<void()>& save);
    // Writes the groups when they have changes not written yet.
    void Now();
    // What the tick does: the changes not written yet, or notes that a command's save worked.
    void Tick();
    const SaveFailureNotice& Failures() const { return mFailures; }

private:
    PanelModel& mModel;
    SaveFailureNotice mFailures;
    TTimer mTimer;
};
