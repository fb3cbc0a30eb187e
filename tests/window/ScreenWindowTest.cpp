// The full-screen popup and the hidden dummy window in real windows, and the
// full-screen switch on the desktop's monitor: a resolution the device
// refuses leaves it as it was, and leaving full screen restores what
// entering changed.
#include <gtest/gtest.h>

#include <windows.h>

#include "layer/DisplayMode.h"
#include "window/FCScreenWindow.h"
#include "window/UxMonitorManager.h"

namespace {

std::string classOf(HWND window)
{
    char name[64] = {};
    GetClassNameA(window, name, sizeof name);
    return name;
}

RECT windowRect(const FCWindow& window)
{
    RECT r {};
    GetWindowRect(reinterpret_cast<HWND>(window.handle), &r);
    return r;
}

FCDisplayMode fullScreenRecord(uint32_t flags, int32_t width, int32_t height)
{
    FCDisplayMode record {};
    record.flags = FCDisplayMode::kValid | flags;
    record.fullWidth = width;
    record.fullHeight = height;
    return record;
}

} // namespace

TEST(ScreenWindow, PopupCoveringTheScreenAndAHiddenDummy)
{
    FCScreenWindow screen;
    EXPECT_EQ(screen.kind(), 12);
    ASSERT_TRUE(screen.create());
    HWND window = reinterpret_cast<HWND>(screen.handle);
    EXPECT_EQ(classOf(window), "FCScreenWindow");
    EXPECT_EQ(DWORD(GetWindowLongW(window, GWL_STYLE)) & DWORD(WS_POPUP | WS_CAPTION | WS_CHILD), DWORD(WS_POPUP));
    EXPECT_TRUE(IsWindowVisible(window));
    const RECT r = windowRect(screen);
    EXPECT_EQ(r.left, 0);
    EXPECT_EQ(r.right, GetSystemMetrics(SM_CXSCREEN));
    EXPECT_EQ(r.bottom, GetSystemMetrics(SM_CYSCREEN));

    FCDummyWindow dummy;
    EXPECT_EQ(dummy.kind(), 19);
    ASSERT_TRUE(dummy.create());
    HWND hidden = reinterpret_cast<HWND>(dummy.handle);
    EXPECT_EQ(classOf(hidden), "FCDummyWindow");
    EXPECT_FALSE(IsWindowVisible(hidden));
    EXPECT_EQ(DWORD(GetWindowLongW(hidden, GWL_STYLE)) & 0x00CF0000u, 0x00CF0000u);
}

TEST(ScreenWindow, FullScreenSwitchRestoresWhatItChanged)
{
    UxMonitorManager monitors;
    monitors.refresh(true);
    const int32_t primary = monitors.primary;
    const UxMonitorRecord before = *monitors.record(primary);
    const int32_t width = before.monitorRect.right - before.monitorRect.left;
    const int32_t height = before.monitorRect.bottom - before.monitorRect.top;

    FCScreenWindow screen;
    ASSERT_TRUE(screen.create());
    // Mode 0 and the maximised form never touch the resolution.
    ASSERT_TRUE(screen.enterFullScreen(fullScreenRecord(FCDisplayMode::kResolutionMode0, 640, 480), monitors, primary));
    EXPECT_FALSE(screen.modeChanged);
    RECT r = windowRect(screen);
    EXPECT_EQ(r.right - r.left, width);
    EXPECT_EQ(r.bottom - r.top, height);
    ASSERT_TRUE(screen.enterFullScreen(fullScreenRecord(FCDisplayMode::kResizable, 640, 480), monitors, primary));
    EXPECT_FALSE(screen.modeChanged);
    screen.leaveFullScreen();
    EXPECT_FALSE(screen.enterFullScreen(fullScreenRecord(0, 640, 480), monitors, monitors.count));

    // Modes 1 to 3: a size no device offers is refused and the monitor is
    // covered as it is; a size it offers changes it until leaving.
    const struct {
        uint32_t mode;
        int32_t w, h;
    } sizes[] = { { FCDisplayMode::kResolutionMode1, 1234, 567 }, { FCDisplayMode::kResolutionMode3, 800, 600 },
        { FCDisplayMode::kResolutionMode2, 1024, 768 } };
    for (const auto& size : sizes) {
        ASSERT_TRUE(screen.enterFullScreen(fullScreenRecord(size.mode, size.w, size.h), monitors, primary));
        r = windowRect(screen);
        if (screen.modeChanged) {
            EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), size.w);
            EXPECT_EQ(r.right - r.left, size.w);
            EXPECT_EQ(r.bottom - r.top, size.h);
        } else {
            EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), width);
            EXPECT_EQ(r.right - r.left, width);
        }
        screen.leaveFullScreen();
        EXPECT_FALSE(screen.modeChanged);
        EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), width) << size.w;
        EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), height) << size.w;
    }
}
