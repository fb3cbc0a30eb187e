/*
 * Tests UxMonitorManager against the live display. The first test checks that refresh(true) finds
 * a primary monitor whose size matches the system metrics, and that record() rejects indices
 * outside 0 to count-1. The second test switches on forceSingleMonitor, which is static and so
 * shared by every manager. It then checks that exactly one record, "DISPLAY", covers the whole
 * screen and the work area.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include <cstring>

#include "window/UxMonitorManager.h"

namespace {

TEST(MonitorManager, ListsThePrimaryMonitor)
{
    UxMonitorManager manager;
    manager.refresh(true);
    ASSERT_GE(manager.count, 1);
    const UxMonitorRecord* primary = manager.record(manager.primary);
    ASSERT_NE(primary, nullptr);
    EXPECT_EQ(primary->flags & MONITORINFOF_PRIMARY, 1u);
    EXPECT_EQ(primary->monitorRect.right - primary->monitorRect.left, GetSystemMetrics(SM_CXSCREEN));
    EXPECT_EQ(primary->width, GetSystemMetrics(SM_CXSCREEN));
    EXPECT_GT(primary->bitsPerPixel, 0);
    EXPECT_EQ(manager.monitorFromPoint(1, 1), manager.primary);
    // count is one past the last valid index, so record() returns null both here and for -1.
    EXPECT_EQ(manager.record(manager.count), nullptr);
    EXPECT_EQ(manager.record(-1), nullptr);
}

TEST(MonitorManager, WithoutTheMultiMonitorCallsOneMonitorCoversTheScreen)
{
    UxMonitorManager::forceSingleMonitor(true);
    UxMonitorManager manager;
    manager.refresh(true);
    // The switch is turned off straight after refresh, before any ASSERT can return early, so
    // later tests see real monitors.
    UxMonitorManager::forceSingleMonitor(false);
    ASSERT_EQ(manager.count, 1);
    EXPECT_EQ(manager.primary, 0);
    const UxMonitorRecord& only = manager.monitors[0];
    EXPECT_STREQ(only.deviceName, "DISPLAY");
    EXPECT_EQ(only.monitorRect.right, GetSystemMetrics(SM_CXSCREEN));
    EXPECT_EQ(only.monitorRect.bottom, GetSystemMetrics(SM_CYSCREEN));
    RECT work {};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    EXPECT_EQ(only.workArea.bottom, work.bottom);
    EXPECT_EQ(only.width, GetSystemMetrics(SM_CXSCREEN));
    // A rectangle far off the screen still maps to index 0 when only one monitor exists.
    EXPECT_EQ(manager.monitorFromRect(FCRect(5000, 5000, 5100, 5100)), 0);
}

} // namespace
