/*
 * Frame geometry and colour ramps for animated areas, computed without any window: a film strip
 * cut into equal frames, one frame clipped into its area with the matching source offset, and
 * channel-wise colour interpolation.
 */
#include "layer/AnimationFrames.h"

#include <algorithm>

namespace AnimationFrames {

FCRect filmFrame(int32_t index, int32_t count, int32_t pictureWidth, int32_t pictureHeight)
{
    if (count < 1 || index < 0 || index >= count || pictureHeight < 1)
        return FCRect();
    // Integer division drops the remainder columns: 100 pixels over 3 frames gives 33-pixel
    // frames, so frame 2 is 66..99 and the last column is never shown.
    const int32_t w = pictureWidth / count;
    if (w < 1)
        return FCRect();
    return FCRect(index * w, 0, (index + 1) * w, pictureHeight);
}

bool framePiece(const FCRect& area, int32_t x, int32_t y, const FCRect& frame, Piece& piece)
{
    // The arithmetic is done in 64 bits so that x + w and y + h cannot overflow when the position
    // is near the int32 limits.
    const int64_t w = int64_t(frame.right) - frame.left, h = int64_t(frame.bottom) - frame.top;
    if (w < 1 || h < 1)
        return false;
    const int64_t left = std::max<int64_t>(x, area.left), top = std::max<int64_t>(y, area.top);
    const int64_t right = std::min<int64_t>(int64_t(x) + w, area.right);
    const int64_t bottom = std::min<int64_t>(int64_t(y) + h, area.bottom);
    if (right <= left || bottom <= top)
        return false;
    piece.target = FCRect(int32_t(left), int32_t(top), int32_t(right), int32_t(bottom));
    piece.sourceX = int32_t(frame.left + (left - x));
    piece.sourceY = int32_t(frame.top + (top - y));
    return true;
}

std::vector<uint32_t> colourRamp(uint32_t a, uint32_t b, int32_t n)
{
    std::vector<uint32_t> ramp;
    if (n < 1)
        return ramp;
    ramp.reserve(size_t(n));
    for (int32_t i = 0; i < n; ++i) {
        uint32_t colour = 0;
        for (int shift = 0; shift < 24; shift += 8) {
            const int64_t from = (a >> shift) & 0xFF, to = (b >> shift) & 0xFF;
            // Signed 64-bit arithmetic makes falling channels divide toward zero. Because i stops
            // at n - 1, b itself is never reached: a = 0, b = 255, n = 2 gives channels 0 and 127.
            colour |= uint32_t(from + (to - from) * i / n) << shift;
        }
        ramp.push_back(colour);
    }
    return ramp;
}

} // namespace AnimationFrames
