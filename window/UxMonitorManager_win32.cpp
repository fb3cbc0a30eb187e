/*
 * Fills the monitor list from USER32's multi-monitor calls when all six resolve and are not forced
 * off, copying each monitor's extended information straight into a record; otherwise it builds one
 * primary record from the screen metrics. monitorCalls does the lookups once, and refresh and the
 * three monitorFrom methods consult it on every call. Those queries map the system's handle back
 * to an index by searching the records stored at the last refresh. The constructor refreshes
 * without device modes, so width, height, bits and rate stay zero until refresh(true).
 */
#include "window/UxMonitorManager.h"

#include <windows.h>

#include <atomic>
#include <cstring>

namespace {

// These checks let addMonitor copy a MONITORINFOEXA over the start of the record: both rectangles
// must match RECT, and deviceName must begin where MONITORINFO ends, as the extended structure's
// device name does.
static_assert(sizeof(UxMonitorRecord::Area) == sizeof(RECT));
static_assert(offsetof(UxMonitorRecord, deviceName) - offsetof(UxMonitorRecord, infoSize) == sizeof(MONITORINFO),
    "the record starts with the system's extended monitor information");

using MonitorFromWindowFn = HMONITOR(WINAPI*)(HWND, DWORD);
using MonitorFromRectFn = HMONITOR(WINAPI*)(LPCRECT, DWORD);
using MonitorFromPointFn = HMONITOR(WINAPI*)(POINT, DWORD);
using EnumDisplayMonitorsFn = BOOL(WINAPI*)(HDC, LPCRECT, MONITORENUMPROC, LPARAM);
using GetMonitorInfoAFn = BOOL(WINAPI*)(HMONITOR, LPMONITORINFO);
using EnumDisplayDevicesAFn = BOOL(WINAPI*)(LPCSTR, DWORD, PDISPLAY_DEVICEA, DWORD);

// present is true only when all six lookups succeeded; a default-constructed instance, with
// present false, serves as the "none" answer.
struct MonitorCalls {
    MonitorFromWindowFn fromWindow = nullptr;
    MonitorFromRectFn fromRect = nullptr;
    MonitorFromPointFn fromPoint = nullptr;
    EnumDisplayMonitorsFn enumMonitors = nullptr;
    GetMonitorInfoAFn monitorInfo = nullptr;
    EnumDisplayDevicesAFn enumDevices = nullptr;
    bool present = false;
};

std::atomic<bool> singleMonitorForced { false };

template <typename Fn> Fn lookUp(HMODULE user32, const char* name)
{
    return reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(user32, name)));
}

// Looked up once; all or none.
const MonitorCalls& monitorCalls()
{
    // A function-local static, so the lookups run once, on the first call, even if threads race.
    // GetModuleHandleW does not load the module, so every pointer stays null when user32.dll is
    // not already loaded.
    static const MonitorCalls calls = [] {
        MonitorCalls found;
        HMODULE user32 = GetModuleHandleW(L"user32.dll");
        if (!user32)
            return found;
        found.fromWindow = lookUp<MonitorFromWindowFn>(user32, "MonitorFromWindow");
        found.fromRect = lookUp<MonitorFromRectFn>(user32, "MonitorFromRect");
        found.fromPoint = lookUp<MonitorFromPointFn>(user32, "MonitorFromPoint");
        found.enumMonitors = lookUp<EnumDisplayMonitorsFn>(user32, "EnumDisplayMonitors");
        found.monitorInfo = lookUp<GetMonitorInfoAFn>(user32, "GetMonitorInfoA");
        found.enumDevices = lookUp<EnumDisplayDevicesAFn>(user32, "EnumDisplayDevicesA");
        found.present = found.fromWindow && found.fromRect && found.fromPoint && found.enumMonitors && found.monitorInfo
            && found.enumDevices;
        return found;
    }();
    static const MonitorCalls none;
    // The force flag is read on every call, so changing it after the lookups still switches all
    // callers to the single-monitor path.
    return singleMonitorForced.load() || !calls.present ? none : calls;
}

void readCaps(HDC context, UxMonitorRecord& record)
{
    record.width = GetDeviceCaps(context, HORZRES);
    record.height = GetDeviceCaps(context, VERTRES);
    record.bitsPerPixel = GetDeviceCaps(context, BITSPIXEL);
    record.refreshRate = GetDeviceCaps(context, VREFRESH);
}

void readDeviceMode(UxMonitorRecord& record)
{
    // CreateICA gives an information context for the named device, which is enough for
    // GetDeviceCaps without a drawing surface. It is deleted, while the screen context below is
    // released, matching how each was obtained.
    if (HDC info = CreateICA(record.deviceName, nullptr, nullptr, nullptr)) {
        readCaps(info, record);
        DeleteDC(info);
        return;
    }
    // The fallback's "DISPLAY" names no device on some systems: the screen's
    // own context says the same.
    HDC screen = GetDC(nullptr);
    readCaps(screen, record);
    ReleaseDC(nullptr, screen);
}

