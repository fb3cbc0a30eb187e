#pragma once

#include <cstdint>

#include "foundation/FCGeometry.h"
#include "foundation/LumivexApi.h"
#include "layer/LayerCompositing.h"

// Drawing a small picture (an overlay, a sprite, an animation frame) into a
// 24-bit destination: a part of it shown over a destination rectangle at a
// level, scaled by nearest neighbour when the sizes differ. Portable so that
// the arithmetic is tested and measured without a window.
namespace PictureDrawing {

using LayerCompositing::Plane;

struct Picture {
    // Four bytes a pixel, or one byte (an index into colourTable) when
    // colourTable is set.
    Plane pixels;
    // Null top: opaque.
    Plane alpha;
    // 256 entries of blue, green, red, 0 for 8-bit pictures, else null.
    const uint8_t* colourTable;
};

// Draws `from` (picture coordinates) onto `to` (destination coordinates),
// inside `clip` and the destination; parts of `from` outside the picture
// show nothing. Level 0..16 as the blend kernels take it. Returns the
// destination rectangle written (empty when nothing was).
LUMIVEX_API FCRect drawPicture(const Plane& destination, const FCRect& clip, const Picture& picture, const FCRect& from,
    const FCRect& to, int32_t level);

} // namespace PictureDrawing
