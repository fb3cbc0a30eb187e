/*
 * Expands rows of three-byte pixels into four-byte pixels with a zero fourth byte. The AVX2 kernel
 * runs when the processor reports it and the scalar one otherwise; builds for other processors
 * define the AVX2 entry as the scalar one.
 */
#include "surface/RowConvert.h"

#include <cstring>

#include "surface/CpuFeatures.h"

namespace RowConvert {

namespace detail {

void bgrToBgr0Scalar(const uint8_t* from, uint8_t* to, int32_t count)
{
    int32_t x = 0;
    // Four pixels from three words; little-endian words hold the bytes in order.
    for (; x + 4 <= count; x += 4, from += 12, to += 16) {
        uint32_t a, b, c;
        std::memcpy(&a, from, 4);
        std::memcpy(&b, from + 4, 4);
        std::memcpy(&c, from + 8, 4);
        // Pixel 1 takes a's top byte and b's low two bytes; c >> 8 leaves the fourth byte zero.
        const uint32_t pixels[4]
            = { a & 0xFFFFFF, (a >> 24 | b << 8) & 0xFFFFFF, (b >> 16 | c << 16) & 0xFFFFFF, c >> 8 };
        std::memcpy(to, pixels, 16);
    }
    // The leftover 0..3 pixels; a count of 0 or less writes nothing.
    for (; x < count; ++x, from += 3, to += 4) {
        to[0] = from[0];
        to[1] = from[1];
        to[2] = from[2];
        to[3] = 0;
    }
}

#if !(defined(__i386__) || defined(__x86_64__))
void bgrToBgr0Avx2(const uint8_t* from, uint8_t* to, int32_t count)
{
    bgrToBgr0Scalar(from, to, count);
}
#endif

} // namespace detail

void bgrToBgr0(const uint8_t* from, uint8_t* to, int32_t count)
{
    if (CpuFeatures::simdLevel() == CpuFeatures::SimdLevel::Avx2)
        detail::bgrToBgr0Avx2(from, to, count);
    else
        detail::bgrToBgr0Scalar(from, to, count);
}

} // namespace RowConvert
