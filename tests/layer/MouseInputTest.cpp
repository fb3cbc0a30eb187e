#include <gtest/gtest.h>

#include <windows.h>

#include <shellapi.h>
#include <shlobj.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <string>
#include <vector>

#include "layer/FCLayerViewport.h"
#include "layer/FCPopupViewport.h"
#include "layer/FCProxyLayerViewport.h"
#include "layer/FCViewport.h"
#include "support/ContractLayout.h"
#include "support/GameFolder.h"
#include "support/RunningGame_win32.h"
#include "support/WindowTestSupport_win32.h"

// Scenario modules read the input records, the click state and the click
// maps directly: their 32-bit offsets are checked as this file compiles.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
LUMIVEX_MEMBER_AT(FCLVMouseInput, x, 4);
LUMIVEX_MEMBER_AT(FCLVMouseInput, y, 8);
LUMIVEX_MEMBER_AT(FCLVMouseInput, kind, 12);
LUMIVEX_SIZE_IS(FCLVMouseInput, 16);
LUMIVEX_MEMBER_AT(FCLayerClickItem, value, 4);
LUMIVEX_MEMBER_AT(FCLayerClickItem, enabled, 8);
LUMIVEX_MEMBER_AT(FCLayerViewport, waiting, 542228);
LUMIVEX_MEMBER_AT(FCLayerViewport, inputQueue, 542232);
LUMIVEX_MEMBER_AT(FCLayerViewport, inputLock, 542244);
LUMIVEX_MEMBER_AT(FCLayerViewport, inputEnabled, 542276);
LUMIVEX_MEMBER_AT(FCLayerViewport, inputEvent, 542280);
LUMIVEX_MEMBER_AT(FCLayerViewport, pressedItem, 542288);
LUMIVEX_MEMBER_AT(FCLayerViewport, buttonResult, 542292);
LUMIVEX_MEMBER_AT(FCLayerViewport, pressTimer, 542296);
LUMIVEX_MEMBER_AT(FCLayerViewport, dragTarget, 542308);
static_assert(ascending(
    { offsetof(FCLayerViewport, waiting), offsetof(FCLayerViewport, inputQueue), offsetof(FCLayerViewport, inputLock),
        offsetof(FCLayerViewport, inputEnabled), offsetof(FCLayerViewport, inputEvent),
        offsetof(FCLayerViewport, pressedItem), offsetof(FCLayerViewport, buttonResult),
        offsetof(FCLayerViewport, pressTimer), offsetof(FCLayerViewport, dragTarget) }));
LUMIVEX_MEMBER_AT(FCViewport, backSurface, 88);
LUMIVEX_MEMBER_AT(FCViewport, paintSuppressed, 216);
LUMIVEX_MEMBER_AT(FCViewport, storedShowCommand, 220);
LUMIVEX_MEMBER_AT(FCViewport, lock, 224);
LUMIVEX_MEMBER_AT(FCViewport, clickMaps, 256);
LUMIVEX_SIZE_IS(FCViewport, 268);
LUMIVEX_MEMBER_AT(FCClickMap, identifier, 4);
LUMIVEX_MEMBER_AT(FCClickMap, picture, 8);
LUMIVEX_MEMBER_AT(FCClickMap, exclusive, 20);
LUMIVEX_MEMBER_AT(FCClickMap, notification, 24);
LUMIVEX_MEMBER_AT(FCClickMap, linked, 28);
LUMIVEX_MEMBER_AT(FCClickMap, region, 32);
LUMIVEX_MEMBER_AT(FCClickMap, mouseY, 40);
LUMIVEX_MEMBER_AT(FCPopupViewport, client, 68);
LUMIVEX_MEMBER_AT(FCPopupViewport, caption, 72);
LUMIVEX_MEMBER_AT(FCPopupViewport, noClose, 80);
LUMIVEX_MEMBER_AT(FCPopupViewport, ownerThread, 88);
LUMIVEX_SIZE_IS(FCPopupViewport, 108);
#pragma GCC diagnostic pop

