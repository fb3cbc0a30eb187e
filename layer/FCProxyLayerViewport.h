#pragma once

#include <cstdint>

#include "window/FCChildWindow.h"

// The window that shows a layer viewport's picture scaled: a child of the
// game window laid over the (disabled) viewport. It forwards the player's
// mouse input to the viewport it shows, with positions converted from its
// own client size to the viewport's, so the viewport sees the same input
// whatever the presentation size.
class LUMIVEX_API FCProxyLayerViewport : public FCChildWindow {
public:
    FCProxyLayerViewport(FCWindowHandle parentWindow, int32_t x, int32_t y, int32_t width, int32_t height);
    ~FCProxyLayerViewport() override;

    const char* className() override;
    FCLResult onLButtonDown(FCWParam wParam, FCLParam lParam) override;
    FCLResult onLButtonUp(FCWParam wParam, FCLParam lParam) override;
    FCLResult onRButtonDown(FCWParam wParam, FCLParam lParam) override;
    FCLResult onRButtonUp(FCWParam wParam, FCLParam lParam) override;
    FCLResult onMouseMove(FCWParam wParam, FCLParam lParam) override;
    FCLResult onDropFiles(FCWParam wParam, FCLParam lParam) override;
    // The viewport paints the picture into this window: a damaged part here
    // is a repaint of the viewport.
    void onPaint(tagPAINTSTRUCT* paint) override;
    FCLResult onEraseBkgnd(FCWParam wParam, FCLParam lParam) override;

    // The viewport's position for a position in this window's client area:
    // x * target width / own width (likewise y), both taken unsigned from
    // the low and high 16 bits; unchanged while either own size is below 1.
    FCLParam convertPosition(FCLParam lParam) const;

    // The viewport this window forwards to; null behaves as a plain child
    // window.
    FCWindowHandle target;

private:
    FCLResult forward(uint32_t message, FCWParam wParam, FCLParam lParam);
};
