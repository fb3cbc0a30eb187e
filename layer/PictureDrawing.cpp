#include "layer/PictureDrawing.h"

#include <algorithm>
#include <vector>

#include "surface/PixelBlend.h"

using namespace LayerCompositing;

namespace PictureDrawing {

namespace {

// The picture column (row) shown at destination offset i of a span of
// `toSize` showing `fromSize` from `fromStart`: nearest neighbour, taken at
// the centre of the destination pixel so that halving and doubling stay
// symmetric.
int64_t sourceAt(int64_t i, int64_t fromStart, int64_t fromSize, int64_t toSize)
{
    // i, fromSize and toSize are below 2^33 (differences of 32-bit
    // coordinates); the product may not fit in 64 bits, so it is split:
    // (2i + 1) = q * 2toSize + r gives q * fromSize + r * fromSize / 2toSize.
    const uint64_t n = uint64_t(2 * i + 1), size = uint64_t(fromSize), d = 2 * uint64_t(toSize);
    if (n < (uint64_t(1) << 31) && size < (uint64_t(1) << 32))
        return fromStart + int64_t((n * size) / d);
    const uint64_t q = n / d, r = n % d;
    // r * size can still be above 2^64 for huge spans: split size too.
    const uint64_t sq = size / d, sr = size % d;
    // r * size / d = r * sq + r * sr / d, where r, sr < d < 2^34.
    uint64_t rsr_hi = 0, rsr = 0;
    {
        // 2^34 * 2^34 may exceed 64 bits: long multiplication in 32-bit halves.
        const uint64_t aLo = r & 0xFFFFFFFFu, aHi = r >> 32, bLo = sr & 0xFFFFFFFFu, bHi = sr >> 32;
        const uint64_t lo = aLo * bLo, mid1 = aLo * bHi, mid2 = aHi * bLo, hi = aHi * bHi;
        const uint64_t mid = (lo >> 32) + (mid1 & 0xFFFFFFFFu) + (mid2 & 0xFFFFFFFFu);
        rsr = (lo & 0xFFFFFFFFu) | (mid << 32);
        rsr_hi = hi + (mid1 >> 32) + (mid2 >> 32) + (mid >> 32);
    }
    // (rsr_hi:rsr) / d by shifting, bit by bit; rsr_hi is tiny.
    uint64_t quotient = 0, remainder = rsr_hi;
    for (int bit = 63; bit >= 0; --bit) {
        remainder = (remainder << 1) | ((rsr >> bit) & 1u);
        if (remainder >= d) {
            remainder -= d;
            quotient |= uint64_t(1) << bit;
        }
    }
    return fromStart + int64_t(q * size + r * sq + quotient);
}

} // namespace

FCRect drawPicture(const Plane& destination, const FCRect& clip, const Picture& picture, const FCRect& from,
    const FCRect& to, int32_t level)
{
    if (!destination.top || !picture.pixels.top || level <= 0 || isEmpty(from) || isEmpty(to))
        return FCRect();
    FCRect area = intersection(intersection(clip, to), FCRect(0, 0, destination.width, destination.height));
    if (isEmpty(area))
        return FCRect();
    const int64_t fromW = int64_t(from.right) - from.left, fromH = int64_t(from.bottom) - from.top;
    const int64_t toW = int64_t(to.right) - to.left, toH = int64_t(to.bottom) - to.top;
    const bool eight = picture.colourTable != nullptr;
    const bool sameSize = fromW == toW && fromH == toH;

    if (sameSize && !eight) {
        // Straight to the kernels: the picture's part is clipped to the
        // picture, the destination follows it.
        const int64_t dx = int64_t(to.left) - from.left, dy = int64_t(to.top) - from.top;
        const FCRect inPicture = intersection(FCRect(int32_t(area.left - dx), int32_t(area.top - dy),
                                                  int32_t(area.right - dx), int32_t(area.bottom - dy)),
            FCRect(0, 0, picture.pixels.width, picture.pixels.height));
        if (isEmpty(inPicture))
            return FCRect();
        const FCRect drawn(int32_t(inPicture.left + dx), int32_t(inPicture.top + dy), int32_t(inPicture.right + dx),
            int32_t(inPicture.bottom + dy));
        const uint8_t* alpha = picture.alpha.top ? picture.alpha.at(inPicture.left, inPicture.top, 1) : nullptr;
        PixelBlend::blendMask(destination.at(drawn.left, drawn.top, 4), destination.stride,
            picture.pixels.at(inPicture.left, inPicture.top, 4), picture.pixels.stride, alpha, picture.alpha.stride,
            nullptr, 0, drawn.width(), drawn.height(), level);
        return drawn;
    }

    // Row by row through a scratch row: scaled and 8-bit pictures. Pixels
    // falling outside the picture get alpha 0.
    const int32_t w = area.width();
    std::vector<uint8_t> row(static_cast<size_t>(w) * 4), rowAlpha(static_cast<size_t>(w));
    std::vector<int64_t> columns(static_cast<size_t>(w));
    for (int32_t i = 0; i < w; ++i)
        columns[size_t(i)] = sourceAt(int64_t(area.left) - to.left + i, from.left, fromW, toW);
    FCRect drawn;
    for (int32_t y = area.top; y < area.bottom; ++y) {
        const int64_t sy = sourceAt(int64_t(y) - to.top, from.top, fromH, toH);
        bool any = false;
        for (int32_t i = 0; i < w; ++i) {
            const int64_t sx = columns[size_t(i)];
            uint8_t* out = &row[size_t(i) * 4];
            if (sx < 0 || sy < 0 || sx >= picture.pixels.width || sy >= picture.pixels.height) {
                rowAlpha[size_t(i)] = 0;
                continue;
            }
            const uint8_t* in = picture.pixels.at(int32_t(sx), int32_t(sy), eight ? 1 : 4);
            const uint8_t* colour = eight ? picture.colourTable + size_t(*in) * 4 : in;
            out[0] = colour[0];
            out[1] = colour[1];
            out[2] = colour[2];
            out[3] = 0;
            // 8-bit pictures keep their alpha as levels 0..16.
            const uint8_t a = picture.alpha.top ? *picture.alpha.at(int32_t(sx), int32_t(sy), 1) : 255;
            rowAlpha[size_t(i)]
                = eight && picture.alpha.top ? uint8_t(PixelBlend::levelOpacity(std::min<int>(a, kMaxLevel))) : a;
            any = true;
        }
        if (!any)
            continue;
        PixelBlend::blendAlpha(destination.at(area.left, y, 4), destination.stride, row.data(), 0, rowAlpha.data(), 0,
            w, 1, PixelBlend::levelOpacity(level));
        drawn = unite(drawn, FCRect(area.left, y, area.right, y + 1));
    }
    return drawn;
}

} // namespace PictureDrawing