// The layer viewport's input queue and click items, the 8-bit viewport's
// click maps and the popup viewports, in real windows owned by a window
// thread of their own; the test's thread takes input as a scenario thread
// does. The viewport is shown through a presentation window twice its size.
namespace {

constexpr int32_t kWidth = 160, kHeight = 120;
constexpr uint32_t kTakeInput = 0x04CA, kClearInput = 0x04CB, kCapture = 0x04C8, kOpenDragPopup = 0x04CE;
constexpr uint32_t kDrag = 0x8021;

// The windows, made and served by their own thread.
class InputWindows {
public:
    InputWindows()
    {
        // Away from where the windows open: a pointer over a new window
        // would add moves of its own.
        SetCursorPos(GetSystemMetrics(SM_CXSCREEN) - 1, GetSystemMetrics(SM_CYSCREEN) - 1);
        thread = CreateThread(nullptr, 0, run, this, 0, nullptr);
        while (!ready.load())
            Sleep(1);
    }
    ~InputWindows()
    {
        onWindowThread([this] {
            delete proxy;
            delete viewport;
            delete viewport8;
            DestroyWindow(dropTarget);
            DestroyWindow(parent);
        });
        PostThreadMessageW(threadId, WM_QUIT, 0, 0);
        WaitForSingleObject(thread, INFINITE);
        CloseHandle(thread);
    }

    // Runs f on the window thread and waits for it.
    void onWindowThread(std::function<void()> f)
    {
        job = &f;
        SendMessageW(parent, WM_APP, 0, 0);
    }

    // Sends a message to the viewport from this thread, as the scenario
    // thread does.
    LRESULT send(UINT message, WPARAM wParam, LPARAM lParam)
    {
        return SendMessageW(reinterpret_cast<HWND>(viewport->handle), message, wParam, lParam);
    }

    // Takes every queued record.
    std::vector<FCLVMouseInput> drain()
    {
        std::vector<FCLVMouseInput> records;
        FCLVMouseInput record;
        while (viewport->takeInput(record, 0))
            records.push_back(record);
        return records;
    }

    // A screen point of the presentation window's client area.
    POINT onScreen(int32_t x, int32_t y)
    {
        POINT point { x, y };
        ClientToScreen(reinterpret_cast<HWND>(proxy->handle), &point);
        return point;
    }

    FCLayerViewport* viewport = nullptr;
    FCProxyLayerViewport* proxy = nullptr;
    FCViewport* viewport8 = nullptr;
    HWND parent = nullptr;
    // Answers the drag question and writes down what it is told.
    HWND dropTarget = nullptr;
    static std::vector<std::pair<WPARAM, LPARAM>> dropTargetHeard;
    std::atomic<DWORD> threadId { 0 };

private:
    static LRESULT CALLBACK parentProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
    {
        if (message == WM_APP) {
            auto* self = reinterpret_cast<InputWindows*>(GetWindowLongPtrW(window, GWLP_USERDATA));
            (*self->job)();
            return 0;
        }
        return DefWindowProcW(window, message, wParam, lParam);
    }

    static LRESULT CALLBACK targetProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
    {
        if (message == kDrag) {
            dropTargetHeard.emplace_back(wParam, lParam);
            return wParam == 0x1000 ? 0x1001 : 0;
        }
        return DefWindowProcW(window, message, wParam, lParam);
    }

