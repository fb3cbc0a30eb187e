#pragma once

#include <cstdint>
#include <vector>

#include "foundation/FCGeometry.h"
#include "foundation/LumivexApi.h"

// The arithmetic of animation areas that needs no window: frames of a film
// strip, where a frame lands inside its area, and colour ramps.
namespace AnimationFrames {

// Frame `index` of a strip of `count` frames side by side: width / count
// wide (integer division), the picture's full height. Empty for an index
// outside 0..count-1 or a strip narrower than its frame count.
LUMIVEX_API FCRect filmFrame(int32_t index, int32_t count, int32_t pictureWidth, int32_t pictureHeight);

// One frame drawn into an area: the frame (picture coordinates) placed at
// (x, y), cut to the area's rectangle; the source is shifted by what is cut
// off on the left or top.
struct Piece {
    FCRect target;
    int32_t sourceX;
    int32_t sourceY;
};
// False when nothing of the frame falls inside the area.
LUMIVEX_API bool framePiece(const FCRect& area, int32_t x, int32_t y, const FCRect& frame, Piece& piece);

// n colours from a towards b (0x00BBGGRR): step i has each channel
// a + (b - a) * i / n (signed division) and a zero fourth byte.
LUMIVEX_API std::vector<uint32_t> colourRamp(uint32_t a, uint32_t b, int32_t n);

} // namespace AnimationFrames
