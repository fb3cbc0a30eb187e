/*
 * Implements the scaling window that stands over a layer viewport. Mouse and drop messages are
 * posted to the target, with their positions rescaled from this window's client size to the
 * target's. Painting and erasing are handed to the target. While target is null, every handler
 * falls back to FCChildWindow.
 */
#include "layer/FCProxyLayerViewport.h"

#include <windows.h>

#include "layer/Presentation.h"

namespace {

HWND hwndOf(FCWindowHandle handle)
{
    return reinterpret_cast<HWND>(handle);
}

} // namespace

FCProxyLayerViewport::FCProxyLayerViewport(
    FCWindowHandle parentWindow, int32_t x, int32_t y, int32_t width, int32_t height)
    : FCChildWindow(parentWindow, x, y, width, height)
    , target(nullptr)
{
}

FCProxyLayerViewport::~FCProxyLayerViewport() = default;

const char* FCProxyLayerViewport::className()
{
    return "FCProxyLayerViewport";
}

FCLParam FCProxyLayerViewport::convertPosition(FCLParam lParam) const
{
    RECT own {};
    RECT shown {};
    // If either client rectangle cannot be read, for example because the target window is gone,
    // the position passes through unchanged.
    if (!GetClientRect(hwndOf(handle), &own) || !GetClientRect(hwndOf(target), &shown))
        return lParam;
    // Example: own client 1280 x 960, target 640 x 480, click at (400, 300) becomes (200, 150).
    return proxyPosition(static_cast<uint32_t>(lParam), own.right - own.left, own.bottom - own.top,
        shown.right - shown.left, shown.bottom - shown.top);
}

FCLResult FCProxyLayerViewport::forward(uint32_t message, FCWParam wParam, FCLParam lParam)
{
    // The lParam of WM_DROPFILES is not a position, so it is sent as is. Posting returns at once,
    // and the target handles the message later on its own thread.
    PostMessageW(hwndOf(target), message, wParam, message == WM_DROPFILES ? lParam : convertPosition(lParam));
    return 0;
}

FCLResult FCProxyLayerViewport::onLButtonDown(FCWParam wParam, FCLParam lParam)
{
    return target ? forward(WM_LBUTTONDOWN, wParam, lParam) : FCChildWindow::onLButtonDown(wParam, lParam);
}

FCLResult FCProxyLayerViewport::onLButtonUp(FCWParam wParam, FCLParam lParam)
{
    return target ? forward(WM_LBUTTONUP, wParam, lParam) : FCChildWindow::onLButtonUp(wParam, lParam);
}

FCLResult FCProxyLayerViewport::onRButtonDown(FCWParam wParam, FCLParam lParam)
{
    return target ? forward(WM_RBUTTONDOWN, wParam, lParam) : FCChildWindow::onRButtonDown(wParam, lParam);
}

FCLResult FCProxyLayerViewport::onRButtonUp(FCWParam wParam, FCLParam lParam)
{
    return target ? forward(WM_RBUTTONUP, wParam, lParam) : FCChildWindow::onRButtonUp(wParam, lParam);
}

FCLResult FCProxyLayerViewport::onMouseMove(FCWParam wParam, FCLParam lParam)
{
    return target ? forward(WM_MOUSEMOVE, wParam, lParam) : FCChildWindow::onMouseMove(wParam, lParam);
}

FCLResult FCProxyLayerViewport::onDropFiles(FCWParam wParam, FCLParam lParam)
{
    return target ? forward(WM_DROPFILES, wParam, lParam) : FCChildWindow::onDropFiles(wParam, lParam);
}

void FCProxyLayerViewport::onPaint(tagPAINTSTRUCT* paint)
{
    // Without a live target this window paints as a plain child window.
    if (!target || !IsWindow(hwndOf(target))) {
        FCChildWindow::onPaint(paint);
        return;
    }
    // Scaled pieces do not map back to whole source pixels: the viewport
    // presents its whole picture again.
    RedrawWindow(hwndOf(target), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
}

FCLResult FCProxyLayerViewport::onEraseBkgnd(FCWParam wParam, FCLParam lParam)
{
    // The picture covers the whole client area.
    return target ? 1 : FCChildWindow::onEraseBkgnd(wParam, lParam);
}
