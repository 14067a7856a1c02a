/*
 * Tests the Vista-or-later window service and the dispatch and choice code around it. One group of
 * tests checks which WM_NCHITTEST points the service answers as sizing edges and that it claims
 * WM_NCPAINT. It also checks that it rewrites WM_NCACTIVATE while still letting the default
 * handling run, and that it widens the WM_NCCALCSIZE client rectangle. The
 * DispatchThroughOsSpecific tests check the order: default handling runs only for messages the
 * service leaves unhandled, and post-processing runs after it. ChooseOsSpecific is checked against
 * platform and version numbers.
 */
#include "os/ChooseOsSpecific.h"
#include "os/VistaOrLaterSpecific.h"

#include <oleidl.h>

#include <gtest/gtest.h>

#include <vector>

namespace {

// A plain top-level window at a known place, destroyed with the test.
class TestWindow {
public:
    // A WS_POPUP window has no frame, so its window rectangle should equal rect exactly; the
    // hit-test cases depend on that and assert it.
    explicit TestWindow(const RECT& rect)
        : mHandle(CreateWindowExW(0, L"STATIC", L"", WS_POPUP, rect.left, rect.top, rect.right - rect.left,
                                  rect.bottom - rect.top, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr)) {}
    ~TestWindow() { DestroyWindow(mHandle); }
    // Copying is deleted so each handle is destroyed exactly once.
    TestWindow(const TestWindow&) = delete;
    TestWindow& operator=(const TestWindow&) = delete;
    HWND Handle() const { return mHandle; }

private:
    HWND mHandle;
};

RECT WindowRect(HWND window) {
    // Zeroed first so a failed GetWindowRect yields an empty rectangle, which then fails the
    // comparison in the test instead of passing with stale values.
    RECT rect = {};
    GetWindowRect(window, &rect);
    return rect;
}

// RECT has no equality operator of its own; this one stays local to the tests through the
// anonymous namespace.
bool operator==(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// HitTest returns this when PreProcessMessage leaves the message to the default handling.
constexpr LRESULT NotHandled = -1;

LRESULT HitTest(IOsSpecific& service, HWND window, int x, int y) {
    // MAKELPARAM packs each coordinate into 16 bits, so negative screen coordinates travel as
    // two's-complement words, as real hit-test messages carry them.
    WindowMessage message{window, WM_NCHITTEST, 0, MAKELPARAM(x, y)};
    // Seeded with a value no case expects, so an answer only counts when the service reports the
    // message handled.
    LRESULT result = 12345;
    return service.PreProcessMessage(message, result) ? result : NotHandled;
}

} // namespace

// The band is 6 pixels wide on the left, right and bottom: in a 100..500 window x=494 is HTRIGHT
// and x=493 is not, and x=106 is HTLEFT and x=107 is not. The top is never a sizing edge, so
// (100,100) is HTLEFT and (300,102) is not handled.
TEST(VistaOrLaterSpecific, SizesThePanelFromItsLeftRightAndBottomEdgesOnly) {
    struct Case {
        RECT window;
        int x, y;
        LRESULT expected;
    };
    const Case cases[] = {
        {{100, 100, 500, 400}, 494, 394, HTBOTTOMRIGHT},
        {{100, 100, 500, 400}, 106, 394, HTBOTTOMLEFT},
        {{100, 100, 500, 400}, 300, 394, HTBOTTOM},
        {{100, 100, 500, 400}, 494, 200, HTRIGHT},
        {{100, 100, 500, 400}, 106, 200, HTLEFT},
        {{100, 100, 500, 400}, 300, 102, NotHandled},
        {{100, 100, 500, 400}, 300, 200, NotHandled},
        {{100, 100, 500, 400}, 493, 393, NotHandled},
        {{100, 100, 500, 400}, 107, 200, NotHandled},
        {{100, 100, 500, 400}, 100, 100, HTLEFT}, // no top corner
        {{100, 100, 500, 400}, 499, 100, HTRIGHT},
        {{100, 100, 500, 400}, 499, 399, HTBOTTOMRIGHT},
        // A panel on a monitor left of and above the primary one: negative screen coordinates.
        {{-900, -700, -500, -400}, -506, -406, HTBOTTOMRIGHT},
        {{-900, -700, -500, -400}, -894, -600, HTLEFT},
        {{-900, -700, -500, -400}, -700, -600, NotHandled},
    };
    // One service object serves every case, so its answer must depend only on the window and point
    // passed in.
    VistaOrLaterSpecific service;
    for (const Case& c : cases) {
        TestWindow window(c.window);
        ASSERT_TRUE(WindowRect(window.Handle()) == c.window);
        EXPECT_EQ(HitTest(service, window.Handle(), c.x, c.y), c.expected) << "(" << c.x << ", " << c.y << ")";
    }
}

TEST(VistaOrLaterSpecific, NeverPaintsTheFrameAndKeepsTheDefaultActivationFromRepainting) {
    VistaOrLaterSpecific service;
    WindowMessage paint{nullptr, WM_NCPAINT, 1, 0};
    LRESULT result = 7;
    // Reporting WM_NCPAINT handled keeps the default frame painting from running at all.
    EXPECT_TRUE(service.PreProcessMessage(paint, result));

    for (const WPARAM active : {WPARAM(0), WPARAM(1)}) {
        WindowMessage activate{nullptr, WM_NCACTIVATE, active, 0};
        result = 7;
        // Activation is passed on, but lParam has become -1 and result holds the inverse of
        // wParam: active 1 gives 0, inactive 0 gives 1.
        EXPECT_FALSE(service.PreProcessMessage(activate, result)) << "the default handling still runs";
        EXPECT_EQ(activate.lParam, -1);
        EXPECT_EQ(activate.wParam, active);
        EXPECT_EQ(result, active ? 0 : 1);
    }

    // An unrelated message keeps its lParam, and result keeps the caller's 7.
    WindowMessage other{nullptr, WM_SIZE, 3, 4};
    result = 7;
    EXPECT_FALSE(service.PreProcessMessage(other, result));
    EXPECT_EQ(other.lParam, 4);
    EXPECT_EQ(result, 7);
}

TEST(VistaOrLaterSpecific, ClientAreaCoversTheSizingFrameSaveOnePixelAndTwoAtTheTop) {
    VistaOrLaterSpecific service;
    // Expected client rectangle grows by frame on the left, right and bottom and by frame - 1 at
    // the top; with SM_CXFRAME 4, {10,20,110,220} becomes {7,18,113,223}.
    const int frame = GetSystemMetrics(SM_CXFRAME) - 1;
    NCCALCSIZE_PARAMS params = {};
    params.rgrc[0] = {10, 20, 110, 220};
    WindowMessage calc{nullptr, WM_NCCALCSIZE, TRUE, reinterpret_cast<LPARAM>(&params)};
    LRESULT result = 0;
    service.PostProcessMessage(calc, result);
    EXPECT_TRUE(params.rgrc[0] == (RECT{10 - frame, 20 - frame + 1, 110 + frame, 220 + frame}));
    EXPECT_EQ(result, 0);

    // With wParam 0, lParam points at a single rectangle, which stays as it is.
    RECT single = {10, 20, 110, 220};
    // With wParam FALSE, lParam is a bare RECT, not NCCALCSIZE_PARAMS.
    WindowMessage plain{nullptr, WM_NCCALCSIZE, FALSE, reinterpret_cast<LPARAM>(&single)};
    service.PostProcessMessage(plain, result);
    EXPECT_TRUE(single == (RECT{10, 20, 110, 220}));
}

TEST(OsSpecific, DropEffectIsTheLinkEffect) {
    VistaOrLaterSpecific vista;
    // Both an empty offer and copy-or-move come out as the link effect alone.
    for (const DWORD offered : {DWORD(DROPEFFECT_NONE), DWORD(DROPEFFECT_COPY | DROPEFFECT_MOVE)}) {
        DWORD effect = offered;
        vista.AdjustDropEffect(effect);
        EXPECT_EQ(effect, DWORD(DROPEFFECT_LINK));
    }
}

// With a null service each message reaches the default handling exactly once, with lParam as sent,
// and its result is returned as is; the NCCALCSIZE rectangle is left alone.
TEST(OsSpecific, WithoutAServiceEveryMessageGoesToTheDefaultHandlingUntouched) {
    TestWindow window({100, 100, 500, 400});
    NCCALCSIZE_PARAMS params = {};
    params.rgrc[0] = {1, 2, 3, 4};
    const WindowMessage messages[] = {
        {window.Handle(), WM_NCHITTEST, 0, MAKELPARAM(494, 394)},
        {window.Handle(), WM_NCPAINT, 1, 0},
        {window.Handle(), WM_NCACTIVATE, 0, 0},
        {window.Handle(), WM_NCCALCSIZE, TRUE, reinterpret_cast<LPARAM>(&params)},
    };
    for (const WindowMessage& original : messages) {
        WindowMessage message = original;
        std::vector<UINT> seen;
        const LRESULT result = DispatchThroughOsSpecific(nullptr, message, [&](const WindowMessage& m) {
            seen.push_back(m.message);
            EXPECT_EQ(m.lParam, original.lParam);
            return LRESULT(42);
        });
        EXPECT_EQ(result, 42);
        EXPECT_EQ(seen, std::vector<UINT>{original.message});
    }
    EXPECT_TRUE(params.rgrc[0] == (RECT{1, 2, 3, 4}));
}

TEST(OsSpecific, VistaDispatchFinishesHandledMessagesAndAdjustsAfterTheDefaultHandling) {
    VistaOrLaterSpecific vista;
    TestWindow window({100, 100, 500, 400});
    int defaultCalls = 0;
    const auto defaultHandling = [&](const WindowMessage& m) {
        ++defaultCalls;
        // TRUE comes back only for an activation whose lParam is already -1, so the TRUE checked
        // below proves the service rewrote lParam before the default handling ran.
        return m.message == WM_NCACTIVATE && m.lParam == -1 ? LRESULT(TRUE) : LRESULT(HTCLIENT);
    };

    // (300,394) lies in the bottom band, so it is answered without the default; the paint message
    // is claimed too, leaving defaultCalls at 0.
    WindowMessage hit{window.Handle(), WM_NCHITTEST, 0, MAKELPARAM(300, 394)};
    EXPECT_EQ(DispatchThroughOsSpecific(&vista, hit, defaultHandling), HTBOTTOM);
    WindowMessage paint{window.Handle(), WM_NCPAINT, 1, 0};
    DispatchThroughOsSpecific(&vista, paint, defaultHandling);
    EXPECT_EQ(defaultCalls, 0);

    // An interior point is not handled, so the default handling's HTCLIENT comes through.
    WindowMessage inside{window.Handle(), WM_NCHITTEST, 0, MAKELPARAM(300, 200)};
    EXPECT_EQ(DispatchThroughOsSpecific(&vista, inside, defaultHandling), HTCLIENT);
    WindowMessage activate{window.Handle(), WM_NCACTIVATE, 0, 0};
    EXPECT_EQ(DispatchThroughOsSpecific(&vista, activate, defaultHandling), TRUE) << "the default saw lParam -1";
    EXPECT_EQ(defaultCalls, 2);

    NCCALCSIZE_PARAMS params = {};
    params.rgrc[0] = {100, 100, 500, 400};
    WindowMessage calc{window.Handle(), WM_NCCALCSIZE, TRUE, reinterpret_cast<LPARAM>(&params)};
    // The default handling shrinks the rectangle first; post-processing then widens the shrunk
    // result, which shows the adjustment runs after it.
    DispatchThroughOsSpecific(&vista, calc, [&](const WindowMessage&) {
        params.rgrc[0] = {104, 104, 496, 396}; // the default handling takes the frame off
        return LRESULT(0);
    });
    const int frame = GetSystemMetrics(SM_CXFRAME) - 1;
    // With SM_CXFRAME 4 this is {101,102,499,399}.
    EXPECT_TRUE(params.rgrc[0] == (RECT{104 - frame, 104 - frame + 1, 496 + frame, 396 + frame}));
}

// Only NT platform ids with major version 6 or more pick the service; a Windows 9x platform id
// gives null even at 6.0.
TEST(ChooseOsSpecific, PicksTheServiceForNtSixAndLaterOnly) {
    struct Case {
        std::uint32_t platform, major, minor;
        bool service;
    };
    const Case cases[] = {
        {VER_PLATFORM_WIN32_NT, 6, 0, true},        {VER_PLATFORM_WIN32_NT, 6, 1, true},
        {VER_PLATFORM_WIN32_NT, 10, 0, true},       {VER_PLATFORM_WIN32_NT, 5, 1, false},
        {VER_PLATFORM_WIN32_WINDOWS, 4, 90, false}, {VER_PLATFORM_WIN32_WINDOWS, 6, 0, false},
    };
    VistaOrLaterSpecific vista;
    for (const Case& c : cases) {
        Tessel::Common::OsVersion version;
        version.platformId = c.platform;
        version.major = c.major;
        version.minor = c.minor;
        // The result must be the address of the very object passed in, not a copy.
        EXPECT_EQ(ChooseOsSpecific(version, vista), c.service ? &vista : nullptr)
            << c.platform << " " << c.major << "." << c.minor;
    }
}
