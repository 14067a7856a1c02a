/*
 * Exercises the standard controls and modal forms on real windows: an up-down box tied to an edit,
 * default and cancel buttons, Tab order, Escape, closing, quitting, a failing click handler, and
 * clipboard text. Modal tests go through ShowModalWith, which keeps a thread timer firing while
 * ShowModal runs its own message loop. Each queued step therefore runs inside that loop and can
 * inspect the form or post keys. PressKey posts to whichever window holds the focus, so keys take
 * the same path as typing. Forms are built, AfterConstruction is called before use, and Destroy is
 * called at the end.
 */
#include "framework/StdCtrls.h"
#include "framework/Application.h"
#include "framework/Dialogs.h"
#include "framework/Form.h"

#include "support/CollectExceptions.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

using ::testing::ElementsAre;

namespace {

// A small dialog: a number box with arrows, a check box, OK (default) and Cancel.
class DialogForm : public TForm {
public:
    DialogForm() {
        edit.SetBounds(10, 10, 60, 21);
        upDown.SetBounds(70, 10, 16, 21);
        // The tests probe this range: typed 0 or 501 is not taken, and SetPosition(0) and
        // SetPosition(800) are expected to show 1 and 500.
        upDown.SetRange(1, 500);
        upDown.SetAssociate(&edit);
        check.SetBounds(10, 40, 120, 17);
        check.SetText(L"C&heck");
        ok.SetBounds(10, 70, 75, 25);
        ok.SetText(L"&OK");
        // OK is the default button and Cancel the cancel button; the tests expect Enter and Escape
        // to press them and their ModalResult values to become ShowModal's result.
        ok.SetDefault(true);
        ok.ModalResult = TModalResult::mrOk;
        // Records each click so tests can check which button was pressed and in what order; with
        // failOk set the handler throws after recording, which the failing-handler test uses to
        // check that the form stays open.
        ok.OnClick = [this] {
            clicks.push_back("ok");
            if (failOk) {
                throw std::runtime_error("cannot store");
            }
        };
        cancel.SetBounds(95, 70, 75, 25);
        cancel.SetText(L"&Cancel");
        cancel.SetCancel(true);
        cancel.ModalResult = TModalResult::mrCancel;
        cancel.OnClick = [this] { clicks.push_back("cancel"); };
        // The first modal test expects the focus on the edit once the form is shown.
        SetActiveControl(&edit);
    }