    static DWORD WINAPI run(void* argument)
    {
        auto* self = static_cast<InputWindows*>(argument);
        self->threadId = GetCurrentThreadId();
        WNDCLASSW wc {};
        wc.lpfnWndProc = parentProc;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        wc.lpszClassName = L"LumivexInputTestParent";
        RegisterClassW(&wc);
        wc.lpfnWndProc = targetProc;
        wc.lpszClassName = L"LumivexInputTestTarget";
        RegisterClassW(&wc);
        self->parent = CreateWindowExW(WS_EX_TOPMOST, L"LumivexInputTestParent", L"", WS_POPUP | WS_VISIBLE, 40, 40,
            2 * kWidth, 2 * kHeight + kHeight, nullptr, nullptr, wc.hInstance, nullptr);
        SetWindowLongPtrW(self->parent, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
        self->viewport = new FCLayerViewport(self->parent, 0, 0, kWidth, kHeight);
        self->viewport->createAndShow(SW_SHOW);
        // The presentation window lies over the (disabled) viewport.
        EnableWindow(reinterpret_cast<HWND>(self->viewport->handle), FALSE);
        self->proxy = new FCProxyLayerViewport(self->parent, 0, 0, 2 * kWidth, 2 * kHeight);
        self->proxy->target = self->viewport->handle;
        self->proxy->create();
        SetWindowPos(reinterpret_cast<HWND>(self->proxy->handle), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
        self->viewport->presentationWindow = self->proxy;
        // Beside the picture: a window that takes drags.
        self->dropTarget = CreateWindowExW(WS_EX_TOPMOST, L"LumivexInputTestTarget", L"", WS_POPUP | WS_VISIBLE,
            40 + 2 * kWidth + 20, 40, kWidth, kHeight, nullptr, nullptr, wc.hInstance, nullptr);
        self->viewport8 = new FCViewport(self->parent, 0, 2 * kHeight, kWidth, kHeight);
        self->viewport8->createAndShow(SW_SHOW);
        self->ready = true;
        MSG message;
        while (GetMessageW(&message, nullptr, 0, 0) > 0) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
        return 0;
    }

    HANDLE thread = nullptr;
    std::atomic<bool> ready { false };
    std::function<void()>* job = nullptr;
};

std::vector<std::pair<WPARAM, LPARAM>> InputWindows::dropTargetHeard;

std::wstring at(POINT point)
{
    return std::to_wstring(point.x) + L" " + std::to_wstring(point.y);
}

// Real input ends with the pointer far from the test windows, so no later
// test's window gets a stray move.
void movePointerAway()
{
    runUnixProgram(xdotool(L"mousemove " + std::to_wstring(GetSystemMetrics(SM_CXSCREEN) - 1) + L" "
        + std::to_wstring(GetSystemMetrics(SM_CYSCREEN) - 1)));
    Sleep(100);
}

// Takes records until one of `kind` came (or 5 s passed).
std::vector<FCLVMouseInput> takeUntil(InputWindows& windows, int32_t kind)
{
    std::vector<FCLVMouseInput> records;
    FCLVMouseInput record;
    for (DWORD start = GetTickCount(); GetTickCount() - start < 5000;) {
        if (!windows.viewport->takeInput(record, 200))
            continue;
        records.push_back(record);
        if (record.kind == kind)
            break;
    }
    return records;
}

// Waits (up to 5 s) until the popup's top left corner is at the point.
bool popupReaches(HWND popup, POINT corner)
{
    for (DWORD start = GetTickCount(); GetTickCount() - start < 5000; Sleep(20)) {
        RECT placed {};
        if (GetWindowRect(popup, &placed) && placed.left == corner.x && placed.top == corner.y)
            return true;
    }
    return false;
}

std::string describe(const std::vector<FCLVMouseInput>& records)
{
    std::string text;
    for (const FCLVMouseInput& r : records)
        text += "(" + std::to_string(r.x) + "," + std::to_string(r.y) + " kind " + std::to_string(r.kind) + ") ";
    return text;
}

} // namespace

TEST(MouseInput, RealMovesAndClicksOnThePresentationWindowArriveConverted)
{
    InputWindows windows;
    windows.drain();
    // Twice the picture's size: (301, 81) is (150, 40) of the picture.
    ASSERT_TRUE(runUnixProgram(xdotool(L"mousemove " + at(windows.onScreen(101, 21)) + L" sleep 0.2 mousemove "
        + at(windows.onScreen(301, 81)) + L" sleep 0.2 click 1")));
    std::vector<FCLVMouseInput> records = takeUntil(windows, FCLVMouseInput::kLeftUp);
    // The program moves the pointer in the picture's coordinates.
    EXPECT_EQ(windows.send(0x8002, 0, MAKELPARAM(50, 20)), 1);
    POINT cursor {};
    GetCursorPos(&cursor);
    const POINT expectedCursor = windows.onScreen(100, 40);
    EXPECT_EQ(cursor.x, expectedCursor.x);
    EXPECT_EQ(cursor.y, expectedCursor.y);
    movePointerAway();
    const std::string seen = describe(records);
    ASSERT_GE(records.size(), 4u) << seen;
    const size_t n = records.size();
    EXPECT_EQ(records[n - 1], FCLVMouseInput(150, 40, FCLVMouseInput::kLeftUp)) << seen;
    EXPECT_EQ(records[n - 2], FCLVMouseInput(150, 40, FCLVMouseInput::kLeftDown)) << seen;
    EXPECT_EQ(records[n - 3], FCLVMouseInput(150, 40, FCLVMouseInput::kMove)) << seen;
    bool firstMove = false;
    for (const FCLVMouseInput& r : records)
        firstMove = firstMove || r == FCLVMouseInput(50, 10, FCLVMouseInput::kMove);
    EXPECT_TRUE(firstMove) << seen;
}

TEST(MouseInput, TheQueueKeepsTwoHundredRecordsAndTheNextEmptiesIt)
{
    InputWindows windows;
    windows.drain();
    for (int32_t i = 0; i < 200; ++i)
        windows.send(WM_MOUSEMOVE, 0, MAKELPARAM(i, 3));
    EXPECT_EQ(windows.viewport->inputQueue.count, 200);
    windows.send(WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(9, 4));
    std::vector<FCLVMouseInput> records = windows.drain();
    ASSERT_EQ(records.size(), 1u) << describe(records);
    EXPECT_EQ(records[0], FCLVMouseInput(9, 4, FCLVMouseInput::kRightDown));

    // Taken from an empty queue, a record stays as the caller preset it.
    FCLVMouseInput preset(7, 8, 99);
    EXPECT_EQ(windows.send(kTakeInput, 0, reinterpret_cast<LPARAM>(&preset)), 0);
    EXPECT_EQ(preset, FCLVMouseInput(7, 8, 99));

    windows.send(WM_MOUSEMOVE, 0, MAKELPARAM(1, 1));
    windows.send(kClearInput, 0, 0);
    EXPECT_TRUE(windows.drain().empty());
}

TEST(MouseInput, WithInputDisabledOnlyProgramClicksAreQueued)
{
    InputWindows windows;
    windows.drain();
    // Positions are unsigned: left of the window is a large x.
    windows.send(WM_MOUSEMOVE, 0, MAKELPARAM(-1, 5));
    windows.viewport->inputEnabled = 0;
    windows.send(WM_MOUSEMOVE, 0, MAKELPARAM(10, 20));
    windows.send(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, 20));
    windows.send(WM_LBUTTONUP, 0, MAKELPARAM(10, 20));
    windows.send(WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(10, 20));
    windows.send(WM_LBUTTONDOWN, static_cast<WPARAM>(0xFFFFFFFFu), MAKELPARAM(11, 22));
    windows.send(WM_LBUTTONDOWN, static_cast<WPARAM>(0xFFFFFFFEu), 0x12345);
    const std::vector<FCLVMouseInput> expected { FCLVMouseInput(65535, 5, FCLVMouseInput::kMove),
        FCLVMouseInput(11, 22, FCLVMouseInput::kProgramClick), FCLVMouseInput(0x12345, 0, FCLVMouseInput::kValue) };
    const std::vector<FCLVMouseInput> records = windows.drain();
    EXPECT_EQ(records, expected) << describe(records);
    // A press with input off starts no press timer.
    EXPECT_EQ(windows.viewport->pressTimer.flags & FCLVPressTimer::kHeld, 0u);
}

namespace {

// An item whose test answers as told.
class TestItem : public FCLayerClickItem {
public:
    TestItem(int32_t value, int32_t enabled, int32_t passes)
        : FCLayerClickItem(value, enabled)
        , passes(passes)
    {
    }
    int32_t test(FCLayerSurface* layer) override
    {
        tested = layer;
        return passes;
    }
    int32_t passes;
    FCLayerSurface* tested = nullptr;
};

} // namespace

TEST(MouseInput, ReleasingAPressedItemGivesItsButtonResult)
{
    InputWindows windows;
    FCLayerSurface* layer = windows.viewport->createLayer(3, 8, 8, 0, 0, 8, 8, 0, 0, 8, 8, 0, 0, -2, 16, 3, 0x80);
    ASSERT_NE(layer, nullptr);
    TestItem passing(5, 1, 1), disabled(5, -1, 1), failing(5, 0, 0);
    layer->clickItems[7] = &passing;
    layer->clickItems[8] = &disabled;
    layer->clickItems[9] = &failing;
    struct Case {
        int32_t pressed;
        int32_t buttonResult;
    };
    const Case cases[] = {
        { 3 * 256 + 7, 0x60305 }, // value 5 + 0x10000 + layer 3 x 256
        { 3 * 256 + 8, 0 }, // disabled by the time of the release
        { 3 * 256 + 9, 0 }, // its test fails
        { 3 * 256 + 10, 0 }, // no item there
        { 4 * 256 + 7, 0 }, // a free layer
        { 224 * 256 + 7, 0 }, // no such layer
        { -1, 0 }, // nothing pressed
    };
    for (const Case& c : cases) {
        windows.viewport->buttonResult = 0x12345;
        windows.viewport->pressedItem = c.pressed;
        windows.send(kCapture, 0, 0);
        windows.send(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(2, 2));
        Sleep(30);
        windows.send(WM_LBUTTONUP, 0, MAKELPARAM(2, 2));
        EXPECT_EQ(windows.viewport->buttonResult, c.buttonResult) << c.pressed;
        EXPECT_EQ(windows.viewport->pressedItem, -1) << c.pressed;
        // The capture the scenario took for the press is given back.
        HWND captured = reinterpret_cast<HWND>(-1);
        windows.onWindowThread([&] { captured = GetCapture(); });
        if (c.pressed >= 0) {
            EXPECT_EQ(captured, nullptr) << c.pressed;
        }
    }
    EXPECT_EQ(passing.tested, layer);
    EXPECT_EQ(windows.viewport->pressTimer.flags & FCLVPressTimer::kHeld, 0u);
    EXPECT_GE(windows.viewport->pressTimer.lastDuration, 20u);
    EXPECT_LT(windows.viewport->pressTimer.lastDuration, 5000u);
}

TEST(MouseInput, TheDragPopupFollowsThePointerAndEndsWithItsOwnRecord)
{
    InputWindows windows;
    const POINT start = windows.onScreen(100, 100);
    ASSERT_TRUE(runUnixProgram(xdotool(L"mousemove " + at(start) + L" sleep 0.2 mousedown 1")));
    std::vector<FCLVMouseInput> records = takeUntil(windows, FCLVMouseInput::kLeftDown);
    ASSERT_FALSE(records.empty());
    ASSERT_EQ(records.back(), FCLVMouseInput(50, 50, FCLVMouseInput::kLeftDown)) << describe(records);

    // The scenario opens the popup where the press was.
    auto* popup = reinterpret_cast<FCPopupViewport*>(
        windows.send(kOpenDragPopup, MAKEWPARAM(start.x, start.y), MAKELPARAM(40, 30)));
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(windows.send(kOpenDragPopup, 0, MAKELPARAM(10, 10)), reinterpret_cast<LRESULT>(popup));
    EXPECT_EQ(popup->kind(), 6);
    ASSERT_NE(popup->client, nullptr);
    EXPECT_EQ(popup->client->kind(), 5);
    EXPECT_STREQ(popup->client->name.text(), "idClient");
    RECT clientArea {};
    GetClientRect(reinterpret_cast<HWND>(popup->client->handle), &clientArea);
    EXPECT_EQ(clientArea.right, 40);
    EXPECT_EQ(clientArea.bottom, 30);
    EXPECT_EQ(windows.viewport->mouseX, int32_t { FCLayerViewport::kNoPosition });

    // Dragged over the picture, then onto the window that takes drops.
    InputWindows::dropTargetHeard.clear();
    const POINT middle = windows.onScreen(200, 60);
    RECT targetRect {};
    GetWindowRect(windows.dropTarget, &targetRect);
    const POINT end { targetRect.left + 60, targetRect.top + 30 };
    const HWND popupWindow = reinterpret_cast<HWND>(popup->handle);
    ASSERT_TRUE(runUnixProgram(xdotool(L"mousemove " + at(middle))));
    EXPECT_TRUE(popupReaches(popupWindow, middle));
    RECT placed {};
    GetWindowRect(popupWindow, &placed);
    EXPECT_EQ(placed.right - placed.left, 40);
    EXPECT_EQ(placed.bottom - placed.top, 30);
    ASSERT_TRUE(runUnixProgram(xdotool(L"mousemove " + at(end))));
    EXPECT_TRUE(popupReaches(popupWindow, end));
    ASSERT_TRUE(runUnixProgram(xdotool(L"mouseup 1")));
    records = takeUntil(windows, FCLVMouseInput::kValue);
    movePointerAway();
    ASSERT_FALSE(records.empty());
    EXPECT_EQ(records.back(), FCLVMouseInput(1230, 0, FCLVMouseInput::kValue)) << describe(records);
    EXPECT_EQ(windows.viewport->popup, nullptr);
    EXPECT_EQ(windows.viewport->mouseX, end.x);
    EXPECT_EQ(windows.viewport->mouseY, end.y);
    // Asked once when the pointer came over it, then told the source's
    // top-level window.
    Sleep(100);
    windows.onWindowThread([] { pumpMessages(); });
    const std::vector<std::pair<WPARAM, LPARAM>> expected { { 0x1000, 0 },
        { 0x1001, reinterpret_cast<LPARAM>(windows.parent) } };
    EXPECT_EQ(InputWindows::dropTargetHeard, expected);
}

namespace {

struct Notice {
    int32_t map;
    uint32_t message;
    int32_t region;
    bool operator==(const Notice&) const = default;
};
std::vector<Notice> notices;

void noteRegion(FCClickMap* map, uint32_t message, int32_t region)
{
    notices.push_back(Notice { map->identifier, message, region });
}

// A map of w x h filled with `region`, the pixels for which `other` says so
// set to otherRegion.
FCClickMap* makeMap(int32_t id, int32_t x, int32_t y, int32_t w, int32_t h, int32_t exclusive, int32_t region,
    std::function<bool(int32_t, int32_t)> other = nullptr, int32_t otherRegion = 0)
{
    auto* picture = new FCVSurface(w, h);
    for (int32_t py = 0; py < h; ++py)
        for (int32_t px = 0; px < w; ++px)
            *picture->pixel(px, py) = static_cast<uint8_t>(other && other(px, py) ? otherRegion : region);
    return new FCClickMap(id, picture, x, y, exclusive, noteRegion);
}

} // namespace

TEST(MouseInput, ClickMapsNotifyRegionChangesFirstTakerOnly)
{
    InputWindows windows;
    FCViewport& viewport = *windows.viewport8;
    EXPECT_EQ(viewport.kind(), 5);
    // Asked in this order: an exclusive map whose top row is region 0 and
    // whose halves are regions 1 and 2; two maps sharing their region; a
    // map over everything, all region 0.
    FCClickMap* exclusive = makeMap(
        1, 10, 10, 20, 10, 1, 1, [](int32_t x, int32_t) { return x >= 10; }, 2);
    for (int32_t x = 0; x < 20; ++x)
        *exclusive->picture->pixel(x, 0) = 0;
    FCClickMap* first = makeMap(3, 100, 0, 20, 20, 0, 3);
    FCClickMap* second = makeMap(4, 100, 40, 20, 20, 0, 4);
    first->linked = second;
    viewport.addClickMap(exclusive);
    viewport.addClickMap(first);
    viewport.addClickMap(second);
    viewport.addClickMap(makeMap(2, 0, 0, kWidth, kHeight, 0, 0));
    const HWND window = reinterpret_cast<HWND>(viewport.handle);
    notices.clear();
    struct Step {
        UINT message;
        int32_t x, y;
    };
    const Step steps[] = {
        { WM_MOUSEMOVE, 15, 15 }, // region 1
        { WM_MOUSEMOVE, 16, 15 }, // still 1: nothing, and no later map is asked
        { WM_MOUSEMOVE, 25, 15 }, // region 2
        { WM_MOUSEMOVE, 15, 10 }, // 0 on the exclusive map: the map over everything takes it
        { WM_MOUSEMOVE, 16, 10 }, { WM_LBUTTONDOWN, 16, 10 }, // a press notifies again
        { WM_MOUSEMOVE, 105, 5 }, // the linked pair: 3
        { WM_MOUSEMOVE, 105, 45 }, // 4 replaces the shared 3
        { WM_MOUSEMOVE, 105, 6 }, // back to 3
        { WM_MOUSEMOVE, 106, 6 }, { WM_RBUTTONDOWN, 106, 6 }, { WM_LBUTTONUP, 50, 50 }, // not offered
    };
    for (const Step& step : steps)
        SendMessageW(window, step.message, 0, MAKELPARAM(step.x, step.y));
    const std::vector<Notice> expected { { 1, WM_MOUSEMOVE, 1 }, { 1, WM_MOUSEMOVE, 2 }, { 2, WM_MOUSEMOVE, 0 },
        { 2, WM_LBUTTONDOWN, 0 }, { 3, WM_MOUSEMOVE, 3 }, { 4, WM_MOUSEMOVE, 4 }, { 3, WM_MOUSEMOVE, 3 },
        { 3, WM_RBUTTONDOWN, 3 } };
    EXPECT_EQ(notices, expected);
    EXPECT_EQ(second->region, 3);
    EXPECT_EQ(exclusive->mouseX, 106);
    EXPECT_EQ(exclusive->mouseY, 6);

    // Found and removed by identifier; a map linked to a removed one keeps
    // its own region from then on.
    EXPECT_EQ(viewport.findClickMap(3), first);
    EXPECT_EQ(viewport.removeClickMap(4), 1);
    EXPECT_EQ(viewport.findClickMap(4), nullptr);
    EXPECT_EQ(first->linked, nullptr);
    EXPECT_EQ(viewport.removeClickMap(4), 0);
    // A new map with a known identifier replaces the old one.
    viewport.addClickMap(makeMap(1, 0, 0, 4, 4, 0, 7));
    EXPECT_EQ(viewport.clickMaps.count, 3);
    EXPECT_EQ(viewport.findClickMap(1)->picture->width(), 4);
}

TEST(MouseInput, PopupViewportsCaptionNoCloseAndActivationNotice)
{
    InputWindows windows;
    MSG message;
    PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE); // this thread's queue
    FCPopupViewport* framed = nullptr;
    FCPopupViewport* plain = nullptr;
    windows.onWindowThread([&] {
        framed = new FCPopupViewport(windows.parent, "panel", 60, 60, 100, 80, SW_SHOWNA, 1);
        framed->create();
        plain = new FCPopupViewport24(windows.parent, "bare", 70, 70, 50, 40, SW_SHOWNA, 0);
        plain->create();
    });
    const HWND framedWindow = reinterpret_cast<HWND>(framed->handle);
    EXPECT_EQ(GetWindowLongW(framedWindow, GWL_STYLE) & (WS_POPUP | WS_CAPTION), WS_POPUP | WS_CAPTION);
    EXPECT_EQ(GetWindowLongW(reinterpret_cast<HWND>(plain->handle), GWL_STYLE) & (WS_POPUP | WS_CAPTION), WS_POPUP);
    wchar_t className[32] {};
    GetClassNameW(framedWindow, className, 32);
    EXPECT_STREQ(className, L"FCPopupViewport");
    // The client viewport fills the client area, inside the caption.
    RECT area {}, clientArea {};
    GetClientRect(framedWindow, &area);
    GetClientRect(reinterpret_cast<HWND>(framed->client->handle), &clientArea);
    EXPECT_LT(area.bottom, 80);
    EXPECT_EQ(clientArea.right, area.right);
    EXPECT_EQ(clientArea.bottom, area.bottom);
    EXPECT_STREQ(framed->client->name.text(), "panelClient");

