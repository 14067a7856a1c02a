/*
 * Gives the base host's answers for a form that stands alone: no owner, no main form, never ending
 * and no hint window. It also runs the message filters that every loop's message passes before it
 * is translated and dispatched. Filters run in the order they were added, each under an increasing
 * id that RemoveMessageFilter uses to drop it.
 */
#include "framework/FormHost.h"

#include "framework/ErrorSink.h"

#include <algorithm>

TFormHost::~TFormHost() = default;

HWND TFormHost::FormOwner(const TForm& /*form*/) const {
    return nullptr;
}

TForm* TFormHost::MainForm() const {
    return nullptr;
}

void TFormHost::Terminate() {}

bool TFormHost::Ending() const {
    return false;
}

THintWindow* TFormHost::ControlHintWindow() {
    return nullptr;
}

void TFormHost::ProcessMessage(MSG& message) {
    // By index and by copy: a filter may add or remove filters while it runs.
    for (std::size_t i = 0; i < mFilters.size(); ++i) {
        // A copy, so the callable lives on even if it removes itself from mFilters during the
        // call.
        const MessageFilter filter = mFilters[i].second;
        bool taken = false;
        Guarded([&] { taken = filter(message); });
        if (taken) {
            return;
        }
    }
    TranslateMessage(&message);
    DispatchMessageW(&message);
}

int TFormHost::AddMessageFilter(MessageFilter filter) {
    // Ids start at 1 and are not reused, so removing one filter never drops another added later.
    const int id = mNextFilterId++;
    mFilters.emplace_back(id, std::move(filter));
    return id;
}

void TFormHost::RemoveMessageFilter(int id) {
    mFilters.erase(std::remove_if(mFilters.begin(), mFilters.end(), [id](const auto& f) { return f.first == id; }),
                   mFilters.end());
}
