#pragma once

#include <cstdint>

#include "foundation/LumivexApi.h"

// Arithmetic of showing the game's picture in a window of another size.

// A mouse position (x in the low, y in the high 16 bits, both unsigned) in a
// window of ownWidth x ownHeight, converted to a window of targetWidth x
// targetHeight: x * targetWidth / ownWidth (signed division), likewise y.
// Returned as it came while either own size is below 1.
LUMIVEX_API uint32_t proxyPosition(
    uint32_t position, int32_t ownWidth, int32_t ownHeight, int32_t targetWidth, int32_t targetHeight);