    // Activation changes from another thread are told to the owner's thread.
    framed->ownerThread = GetCurrentThreadId();
    SendMessageW(framedWindow, WM_ACTIVATEAPP, TRUE, 4321);
    SendMessageW(framedWindow, WM_ACTIVATEAPP, FALSE, static_cast<LPARAM>(windows.threadId.load()));
    SendMessageW(framedWindow, WM_ACTIVATEAPP, FALSE, 4322);
    std::vector<std::pair<WPARAM, LPARAM>> told;
    while (PeekMessageW(&message, nullptr, 0x0469, 0x0469, PM_REMOVE))
        told.emplace_back(message.wParam, message.lParam);
    const std::vector<std::pair<WPARAM, LPARAM>> expected { { 1, 4321 }, { 0, 4322 } };
    EXPECT_EQ(told, expected);

    // The close command is ignored while no-close is set.
    framed->noClose = 1;
    SendMessageW(framedWindow, WM_SYSCOMMAND, SC_CLOSE, 0);
    EXPECT_TRUE(IsWindow(framedWindow));
    framed->noClose = 0;
    SendMessageW(framedWindow, WM_SYSCOMMAND, SC_CLOSE, 0);
    EXPECT_FALSE(IsWindow(framedWindow));
    windows.onWindowThread([&] {
        delete framed;
        delete plain;
    });
}

