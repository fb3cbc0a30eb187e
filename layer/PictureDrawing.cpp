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
    return fromStart + ((2 * i + 1) * fromSize) / (2 * toSize);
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