struct Enumeration {
    UxMonitorManager* manager;
    const MonitorCalls* calls;
};

BOOL CALLBACK addMonitor(HMONITOR monitor, HDC, LPRECT, LPARAM data)
{
    // data is the Enumeration that refresh builds on its stack; it stays valid until
    // EnumDisplayMonitors returns.
    auto& enumeration = *reinterpret_cast<Enumeration*>(data);
    UxMonitorManager& manager = *enumeration.manager;
    // Returning FALSE stops the enumeration, so monitors past the tenth are dropped.
    if (manager.count >= UxMonitorManager::kMaxMonitors)
        return FALSE;
    UxMonitorRecord& record = manager.monitors[manager.count];
    std::memset(&record, 0, sizeof record);
    MONITORINFOEXA info {};
    info.cbSize = sizeof info;
    // A monitor whose information can't be read is skipped: count does not advance, so the next
    // monitor reuses this zeroed slot.
    if (!enumeration.calls->monitorInfo(monitor, &info))
        return TRUE;
    // Copies 72 bytes (40 of MONITORINFO plus the 32-character device name) over infoSize through
    // deviceName.
    std::memcpy(&record, &info, sizeof info);
    record.monitor = monitor;
    if (info.dwFlags & MONITORINFOF_PRIMARY)
        manager.primary = manager.count;
    ++manager.count;
    return TRUE;
}

} // namespace

UxMonitorManager::UxMonitorManager()
    : count(0)
    , primary(0)
    , monitors {}
{
    refresh(false);
}

void UxMonitorManager::forceSingleMonitor(bool force)
{
    singleMonitorForced = force;
}

void UxMonitorManager::refresh(bool deviceModes)
{
    const MonitorCalls& calls = monitorCalls();
    // Reset before enumerating, because addMonitor appends at count and sets primary only when a
    // monitor carries the primary flag.
    count = 0;
    primary = 0;
    if (calls.present) {
        Enumeration enumeration { this, &calls };
        calls.enumMonitors(nullptr, nullptr, addMonitor, reinterpret_cast<LPARAM>(&enumeration));
    }
    // Also reached when the calls exist but no monitor could report. Example: a 1920x1080 screen
    // gives monitorRect {0, 0, 1920, 1080}, and the work area falls back to that rectangle when
    // the system can't supply one. The monitor handle stays null.
    if (count == 0) {
        UxMonitorRecord& record = monitors[0];
        std::memset(&record, 0, sizeof record);
        record.infoSize = sizeof(MONITORINFOEXA);
        record.monitorRect = { 0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN) };
        RECT work {};
        if (SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0))
            record.workArea = { work.left, work.top, work.right, work.bottom };
        else
            record.workArea = record.monitorRect;
        record.flags = MONITORINFOF_PRIMARY;
        std::strcpy(record.deviceName, "DISPLAY");
        count = 1;
    }
    if (deviceModes)
        for (int32_t i = 0; i < count; ++i)
            readDeviceMode(monitors[i]);
}

int32_t UxMonitorManager::indexOf(void* monitor) const
{
    for (int32_t i = 0; i < count; ++i)
        if (monitor && monitors[i].monitor == monitor)
            return i;
    return primary;
}

int32_t UxMonitorManager::monitorFromWindow(FCWindowHandle window)
{
    const MonitorCalls& calls = monitorCalls();
    // MONITOR_DEFAULTTOPRIMARY makes the system return the primary monitor instead of null when
    // nothing overlaps.
    return calls.present ? indexOf(calls.fromWindow(reinterpret_cast<HWND>(window), MONITOR_DEFAULTTOPRIMARY))
                         : primary;
}

int32_t UxMonitorManager::monitorFromRect(const FCRect& rect)
{
    const MonitorCalls& calls = monitorCalls();
    const RECT r { rect.left, rect.top, rect.right, rect.bottom };
    return calls.present ? indexOf(calls.fromRect(&r, MONITOR_DEFAULTTOPRIMARY)) : primary;
}

int32_t UxMonitorManager::monitorFromPoint(int32_t x, int32_t y)
{
    const MonitorCalls& calls = monitorCalls();
    return calls.present ? indexOf(calls.fromPoint(POINT { x, y }, MONITOR_DEFAULTTOPRIMARY)) : primary;
}

const UxMonitorRecord* UxMonitorManager::record(int32_t index) const
{
    return index >= 0 && index < count ? &monitors[index] : nullptr;
}
