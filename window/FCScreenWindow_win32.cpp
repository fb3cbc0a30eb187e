/*
 * Implements the full-screen popup and the hidden dummy window as answers to the FCWindow class
 * and creation questions. enterFullScreen reads the monitor list again, asks planFullScreen where
 * the window goes and, when the plan changes resolution, saves the monitor's current mode before
 * trying the new one. leaveFullScreen, also run by the destructor, restores the mode from those
 * saved fields. modeChanged links the two: it is true only after a change succeeded, so a second
 * enter keeps the first saved mode and a leave with nothing changed does nothing.
 */
#include "window/FCScreenWindow.h"

#include <windows.h>

#include <cstring>

#include "layer/DisplayMode.h"
#include "window/UxMonitorManager.h"

namespace {

FCRect rectOf(const UxMonitorRecord::Area& area)
{
    return FCRect(area.left, area.top, area.right, area.bottom);
}

// The display-settings call for one device, first as a test.
bool changeMode(const char* device, int32_t width, int32_t height, int32_t bitsPerPixel, int32_t refreshRate)
{
    DEVMODEA mode {};
    mode.dmSize = sizeof mode;
    mode.dmPelsWidth = static_cast<DWORD>(width);
    mode.dmPelsHeight = static_cast<DWORD>(height);
    // Width and height are always asked for. A depth of 0 or less and a refresh rate of 0 or 1 are
    // left out of dmFields, so the device keeps its own.
    mode.dmFields = DM_PELSWIDTH | DM_PELSHEIGHT;
    if (bitsPerPixel > 0) {
        mode.dmBitsPerPel = static_cast<DWORD>(bitsPerPixel);
        mode.dmFields |= DM_BITSPERPEL;
    }
    if (refreshRate > 1) {
        mode.dmDisplayFrequency = static_cast<DWORD>(refreshRate);
        mode.dmFields |= DM_DISPLAYFREQUENCY;
    }
    // A mode that the CDS_TEST call rejects is never applied, and CDS_FULLSCREEN makes an applied
    // change temporary.
    if (ChangeDisplaySettingsExA(device, &mode, nullptr, CDS_TEST, nullptr) != DISP_CHANGE_SUCCESSFUL)
        return false;
    return ChangeDisplaySettingsExA(device, &mode, nullptr, CDS_FULLSCREEN, nullptr) == DISP_CHANGE_SUCCESSFUL;
}

} // namespace

FCScreenWindow::FCScreenWindow()
    : options(0)
    , modeChanged(false)
    , deviceName {}
    , savedWidth(0)
    , savedHeight(0)
    , savedBitsPerPixel(0)
    , savedRefreshRate(0)
    , storedRefreshRate(0)
{
}

FCScreenWindow::~FCScreenWindow()
{
    leaveFullScreen();
}

int32_t FCScreenWindow::kind() const
{
    return kKind;
}

uint32_t FCScreenWindow::classStyle()
{
    return CS_VREDRAW | CS_HREDRAW;
}

const char* FCScreenWindow::className()
{
    return "FCScreenWindow";
}

const char* FCScreenWindow::windowTitle()
{
    return "FCScreenWindow";
}

HBRUSH__* FCScreenWindow::classBrush()
{
    return nullptr;
}

uint32_t FCScreenWindow::style()
{
    return WS_POPUP;
}

int32_t FCScreenWindow::initialX()
{
    return 0;
}

int32_t FCScreenWindow::initialY()
{
    return 0;
}

int32_t FCScreenWindow::initialWidth()
{
    return GetSystemMetrics(SM_CXSCREEN);
}

int32_t FCScreenWindow::initialHeight()
{
    return GetSystemMetrics(SM_CYSCREEN);
}

int32_t FCScreenWindow::showCommand()
{
    return SW_SHOWNORMAL;
}

