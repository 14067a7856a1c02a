/*
 * Runs the process-wide application object. The first TApplication constructed becomes the global
 * Application, installs the exception handler and becomes the host of every form. Initialize
 * creates a hidden window whose GWLP_USERDATA points back at the object, and ApplicationWindowProc
 * reads it to dispatch. Forms are adopted into mForms, and the first becomes the main form. Run
 * pumps messages until the quit message posted by Terminate. Exceptions reported to
 * HandleException are logged, and their box is deferred by posting WM_SHOW_PENDING_ERROR to the
 * hidden window.
 */
#include "framework/Application.h"

#include "foundation/logging/Log.h"
#include "framework/ErrorSink.h"
#include "framework/Form.h"
#include "framework/HintWindow.h"
#include "framework/Window.h"

#include <ole2.h>

// Set only by the first TApplication constructed and cleared only by that same object's
// destructor.
TApplication* Application = nullptr;

namespace {

constexpr wchar_t ApplicationWindowClass[] = L"TApplication";
// Posted to the application window: show the error box that a failed handler left pending.
constexpr UINT WM_SHOW_PENDING_ERROR = WM_APP + 0x3F00;

} // namespace

// A second instance leaves the global, the exception handler and the form host untouched.
TApplication::TApplication() {
    if (Application == nullptr) {
        Application = this;
        SetExceptionHandler([this] { HandleException(); });
        TForm::SetHost(this);
    }
}

TApplication::~TApplication() {
    // Forms are popped from the back, so they are destroyed in reverse order of adoption.
    while (!mForms.empty()) {
        std::unique_ptr<TForm> form = std::move(mForms.back());
        mForms.pop_back();
        // Cleared before Destroy so that MainForm() returns null during the form's teardown
        // instead of a pointer about to dangle.
        if (form.get() == mMainForm) {
            mMainForm = nullptr;
        }
        form->Destroy();
        form.reset();
    }
    mHintWindow.reset();
    if (mHandle != nullptr) {
        // The back-pointer is cleared first so that messages sent during DestroyWindow fall
        // through to DefWindowProcW and do not reach a dying object.
        SetWindowLongPtrW(mHandle, GWLP_USERDATA, 0);
        DestroyWindow(mHandle);
    }
    // OleUninitialize is called only if OleInitialize succeeded here, so the two calls stay
    // paired.
    if (mOleInitialized) {
        OleUninitialize();
    }
    if (Application == this) {
        Application = nullptr;
        SetExceptionHandler(nullptr);
        TForm::SetHost(nullptr);
        TWindow::SetDefaultOwner(nullptr);
    }
}

void TApplication::Initialize() {
    // Calling this again retries OLE if it failed before and skips window creation if the window
    // exists.
    if (!mOleInitialized) {
        mOleInitialized = SUCCEEDED(OleInitialize(nullptr));
    }
    if (mHandle != nullptr) {
        return;
    }
    WNDCLASSEXW windowClass = {};
    windowClass.cbSize = sizeof(windowClass);
    windowClass.lpfnWndProc = ApplicationWindowProc;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = ApplicationWindowClass;
    windowClass.hIcon = LoadIconW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(1));
    RegisterClassExW(&windowClass);
    // The window has zero size, is never shown here, and as a tool window stays out of the
    // taskbar.
    mHandle = CreateWindowExW(WS_EX_TOOLWINDOW, ApplicationWindowClass, Title.c_str(), WS_POPUP, 0, 0, 0, 0, nullptr,
                              nullptr, GetModuleHandleW(nullptr), nullptr);
    if (mHandle != nullptr) {
        // The back-pointer is set only after creation, so messages sent during CreateWindowExW
        // find null and get default handling.
        SetWindowLongPtrW(mHandle, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    }
    if (Application == this) {
        // Passes null as the default owner if the window could not be created.
        TWindow::SetDefaultOwner(mHandle);
    }
}

void TApplication::AdoptForm(std::unique_ptr<TForm> form) {
    // The form is stored, and becomes the main form if it is the first, before AfterConstruction
    // runs. This lets FormOwner, called while the form's handle is created, recognise it as the
    // main form.
    TForm* created = form.get();
    mForms.push_back(std::move(form));
    if (mMainForm == nullptr) {
        mMainForm = created;
    }
    created->AfterConstruction();
}

void TApplication::Run() {
    if (mMainForm != nullptr && !mTerminated) {
        mMainForm->Show();
    }
    MSG message;
    while (!mTerminated) {
        // GetMessageW returns 0 for WM_QUIT and -1 on error, and both end the loop.
        const BOOL got = GetMessageW(&message, nullptr, 0, 0);
        if (got == 0 || got == -1) {
            break;
        }
        ProcessMessage(message);
    }
    // Set however the loop ended, so Terminated() and Ending() stay true after Run returns.
    mTerminated = true;
}

void TApplication::Terminate() {
    // mQuitPosted allows only one quit message, so repeated calls are no-ops.
    if (!mTerminated && !mQuitPosted) {
        mQuitPosted = true;
        PostQuitMessage(0);
    }
}