    // The Tab test expects the focus to visit edit, check, ok and cancel in this order and then
    // wrap; the up-down between them takes no focus.
    TEdit edit{*this};
    TUpDown upDown{*this};
    TCheckBox check{*this};
    TButton ok{*this};
    TButton cancel{*this};
    std::vector<std::string> clicks;
    bool failOk = false;

protected:
    // A captioned popup at a fixed place and size, with a window class name apart from
    // PlainForm's.
    void CreateParams(TCreateParams& params) override {
        params.windowClassName = L"TDialogTestForm";
        params.style = WS_POPUP | WS_CAPTION | WS_SYSMENU;
        params.x = 100;
        params.y = 100;
        params.width = 260;
        params.height = 160;
    }
};

// A bare top-level popup; the modal test shows it as another window that the dialog must disable
// while modal and enable again afterwards.
class PlainForm : public TForm {
protected:
    void CreateParams(TCreateParams& params) override {
        params.windowClassName = L"TPlainTestForm";
        params.style = WS_POPUP;
        params.x = 0;
        params.y = 0;
        params.width = 50;
        params.height = 50;
    }
};

// Steps run one after the other from a timer while a modal loop runs; a loop still running
// after all of them (and a while) fails the test and is cancelled. A step waits (up to 3 s) for
// the form to hold the keyboard focus: on a busy machine the window manager may activate the
// form after the first tick, and a key pressed before then would go nowhere.
std::vector<std::function<void()>>* gSteps = nullptr;
// The timer callback is a lambda without captures so it converts to a TIMERPROC, which is why the
// state it reads lives in these globals; they are valid only while ShowModalWith runs.
std::size_t gNextStep = 0;
// Counts ticks without focus over the whole run and is never reset between steps: once it reaches
// 50, about 3 s at 60 ms, later steps no longer wait.
int gTicksWithoutFocus = 0;
TForm* gModalForm = nullptr;

// IsChild accepts any descendant, so a focused control inside the form counts as well as the form
// itself.
bool ModalFormHoldsFocus() {
    const HWND focus = GetFocus();
    return focus != nullptr && (focus == gModalForm->Handle() || IsChild(gModalForm->Handle(), focus));
}

// steps lives on this frame; gSteps points at it only until ShowModal returns.
TModalResult ShowModalWith(TForm& form, std::vector<std::function<void()>> steps) {
    gSteps = &steps;
    gNextStep = 0;
    gTicksWithoutFocus = 0;
    gModalForm = &form;
    // A timer with no window posts WM_TIMER to this thread, and the modal loop's dispatch calls
    // this callback, so steps run while ShowModal is still blocked. After the last step gNextStep
    // keeps counting ticks: once it passes size + 100, about 6 s of idle ticks, the test fails and
    // the form is cancelled.
    const UINT_PTR timer = SetTimer(nullptr, 0, 60, [](HWND, UINT, UINT_PTR, DWORD) {
        if (gNextStep < gSteps->size()) {
            if (!ModalFormHoldsFocus() && ++gTicksWithoutFocus < 50) {
                return;
            }
            (*gSteps)[gNextStep++]();
        } else if (++gNextStep > gSteps->size() + 100) {
            ADD_FAILURE() << "the modal loop did not end";
            gModalForm->SetModalResult(TModalResult::mrCancel);
        }
    });
    const TModalResult result = form.ShowModal();
    // Killed before gSteps is cleared, so no later tick reads a null pointer.
    KillTimer(nullptr, timer);
    gSteps = nullptr;
    return result;
}

// A key pressed on the keyboard reaches the window with the focus.
void PressKey(WPARAM key) {
    // lParam 1 is a repeat count of one; 0xC0000001 also sets the previous-state and transition
    // bits that mark a key release. Posting rather than sending leaves both in the queue for the
    // modal loop to handle as it would typed keys.
    const HWND focus = GetFocus();
    PostMessageW(focus, WM_KEYDOWN, key, 1);
    PostMessageW(focus, WM_KEYUP, key, 0xC0000001);
}

HWND Focus() {
    return GetFocus();
}

struct ApplicationFixture : ::testing::Test {
    // Each fixture test starts with an initialized application; the TForm test further down shows
    // a form modally without one.
    ApplicationFixture() { application.Initialize(); }
    TApplication application;
};

using TUpDownTest = ApplicationFixture;
using ModalFormTest = ApplicationFixture;

} // namespace

TEST_F(TUpDownTest, PositionIsTheTypedTextOnlyWhileThatIsANumberOfTheRange) {
    DialogForm form;
    form.AfterConstruction();
    form.upDown.SetPosition(42);
    EXPECT_EQ(form.edit.Text(), L"42");
    struct Case {
        const wchar_t* typed;
        int position;
    };
    // On the way to "900", "9" and "90" were numbers of the range: none of them is taken.
    for (const Case& c :
         {Case{L"7", 7}, Case{L"500", 500}, Case{L"007", 7}, Case{L"0", 42}, Case{L"501", 42}, Case{L"", 42},
          Case{L"12a", 42}, Case{L"-5", 42}, Case{L"9", 9}, Case{L"90", 90}, Case{L"900", 42}}) {
        // Text that is not a number from 1 to 500 leaves the position at 42, the value last given
        // to SetPosition, not the last valid text: after "007" gave 7, "0" gives 42.
        form.edit.SetText(c.typed);
        EXPECT_EQ(form.upDown.Position(), c.position) << "typed " << testing::PrintToString(std::wstring(c.typed));
    }
    // SetPosition clamps into the range and writes the clamped value to the edit.
    form.upDown.SetPosition(0);
    EXPECT_EQ(form.edit.Text(), L"1");
    form.upDown.SetPosition(800);
    EXPECT_EQ(form.edit.Text(), L"500");
    EXPECT_EQ(form.upDown.Position(), 500);
    form.Destroy();
}

