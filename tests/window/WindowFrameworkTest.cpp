/*
 * Checks the window framework against a fixed binary contract and against real Win32 windows.
 * Static asserts pin the 32-bit offsets of the members that scenario modules read, and slotOf pins
 * each virtual method to its table slot. RecordingWindow logs which handler each sent or posted
 * message reaches, so the tests can check message routing, creation and destruction order,
 * painting, and closing. Other tests cover text and character conversion through the game's code
 * page, cursors, the caret, dropped files and the tick timer. Several tests change the
 * process-wide text code page and put it back at their end.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include <mmsystem.h>
#include <shellapi.h>
#include <shlobj.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "foundation/Diagnostic.h"
#include "foundation/FCXList.h"
#include "foundation/TextCodePage.h"
#include "support/ContractLayout.h"
#include "support/MessageBoxRecorder.h"
#include "support/TestFiles_win32.h"
#include "support/WindowTestSupport_win32.h"
#include "window/FCCaret.h"
#include "window/FCChildWindow.h"
#include "window/FCCursor.h"
#include "window/FCDropFiles.h"
#include "window/FCTickTimer.h"
#include "window/FCWindow.h"

// Scenario modules read the members of the window classes directly: their
// 32-bit offsets and sizes are checked as this file compiles.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
LUMIVEX_MEMBER_AT(FCVWin, handle, 4);
LUMIVEX_MEMBER_AT(FCVWin, name, 8);
// FCVWin takes 20 bytes, which is why FCWindow's first own member, parent, sits at offset 20.
LUMIVEX_SIZE_IS(FCVWin, 20);
LUMIVEX_MEMBER_AT(FCWindow, parent, 20);
LUMIVEX_MEMBER_AT(FCWindow, cursor, 40);
LUMIVEX_MEMBER_AT(FCWindow, cursorName, 52);
LUMIVEX_MEMBER_AT(FCWindow, reserved, 64);
LUMIVEX_SIZE_IS(FCWindow, 68);
// Restates that the pinned members keep this order in memory, both the base-class members and
// those FCWindow adds.
static_assert(ascending({ offsetof(FCWindow, handle), offsetof(FCWindow, name), offsetof(FCWindow, parent),
    offsetof(FCWindow, cursor), offsetof(FCWindow, cursorName), offsetof(FCWindow, reserved) }));
LUMIVEX_MEMBER_AT(FCChildWindow, childRect, 68);
// 88 - 68 leaves 20 bytes for childRect: four 32-bit coordinates plus the table pointer.
LUMIVEX_SIZE_IS(FCChildWindow, 88); // FCRect carries its own table pointer
// childRect starts exactly where FCWindow ends, so no padding separates the base from the child's
// own data.
static_assert(offsetof(FCChildWindow, childRect) == sizeof(FCWindow));
LUMIVEX_MEMBER_AT(FCCursor, fromFile, 4);
LUMIVEX_MEMBER_AT(FCCursor, handle, 8);
LUMIVEX_SIZE_IS(FCCursor, 12);
LUMIVEX_MEMBER_AT(FCCaret, owner, 4);
LUMIVEX_MEMBER_AT(FCCaret, width, 8);
LUMIVEX_MEMBER_AT(FCCaret, height, 12);
LUMIVEX_MEMBER_AT(FCCaret, savedBlinkTime, 16);
LUMIVEX_MEMBER_AT(FCCaret, position, 20);
// 32 - 20 leaves 12 bytes for position: two coordinates plus the table pointer.
LUMIVEX_SIZE_IS(FCCaret, 32); // so does FCPoint
static_assert(ascending({ offsetof(FCCaret, owner), offsetof(FCCaret, width), offsetof(FCCaret, height),
    offsetof(FCCaret, savedBlinkTime), offsetof(FCCaret, position) }));
LUMIVEX_MEMBER_AT(FCDropFiles, drop, 4);
LUMIVEX_MEMBER_AT(FCDropFiles, count, 8);
LUMIVEX_MEMBER_AT(FCDropFiles, nextIndex, 12);
// fileName runs for 300 bytes, from offset 16 up to x at 316.
LUMIVEX_MEMBER_AT(FCDropFiles, fileName, 16);
LUMIVEX_MEMBER_AT(FCDropFiles, x, 316);
LUMIVEX_MEMBER_AT(FCDropFiles, y, 320);
LUMIVEX_SIZE_IS(FCDropFiles, 324);
static_assert(ascending({ offsetof(FCDropFiles, drop), offsetof(FCDropFiles, count), offsetof(FCDropFiles, nextIndex),
    offsetof(FCDropFiles, fileName), offsetof(FCDropFiles, x), offsetof(FCDropFiles, y) }));
// The tick timer keeps two tick counts, start and last; the timer tests read last directly.
LUMIVEX_MEMBER_AT(FCTickTimer, start, 4);
LUMIVEX_MEMBER_AT(FCTickTimer, last, 8);
LUMIVEX_SIZE_IS(FCTickTimer, 12);
#pragma GCC diagnostic pop

namespace {

// The per-message handlers of slots 45 to 97 with their messages.
#define LUMIVEX_PER_MESSAGE_SLOTS(X)                                                                                   \
    X(onTimer, WM_TIMER, 45)                                                                                           \
    X(onQueryEndSession, WM_QUERYENDSESSION, 46)                                                                       \
    X(onEndSession, WM_ENDSESSION, 47)                                                                                 \
    X(onCommand, WM_COMMAND, 48)                                                                                       \
    X(onNotify, WM_NOTIFY, 49)                                                                                         \
    X(onParentNotify, WM_PARENTNOTIFY, 50)                                                                             \
    X(onSysCommand, WM_SYSCOMMAND, 51)                                                                                 \
    X(onDisplayChange, WM_DISPLAYCHANGE, 52)                                                                           \
    X(onLButtonDblClk, WM_LBUTTONDBLCLK, 53)                                                                           \
    X(onLButtonDown, WM_LBUTTONDOWN, 54)                                                                               \
    X(onLButtonUp, WM_LBUTTONUP, 55)                                                                                   \
    X(onRButtonDblClk, WM_RBUTTONDBLCLK, 56)                                                                           \
    X(onRButtonDown, WM_RBUTTONDOWN, 57)                                                                               \
    X(onRButtonUp, WM_RBUTTONUP, 58)                                                                                   \
    X(onMButtonDown, WM_MBUTTONDOWN, 59)                                                                               \
    X(onMButtonUp, WM_MBUTTONUP, 60)                                                                                   \
    X(onMouseMove, WM_MOUSEMOVE, 61)                                                                                   \
    X(onDropFiles, WM_DROPFILES, 62)                                                                                   \
    X(onSetCursor, WM_SETCURSOR, 63)                                                                                   \
    X(onChar, WM_CHAR, 64)                                                                                             \
    X(onKeyDown, WM_KEYDOWN, 65)                                                                                       \
    X(onKeyUp, WM_KEYUP, 66)                                                                                           \
    X(onSysChar, WM_SYSCHAR, 67)                                                                                       \
    X(onSysKeyDown, WM_SYSKEYDOWN, 68)                                                                                 \
    X(onSysKeyUp, WM_SYSKEYUP, 69)                                                                                     \
    X(onQueryOpen, WM_QUERYOPEN, 70)                                                                                   \
    X(onSize, WM_SIZE, 71)                                                                                             \
    X(onSizing, WM_SIZING, 72)                                                                                         \
    X(onGetMinMaxInfo, WM_GETMINMAXINFO, 73)                                                                           \
    X(onMove, WM_MOVE, 74)                                                                                             \
    X(onMoving, WM_MOVING, 75)                                                                                         \
    X(onWindowPosChanged, WM_WINDOWPOSCHANGED, 76)                                                                     \
    X(onWindowPosChanging, WM_WINDOWPOSCHANGING, 77)                                                                   \
    X(onEnterSizeMove, WM_ENTERSIZEMOVE, 78)                                                                           \
    X(onExitSizeMove, WM_EXITSIZEMOVE, 79)                                                                             \
    X(onInitMenuPopup, WM_INITMENUPOPUP, 80)                                                                           \
    X(onContextMenu, WM_CONTEXTMENU, 81)                                                                               \
    X(onActivateApp, WM_ACTIVATEAPP, 82)                                                                               \
    X(onActivate, WM_ACTIVATE, 83)                                                                                     \
    X(onSetFocus, WM_SETFOCUS, 84)                                                                                     \
    X(onKillFocus, WM_KILLFOCUS, 85)                                                                                   \
    X(onHScroll, WM_HSCROLL, 86)                                                                                       \
    X(onVScroll, WM_VSCROLL, 87)                                                                                       \
    X(onPaletteChanged, WM_PALETTECHANGED, 88)                                                                         \
    X(onQueryNewPalette, WM_QUERYNEWPALETTE, 89)                                                                       \
    X(onSysColorChange, WM_SYSCOLORCHANGE, 90)                                                                         \
    X(onNcActivate, WM_NCACTIVATE, 91)                                                                                 \
    X(onNcHitTest, WM_NCHITTEST, 92)                                                                                   \
    X(onImeChar, WM_IME_CHAR, 93)                                                                                      \
    X(onCopyData, WM_COPYDATA, 94)                                                                                     \
    X(onMciNotify, MM_MCINOTIFY, 95)                                                                                   \
    X(onEraseBkgnd, WM_ERASEBKGND, 96)                                                                                 \
    X(onDeviceChange, WM_DEVICECHANGE, 97)

// A window that writes down every handler call while recording is on.
// Moves the pointer to the screen's far corner, away from the test windows,
// and lets the messages its move caused arrive: an earlier test (a real
// click) may have left it over the place where the next window opens.
void keepPointerAway()
{
    SetCursorPos(GetSystemMetrics(SM_CXSCREEN) - 1, GetSystemMetrics(SM_CYSCREEN) - 1);
    // Five 20 ms pauses, each followed by a pump, give the messages caused by the move about 100
    // ms to be delivered before recording starts.
    for (int i = 0; i < 5; ++i) {
        Sleep(20);
        pumpMessages();
    }
}

// While recording, each per-message slot returns 100 plus its slot number, so a test can tell from
// SendMessage's result alone which slot ran. With recording off, the slots defer to FCWindow's own
// handlers.
class RecordingWindow : public FCWindow {
public:
    // One entry per noted call: the handler's name, the message it was noted under, and the wParam
    // it received.
    struct Call {
        std::string slot;
        uint32_t message;
        FCWParam wParam;
    };

    // With no parent the window is top-level; a parent handle gives it a parent, as the close test
    // uses.
    explicit RecordingWindow(FCWindowHandle parentWindow = nullptr)
        : FCWindow(parentWindow)
    {
    }
    // Recording is switched off so note stops pushing into calls during teardown, before the
    // members are destroyed.
    ~RecordingWindow() override { recording = false; }

    // The class name also becomes the window title, as the creation test reads back.
    const char* className() override { return "LumivexRecordingWindow"; }
    uint32_t style() override { return WS_OVERLAPPEDWINDOW; }
    int32_t initialWidth() override { return 320; }
    int32_t initialHeight() override { return 240; }
    // A non-zero value makes create() show the window, which the creation test checks with
    // IsWindowVisible.
    int32_t showOnCreate() override { return 1; }

    // The returned allowClose decides the close: 0 keeps the window alive, 1 lets it be destroyed.
    int32_t onClose() override
    {
        note("onClose", WM_CLOSE, 0);
        return allowClose;
    }
    FCLResult defaultProc(uint32_t message, FCWParam wParam, FCLParam lParam) override
    {
        // Only registered messages (0xC000 and above) are noted here, so the default handling of
        // ordinary messages does not flood the log.
        if (message >= 0xC000)
            note("defaultProc", message, wParam);
        return FCWindow::defaultProc(message, wParam, lParam);
    }
    void onBeginPaint() override { note("onBeginPaint", WM_PAINT, 0); }
    // A null paint structure is recorded under its own name, so a test expecting "onPaint" fails
    // if none was given.
    void onPaint(tagPAINTSTRUCT* paint) override { note(paint ? "onPaint" : "onPaint(null)", WM_PAINT, 0); }
    void onEndPaint() override { note("onEndPaint", WM_PAINT, 0); }
    FCLResult onUserMessage(uint32_t message, FCWParam wParam, FCLParam) override
    {
        note("onUserMessage", message, wParam);
        // 77 and 78 are distinct results, so the range tests can tell onUserMessage from
        // onAppMessage by the value SendMessage returns.
        return 77;
    }
    FCLResult onAppMessage(uint32_t message, FCWParam wParam, FCLParam) override
    {
        note("onAppMessage", message, wParam);
        return 78;
    }
    FCLResult onDestroy(FCWParam wParam, FCLParam lParam) override
    {
        // The handle is captured before the base onDestroy runs, because the close test shows the
        // handle member is null once destruction ends.
        handleAtDestroy = handle;
        note("onDestroy", WM_DESTROY, 0);
        return FCWindow::onDestroy(wParam, lParam);
    }
    FCLResult onCreate(FCWindowHandle window, tagCREATESTRUCTW* create) override
    {
        // onCreate receives the new handle as its argument, while the handle member may still be
        // unset; both are kept for the creation test.
        createArgument = window;
        handleAtCreate = handle;
        createStructGiven = create != nullptr;
        return 0;
    }
    void onCreated() override { ++createdCalls; }

// Expands to one override per slot: it passes through while not recording, otherwise it notes the
// call and returns 100 + number.
#define LUMIVEX_RECORD_SLOT(slot, message, number)                                                                     \
    FCLResult slot(FCWParam wParam, FCLParam lParam) override                                                          \
    {                                                                                                                  \
        if (!recording)                                                                                                \
            return FCWindow::slot(wParam, lParam);                                                                     \
        note(#slot, message, wParam);                                                                                  \
        return 100 + number;                                                                                           \
    }
    LUMIVEX_PER_MESSAGE_SLOTS(LUMIVEX_RECORD_SLOT)
#undef LUMIVEX_RECORD_SLOT

    void note(const char* slot, uint32_t message, FCWParam wParam)
    {
        // Calls made while recording is off leave no trace, so messages from creation and setup
        // never enter the log.
        if (recording)
            calls.push_back({ slot, message, wParam });
    }

    // Only the names are returned, so tests can compare whole sequences with a vector literal.
    std::vector<std::string> slots() const
    {
        std::vector<std::string> names;
        for (const Call& call : calls)
            names.push_back(call.slot);
        return names;
    }

    bool recording = false;
    int32_t allowClose = 1;
    std::vector<Call> calls;
    FCWindowHandle createArgument = nullptr;
    // The value starts at 1, not null, so a null read after creation proves onCreate really saw an
    // unset member.
    FCWindowHandle handleAtCreate = reinterpret_cast<FCWindowHandle>(1);
    FCWindowHandle handleAtDestroy = nullptr;
    bool createStructGiven = false;
    int createdCalls = 0;
};

HWND hwndOf(const FCVWin& window)
{
    // FCVWin stores the handle in its own type, so tests cast it back for direct Win32 calls.
    return reinterpret_cast<HWND>(window.handle);
}

} // namespace

TEST(WindowFramework, SlotsLieInTheirContractOrder)
{
    using Rect5 = int32_t (FCVWin::*)(int32_t, int32_t, int32_t, int32_t, int32_t);
    using RectPointer = int32_t (FCVWin::*)(const tagRECT*, int32_t);
    // slotOf gives a virtual method's index in the table; kind sits at 1, which places resize,
    // redraw, update and invalidate at 2 to 7.
    EXPECT_EQ(slotOf(&FCVWin::kind), 1);
    EXPECT_EQ(slotOf(&FCVWin::resize), 2);
    // redraw and invalidate are overloaded, so the casts pick the five-integer form (slots 3 and
    // 6) and the rectangle-pointer form (slots 4 and 7).
    EXPECT_EQ(slotOf(static_cast<Rect5>(&FCVWin::redraw)), 3);
    EXPECT_EQ(slotOf(static_cast<RectPointer>(&FCVWin::redraw)), 4);
    EXPECT_EQ(slotOf(&FCVWin::update), 5);
    EXPECT_EQ(slotOf(static_cast<Rect5>(&FCVWin::invalidate)), 6);
    EXPECT_EQ(slotOf(static_cast<RectPointer>(&FCVWin::invalidate)), 7);
    struct Expected {
        int slot;
        int expected;
    };
    // Only the listed slots are pinned; the numbers between them, such as 15 to 21, are not
    // checked here.
    const Expected window[] = { { slotOf(&FCWindow::createWithClass), 8 }, { slotOf(&FCWindow::create), 9 },
        { slotOf(&FCWindow::createEx), 10 }, { slotOf(&FCWindow::adoptCursor), 11 },
        { slotOf(&FCWindow::selectCursor), 12 }, { slotOf(&FCWindow::windowProc), 13 },
        { slotOf(&FCWindow::classStyle), 14 }, { slotOf(&FCWindow::classSmallIcon), 22 },
        { slotOf(&FCWindow::windowTitle), 24 }, { slotOf(&FCWindow::parentHandle), 30 },
        { slotOf(&FCWindow::loadMenuByName), 32 }, { slotOf(&FCWindow::onCreated), 35 },
        { slotOf(&FCWindow::onClose), 36 }, { slotOf(&FCWindow::defaultProc), 37 }, { slotOf(&FCWindow::onPaint), 39 },
        { slotOf(&FCWindow::onUserMessage), 41 }, { slotOf(&FCWindow::onAppMessage), 42 },
        { slotOf(&FCWindow::onDestroy), 43 }, { slotOf(&FCWindow::onCreate), 44 },
#define LUMIVEX_EXPECT_SLOT(slot, message, number) { slotOf(&FCWindow::slot), number },
        LUMIVEX_PER_MESSAGE_SLOTS(LUMIVEX_EXPECT_SLOT)
#undef LUMIVEX_EXPECT_SLOT
    };
    // Each pair is checked on its own, so one failure names the exact slot out of place.
    for (const Expected& each : window)
        EXPECT_EQ(each.slot, each.expected);
}

TEST(WindowFramework, KindsAndChildGeometry)
{
    FCVWin plain;
    FCWindow window;
    // kind() tells the classes apart: 1 for FCVWin, 2 for FCWindow, and 4 for FCChildWindow below.
    EXPECT_EQ(plain.kind(), 1);
    EXPECT_EQ(window.kind(), 2);

    RecordingWindow parentWindow;
    ASSERT_EQ(parentWindow.create(), 1);
    // A child at (10, 20) in its parent's client area, 100 wide and 50 high.
    FCChildWindow child(parentWindow.handle, 10, 20, 100, 50);
    EXPECT_EQ(child.kind(), 4);
    ASSERT_EQ(child.create(), 1);
    EXPECT_EQ(GetParent(hwndOf(child)), hwndOf(parentWindow));
    EXPECT_TRUE(GetWindowLongW(hwndOf(child), GWL_STYLE) & WS_CHILD);
    RECT placed;
    GetWindowRect(hwndOf(child), &placed);
    // The window rectangle is in screen coordinates; mapping both corners into the parent's client
    // space lets it be compared with the constructor's values.
    MapWindowPoints(nullptr, hwndOf(parentWindow), reinterpret_cast<POINT*>(&placed), 2);
    EXPECT_EQ(placed.left, 10);
    EXPECT_EQ(placed.top, 20);
    EXPECT_EQ(placed.right - placed.left, 100);
    EXPECT_EQ(placed.bottom - placed.top, 50);
    // The child's class is registered with redraw on either size change and with double-click
    // messages.
    EXPECT_EQ(GetClassLongW(hwndOf(child), GCL_STYLE), static_cast<DWORD>(CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS));
}

TEST(WindowFramework, CreationAsksTheObjectAndBindsIt)
{
    RecordingWindow window;
    EXPECT_EQ(window.handle, nullptr);
    ASSERT_EQ(window.create(), 1);
    EXPECT_TRUE(IsWindow(hwndOf(window)));
    // onCreate ran before the member was set and got the handle as argument.
    EXPECT_EQ(window.handleAtCreate, nullptr);
    // The argument equals the handle the member holds after creation, so the same window was
    // passed in.
    EXPECT_EQ(window.createArgument, window.handle);
    EXPECT_TRUE(window.createStructGiven);
    EXPECT_EQ(window.createdCalls, 1);
    EXPECT_TRUE(IsWindowVisible(hwndOf(window)));
    wchar_t title[64] = {};
    GetWindowTextW(hwndOf(window), title, 64);
    EXPECT_STREQ(title, L"LumivexRecordingWindow");

    // A live window is never made twice.
    FCWindowHandle first = window.handle;
    // Both creation paths return 0 on a live window and leave the handle and the onCreated count
    // unchanged.
    EXPECT_EQ(window.create(), 0);
    EXPECT_EQ(window.createEx(), 0);
    EXPECT_EQ(window.handle, first);
    EXPECT_EQ(window.createdCalls, 1);

    // The class is registered by now: a second object makes its window from it.
    RecordingWindow second;
    // A second creation of the same class succeeds, so registering it twice does not get in the
    // way.
    ASSERT_EQ(second.createEx(), 1);
    EXPECT_NE(second.handle, first);
    EXPECT_EQ(second.createdCalls, 1);
    wchar_t secondClass[64] = {};
    GetClassNameW(hwndOf(second), secondClass, 64);
    EXPECT_STREQ(secondClass, L"LumivexRecordingWindow");
}

TEST(WindowFramework, MessageRangesReachTheirSlots)
{
    RecordingWindow window;
    ASSERT_EQ(window.create(), 1);
    // The pointer is moved away so no mouse message lands in calls and breaks the
    // one-call-per-message check.
    keepPointerAway();
    window.recording = true;
    UINT registered = RegisterWindowMessageW(L"LumivexTestRegisteredMessage");
    // Registered message numbers start at 0xC000, above the application range that ends at 0xBFFF.
    ASSERT_GE(registered, 0xC000u);

    struct Case {
        UINT message;
        const char* slot;
        LRESULT result;
    };
    // 0x04C8 and WM_USER + 0x0100 are other classes' private numbers, yet
    // every number of the user range goes to onUserMessage.
    const Case cases[] = {
        { 0x0400, "onUserMessage", 77 },
        { 0x04C8, "onUserMessage", 77 },
        { 0x0500, "onUserMessage", 77 },
        { 0x7FFF, "onUserMessage", 77 },
        { 0x8000, "onAppMessage", 78 },
        { 0x8006, "onAppMessage", 78 },
        { 0xBFFF, "onAppMessage", 78 },
        { registered, "defaultProc", 0 },
    };
    // The cases cover both ends of each range: 0x0400 to 0x7FFF goes to onUserMessage, 0x8000 to
    // 0xBFFF goes to onAppMessage, and registered messages go to defaultProc, whose result here is
    // 0.
    for (const Case& each : cases) {
        window.calls.clear();
        LRESULT result = SendMessageW(hwndOf(window), each.message, 5, 6);
        // Exactly one call, so a message neither reaches two slots nor both a slot and
        // defaultProc.
        ASSERT_EQ(window.calls.size(), 1u) << std::hex << each.message;
        EXPECT_EQ(window.calls[0].slot, each.slot) << std::hex << each.message;
        EXPECT_EQ(window.calls[0].message, each.message);
        EXPECT_EQ(result, each.result) << std::hex << each.message;
    }

    // Posted messages go the same way through the thread's queue.
    window.calls.clear();
    // Posted messages pass through the thread's queue and pumpMessages, not a direct call, and
    // must still reach the same slots.
    PostMessageW(hwndOf(window), 0x0401, 9, 0);
    PostMessageW(hwndOf(window), 0x8001, 10, 0);
    pumpMessages();
    ASSERT_EQ(window.slots(), (std::vector<std::string> { "onUserMessage", "onAppMessage" }));
    // The wParam values 9 and 10 show that each call came from its own post, in posting order.
    EXPECT_EQ(window.calls[0].wParam, 9u);
    EXPECT_EQ(window.calls[1].wParam, 10u);
}

TEST(WindowFramework, EachHandledMessageReachesItsOwnSlot)
{
    RecordingWindow window;
    ASSERT_EQ(window.create(), 1);
    window.recording = true;
    struct Case {
        const char* slot;
        UINT message;
        int number;
    };
    const Case cases[] = {
#define LUMIVEX_CASE(slot, message, number) { #slot, message, number },
        LUMIVEX_PER_MESSAGE_SLOTS(LUMIVEX_CASE)
#undef LUMIVEX_CASE
    };
    // The calls are cleared per case, so each message is checked in isolation against the one
    // expected slot.
    for (const Case& each : cases) {
        window.calls.clear();
        // ASCII values, so character messages arrive untranslated.
        LRESULT result = SendMessageW(hwndOf(window), each.message, 'A', 0);
        ASSERT_EQ(window.slots(), std::vector<std::string> { each.slot }) << each.slot;
        EXPECT_EQ(window.calls[0].wParam, static_cast<FCWParam>('A')) << each.slot;
        // For example, WM_TIMER at slot 45 must return 145; any other slot would give a different
        // number.
        EXPECT_EQ(result, 100 + each.number) << each.slot;
    }
}

TEST(WindowFramework, CharactersArriveInTheGamesCodePage)
{
    // The code page is process-wide, so it is saved and restored for the tests that follow.
    unsigned saved = textCodePage();
    setTextCodePage(932);
    RecordingWindow window;
    ASSERT_EQ(window.create(), 1);
    keepPointerAway();
    window.recording = true;

    // HIRAGANA LETTER A is 0x82 0xA0 in code page 932: two character calls,
    // lead byte first, as an ANSI window of that code page gets them.
    SendMessageW(hwndOf(window), WM_CHAR, 0x3042, 0);
    ASSERT_EQ(window.calls.size(), 2u);
    EXPECT_EQ(window.calls[0].wParam, 0x82u);
    EXPECT_EQ(window.calls[1].wParam, 0xA0u);

    window.calls.clear();
    // WM_IME_CHAR delivers the whole character in one call, lead byte high: 0x82 and 0xA0 make
    // 0x82A0.
    SendMessageW(hwndOf(window), WM_IME_CHAR, 0x3042, 0);
    ASSERT_EQ(window.calls.size(), 1u);
    EXPECT_EQ(window.calls[0].wParam, 0x82A0u);

    // A character typed through the window system arrives the same way.
    window.calls.clear();
    // A posted character goes through the message loop and is split the same way, into two calls.
    PostMessageW(hwndOf(window), WM_CHAR, 0x3042, 0);
    pumpMessages();
    EXPECT_EQ(window.calls.size(), 2u);
    setTextCodePage(saved);
}

namespace {

// A window whose default handling records the text it is given.
class TextWindow : public RecordingWindow {
public:
    // Only a non-null lParam is read, since it is taken as a char string.
    FCLResult defaultProc(uint32_t message, FCWParam wParam, FCLParam lParam) override
    {
        if (message == WM_SETTEXT && lParam)
            lastSetText = reinterpret_cast<const char*>(lParam);
        return RecordingWindow::defaultProc(message, wParam, lParam);
    }
    std::string lastSetText;
};

} // namespace

// Text-bearing messages cross between a module and the windows in the
// game's code page, lengths in bytes: a char buffer never gets more bytes
// than it has room for, and handlers see the text as the module has it.
TEST(WindowFramework, TextMessagesCrossInTheGamesCodePage)
{
    const unsigned saved = textCodePage();
    struct Case {
        unsigned codePage;
        const char* text;
        const wchar_t* wide;
        // WM_GETTEXT into 5 and 4 bytes: the bytes copied.
        LRESULT intoFive, intoFour;
    } cases[] = {
        { 932, "\x93\xFA\x96\x7B\x8C\xEA", L"\u65E5\u672C\u8A9E", 4, 2 }, // never half a character
        { 1252, "Cl\xE9ment", L"Cl\u00E9ment", 4, 3 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.codePage);
        setTextCodePage(c.codePage);
        TextWindow window;
        ASSERT_EQ(window.create(), 1);
        wchar_t title[32] = {};

        // The window's own wide title must equal the converted text, while the handler sees the
        // bytes as sent.
        EXPECT_EQ(window.sendMessage(WM_SETTEXT, 0, reinterpret_cast<FCLParam>(c.text)), TRUE);
        GetWindowTextW(hwndOf(window), title, 32);
        EXPECT_STREQ(title, c.wide);
        EXPECT_EQ(window.lastSetText, c.text);
        // The length is in bytes of the code page, the strlen of the module's text, not in wide
        // characters.
        EXPECT_EQ(window.sendMessage(WM_GETTEXTLENGTH, 0, 0), static_cast<FCLResult>(std::strlen(c.text)));

        for (auto [room, copied] : { std::pair<FCWParam, LRESULT> { 5, c.intoFive }, { 4, c.intoFour } }) {
            char guarded[32];
            // 0x7E fills the buffer, so any byte written past the room shows up as a change.
            std::memset(guarded, 0x7E, sizeof guarded);
            EXPECT_EQ(window.sendMessage(WM_GETTEXT, room, reinterpret_cast<FCLParam>(guarded)), copied);
            // std::string(guarded) stops at the first zero, so this checks both the copied bytes
            // and that a terminator follows them.
            EXPECT_EQ(std::string(guarded), std::string(c.text, static_cast<size_t>(copied)));
            // Every byte from the room's end onward must still hold the guard value.
            for (size_t i = room; i < sizeof guarded; ++i)
                ASSERT_EQ(guarded[i], 0x7E) << "byte " << i << " past the room of " << room;
        }

        // Wide text from the system reaches handlers in the code page, and
        // is kept as it came when they hand it on unchanged; read back
        // through the handlers it is what the code page holds of it.
        window.lastSetText.clear();
        // Wide text set by the system reaches the handler as code-page bytes; 1252 cannot hold
        // this character, so it arrives as "?".
        SetWindowTextW(hwndOf(window), L"\u3042");
        EXPECT_EQ(window.lastSetText, c.codePage == 932 ? "\x82\xA0" : "?");
        GetWindowTextW(hwndOf(window), title, 32);
        EXPECT_STREQ(title, c.codePage == 932 ? L"\u3042" : L"?");
        // Calling defaultProc directly with narrow text sets the title; a read with room 3 returns
        // 2 wide characters plus the terminator.
        window.defaultProc(WM_SETTEXT, 0, reinterpret_cast<FCLParam>(c.text));
        EXPECT_EQ(GetWindowTextW(hwndOf(window), title, 3), 2);
        EXPECT_EQ(std::wstring(title), std::wstring(c.wide, 2));
    }
    setTextCodePage(saved);
}

// The system asks for the text with the room of its caller's buffer, which
// may be claimed far larger than the text: the answer is the text, whatever
// the room (the caller's buffer holds the text and its terminator).
TEST(WindowFramework, TextIsReadWhateverRoomTheCallerClaims)
{
    TextWindow window;
    ASSERT_EQ(window.create(), 1);
    ASSERT_EQ(window.sendMessage(WM_SETTEXT, 0, reinterpret_cast<FCLParam>("Lumivex")), TRUE);
    // 8 fits "Lumivex" and its terminator exactly; the rest claim ever larger rooms, up to the top
    // bit and the largest WPARAM value.
    std::vector<WPARAM> rooms { 8, 1000, WPARAM(1) << (8 * sizeof(WPARAM) - 1), ~WPARAM(0) / 2, ~WPARAM(0) };
    // Under 64 bits twice this room is a real allocation of 4 GB.
    if (sizeof(WPARAM) == 4)
        rooms.push_back(0x7FFFFFFF);
    for (WPARAM room : rooms) {
        SCOPED_TRACE(room);
        wchar_t title[32];
        std::fill(std::begin(title), std::end(title), L'~');
        // Whatever the room, the reply is the 7 characters of the text.
        EXPECT_EQ(SendMessageW(hwndOf(window), WM_GETTEXT, room, reinterpret_cast<LPARAM>(title)), 7);
        EXPECT_STREQ(title, L"Lumivex");
        // Index 7 holds the terminator, so index 8 must still be the fill, showing that nothing
        // past the text was written.
        EXPECT_EQ(title[8], L'~');
    }
}

TEST(WindowFramework, PaintRunsOnlyWithAnUpdateRegion)
{
    RecordingWindow window;
    ASSERT_EQ(window.create(), 1);
    // The first paint after creation is consumed here, so it is not recorded.
    pumpMessages();
    window.recording = true;

    // With the update region emptied, a WM_PAINT sent directly must call none of the paint
    // handlers.
    ValidateRect(hwndOf(window), nullptr);
    SendMessageW(hwndOf(window), WM_PAINT, 0, 0);
    EXPECT_TRUE(window.calls.empty());

    // update() paints at once, so the three handlers are already logged, in begin, paint, end
    // order, when it returns.
    EXPECT_EQ(window.invalidate(0, 0, 10, 10, 0), 1);
    EXPECT_EQ(window.update(), 1);
    EXPECT_EQ(window.slots(), (std::vector<std::string> { "onBeginPaint", "onPaint", "onEndPaint" }));

    // redraw is invalidate and update in one.
    window.calls.clear();
    RECT area = { 5, 5, 50, 50 };
    EXPECT_EQ(window.redraw(&area, 0), 1);
    EXPECT_EQ(window.slots(), (std::vector<std::string> { "onBeginPaint", "onPaint", "onEndPaint" }));
}

TEST(WindowFramework, CloseAsksOnCloseAndDestroyClearsTheHandles)
{
    RecordingWindow parentWindow;
    ASSERT_EQ(parentWindow.create(), 1);
    // This window has a parent, so destroying it must also clear parent.handle, as checked at the
    // end.
    RecordingWindow window(parentWindow.handle);
    ASSERT_EQ(window.create(), 1);
    HWND hwnd = hwndOf(window);
    window.recording = true;

    window.allowClose = 0;
    // When onClose returns 0, the close is refused: SendMessage returns 0 and the window stays.
    EXPECT_EQ(SendMessageW(hwnd, WM_CLOSE, 0, 0), 0);
    EXPECT_TRUE(IsWindow(hwnd));
    EXPECT_EQ(window.slots(), std::vector<std::string> { "onClose" });

    window.calls.clear();
    window.allowClose = 1;
    SendMessageW(hwnd, WM_CLOSE, 0, 0);
    EXPECT_FALSE(IsWindow(hwnd));
    // Activation moves away in between; the close comes first, the destroy last.
    std::vector<std::string> slots = window.slots();
    ASSERT_GE(slots.size(), 2u);
    EXPECT_EQ(slots.front(), "onClose");
    EXPECT_EQ(slots.back(), "onDestroy");
    // During onDestroy the handle still named the window being destroyed.
    EXPECT_EQ(window.handleAtDestroy, reinterpret_cast<FCWindowHandle>(hwnd));
    EXPECT_EQ(window.handle, nullptr);
    EXPECT_EQ(window.parent.handle, nullptr);
}

TEST(WindowFramework, OperationsOnAGoneWindowDoNothing)
{
    RecordingWindow window;
    ASSERT_EQ(window.create(), 1);
    HWND hwnd = hwndOf(window);
    // The window is destroyed behind the object's back; the object still notices and clears its
    // handle.
    DestroyWindow(hwnd);
    EXPECT_EQ(window.handle, nullptr);
    // Every operation returns 0 once the handle is gone, rather than acting on a dead window.
    EXPECT_EQ(window.resize(100, 100, 1), 0);
    EXPECT_EQ(window.invalidate(nullptr, 1), 0);
    EXPECT_EQ(window.invalidate(0, 0, 1, 1, 1), 0);
    EXPECT_EQ(window.redraw(0, 0, 1, 1, 1), 0);
    EXPECT_EQ(window.update(), 0);
    EXPECT_EQ(window.show(SW_SHOW), 0);
    EXPECT_EQ(window.sendMessage(0x0400, 0, 0), 0);
    EXPECT_EQ(window.postMessage(0x0400, 0, 0), 0);
    EXPECT_EQ(window.postToParent(0x0400, 0, 0), 0);
    RECT client;
    EXPECT_EQ(window.clientRect(&client), 0);

    // A handle that is stale, not null, is checked too.
    FCVWin stale(reinterpret_cast<FCWindowHandle>(hwnd));
    EXPECT_EQ(stale.update(), 0);
    EXPECT_EQ(stale.sendMessage(0x0400, 0, 0), 0);
}

TEST(WindowFramework, LiveWindowOperations)
{
    RecordingWindow parentWindow;
    ASSERT_EQ(parentWindow.create(), 1);
    FCChildWindow child(parentWindow.handle, 30, 40, 100, 80);
    ASSERT_EQ(child.create(), 1);

    // resize keeps the top-left corner, as the mapped rectangle below shows.
    EXPECT_EQ(child.resize(60, 70, 1), 1);
    RECT placed;
    GetWindowRect(hwndOf(child), &placed);
    MapWindowPoints(nullptr, hwndOf(parentWindow), reinterpret_cast<POINT*>(&placed), 2);
    // The new size at the old place.
    EXPECT_EQ(placed.left, 30);
    EXPECT_EQ(placed.top, 40);
    EXPECT_EQ(placed.right - placed.left, 60);
    EXPECT_EQ(placed.bottom - placed.top, 70);

    RECT client;
    EXPECT_EQ(child.clientRect(&client), 1);
    // The client width equals the 60 set by resize, so the child has no frame taking up width.
    EXPECT_EQ(client.right, 60);

    EXPECT_EQ(child.disable(), 1);
    EXPECT_FALSE(IsWindowEnabled(hwndOf(child)));
    EXPECT_EQ(child.enable(), 1);
    EXPECT_TRUE(IsWindowEnabled(hwndOf(child)));
    EXPECT_EQ(child.hide(), 1);
    EXPECT_FALSE(IsWindowVisible(hwndOf(child)));

    parentWindow.recording = true;
    // 0x0456 is in the user range, so the parent notes it through onUserMessage once the queue is
    // pumped.
    EXPECT_EQ(child.postToParent(0x0456, 3, 4), 1);
    pumpMessages();
    int posted = 0;
    for (const RecordingWindow::Call& call : parentWindow.calls)
        posted += call.message == 0x0456 && call.wParam == 3;
    EXPECT_EQ(posted, 1);
}

TEST(WindowFramework, TheDestructorClosesEvenARefusingWindow)
{
    auto* window = new RecordingWindow;
    ASSERT_EQ(window->create(), 1);
    HWND hwnd = hwndOf(*window);
    window->allowClose = 0;
    // The refused close leaves the window alive, which the destructor then has to deal with.
    SendMessageW(hwnd, WM_CLOSE, 0, 0);
    ASSERT_TRUE(IsWindow(hwnd));
    delete window;
    // Deleting the object destroys its window even though onClose still returns 0.
    EXPECT_FALSE(IsWindow(hwnd));
}

TEST(WindowFramework, AFailureInAHandlerIsShownNotThrown)
{
    // wParam chooses what the handler throws.
    struct ThrowingWindow : RecordingWindow {
        FCLResult onUserMessage(uint32_t, FCWParam kind, FCLParam) override
        {
            // The three kinds cover the framework's own exception, a standard exception, and a
            // thrown value of another type.
            if (kind == 0)
                throw CannotOpenException("ThrowingWindow - onUserMessage", "broken");
            if (kind == 1)
                throw std::runtime_error("out of range");
            throw 42;
        }
    };
    // The framework's exception shows its own caption and text; a standard exception shows its
    // what() under the windowProc caption; anything else shows "unknown exception".
    const struct {
        const char* caption;
        const char* text;
    } shown[] = {
        { "ThrowingWindow - onUserMessage", "broken" },
        { "FCWindow - windowProc", "out of range" },
        { "FCWindow - windowProc", "unknown exception" },
    };
    // The recorder catches the message boxes so the test neither blocks nor shows them.
    MessageBoxRecorder boxes;
    ThrowingWindow window;
    ASSERT_EQ(window.create(), 1);
    for (FCWParam kind = 0; kind < 3; ++kind)
        EXPECT_EQ(SendMessageW(hwndOf(window), 0x0400, kind, 0), 0);
    ASSERT_EQ(boxes.requests().size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(boxes.requests()[i].caption, shown[i].caption);
        EXPECT_EQ(boxes.requests()[i].text, shown[i].text);
    }
    EXPECT_TRUE(IsWindow(hwndOf(window)));
}

TEST(WindowFramework, WindowListsFindByNameOrHandle)
{
    FCVWin first(reinterpret_cast<FCWindowHandle>(0x100));
    FCVWin second(reinterpret_cast<FCWindowHandle>(0x200));
    // Only the first window has a name; the second is matched by its handle alone.
    first.name = "title";
    FCXList<FCVWin> windows;
    windows.add(&first, 0);
    windows.add(&second, 0);

    FCVWin byName(reinterpret_cast<FCWindowHandle>(0x999));
    byName.name = "title";
    // A key with a name matches by name, even though its handle differs from every entry.
    EXPECT_EQ(windows.findKey(&byName)->item, &first);
    FCVWin byHandle(reinterpret_cast<FCWindowHandle>(0x200));
    // An unnamed key falls back to matching by handle.
    EXPECT_EQ(windows.findKey(&byHandle)->item, &second);
    FCVWin missing(reinterpret_cast<FCWindowHandle>(0x300));
    EXPECT_FALSE(windows.containsKey(&missing));
    // A named search does not match by handle.
    FCVWin otherName(reinterpret_cast<FCWindowHandle>(0x100));
    otherName.name = "other";
    // A named key is not matched by handle: this key shares first's handle, but its name differs.
    EXPECT_FALSE(windows.containsKey(&otherName));
}

namespace {

// A 32 by 32 monochrome cursor file.
std::vector<uint8_t> cursorFile()
{
    std::vector<uint8_t> bytes = {
        0, 0, 2, 0, 1, 0, // reserved, type 2 (cursor), one image
        32, 32, 0, 0, // width, height, colour count, reserved
        1, 0, 1, 0, // hot spot x 1, y 1
        48, 1, 0, 0, // 304 bytes of image
        22, 0, 0, 0, // at offset 22
    };
    const uint8_t header[] = {
        40, 0, 0, 0, 32, 0, 0, 0, 64, 0, 0, 0, // size, width, height of both masks
        1, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, // planes, 1 bit, no compression, image size
        0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, // resolutions, colours
    };
    // The 6-byte file header and one 16-byte entry end at 22, the offset the entry gives for the
    // image.
    bytes.insert(bytes.end(), header, header + sizeof(header));
    const uint8_t palette[] = { 0, 0, 0, 0, 255, 255, 255, 0 };
    bytes.insert(bytes.end(), palette, palette + sizeof(palette));
    bytes.insert(bytes.end(), 128, 0x00); // colour mask
    bytes.insert(bytes.end(), 128, 0xF0); // transparency mask
    // 40 header bytes, 8 palette bytes and two 128-byte masks make the 304 bytes the entry
    // declares.
    return bytes;
}

void writeFile(const std::string& path, const std::vector<uint8_t>& bytes)
{
    FILE* file = std::fopen(path.c_str(), "wb");
    // ASSERT_NE returns from this void helper on failure, so nothing is written through a null
    // file.
    ASSERT_NE(file, nullptr);
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
}

} // namespace

TEST(WindowFramework, SelectCursorLoadsANameOnce)
{
    std::string first = scratchFile("cursor", "first.cur");
    std::string second = scratchFile("cursor", "second.cur");
    writeFile(first, cursorFile());
    writeFile(second, cursorFile());

    RecordingWindow window;
    // A cursor can be selected before any window exists; only the object's members change.
    window.selectCursor(first.c_str());
    HICON loaded = window.cursor.handle;
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(window.cursor.fromFile, 1);
    // The stored name is the path given, and fromFile marks a cursor loaded from a file.
    EXPECT_EQ(window.cursorName, first.c_str());

    // The same name again loads nothing: a new load would give a new handle.
    window.selectCursor(first.c_str());
    EXPECT_EQ(window.cursor.handle, loaded);

    window.selectCursor(second.c_str());
    // A different name does load again, giving a new handle.
    EXPECT_NE(window.cursor.handle, loaded);
    EXPECT_EQ(window.cursorName, second.c_str());

    // A number clears the name and loads a shared system cursor.
    window.selectCursor(MAKEINTRESOURCEA(32649 - 137)); // IDC_ARROW
    // A resource number is not kept as a name, so a later file name is always loaded afresh.
    EXPECT_TRUE(window.cursorName.isEmpty());
    EXPECT_EQ(window.cursor.fromFile, 0);
    EXPECT_EQ(window.cursor.handle, LoadCursorW(nullptr, MAKEINTRESOURCEW(32512)));

    // What loads nowhere becomes the arrow.
    window.selectCursor("no such cursor anywhere.cur");
    EXPECT_EQ(window.cursor.handle, LoadCursorW(nullptr, MAKEINTRESOURCEW(32512)));

    // An adopted cursor is shared, never destroyed by its adopter.
    FCCursor own;
    own.load(second.c_str());
    {
        RecordingWindow adopter;
        adopter.adoptCursor(&own);
        EXPECT_EQ(adopter.cursor.handle, own.handle);
        EXPECT_EQ(adopter.cursor.fromFile, 0);
    }
    ICONINFO information;
    // GetIconInfo succeeds only for a live handle, so the cursor survived the adopter's
    // destruction.
    EXPECT_TRUE(GetIconInfo(own.handle, &information));
    // GetIconInfo creates these bitmaps for the caller, so the test frees them.
    DeleteObject(information.hbmMask);
    DeleteObject(information.hbmColor);
    DeleteFileA(first.c_str());
    DeleteFileA(second.c_str());
}

TEST(WindowFramework, CaretSavesAndRestoresTheBlinkTime)
{
    RecordingWindow window;
    ASSERT_EQ(window.create(), 1);
    FCCaret caret;
    // Before create, there is no caret to move, so setPosition returns 0.
    EXPECT_EQ(caret.setPosition(1, 1), 0);
    UINT blink = GetCaretBlinkTime();
    ASSERT_EQ(caret.create(window.handle, 2, 16, nullptr), 1);
    EXPECT_EQ(caret.owner, window.handle);
    // create saves the blink time in effect before it runs.
    EXPECT_EQ(caret.savedBlinkTime, blink);
    EXPECT_EQ(caret.setPosition(7, 9), 1);
    POINT at;
    GetCaretPos(&at);
    EXPECT_EQ(at.x, 7);
    EXPECT_EQ(at.y, 9);
    // The blink time is changed here so the restore done by destroy shows up.
    SetCaretBlinkTime(blink + 100);
    EXPECT_EQ(caret.destroy(), 1);
    EXPECT_EQ(GetCaretBlinkTime(), blink);
    // A second destroy, with no caret left, returns 0.
    EXPECT_EQ(caret.destroy(), 0);
}

TEST(WindowFramework, DroppedFilesComeOneByOneInTheGamesCodePage)
{
    unsigned saved = textCodePage();
    setTextCodePage(932);
    // A drop record as the shell makes it: the header, then wide names,
    // each ended by a zero, and one more zero.
    const wchar_t names[] = L"C:\\game\\a.txt\0C:\\game\\\x3042.txt\0";
    // GHND gives zeroed memory; sizeof(names) counts the literal's own terminator, which ends the
    // list after the second name's zero.
    HGLOBAL memory = GlobalAlloc(GHND, sizeof(DROPFILES) + sizeof(names));
    auto* drop = static_cast<DROPFILES*>(GlobalLock(memory));
    drop->pFiles = sizeof(DROPFILES);
    drop->pt = { 12, 34 };
    drop->fWide = TRUE;
    std::memcpy(reinterpret_cast<char*>(drop) + sizeof(DROPFILES), names, sizeof(names));
    GlobalUnlock(memory);

    FCDropFiles files;
    // attach reads the file count and the drop point from the record at once.
    files.attach(static_cast<HDROP>(memory));
    EXPECT_EQ(files.count, 2u);
    EXPECT_EQ(files.x, 12);
    EXPECT_EQ(files.y, 34);
    const char* first = files.next();
    ASSERT_NE(first, nullptr);
    EXPECT_STREQ(first, "C:\\game\\a.txt");
    const char* second = files.next();
    ASSERT_NE(second, nullptr);
    // The second name arrives converted to the code page's bytes.
    EXPECT_STREQ(second, "C:\\game\\\x82\xA0.txt");
    // After the last name, next() returns null.
    EXPECT_EQ(files.next(), nullptr);
    files.finish();
    // finish releases the drop and clears the member.
    EXPECT_EQ(files.drop, nullptr);
    setTextCodePage(saved);
}

// A dropped file whose name the game's code page cannot hold comes by its
// short name, which names the same file.
TEST(WindowFramework, DroppedFilesOutsideTheCodePageComeByShortName)
{
    unsigned saved = textCodePage();
    setTextCodePage(932);
    const std::string folder = scratchFile("drop", "");
    CreateDirectoryA(folder.c_str(), nullptr);
    // The scratch path is widened one char at a time, which holds for a path made only of ASCII
    // characters.
    const std::wstring wideFolder(folder.begin(), folder.end());
    const std::wstring path = wideFolder + L"\\Cl\u00e9ment.txt";
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    CloseHandle(file);
    wchar_t shortForm[MAX_PATH] = {};
    ASSERT_GT(GetShortPathNameW(path.c_str(), shortForm, MAX_PATH), 0u);

    // The vector is zeroed and two wide characters longer than the path: one ends the name, one
    // ends the list.
    std::vector<char> record(sizeof(DROPFILES) + (path.size() + 2) * sizeof(wchar_t), 0);
    auto* header = reinterpret_cast<DROPFILES*>(record.data());
    header->pFiles = sizeof(DROPFILES);
    header->fWide = TRUE;
    std::memcpy(record.data() + sizeof(DROPFILES), path.c_str(), path.size() * sizeof(wchar_t));
    HGLOBAL memory = GlobalAlloc(GHND, record.size());
    std::memcpy(GlobalLock(memory), record.data(), record.size());
    GlobalUnlock(memory);

    FCDropFiles files;
    files.attach(static_cast<HDROP>(memory));
    const char* name = files.next();
    ASSERT_NE(name, nullptr);
    // The name the timer object delivers is exactly the system's short form of the file.
    EXPECT_EQ(std::string(name), std::string(shortForm, shortForm + wcslen(shortForm)));
    // The short form opens through the narrow API, so it names the same, real file.
    EXPECT_NE(GetFileAttributesA(name), INVALID_FILE_ATTRIBUTES);
    files.finish();
    DeleteFileW(path.c_str());
    RemoveDirectoryA(folder.c_str());
    setTextCodePage(saved);
}

TEST(TickTimer, StepsLastAtLeastTheirInterval)
{
    // Lower bounds only: a loaded machine may make every step longer.
    // Steps are measured by the ticks the timer stores at the end of each
    // wait, which is where the next interval starts.
    FCTickTimer timer;
    // last is read before the first wait, so the sum of the five steps is measured from the same
    // start.
    DWORD before = timer.last;
    std::vector<DWORD> ends;
    for (int step = 0; step < 5; ++step) {
        timer.waitUntil(30);
        ends.push_back(timer.last);
    }
    // The clock may tick a millisecond short of a sleep's length.
    EXPECT_GE(ends.back() - before, 5u * 30 - 5);
    for (size_t i = 1; i < ends.size(); ++i)
        EXPECT_GE(ends[i] - ends[i - 1], 29u) << "step " << i;

    // Work inside a step counts toward its interval.
    timer.waitUntil(0);
    Sleep(40);
    DWORD start = timeGetTime();
    timer.waitUntil(30);
    // Only a loose bound is checked: the overrun wait must not hang.
    EXPECT_LT(timeGetTime() - start, 1000u);

    Sleep(20);
    // elapsed() counts from the last stored tick, so the 20 ms sleep must show as at least 19.
    EXPECT_GE(timer.elapsed(), 19u);
}

TEST(TickTimer, WaitOnAHandleOrWithout)
{
    // The interval counts from the timer's last tick, so each measurement
    // starts just before elapsed() stores that tick.
    FCTickTimer timer;
    // A manual-reset event that starts unsignalled, so the first wait on it can only time out.
    HANDLE event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    DWORD start = timeGetTime();
    timer.elapsed();
    // With no handle, waitOn simply waits out the interval and reports a timeout.
    EXPECT_EQ(timer.waitOn(25, nullptr), static_cast<uint32_t>(WAIT_TIMEOUT));
    EXPECT_GE(timeGetTime() - start, 24u);

    start = timeGetTime();
    timer.elapsed();
    EXPECT_EQ(timer.waitOn(25, event), static_cast<uint32_t>(WAIT_TIMEOUT));
    EXPECT_GE(timeGetTime() - start, 24u);
    SetEvent(event);
    // Once signalled, the wait returns WAIT_OBJECT_0 instead of running to its 5000 ms limit.
    EXPECT_EQ(timer.waitOn(5000, event), static_cast<uint32_t>(WAIT_OBJECT_0));
    CloseHandle(event);
}
