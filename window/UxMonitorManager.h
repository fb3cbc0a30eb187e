#pragma once

#include <cstdint>

#include "foundation/FCGeometry.h"
#include "foundation/LumivexApi.h"
#include "window/WindowTypes.h"

// One monitor as the system describes it (the extended monitor information:
// rectangle, work area, flags, device name) and, once refreshed, the mode of
// its display device.
struct UxMonitorRecord {
    // The system's RECT.
    struct Area {
        int32_t left;
        int32_t top;
        int32_t right;
        int32_t bottom;
    };
    uint32_t infoSize;
    Area monitorRect;
    Area workArea;
    uint32_t flags; // 1 = the primary monitor
    char deviceName[32];
    int32_t width;
    int32_t height;
    int32_t bitsPerPixel;
    int32_t refreshRate;
    void* monitor; // the system's monitor handle; null for the fallback record
};

// The monitors of the desktop. The multi-monitor calls of USER32 are looked
// up at first use; where any of them is missing none is used, and a single
// primary monitor covering the screen (work area from the system's setting,
// device "DISPLAY") stands for them all.
class LUMIVEX_API UxMonitorManager {
public:
    static constexpr int32_t kMaxMonitors = 10;

    UxMonitorManager();

    // Reads the monitor list again; with deviceModes also each device's
    // width, height, bits per pixel and refresh rate.
    void refresh(bool deviceModes);
    // The index of the monitor showing most of the window, the rectangle or
    // the point; the primary monitor's when none does or the calls are
    // missing.
    int32_t monitorFromWindow(FCWindowHandle window);
    int32_t monitorFromRect(const FCRect& rect);
    int32_t monitorFromPoint(int32_t x, int32_t y);
    // Null for an index outside the list.
    const UxMonitorRecord* record(int32_t index) const;

    // Tests: behave as if USER32 had none of the multi-monitor calls.
    static void forceSingleMonitor(bool force);

    int32_t count;
    int32_t primary;
    UxMonitorRecord monitors[kMaxMonitors];

private:
    int32_t indexOf(void* monitor) const;
};
