#pragma once

#include <cstdint>

#include "foundation/FCGeometry.h"
#include "foundation/LumivexApi.h"
#include "window/FCWindow.h"

struct FCDisplayMode;
class UxMonitorManager;

// The full-screen popup: it covers a monitor and hosts the game's picture
// there. Entering full screen may change the monitor's resolution to the
// display mode's; leaving restores the mode that was there before.
class LUMIVEX_API FCScreenWindow : public FCWindow {
public:
    static constexpr int32_t kKind = 12;
    // Options word.
    enum Option : uint32_t { kNoDirect3DWarning = 0x1 };

    FCScreenWindow();
    ~FCScreenWindow() override;

    int32_t kind() const override;
    uint32_t classStyle() override;
    const char* className() override;
    const char* windowTitle() override;
    HBRUSH__* classBrush() override;
    uint32_t style() override;
    int32_t initialX() override;
    int32_t initialY() override;
    int32_t initialWidth() override;
    int32_t initialHeight() override;
    int32_t showCommand() override;
    // Black around the picture.
    FCLResult onEraseBkgnd(FCWParam wParam, FCLParam lParam) override;
    // Alt+Enter here goes to the game window it shows.
    FCLResult onSysCommand(FCWParam wParam, FCLParam lParam) override;

    // Covers the monitor as the record's full-screen use asks, changing its
    // resolution for modes 1 to 3 (a refused change leaves the resolution
    // and covers the monitor as it is). False only when the monitor is not
    // in the list.
    bool enterFullScreen(const FCDisplayMode& record, UxMonitorManager& monitors, int32_t monitor);
    // Restores the resolution when entering changed it; nothing otherwise.
    void leaveFullScreen();

    uint32_t options;
    // The resolution was changed and must be restored.
    bool modeChanged;
    char deviceName[32];
    int32_t savedWidth;
    int32_t savedHeight;
    int32_t savedBitsPerPixel;
    int32_t savedRefreshRate;
    // A configured refresh rate for the restore; 0 takes the monitor's
    // recorded one.
    int32_t storedRefreshRate;
    // Where the window went.
    FCRect screenRect;
};

// A hidden top-level window that owns nothing visible (kind 19).
class LUMIVEX_API FCDummyWindow : public FCWindow {
public:
    static constexpr int32_t kKind = 19;

    FCDummyWindow();
    ~FCDummyWindow() override;

    int32_t kind() const override;
    uint32_t classStyle() override;
    const char* className() override;
    const char* windowTitle() override;
    HICON__* classIcon() override;
    HBRUSH__* classBrush() override;
    uint32_t style() override;
    int32_t initialX() override;
    int32_t initialY() override;
    int32_t initialWidth() override;
    int32_t initialHeight() override;
    int32_t showCommand() override;
};