TEST_F(TUpDownTest, TheArrowsAndLeavingTheBoxSetThePosition) {
    DialogForm form;
    form.AfterConstruction();
    form.Show();
    form.upDown.SetPosition(42);
    // The arrow keys in the box step from what it shows.
    form.edit.SetText(L"90");
    // Sent, not posted, so the key has been handled when SendMessageW returns; it steps from the
    // shown 90 to 91 and makes 91 the position, which the invalid "900" then leaves unchanged.
    SendMessageW(form.edit.Handle(), WM_KEYDOWN, VK_UP, 1);
    EXPECT_EQ(form.edit.Text(), L"91");
    form.edit.SetText(L"900");
    EXPECT_EQ(form.upDown.Position(), 91);
    // A number of the range is the position once the box loses the focus; other text is put
    // back to the position.
    form.edit.SetFocus();
    form.edit.SetText(L"77");
    // Leaving the box with "77" in it commits 77, so the later out-of-range "7000" keeps it.
    form.check.SetFocus();
    form.edit.SetText(L"7000");
    EXPECT_EQ(form.upDown.Position(), 77);
    form.edit.SetFocus();
    // Entering and leaving again with "7000" shown rewrites the text to the committed 77.
    form.check.SetFocus();
    EXPECT_EQ(form.edit.Text(), L"77");
    form.Destroy();
}

TEST_F(ModalFormTest, DisablesTheOtherWindowsAndEndsWithTheResultOfThePressedButton) {
    PlainForm other;
    other.AfterConstruction();
    other.Show();
    DialogForm dialog;
    dialog.AfterConstruction();
    bool otherEnabledMeanwhile = true;
    // The first step runs while the dialog is modal, so it sees the other form disabled; Enter
    // then presses the default OK, whose mrOk ends the loop.
    const TModalResult result = ShowModalWith(dialog, {[&] {
                                                           otherEnabledMeanwhile = other.Enabled();
                                                           EXPECT_EQ(Focus(), dialog.edit.Handle());
                                                       },
                                                       [] { PressKey(VK_RETURN); }});
    EXPECT_EQ(result, TModalResult::mrOk);
    EXPECT_THAT(dialog.clicks, ElementsAre("ok"));
    EXPECT_FALSE(otherEnabledMeanwhile);
    // After ShowModal returns, the other form is enabled again and the dialog is hidden and no
    // longer modal.
    EXPECT_TRUE(other.Enabled());
    EXPECT_FALSE(dialog.Visible());
    EXPECT_FALSE(dialog.Modal());
    dialog.Destroy();
    other.Destroy();
}

TEST_F(ModalFormTest, TabMovesTheFocusInOrderAndEnterPressesTheFocusedButton) {
    // Reads which button carries the BS_DEFPUSHBUTTON style, the look Windows gives the default
    // button.
    const auto shownAsDefault = [](const DialogForm& d) {
        std::string shown;
        for (const TButton* button : {&d.ok, &d.cancel}) {
            if ((GetWindowLongW(button->Handle(), GWL_STYLE) & BS_TYPEMASK) == BS_DEFPUSHBUTTON) {
                shown += button == &d.ok ? "ok" : "cancel";
            }
        }
        return shown;
    };
    DialogForm dialog;
    dialog.AfterConstruction();
    std::vector<HWND> focus;
    std::vector<std::string> defaults;
    const auto note = [&] {
        focus.push_back(Focus());
        defaults.push_back(shownAsDefault(dialog));
    };
    const auto tab = [] { PressKey(VK_TAB); };
    // Six notes around five Tabs: the fifth Tab wraps from cancel back to edit, and the last note
    // is on the check box, where Enter presses the default.
    const TModalResult result = ShowModalWith(
        dialog, {note, tab, note, tab, note, tab, note, tab, note, tab, note, [] { PressKey(VK_RETURN); }});
    // The arrows take no focus of their own; a push button with the focus shows as the default.
    EXPECT_THAT(focus, ElementsAre(dialog.edit.Handle(), dialog.check.Handle(), dialog.ok.Handle(),
                                   dialog.cancel.Handle(), dialog.edit.Handle(), dialog.check.Handle()));
    // The fourth note, taken with Cancel focused, is the only one where OK loses the default look.
    EXPECT_THAT(defaults, ElementsAre("ok", "ok", "ok", "cancel", "ok", "ok"));
    // Enter on the check box presses the default button.
    EXPECT_EQ(result, TModalResult::mrOk);
    EXPECT_THAT(dialog.clicks, ElementsAre("ok"));
    dialog.Destroy();

    DialogForm second;
    second.AfterConstruction();
    const TModalResult cancelled =
        ShowModalWith(second, {[&] { second.cancel.SetFocus(); }, [] { PressKey(VK_RETURN); }});
    EXPECT_EQ(cancelled, TModalResult::mrCancel);
    EXPECT_THAT(second.clicks, ElementsAre("cancel"));
    second.Destroy();
}

