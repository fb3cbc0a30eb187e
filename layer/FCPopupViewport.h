#pragma once

#include <cstdint>

#include "foundation/LumivexApi.h"
#include "window/FCWindow.h"

class FCViewport;

// A popup window whose client area is an 8-bit viewport named after the
// popup with "Client" appended.
class LUMIVEX_API FCPopupViewport : public FCWindow {
public:
    static constexpr int32_t kKind = 6;
    // Posted to the owner's thread on WM_ACTIVATEAPP from another thread.
    static constexpr uint32_t kMessageActivateApp = 0x0469;

    FCPopupViewport(FCWindowHandle parentWindow, const char* popupName, int32_t x, int32_t y, int32_t width,
        int32_t height, int32_t command, int32_t withCaption);
    ~FCPopupViewport() override;

    int32_t kind() const override;
    // Slot 9: the popup window, then its client viewport of the client
    // area's size.
    int32_t create() override;
    uint32_t classStyle() override;
    HBRUSH__* classBrush() override;
    const char* className() override;
    const char* windowTitle() override;
    uint32_t style() override;
    int32_t initialX() override;
    int32_t initialY() override;
    int32_t initialWidth() override;
    int32_t initialHeight() override;
    int32_t showCommand() override;
    FCLResult onSysCommand(FCWParam wParam, FCLParam lParam) override;
    FCLResult onActivateApp(FCWParam wParam, FCLParam lParam) override;
    FCLResult onNcActivate(FCWParam wParam, FCLParam lParam) override;

    // The client viewport (owned), null until the window exists.
    FCViewport* client;
    int32_t caption;
    int32_t storedShowCommand;
    // Non-zero: the close command of the system menu is ignored.
    int32_t noClose;
    // Non-zero: the frame is always drawn as active.
    int32_t alwaysActive;
    // The thread told about activation changes (0: none).
    uint32_t ownerThread;
    int32_t left;
    int32_t top;
    int32_t width;
    int32_t height;
};

// The popup viewport the layer viewport opens for a drag.
class LUMIVEX_API FCPopupViewport24 : public FCPopupViewport {
public:
    using FCPopupViewport::FCPopupViewport;
    ~FCPopupViewport24() override;
};
