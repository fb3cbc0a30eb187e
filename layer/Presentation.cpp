#include "layer/Presentation.h"

uint32_t proxyPosition(
    uint32_t position, int32_t ownWidth, int32_t ownHeight, int32_t targetWidth, int32_t targetHeight)
{
    if (ownWidth < 1 || ownHeight < 1)
        return position;
    // 64-bit products: a 65535 position times a large client size would
    // overflow 32 bits.
    const int64_t x = static_cast<int64_t>(position & 0xFFFF) * targetWidth / ownWidth;
    const int64_t y = static_cast<int64_t>(position >> 16) * targetHeight / ownHeight;
    return (static_cast<uint32_t>(x) & 0xFFFF) | (static_cast<uint32_t>(y) << 16);
}