// True from the moment Terminate is called. TForm::Close relies on this to close the main form
// only once.
bool TApplication::Ending() const {
    return mTerminated || mQuitPosted;
}

void TApplication::HandleException() noexcept {
    try {
        // Outside a catch block there is no current exception, and the call does nothing.
        const std::exception_ptr current = std::current_exception();
        if (!current) {
            return;
        }
        std::wstring message;
        try {
            // Rethrown so that CurrentExceptionMessage can read it from inside a catch block.
            std::rethrow_exception(current);
        } catch (...) {
            message = CurrentExceptionMessage();
        }
        LOG_ERR("TApplication::HandleException", message);
        // With OnException set, no box is ever shown. If the handler itself throws, that is only
        // logged.
        if (OnException) {
            try {
                OnException(current);
            } catch (...) {
                LOG_ERR("TApplication::HandleException",
                        L"The exception handler failed: " << CurrentExceptionMessage());
            }
            return;
        }
        // Only one box can be pending or open at a time. Without a window there is also nowhere to
        // post the message.
        if (mErrorBoxPending || mErrorBoxOpen || mHandle == nullptr) {
            return;
        }
        mPendingError = message;
        // Becomes pending only when the post succeeds, so a failed post does not block later
        // errors.
        mErrorBoxPending = PostMessageW(mHandle, WM_SHOW_PENDING_ERROR, 0, 0) != FALSE;
    } catch (...) {
        // Not even the log could take it; the loop goes on regardless.
    }
}

void TApplication::ShowPendingError() noexcept {
    if (!mErrorBoxPending) {
        return;
    }
    mErrorBoxPending = false;
    // The text is moved into the Exception. Clearing it afterwards leaves the moved-from string
    // empty for the next error.
    ShowException(Exception(std::move(mPendingError)));
    mPendingError.clear();
}

void TApplication::ShowException(const Exception& exception) noexcept {
    // MessageBoxW runs its own message loop. A failure dispatched inside that loop finds
    // mErrorBoxOpen set and gets no second box.
    if (mErrorBoxOpen) {
        return;
    }
    mErrorBoxOpen = true;
    MessageBoxW(GetActiveWindow(), exception.Message().c_str(), Title.c_str(), MB_OK | MB_ICONSTOP | MB_TASKMODAL);
    mErrorBoxOpen = false;
}

HWND TApplication::FormOwner(const TForm& form) const {
    // The main form has a taskbar button of its own when MainFormOnTaskBar is set.
    if (MainFormOnTaskBar && &form == mMainForm) {
        // A null owner lets the main form have its own taskbar button.
        return nullptr;
    }
    return mHandle;
}

THintWindow& TApplication::HintWindow() {
    // Created on first request and destroyed in the destructor before the window.
    if (!mHintWindow) {
        mHintWindow = std::make_unique<THintWindow>();
    }
    return *mHintWindow;
}

void TApplication::HookMainWindow(MessageHook hook) {
    // Hooks run in the order they were added.
    mHooks.push_back(std::move(hook));
}

LRESULT CALLBACK TApplication::ApplicationWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) noexcept {
    // Null before Initialize sets it and after the destructor clears it. Every message then goes
    // to DefWindowProcW.
    auto* application = reinterpret_cast<TApplication*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (application != nullptr) {
        // Handled before TWindow's preview and the hooks, so nothing can swallow the error box.
        if (message == WM_SHOW_PENDING_ERROR) {
            application->ShowPendingError();
            return 0;
        }
        LRESULT previewed = 0;
        // TWindow gets the first chance at every message of this window, before the hooks do.
        if (TWindow::PreviewMessage(message, wParam, lParam, previewed)) {
            return previewed;
        }
        try {
            // By index and by copy: a hook may add hooks while it runs.
            for (std::size_t i = 0; i < application->mHooks.size(); ++i) {
                const MessageHook hook = application->mHooks[i];
                LRESULT result = 0;
                // The first hook that returns true decides the result, and later hooks do not run.
                if (hook(message, wParam, lParam, result)) {
                    return result;
                }
            }
        } catch (...) {
            // A throwing hook stops the remaining hooks, and the message is answered with 0.
            application->HandleException();
            return 0;
        }
        if (message == WM_CLOSE) {
            // A task manager asks every top-level window of the program to close, this hidden one
            // too: the program closes as by its own quit command. Left to the default, the window
            // would be destroyed, and the panel it owns with it, while the program runs on.
            if (application->mMainForm != nullptr && !application->Ending()) {
                // The close goes through the main form's Close, with its close query, and only
                // while the program is not already ending. 0 is returned in every case, so
                // DefWindowProcW never destroys this window.
                Guarded([application] { application->mMainForm->Close(); });
            }
            return 0;
        }
        if (message == WM_APPLICATION_ACTIVATE || message == WM_APPLICATION_DEACTIVATE) {
            // A copy: the handler may replace itself.
            const auto handler =
                message == WM_APPLICATION_ACTIVATE ? application->OnActivate : application->OnDeactivate;
            if (handler) {
                Guarded(handler);
            }
            return 0;
        }
    }
    return DefWindowProcW(window, message, wParam, lParam);
}
