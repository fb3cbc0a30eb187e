#include <gtest/gtest.h>

#include <cstdint>

#include "layer/Presentation.h"

namespace {

uint32_t position(uint32_t x, uint32_t y)
{
    return x | (y << 16);
}

TEST(Presentation, ProxyPositionsScaleToTheViewport)
{
    struct Case {
        uint32_t in;
        int32_t ownWidth, ownHeight, targetWidth, targetHeight;
        uint32_t expected;
    };
    const Case cases[] = {
        { position(301, 41), 1280, 720, 640, 360, position(150, 20) }, // twice as large: halved, truncated
        { position(150, 20), 640, 360, 1280, 720, position(300, 40) },
        { position(999, 5), 1920, 1080, 1280, 720, position(666, 3) },
        { position(0xFFFF, 0xFFFF), 2, 2, 4, 4,
            position(0x1FFFE & 0xFFFF, 0x1FFFE & 0xFFFF) }, // a position left of the window is unsigned
        { position(0xFFFF, 10), 65535, 100, 65535, 100, position(0xFFFF, 10) }, // no 32-bit overflow on the product
        { position(7, 9), 0, 360, 640, 360, position(7, 9) }, // an empty own size converts nothing
        { position(7, 9), 640, -1, 640, 360, position(7, 9) },
    };
    for (const Case& c : cases)
        EXPECT_EQ(proxyPosition(c.in, c.ownWidth, c.ownHeight, c.targetWidth, c.targetHeight), c.expected)
            << std::hex << c.in << " in " << std::dec << c.ownWidth << "x" << c.ownHeight;
}

} // namespace