TEST_F(ModalFormTest, EscapeClosingAndQuittingCancel) {
    {
        DialogForm dialog;
        dialog.AfterConstruction();
        // Escape presses the cancel button, so its click is recorded.
        EXPECT_EQ(ShowModalWith(dialog, {[] { PressKey(VK_ESCAPE); }}), TModalResult::mrCancel);
        EXPECT_THAT(dialog.clicks, ElementsAre("cancel"));
        dialog.Destroy();
    }
    {
        DialogForm dialog;
        dialog.AfterConstruction();
        // Closing the window gives mrCancel without running any button's handler, and hides the
        // dialog.
        EXPECT_EQ(ShowModalWith(dialog, {[&] { PostMessageW(dialog.Handle(), WM_CLOSE, 0, 0); }}),
                  TModalResult::mrCancel);
        EXPECT_THAT(dialog.clicks, ElementsAre());
        EXPECT_FALSE(dialog.Visible());
        dialog.Destroy();
    }
    {
        DialogForm dialog;
        dialog.AfterConstruction();
        // A quit message ends the modal loop with mrCancel.
        EXPECT_EQ(ShowModalWith(dialog, {[] { PostQuitMessage(3); }}), TModalResult::mrCancel);
        // The loop outside ends too.
        MSG quit{};
        // PM_REMOVE takes the WM_QUIT with exit code 3 out of the queue, so it does not end a
        // later test's loop.
        EXPECT_TRUE(PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
        EXPECT_EQ(quit.wParam, 3u);
        dialog.Destroy();
    }
}

TEST_F(ModalFormTest, AButtonWhoseHandlerFailsLeavesTheFormOpen) {
    std::vector<std::string> caught;
    // Exceptions the application reports are collected into caught by their message.
    TestSupport::CollectExceptions(application, caught);
    DialogForm dialog;
    dialog.AfterConstruction();
    dialog.failOk = true;
    bool stillShown = false;
    const TModalResult result =
        ShowModalWith(dialog, {[] { PressKey(VK_RETURN); }, [&] { stillShown = dialog.Visible() && dialog.Modal(); },
                               [] { PressKey(VK_ESCAPE); }});
    EXPECT_EQ(result, TModalResult::mrCancel);
    EXPECT_TRUE(stillShown);
    EXPECT_THAT(caught, ElementsAre("cannot store"));
    EXPECT_THAT(dialog.clicks, ElementsAre("ok", "cancel"));
    dialog.Destroy();
}

// A plain test without the fixture, so no TApplication is initialized; Enter and Escape must still
// reach the buttons.
TEST(TForm, ShowsModallyWithTheDialogKeysAlsoWithoutAnApplication) {
    struct Case {
        WPARAM key;
        TModalResult result;
        const char* click;
    };
    for (const Case& c :
         {Case{VK_RETURN, TModalResult::mrOk, "ok"}, Case{VK_ESCAPE, TModalResult::mrCancel, "cancel"}}) {
        DialogForm dialog;
        dialog.AfterConstruction();
        EXPECT_EQ(ShowModalWith(dialog, {[key = c.key] { PressKey(key); }}), c.result);
        EXPECT_THAT(dialog.clicks, ElementsAre(c.click));
        dialog.Destroy();
    }
}

TEST(Clipboard, TextPutOnItIsReadBackWhole) {
    const std::wstring text = L"support@tilebay.example \u00e9\u9009\u9879";
    // Written with no owner window and read back, once with non-ASCII text and once empty, which
    // must come back as an empty string.
    ASSERT_TRUE(SetClipboardText(nullptr, text));
    EXPECT_EQ(GetClipboardText(nullptr), text);
    ASSERT_TRUE(SetClipboardText(nullptr, L""));
    EXPECT_EQ(GetClipboardText(nullptr), L"");
}