// In a running game the scenario thread takes the records the window thread
// queued, in order.
TEST(MouseInput, ScenarioThreadTakesTheQueuedRecords)
{
    GameFolder folder;
    folder.writeFile(L"Lumivex.ini",
        "[setting]\r\nCLASS=" + testClassName()
            + "\r\nTITLE=Lumivex Test\r\n[release]\r\nscenario=layers.dll\r\nentry=viewportInput\r\n");
    RunningGame game(folder);
    HWND picture = game.tracedWindow("viewport");
    ASSERT_NE(picture, nullptr) << game.describe();
    PostMessageW(picture, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(7, 8));
    PostMessageW(picture, WM_LBUTTONUP, 0, MAKELPARAM(7, 8));
    PostMessageW(picture, WM_LBUTTONDOWN, static_cast<WPARAM>(0xFFFFFFFEu), 42);
    PostMessageW(picture, WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(9, 9));
    GameRun run = game.finish();
    ASSERT_TRUE(run.finished);
    EXPECT_NE(run.trace.find("input 7 8 1\ninput 7 8 3\ninput 42 0 5\ninput 9 9 -1\ndone\n"), std::string::npos)
        << run.trace;
}

namespace {

// A drop of these files at (x, y), as the shell makes one.
HDROP makeDrop(const std::vector<std::wstring>& paths, int32_t x, int32_t y)
{
    size_t characters = 1;
    for (const std::wstring& path : paths)
        characters += path.size() + 1;
    HGLOBAL memory = GlobalAlloc(GHND, sizeof(DROPFILES) + characters * sizeof(wchar_t));
    auto* drop = static_cast<DROPFILES*>(GlobalLock(memory));
    drop->pFiles = sizeof(DROPFILES);
    drop->pt = POINT { x, y };
    drop->fWide = TRUE;
    auto* names = reinterpret_cast<wchar_t*>(drop + 1);
    for (const std::wstring& path : paths) {
        std::copy(path.begin(), path.end(), names);
        names += path.size() + 1;
    }
    GlobalUnlock(memory);
    return static_cast<HDROP>(memory);
}

} // namespace

