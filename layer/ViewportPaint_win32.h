#pragma once

#include <windows.h>

// WM_PAINT of a viewport: the damaged part of its back surface, unscaled
// (for both the 8-bit and the 24-bit viewport, whose surfaces both lend a
// device context).
template <typename Surface> void paintBackSurface(Surface& backSurface, int32_t paintSuppressed, tagPAINTSTRUCT* paint)
{
    if (paintSuppressed || !paint)
        return;
    const RECT& area = paint->rcPaint;
    HDC source = static_cast<HDC>(backSurface.getDC());
    if (source)
        BitBlt(paint->hdc, area.left, area.top, area.right - area.left, area.bottom - area.top, source, area.left,
            area.top, SRCCOPY);
    backSurface.releaseDC();
}
