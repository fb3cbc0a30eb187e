/*
 * Blends 4-byte pixel rows of a source image into a destination image under a per-pixel alpha
 * plane, an optional mask and a global opacity or level, and copies or flips pixel rectangles. The
 * public blend functions pick a kernel set from the detected SIMD level on each call. They hand
 * that set to run helpers that clamp the strength, reject empty rectangles and walk the rows by
 * their strides. The scalar namespace runs the same helpers with the portable row kernels only.
 * blendMask chooses among the three blend paths by which planes are present.
 */
#include "surface/PixelBlend.h"

#include <algorithm>
#include <cstring>

#include "surface/CpuFeatures.h"
#include "surface/detail/PixelBlendKernels.h"

namespace PixelBlend {

using namespace detail;
using CpuFeatures::SimdLevel;

const uint8_t kLevelOpacityTable[256] = { 0, 16, 32, 48, 64, 80, 96, 112, 128, 144, 160, 176, 192, 208, 224, 240, 255 };

int clampLevel(int level)
{
    return std::clamp(level, 0, static_cast<int>(kMaxLevel));
}

// Converts a level into the opacity used by the alpha kernels, clamping an out-of-range level
// first so the table index stays in bounds.
int levelOpacity(int level)
{
    return kLevelOpacityTable[clampLevel(level)];
}

int opacityLevel(int opacity)
{
    const int clamped = opacity < 0 ? 0 : opacity > 255 ? 255 : opacity;
    // Rounds to the nearest sixteenth: 255 gives (255 + 8) >> 4 = 16, 7 gives 0 and 8 gives 1.
    return (clamped + 8) >> 4;
}

namespace detail {

void blendAlphaRowScalar(uint8_t* dst, const uint8_t* src, const uint8_t* alpha, int w, int opacity)
{
    // At full opacity the alpha byte alone sets the weight, passed as alpha + 1 so 255 becomes
    // 256; fully transparent pixels are skipped.
    if (opacity >= 255) {
        for (int x = 0; x < w; ++x) {
            if (alpha[x] != 0)
                blendPixel(dst + 4 * x, src + 4 * x, alpha[x] + 1);
        }
        return;
    }
    // Folds opacity into alpha once per row: with opacity 128, alpha 255 maps to (255 * 129) >> 8
    // = 128, which is then passed as weight 129.
    uint8_t table[256];
    for (int i = 0; i < 256; ++i)
        table[i] = static_cast<uint8_t>((i * (opacity + 1)) >> 8);
    for (int x = 0; x < w; ++x) {
        const int a = table[alpha[x]];
        if (a != 0)
            blendPixel(dst + 4 * x, src + 4 * x, a + 1);
    }
}

void blendConstantRowScalar(uint8_t* dst, const uint8_t* src, int w, int level)
{
    // Each of the four bytes per pixel, alpha included, is mixed in sixteenths; level 4 gives (dst
    // * 12 + src * 4) >> 4. The level must not exceed 16 or inverse turns negative.
    const int inverse = 16 - level;
    for (int i = 0; i < 4 * w; ++i)
        dst[i] = static_cast<uint8_t>((dst[i] * inverse + src[i] * level) >> 4);
}

void blendMaskAlphaRowScalar(
    uint8_t* dst, const uint8_t* src, const uint8_t* alpha, const uint8_t* mask, int w, int opacity)
{
    for (int x = 0; x < w; ++x) {
        const int m = mask[x];
        if (m == 0)
            continue;
        // Mask, opacity and alpha multiply into one weight, passed without the + 1 used by the
        // alpha row: 255, 255, 255 gives (256 * 256 * 255) >> 16 = 255, and a mask of 127 halves
        // it to 127.
        const int k = ((m + 1) * (opacity + 1) * alpha[x]) >> 16;
        if (k >= 1)
            blendPixel(dst + 4 * x, src + 4 * x, k);
    }
}

} // namespace detail

namespace {

// Row kernels for the three blend paths, selected together so one call uses one consistent set.
struct Kernels {
    AlphaRow alpha;
    ConstantRow constant;
    MaskAlphaRow maskAlpha;
};

// On x86 builds, AVX2 or SSE2 versions serve the alpha and constant paths while the mask-alpha
// path stays scalar at every level; other targets get only scalar kernels.
Kernels kernelsFor(SimdLevel level)
{
#if defined(__i386__) || defined(__x86_64__)
    switch (level) {
    case SimdLevel::Avx2:
        return { blendAlphaRowAvx2, blendConstantRowAvx2, blendMaskAlphaRowScalar };
    case SimdLevel::Sse2:
        return { blendAlphaRowSse2, blendConstantRowSse2, blendMaskAlphaRowScalar };
    case SimdLevel::Scalar:
        break;
    }
#else
    (void)level;
#endif
    return { blendAlphaRowScalar, blendConstantRowScalar, blendMaskAlphaRowScalar };
}

// Queries the SIMD level on every blend call rather than caching a kernel set.
Kernels activeKernels()
{
    return kernelsFor(CpuFeatures::simdLevel());
}

void runAlpha(AlphaRow row, uint8_t* dst, ptrdiff_t dstStride, const uint8_t* src, ptrdiff_t srcStride,
    const uint8_t* alpha, ptrdiff_t alphaStride, int w, int h, int opacity)
{
    // Opacity above 255 is capped, and zero or negative opacity leaves dst untouched.
    opacity = std::min(opacity, 255);
    if (w < 1 || h < 1 || opacity <= 0)
        return;
    for (int y = 0; y < h; ++y, dst += dstStride, src += srcStride, alpha += alphaStride)
        row(dst, src, alpha, w, opacity);
}

void runConstant(ConstantRow row, uint8_t* dst, ptrdiff_t dstStride, const uint8_t* src, ptrdiff_t srcStride, int w,
    int h, int level)
{
    level = clampLevel(level);
    if (w < 1 || h < 1 || level == 0)
        return;
    // At full level the source replaces the destination outright, so rows are copied instead of
    // mixed.
    if (level == kMaxLevel) {
        copyRows(dst, dstStride, src, srcStride, w, h, 4);
        return;
    }
    for (int y = 0; y < h; ++y, dst += dstStride, src += srcStride)
        row(dst, src, w, level);
}

void runMaskAlpha(MaskAlphaRow row, uint8_t* dst, ptrdiff_t dstStride, const uint8_t* src, ptrdiff_t srcStride,
    const uint8_t* alpha, ptrdiff_t alphaStride, const uint8_t* mask, ptrdiff_t maskStride, int w, int h, int opacity)
{
    opacity = std::clamp(opacity, 0, 255);
    // Opacity 0 never reaches weight 1 ((256 * 1 * 255) >> 16 = 0), so it needs
    // no early exit of its own.
    if (w < 1 || h < 1)
        return;
    for (int y = 0; y < h; ++y, dst += dstStride, src += srcStride, alpha += alphaStride, mask += maskStride)
        row(dst, src, alpha, mask, w, opacity);
}

} // namespace

void blendAlpha(uint8_t* dst, ptrdiff_t dstStride, const uint8_t* src, ptrdiff_t srcStride, const uint8_t* alpha,
    ptrdiff_t alphaStride, int w, int h, int opacity)
{
    runAlpha(activeKernels().alpha, dst, dstStride, src, srcStride, alpha, alphaStride, w, h, opacity);
}

void blendConstant(uint8_t* dst, ptrdiff_t dstStride, const uint8_t* src, ptrdiff_t srcStride, int w, int h, int level)
{
    runConstant(activeKernels().constant, dst, dstStride, src, srcStride, w, h, level);
}

void blendMaskAlpha(uint8_t* dst, ptrdiff_t dstStride, const uint8_t* src, ptrdiff_t srcStride, const uint8_t* alpha,
    ptrdiff_t alphaStride, const uint8_t* mask, ptrdiff_t maskStride, int w, int h, int opacity)
{
    runMaskAlpha(
        activeKernels().maskAlpha, dst, dstStride, src, srcStride, alpha, alphaStride, mask, maskStride, w, h, opacity);
}

namespace scalar {

// Same wrappers as above but bypassing CPU detection, so results come from the portable row
// kernels alone.
void blendAlpha(uint8_t* dst, ptrdiff_t dstStride, const uint8_t* src, ptrdiff_t srcStride, const uint8_t* alpha,
    ptrdiff_t alphaStride, int w, int h, int opacity)
{
    runAlpha(blendAlphaRowScalar, dst, dstStride, src, srcStride, alpha, alphaStride, w, h, opacity);
}

void blendConstant(uint8_t* dst, ptrdiff_t dstStride, const uint8_t* src, ptrdiff_t srcStride, int w, int h, int level)
{
    runConstant(blendConstantRowScalar, dst, dstStride, src, srcStride, w, h, level);
}

void blendMaskAlpha(uint8_t* dst, ptrdiff_t dstStride, const uint8_t* src, ptrdiff_t srcStride, const uint8_t* alpha,
    ptrdiff_t alphaStride, const uint8_t* mask, ptrdiff_t maskStride, int w, int h, int opacity)
{
    runMaskAlpha(
        blendMaskAlphaRowScalar, dst, dstStride, src, srcStride, alpha, alphaStride, mask, maskStride, w, h, opacity);
}

} // namespace scalar

void blendMask(uint8_t* dst, ptrdiff_t dstStride, const uint8_t* src, ptrdiff_t srcStride, const uint8_t* alpha,
    ptrdiff_t alphaStride, const uint8_t* mask, ptrdiff_t maskStride, int w, int h, int level)
{
    level = clampLevel(level);
    if (level == 0)
        return;
    // The alpha paths take the level converted to opacity, while the constant path keeps the level
    // itself.
    const int opacity = levelOpacity(level);
    if (!mask) {
        if (!alpha)
            blendConstant(dst, dstStride, src, srcStride, w, h, level);
        else
            blendAlpha(dst, dstStride, src, srcStride, alpha, alphaStride, w, h, opacity);
    } else if (!alpha) {
        // With no alpha plane, the mask itself serves as the per-pixel alpha.
        blendAlpha(dst, dstStride, src, srcStride, mask, maskStride, w, h, opacity);
    } else {
        blendMaskAlpha(dst, dstStride, src, srcStride, alpha, alphaStride, mask, maskStride, w, h, opacity);
    }
}

void copyRows(
    uint8_t* dst, ptrdiff_t dstStride, const uint8_t* src, ptrdiff_t srcStride, int w, int h, int bytesPerPixel)
{
    if (w < 1 || h < 1 || bytesPerPixel < 1)
        return;
    const size_t bytes = static_cast<size_t>(w) * static_cast<size_t>(bytesPerPixel);
    for (int y = 0; y < h; ++y, dst += dstStride, src += srcStride)
        std::memmove(dst, src, bytes);
}

namespace {

void swapPixels(uint8_t* a, uint8_t* b, int bytesPerPixel)
{
    for (int c = 0; c < bytesPerPixel; ++c)
        std::swap(a[c], b[c]);
}

void reverseRow(uint8_t* row, int w, int bytesPerPixel)
{
    for (int i = 0, j = w - 1; i < j; ++i, --j)
        swapPixels(row + i * bytesPerPixel, row + j * bytesPerPixel, bytesPerPixel);
}

} // namespace

void flip(uint8_t* top, ptrdiff_t stride, int w, int h, int bytesPerPixel, unsigned flags)
{
    if (w < 1 || h < 1 || bytesPerPixel < 1)
        return;
    const size_t bytes = static_cast<size_t>(w) * static_cast<size_t>(bytesPerPixel);
    // With an odd h the middle row is its own mirror and is never swapped.
    if (flags & kFlipVertical) {
        // Rows are exchanged in place byte by byte, so no row buffer is needed
        // and no allocation can fail.
        for (int i = 0; i < h / 2; ++i)
            std::swap_ranges(top + i * stride, top + i * stride + bytes, top + (h - 1 - i) * stride);
    }
    // Horizontal reversal runs after the vertical pass, so both flags together turn the rectangle
    // by half a turn.
    if (flags & kFlipHorizontal) {
        for (int y = 0; y < h; ++y)
            reverseRow(top + y * stride, w, bytesPerPixel);
    }
}

void copyFlipped(uint8_t* dst, ptrdiff_t dstStride, const uint8_t* src, ptrdiff_t srcStride, int w, int h,
    int bytesPerPixel, unsigned flags)
{
    if (w < 1 || h < 1 || bytesPerPixel < 1)
        return;
    if (flags & kFlipVertical) {
        // Vertical flipping just reads source rows bottom-up: start at the last row and walk with
        // the negated stride, so h = 3 starts at row 2.
        src += (h - 1) * srcStride;
        srcStride = -srcStride;
    }
    if (!(flags & kFlipHorizontal)) {
        copyRows(dst, dstStride, src, srcStride, w, h, bytesPerPixel);
        return;
    }
    for (int y = 0; y < h; ++y, dst += dstStride, src += srcStride) {
        // Each destination row is filled left to right from the source read right to left, one
        // pixel at a time with memcpy, so source and destination must not overlap here.
        const uint8_t* s = src + (w - 1) * bytesPerPixel;
        for (int x = 0; x < w; ++x, s -= bytesPerPixel)
            std::memcpy(dst + x * bytesPerPixel, s, bytesPerPixel);
    }
}

} // namespace PixelBlend