FCLResult FCScreenWindow::onEraseBkgnd(FCWParam wParam, FCLParam)
{
    RECT client {};
    GetClientRect(reinterpret_cast<HWND>(handle), &client);
    FillRect(reinterpret_cast<HDC>(wParam), &client, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    return 1;
}

FCLResult FCScreenWindow::onSysCommand(FCWParam wParam, FCLParam lParam)
{
    // Only Alt+Enter, the keyboard menu command with Enter, is passed on, and only to the enabled
    // popup this window owns. GW_ENABLEDPOPUP gives this window itself when there is none, and the
    // key is then dropped. Either way it counts as handled here.
    if ((wParam & 0xFFF0) == SC_KEYMENU && lParam == VK_RETURN) {
        if (HWND shown = GetWindow(reinterpret_cast<HWND>(handle), GW_ENABLEDPOPUP)) {
            if (shown != reinterpret_cast<HWND>(handle))
                PostMessageW(shown, WM_SYSCOMMAND, wParam, lParam);
        }
        return 0;
    }
    return FCWindow::onSysCommand(wParam, lParam);
}

bool FCScreenWindow::enterFullScreen(const FCDisplayMode& record, UxMonitorManager& monitors, int32_t monitor)
{
    monitors.refresh(true);
    const UxMonitorRecord* info = monitors.record(monitor);
    if (!info)
        return false;
    FullScreenPlan plan
        = planFullScreen(record, rectOf(info->monitorRect), rectOf(info->workArea), (info->flags & 1) != 0);
    if (plan.changeResolution && !modeChanged) {
        std::memcpy(deviceName, info->deviceName, sizeof deviceName);
        deviceName[sizeof deviceName - 1] = 0;
        // A recorded size of 0 falls back to the monitor rectangle: for example, left 1920 and
        // right 3840 give a width of 1920.
        savedWidth = info->width > 0 ? info->width : info->monitorRect.right - info->monitorRect.left;
        savedHeight = info->height > 0 ? info->height : info->monitorRect.bottom - info->monitorRect.top;
        savedBitsPerPixel = info->bitsPerPixel;
        savedRefreshRate = info->refreshRate;
        // A refused mode (the device cannot show it) keeps the monitor as
        // it is: the picture is then shown on it at its own resolution.
        modeChanged = changeMode(deviceName, plan.width, plan.height, info->bitsPerPixel, 0);
        if (!modeChanged) {
            plan.window = rectOf(info->monitorRect);
        } else {
            // After a change the list is read again to get the monitor's origin, and the window
            // spans the planned size from it. For example, a 1024 by 768 plan at origin (0,0)
            // gives (0,0)-(1024,768).
            monitors.refresh(true);
            if (const UxMonitorRecord* changed = monitors.record(monitor))
                plan.window = FCRect(changed->monitorRect.left, changed->monitorRect.top,
                    changed->monitorRect.left + plan.width, changed->monitorRect.top + plan.height);
        }
    }
    screenRect = plan.window;
    // Without a live window only screenRect is kept, and true is returned either way.
    if (isLive())
        SetWindowPos(reinterpret_cast<HWND>(handle), HWND_TOP, screenRect.left, screenRect.top, screenRect.width(),
            screenRect.height(), SWP_SHOWWINDOW);
    return true;
}

void FCScreenWindow::leaveFullScreen()
{
    if (!modeChanged)
        return;
    // The restore takes the same test-then-apply path as the change. modeChanged is cleared even
    // when the restore is refused, so it is tried only once.
    changeMode(deviceName, savedWidth, savedHeight, savedBitsPerPixel,
        storedRefreshRate > 0 ? storedRefreshRate : savedRefreshRate);
    modeChanged = false;
}

FCDummyWindow::FCDummyWindow() = default;

FCDummyWindow::~FCDummyWindow() = default;

int32_t FCDummyWindow::kind() const
{
    return kKind;
}

uint32_t FCDummyWindow::classStyle()
{
    return 0;
}

const char* FCDummyWindow::className()
{
    return "FCDummyWindow";
}

const char* FCDummyWindow::windowTitle()
{
    return "FCDummyWindow";
}

HICON__* FCDummyWindow::classIcon()
{
    return nullptr;
}

HBRUSH__* FCDummyWindow::classBrush()
{
    return nullptr;
}

uint32_t FCDummyWindow::style()
{
    return 0x00CF0000;
}

int32_t FCDummyWindow::initialX()
{
    return 0;
}

int32_t FCDummyWindow::initialY()
{
    return 0;
}

int32_t FCDummyWindow::initialWidth()
{
    return 0;
}

int32_t FCDummyWindow::initialHeight()
{
    return 0;
}

int32_t FCDummyWindow::showCommand()
{
    return SW_HIDE;
}