TEST(MouseInput, DroppedFilesAreListedThenQueued)
{
    InputWindows windows;
    windows.drain();
    windows.send(WM_DROPFILES, reinterpret_cast<WPARAM>(makeDrop({ L"C:\\a\\one.txt", L"D:\\two.mcg" }, 12, 34)), 0);
    EXPECT_EQ(windows.drain(), std::vector<FCLVMouseInput> { FCLVMouseInput(12, 34, FCLVMouseInput::kDrop) });
    ASSERT_EQ(windows.viewport->strings.count, 2);
    EXPECT_STREQ(windows.viewport->strings.head()->item->text(), "C:\\a\\one.txt");
    EXPECT_STREQ(windows.viewport->strings.tail->item->text(), "D:\\two.mcg");

    // With input off the drop is only finished.
    windows.viewport->inputEnabled = 0;
    HDROP ignored = makeDrop({ L"C:\\three" }, 1, 1);
    windows.send(WM_DROPFILES, reinterpret_cast<WPARAM>(ignored), 0);
    EXPECT_TRUE(windows.drain().empty());
    EXPECT_EQ(windows.viewport->strings.count, 2);
    EXPECT_EQ(GlobalFlags(ignored), static_cast<UINT>(GMEM_INVALID_HANDLE));
}
