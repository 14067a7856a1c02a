#include "forms/PanelSaves.h"

#include "foundation/lang/Exception.h"
#include "foundation/win32/FunctionTrace.h"
#include "framework/ErrorSink.h"
#include "model/PanelModel.h"

PanelSaves::PanelSaves(TWindow& panel, PanelModel& model) : mModel(model), mTimer(panel, 5000) {}

void PanelSaves::Reporting(const std::function<void()>& save) {
    try {
        save();
    } catch (const Exception& e) {
        // The model stays changed, so the next tick tries again. Only the first failure of a run
        // reaches the user, in a box shown once the current message has returned; the caller
        // goes on either way.
        if (mFailures.Failed(e.Message())) {
            HandleCurrentException();
        }
        return;
    }
    if (!mModel.IsChanged()) {
        mFailures.Saved();
    }
}

void PanelSaves::Now() {
    if (mModel.IsChanged()) {
        Reporting([this] { mModel.Save(); });
    }
}

void PanelSaves::Tick() {
    // With tracing on, each tick leaves its lines: what waits for "nothing written" waits on them.
    TRACE_FUNCTION("PanelSaves::Tick");
    if (mModel.IsChanged()) {
        Reporting([this] { mModel.Save(); });
    } else {
        // A save made by a command in the meantime worked.
        mFailures.Saved();
    }
}
