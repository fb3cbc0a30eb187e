/*
 * Implements the 32-bit-per-pixel surface on Win32. Pixels live in a GDI DIB section whose rows
 * are stored bottom-up, and an optional FCVSurface serves as an 8-bit alpha plane. Direct memory
 * work goes through pixelAt, which returns the top-left byte of a rectangle, so kernels walk rows
 * at negative strides. Loading runs from a path or FCFile through SurfaceLoad via the
 * SurfaceTarget adapter, which either has the section made in place (createForDib) or hands a
 * decoded FCDib to loadDib. GDI drawing borrows the memory DC through getDC/releaseDC, which count
 * nested loans under dcLock, so every getDC needs a matching releaseDC. GdiFlush runs before CPU
 * reads or writes so that batched GDI work is finished.
 */
#include "surface/FCVSurface24.h"
#include "surface/detail/SaveBmp.h"
#include "surface/detail/TileWalk.h"
#include "surface/detail/VisibleBox_win32.h"

#include <windows.h>

#include <malloc.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "foundation/Diagnostic.h"
#include "foundation/FCFile.h"
#include "foundation/FCHeap.h"
#include "foundation/FCPathName.h"
#include "foundation/FCSignature.h"
#include "image/SurfaceLoad.h"
#include "surface/ClipRects.h"
#include "surface/CpuFeatures.h"
#include "surface/FCVSurface.h"
#include "surface/PixelBlend.h"
#include "surface/Resample.h"
#include "surface/Surface8Kernels.h"
#include "window/FCVWin.h"

namespace {

// Written by save and checked by restore in front of the 40-byte header and the pixels.
constexpr char kSignature[] = "FCVSurface24";
// Larger sections than this are refused before GDI is asked.
constexpr int64_t kMaxPixelBytes = int64_t(1) << 30;

// Converts the untyped handles kept by getDC and FCDCHolder to the GDI type.
HDC asDC(void* dc)
{
    return static_cast<HDC>(dc);
}

bool sizeAccepted(int64_t w, int64_t h)
{
    // The product is taken in 64 bits. For example, 16384 x 16384 x 4 is exactly 2^30 and is
    // accepted, while 16385 x 16384 is refused.
    return w >= 1 && h >= 1 && w * h * 4 <= kMaxPixelBytes;
}

// The part [first, last) of 0..n-1 whose destination d + i lies in 0..dSize-1
// and whose source index, s + i or (mirrored) s + n - 1 - i, in 0..sSize-1.
bool mirroredRange(
    int64_t d, int64_t s, int64_t n, int64_t dSize, int64_t sSize, bool mirrored, int64_t& first, int64_t& last)
{
    // First the destination clipping. For d = -3, n = 10 and dSize = 5, this gives first 3 and
    // last min(10, 8) = 8.
    first = std::max<int64_t>(0, -d);
    last = std::min<int64_t>(n, dSize - d);
    if (mirrored) {
        // Source index s + n - 1 - i stays at or above 0 while i < s + n, and stays below sSize
        // once i >= s + n - sSize. For s = 0, n = 10 and sSize = 6, this gives first = max(3, 4) =
        // 4 and last 8.
        first = std::max(first, s + n - sSize);
        last = std::min(last, s + n);
    } else {
        first = std::max(first, -s);
        last = std::min(last, sSize - s);
    }
    // An empty range means nothing of the rectangle lands on both surfaces, and callers then draw
    // nothing.
    return first < last;
}

// StretchBlt between two 8-bit planes with HALFTONE, as the alpha planes are
// scaled.
void stretchPlane(FCVSurface& from, FCVSurface& to, int32_t dx, int32_t dy, int32_t dw, int32_t dh, int32_t sx,
    int32_t sy, int32_t sw, int32_t sh)
{
    // Both DCs are released below whether or not they came back, matching the two getDC calls.
    HDC target = asDC(to.getDC());
    HDC source = asDC(from.getDC());
    if (target && source) {
        // The previous mode is put back, so the borrowed DC keeps its own setting for later users.
        int previous = SetStretchBltMode(target, HALFTONE);
        // With HALFTONE set, GDI requires the brush origin to be reset before stretching.
        SetBrushOrgEx(target, 0, 0, nullptr);
        StretchBlt(target, dx, dy, dw, dh, source, sx, sy, sw, sh, SRCCOPY);
        SetStretchBltMode(target, previous);
    }
    from.releaseDC();
    to.releaseDC();
    // Finishes the batched blit before anyone reads the planes' memory directly.
    GdiFlush();
}

// Aligned scratch blocks: grown only, in whole steps.
uint32_t* growScratch(uint32_t*& block, uint32_t& capacity, uint32_t words, uint32_t step, uint32_t arrays)
{
    // A request of 0 frees the block, which is how freeScratch and destroy empty the arrays.
    if (words == 0) {
        _aligned_free(block);
        block = nullptr;
        capacity = 0;
        return nullptr;
    }
    // Capacity counts words per array. A block that is large enough is returned as it is, contents
    // included.
    if (block && capacity >= words)
        return block;
    // Rounds up to whole steps. For example, 1500 words in steps of 1024 become 2048.
    const uint64_t wanted = (uint64_t(words) + step - 1) / step * step;
    // The byte limit covers every array in the block (two for the pair block), so 4 bytes x words
    // x arrays must stay within 2^30.
    if (wanted * arrays * 4 > uint64_t(kMaxPixelBytes))
        return nullptr;
    void* fresh = _aligned_malloc(static_cast<size_t>(wanted * arrays * 4), 16);
    if (!fresh)
        return nullptr;
    // The old block is freed only once the new one exists, so a failed growth keeps the old block
    // and capacity. Contents are not carried over into a grown block.
    _aligned_free(block);
    block = static_cast<uint32_t*>(fresh);
    capacity = static_cast<uint32_t>(wanted);
    return block;
}

} // namespace

// cpuFeatures is read once here and later chooses the resampling path in stretchSmooth.
FCVSurface24::FCVSurface24(Initial initial)
    : bitmap(nullptr)
    , header(nullptr)
    , bits(nullptr)
    , cpuFeatures(CpuFeatures::featureWord())
    , dcUseCount(0)
    , randomState(0)
    , scratch {}
    , alpha(nullptr)
    , alphaFlags(0)
    , imageInfo(0)
{
    // A default image is a 16 x 16 section, zeroed as create makes it.
    if (initial == Initial::DefaultImage)
        create(16, 16);
}

FCVSurface24::FCVSurface24(int32_t w, int32_t h)
    : FCVSurface24()
{
    create(w, h);
}

FCVSurface24::FCVSurface24(const FCVSurface24& other)
    : FCVSurface24()
{
    // A source without pixels, or a size that cannot be made, leaves this copy empty.
    if (!other.bits || !create(other.width(), other.height()))
        return;
    // The source section may still have GDI writes pending before its memory is read.
    GdiFlush();
    // stride x height is the whole pixel block, because both sections have the same size and
    // layout.
    std::memcpy(bits, other.bits, static_cast<size_t>(stride()) * height());
    // The plane is copied only when it is usable (present, on and of the same size), as hasAlpha
    // decides.
    if (other.hasAlpha()) {
        createAlpha(0);
        other.alpha->copy8(*alpha, 0, 0, 0, 0, width(), height(), Surface8::kKeyNone);
    }
}

FCVSurface24::FCVSurface24(FCVSurface& other)
    : FCVSurface24()
{
    if (!other.bits || !create(other.width(), other.height()))
        return;
    // The colour alone: the source's alpha must not apply while converting.
    const uint32_t flags = other.alphaFlags;
    // The flag is set only for the conversion and the caller's flags are restored afterwards, so
    // the source keeps its state.
    other.alphaFlags |= FCVSurface::kAlphaConverting;
    other.draw8To24(bits, width(), height(), 0, 0, 0, 0, width(), height(), Surface8::kKeyNone);
    other.alphaFlags = flags;
    // A source plane in use is copied whole with no colour key.
    if (other.alphaInUse()) {
        createAlpha(0);
        other.alpha->copy8(*alpha, 0, 0, 0, 0, width(), height(), Surface8::kKeyNone);
    }
}

FCVSurface24::~FCVSurface24()
{
    // destroy closes the DC only while loans are outstanding, so the holder is closed here in
    // every case.
    destroy();
    dc.close();
}

void FCVSurface24::destroyAlpha()
{
    delete alpha;
    alpha = nullptr;
}

void FCVSurface24::freeScratch()
{
    scratchPair(0);
    scratchSecond(0);
    scratchThird(0);
}

uint32_t* FCVSurface24::scratchPair(uint32_t words)
{
    return growScratch(scratch.pair, scratch.pairCapacity, words, 1024, 2);
}

uint32_t* FCVSurface24::scratchSecond(uint32_t words)
{
    return growScratch(scratch.second, scratch.secondCapacity, words, 512, 1);
}

uint32_t* FCVSurface24::scratchThird(uint32_t words)
{
    // Twice the request, in steps of 2048.
    if (words > 0x7FFFFFFFu)
        return nullptr;
    // The request is doubled, so larger values are refused first to keep the doubling within 32
    // bits. For example, 1000 words become 2000, which rounds up to 2048; the stored capacity
    // counts the doubled words.
    return growScratch(scratch.third, scratch.thirdCapacity, words * 2, 2048, 1);
}

void FCVSurface24::destroy()
{
    // Outstanding loans end here: the bitmap they show is going.
    {
        // The lock keeps this from racing a getDC or releaseDC on another thread.
        FCLock lock(&dcLock);
        // The DC is closed before the section is deleted, because GDI cannot delete a bitmap still
        // selected into a DC.
        if (dcUseCount > 0)
            dc.close();
        // The count is reset so that releaseDC calls from loans ended here do nothing (it ignores
        // a count of 0).
        dcUseCount = 0;
    }
    // Deleting the section frees the pixel memory, so bits is stale from here on and is nulled
    // below.
    if (bitmap)
        DeleteObject(static_cast<HBITMAP>(bitmap));
    FCHeap::release(header);
    destroyAlpha();
    freeScratch();
    bitmap = nullptr;
    header = nullptr;
    bits = nullptr;
}

int32_t FCVSurface24::width() const
{
    return header ? header->width : 0;
}

int32_t FCVSurface24::height() const
{
    return header ? std::abs(header->height) : 0;
}

uint8_t* FCVSurface24::topRow() const
{
    // The top row is last in memory. With height 3 and stride 40, it starts at bits + 80.
    return bits ? bits + static_cast<ptrdiff_t>(height() - 1) * stride() : nullptr;
}

uint8_t* FCVSurface24::pixelAt(int32_t x, int32_t y) const
{
    if (!bits || x < 0 || y < 0 || x >= width() || y >= height())
        return nullptr;
    // Rows count from the bottom in memory. For width 10 and height 3, pixel (2, 0) sits at ((3 -
    // 1 - 0) x 10 + 2) x 4 = 88.
    return bits + (static_cast<ptrdiff_t>(height() - 1 - y) * width() + x) * 4;
}

uint32_t FCVSurface24::pixel(int32_t x, int32_t y) const
{
    const uint8_t* p = pixelAt(x, y);
    if (!p)
        return 0;
    // GDI writes to the section may be batched, so they are finished before the bytes are read.
    GdiFlush();
    // Memory holds blue, green, red, so blue goes to bits 16..23 to make 0x00BBGGRR.
    return (uint32_t(p[0]) << 16) | (uint32_t(p[1]) << 8) | p[2];
}

bool FCVSurface24::hasAlpha() const
{
    // A plane of another size (only scenario code could make one) is not
    // drawn through: the kernels walk both planes with the same rectangle.
    return alpha && alpha->bits && !(alphaFlags & kAlphaOff) && alpha->width() == width()
        && alpha->height() == height();
}

void* FCVSurface24::getDC()
{
    FCLock lock(&dcLock);
    // Only the first loan opens the memory DC and selects the section; nested loans share it.
    if (dcUseCount++ == 0) {
        if (dc.openMemory())
            dc.selectBitmap(bitmap);
    }
    // The handle is returned even when opening failed. Callers in this file test it before drawing
    // and release it in every case.
    return dc.dc;
}

void FCVSurface24::releaseDC()
{
    FCLock lock(&dcLock);
    // A release with no loan counted, such as one after destroy, changes nothing. The last release
    // closes the DC.
    if (dcUseCount > 0 && --dcUseCount == 0)
        dc.close();
}

int32_t FCVSurface24::create(int32_t w, int32_t h)
{
    // Any old section is destroyed first, so a refused size leaves the surface empty.
    destroy();
    if (!sizeAccepted(w, h))
        return 0;
    // The header doubles as the BITMAPINFO: 32 bits, no colour table, and a positive height, so
    // the section's rows are bottom-up.
    header = static_cast<FCDibHeader*>(FCHeap::allocate(sizeof(FCDibHeader), FCHeap::kThrow | FCHeap::kZero));
    header->size = 40;
    header->width = w;
    header->height = h;
    header->planes = 1;
    header->bitCount = 32;
    HDC screen = GetDC(nullptr);
    void* pixels = nullptr;
    // The screen DC is only the reference for the section and is released straight away.
    bitmap = CreateDIBSection(screen, reinterpret_cast<const BITMAPINFO*>(header), DIB_RGB_COLORS, &pixels, nullptr, 0);
    if (screen)
        ReleaseDC(nullptr, screen);
    // A section GDI refused leaves the header and no pixels.
    bits = bitmap ? static_cast<uint8_t*>(pixels) : nullptr;
    // 1 only when GDI gave pixel memory. A refusal keeps the header with a width and height but no
    // bits.
    return bits ? 1 : 0;
}

void FCVSurface24::createAlpha(uint32_t initial)
{
    // A surface without pixels gets no plane.
    if (!bits)
        return;
    // A plane of the right size is kept untouched, and `initial` is not applied to it.
    if (alpha && alpha->bits && alpha->width() == width() && alpha->height() == height())
        return;
    if (!alpha) {
        // A failed allocation becomes the same exception that create failures give.
        alpha = new (std::nothrow) FCVSurface;
        if (!alpha)
            throw NotEnoughMemoryException("FCVSurface24 - createAlpha()", kNotEnoughMemoryText);
    }
    bool made = false;
    try {
        // An exception from the plane's own create is caught so that the half-made plane is always
        // deleted and reported with this method's text.
        made = alpha->create(width(), height(), initial) != 0;
    } catch (const NotEnoughMemoryException&) {
    }
    if (!made) {
        destroyAlpha();
        throw NotEnoughMemoryException("FCVSurface24 - createAlpha()", kNotEnoughMemoryText);
    }
}

int32_t FCVSurface24::loadDib(const FCDib& dib, uint32_t)
{
    if (dib.empty()) {
        // An empty DIB still yields a picture: 32 x 32 in 0x000000FF, which is red in 0x00BBGGRR.
        if (!create(32, 32))
            return 0;
        fill(0x000000FF);
        return 1;
    }
    // Only one plane of 8, 24 or 32 bits whose rows are all there is taken;
    // anything else leaves the surface as it was.
    if (!SurfaceLoad::dibAccepted(dib))
        return 0;
    // A top-down DIB has a negative height, and its absolute value is the row count of the new
    // surface.
    uint8_t* pixels = createForDib(dib.width(), static_cast<int32_t>(std::llabs(int64_t(dib.height()))));
    if (!pixels)
        return 0;
    // SurfaceLoad writes the converted rows straight into the new section.
    SurfaceLoad::dibToPixels32(dib, pixels);
    return 1;
}

bool FCVSurface24::loadDibIsOurs()
{
    // GCC gives the function a bound member pointer calls (an extension);
    // other compilers always call the slot.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpmf-conversions"
    using Slot = int32_t (*)(FCVSurface24*, const FCDib&, uint32_t);
    // One plain instance of this class gives the address its own loadDib resolves to, taken once.
    static FCVSurface24 plain;
    static const Slot ours = (Slot)(plain.*(&FCVSurface24::loadDib));
    // An object of a class that overrides loadDib resolves to another address, so the comparison
    // fails and the override is called instead.
    return (Slot)(this->*(&FCVSurface24::loadDib)) == ours;
#pragma GCC diagnostic pop
#else
    return false;
#endif
}

uint8_t* FCVSurface24::createForDib(int32_t w, int32_t h)
{
    if (!create(w, h))
        return nullptr;
    // The header describes the 32-bit section exactly. For example, 100 x 50 gives 20000 bytes.
    header->sizeImage = static_cast<uint32_t>(w) * static_cast<uint32_t>(h) * 4;
    header->clrUsed = 0;
    header->clrImportant = 0;
    header->bitCount = 32;
    // Pending GDI work is finished before the caller writes the returned pixels directly.
    GdiFlush();
    return bits;
}

int32_t FCVSurface24::load(const FCPathName& path, uint32_t flags, int32_t option)
{
    return load(path.text(), flags, option);
}

namespace {

// The surface as the shared loaders see it.
class SurfaceTarget final : public SurfaceLoad::Target {
public:
    explicit SurfaceTarget(FCVSurface24& surface)
        : m_surface(surface)
    {
    }
    // Succeeds only when the section has pixels the loaders can write.
    bool create(int32_t width, int32_t height) override { return m_surface.create(width, height) && m_surface.bits; }
    uint8_t* pixels() override
    {
        // Flushed each time the loaders ask, so their direct writes follow any pending GDI work.
        GdiFlush();
        return m_surface.bits;
    }
    int32_t width() const override { return m_surface.width(); }
    int32_t height() const override { return m_surface.height(); }
    uint8_t* alphaInUse(ptrdiff_t& stride) override
    {
        // A plane that is off or of another size is reported as absent, so loaders leave it alone.
        if (!m_surface.hasAlpha())
            return nullptr;
        stride = m_surface.alpha->stride();
        return m_surface.alpha->bits;
    }
    uint8_t* createAlpha(ptrdiff_t& stride) override
    {
        // May throw NotEnoughMemoryException from createAlpha. Otherwise a plane without bits is
        // reported as null.
        m_surface.createAlpha(0);
        if (!m_surface.alpha || !m_surface.alpha->bits)
            return nullptr;
        stride = m_surface.alpha->stride();
        return m_surface.alpha->bits;
    }
    int32_t loadDib(const FCDib& dib) override { return m_surface.loadDib(dib, 0); }
    uint8_t* pixelsInPlaceOfLoadDib(int32_t width, int32_t height) override
    {
        // Null tells the loader to build an FCDib and go through loadDib, so a scenario module's
        // override still runs.
        return m_surface.loadDibIsOurs() ? m_surface.createForDib(width, height) : nullptr;
    }
    void setImageInfo(uint32_t info) override { m_surface.imageInfo = info; }

private:
    FCVSurface24& m_surface;
};

} // namespace

int32_t FCVSurface24::loadStream(FCFile& file, uint32_t flags, int32_t option)
{
    SurfaceTarget target(*this);
    // The file position is left wherever the shared loader stops.
    return SurfaceLoad::loadStream(file, flags, option, target);
}

int32_t FCVSurface24::load(const char* path, uint32_t flags, int32_t option)
{
    if (!path)
        return 0;
    FCFile file;
    // A non-zero result from open means the file could not be had, and 0 is returned.
    if (file.open(path, FCFile::kOpenExisting, FCFile::kRead, FCFile::kShareRead) != 0)
        return 0;
    int32_t result = loadStream(file, flags, option);
    file.close();
    return result;
}

void FCVSurface24::fill(uint32_t colour, const FCRect* area)
{
    if (!bits)
        return;
    int64_t left = 0, top = 0, right = width(), bottom = height();
    // An area is clipped to the surface, as a filled tile copied there would be.
    if (area) {
        left = std::max<int64_t>(left, area->left);
        top = std::max<int64_t>(top, area->top);
        // Right and bottom are computed in 64 bits from the area's origin and size. An area at
        // left -5 and width 10 on an 8-wide surface fills columns 0..4.
        right = std::min<int64_t>(right, int64_t(area->left) + area->width());
        bottom = std::min<int64_t>(bottom, int64_t(area->top) + area->height());
        // An empty area, or one wholly outside, fills nothing.
        if (area->width() < 1 || area->height() < 1 || left >= right || top >= bottom)
            return;
    }
    // The bytes are laid out as memory holds them (blue, green, red, 0), and the memcpy keeps that
    // order whatever the byte order of uint32_t.
    const uint8_t b[4] = { uint8_t(colour >> 16), uint8_t(colour >> 8), uint8_t(colour), 0 };
    uint32_t word;
    std::memcpy(&word, b, 4);
    GdiFlush();
    for (int64_t y = top; y < bottom; ++y) {
        // Each row is found through pixelAt because rows are stored bottom-up.
        uint32_t* row = reinterpret_cast<uint32_t*>(pixelAt(static_cast<int32_t>(left), static_cast<int32_t>(y)));
        std::fill(row, row + (right - left), word);
    }
}

int32_t FCVSurface24::copyRect(
    FCVSurface24& destination, int32_t dx, int32_t dy, int32_t sx, int32_t sy, int32_t w, int32_t h)
{
    if (!bits || !destination.bits)
        return 0;
    // Nothing is drawn unless clipRects accepts the rectangle against both surfaces.
    if (!clipRects(width(), height(), destination.width(), destination.height(), dx, dy, sx, sy, w, h))
        return 0;
    GdiFlush();
    // Within one surface the rectangles may overlap, so the source is first copied out whole and
    // then written back.
    if (&destination == this) {
        // Overlapping rows of one surface go through a copy of the source.
        std::vector<uint8_t> rows(static_cast<size_t>(w) * 4 * h);
        // The strides are negative because pixelAt gives the top row, and each row below lies
        // lower in memory.
        PixelBlend::copyRows(rows.data(), ptrdiff_t(w) * 4, pixelAt(sx, sy), -stride(), w, h, 4);
        PixelBlend::copyRows(
            destination.pixelAt(dx, dy), -destination.stride(), rows.data(), ptrdiff_t(w) * 4, w, h, 4);
        return 1;
    }
    PixelBlend::copyRows(destination.pixelAt(dx, dy), -destination.stride(), pixelAt(sx, sy), -stride(), w, h, 4);
    return 1;
}

int32_t FCVSurface24::blend(
    FCVSurface24& destination, int32_t dx, int32_t dy, int32_t sx, int32_t sy, int32_t w, int32_t h)
{
    // Without a usable plane, or onto itself, the pixels are copied instead of blended.
    if (!hasAlpha() || &destination == this)
        return copyRect(destination, dx, dy, sx, sy, w, h);
    return blendLevel(destination, dx, dy, sx, sy, w, h, PixelBlend::kMaxLevel);
}

int32_t FCVSurface24::blendLevel(
    FCVSurface24& destination, int32_t dx, int32_t dy, int32_t sx, int32_t sy, int32_t w, int32_t h, int32_t level)
{
    return blendMask(destination, nullptr, dx, dy, sx, sy, w, h, level);
}

int32_t FCVSurface24::blendMask(FCVSurface24& destination, FCVSurface* mask, int32_t dx, int32_t dy, int32_t sx,
    int32_t sy, int32_t w, int32_t h, int32_t level)
{
    // A level that clamps to 0 would leave the destination unchanged, so 0 is returned without
    // drawing.
    if (!bits || !destination.bits || &destination == this || PixelBlend::clampLevel(level) == 0)
        return 0;
    if (mask && !mask->bits)
        return 0;
    if (!clipRects(width(), height(), destination.width(), destination.height(), dx, dy, sx, sy, w, h))
        return 0;
    if (mask) {
        // The mask lies over the destination and may be smaller than it.
        if (dx >= mask->width() || dy >= mask->height())
            return 0;
        // The rectangle is cut to the mask's extent. A mask 100 wide with dx 90 and w 20 leaves w
        // 10.
        w = std::min(w, mask->width() - dx);
        h = std::min(h, mask->height() - dy);
    }
    GdiFlush();
    // The plane is passed only when usable; otherwise the kernel receives null and a stride of 0.
    const bool withAlpha = hasAlpha();
    PixelBlend::blendMask(destination.pixelAt(dx, dy), -destination.stride(), pixelAt(sx, sy), -stride(),
        withAlpha ? alpha->pixel(sx, sy) : nullptr, withAlpha ? -alpha->stride() : 0,
        mask ? mask->pixel(dx, dy) : nullptr, mask ? -mask->stride() : 0, w, h, level);
    return 1;
}

int32_t FCVSurface24::resample(FCVSurface24& destination, const FCRect& to, const FCRect& from)
{
    const int32_t dw = to.width(), dh = to.height(), sw = from.width(), sh = from.height();
    if (!bits || !destination.bits || dw < 1 || dh < 1 || sw < 1 || sh < 1)
        return 0;
    // Equal sizes need no scaling, so the source is blended at its own size.
    if (dw == sw && dh == sh)
        return blend(destination, to.left, to.top, from.left, from.top, sw, sh);
    // Scaled rectangles cannot be clipped without moving the picture: they
    // must lie inside their surfaces.
    auto inside = [](const FCRect& r, const FCVSurface24& s) {
        return r.left >= 0 && r.top >= 0 && int64_t(r.left) + r.width() <= s.width()
            && int64_t(r.top) + r.height() <= s.height();
    };
    // Resampling from a surface into itself is refused.
    if (!inside(to, destination) || !inside(from, *this) || &destination == this)
        return 0;
    GdiFlush();
    const uint8_t* source = pixelAt(from.left, from.top);
    Resample::Outcome outcome = Resample::resample(
        destination.pixelAt(to.left, to.top), -destination.stride(), dw, dh, source, -stride(), sw, sh);
    // Outcomes other than Done and UseFallback draw nothing and give 0.
    if (outcome == Resample::Outcome::Done)
        return 1;
    if (outcome != Resample::Outcome::UseFallback)
        return 0;
    // Here `to` lies inside the destination and has its full size, so it starts at 0, 0 and the
    // fallback can write straight into it.
    if (dw == destination.width() && dh == destination.height()) {
        Resample::fallbackScale(destination.topRow(), -destination.stride(), dw, dh, source, -stride(), sw, sh);
        return 1;
    }
    // Otherwise the fallback scales into a temporary surface, which is then blended at `to`.
    FCVSurface24 scaled(dw, dh);
    if (!scaled.bits)
        return 0;
    Resample::fallbackScale(scaled.topRow(), -scaled.stride(), dw, dh, source, -stride(), sw, sh);
    return scaled.blend(destination, to.left, to.top, 0, 0, dw, dh);
}

int32_t FCVSurface24::stretchSmooth(FCVSurface24& destination, int32_t)
{
    if (!bits || !destination.bits || &destination == this)
        return 0;
    const int32_t dw = destination.width(), dh = destination.height();
    // The Lanczos path needs MMX and a destination within Resample's size limit; any other case
    // uses the fallback scaler on the whole surface.
    if ((cpuFeatures & CpuFeatures::kMmx) && dw <= Resample::kMaxLanczosSize && dh <= Resample::kMaxLanczosSize)
        return resample(destination, FCRect(0, 0, dw, dh), FCRect(0, 0, width(), height()));
    GdiFlush();
    Resample::Outcome outcome = Resample::fallbackScale(
        destination.topRow(), -destination.stride(), dw, dh, topRow(), -stride(), width(), height());
    // When the fallback reports that no resampling is needed, the pixels are blended across at the
    // destination's size.
    if (outcome == Resample::Outcome::NoResampleNeeded)
        return blend(destination, 0, 0, 0, 0, dw, dh);
    return outcome == Resample::Outcome::Done ? 1 : 0;
}

int32_t FCVSurface24::stretchAlpha(FCVSurface24& destination, const FCRect& to, const FCRect& from)
{
    if (!hasAlpha() || !destination.hasAlpha())
        return 0;
    const int32_t dw = to.width(), dh = to.height(), sw = from.width(), sh = from.height();
    if (!sizeAccepted(dw, dh) || !sizeAccepted(sw, sh))
        return 0;
    // The plane as colour (its grey table), scaled, and its blue bytes back.
    FCVSurface24 plane(sw, sh);
    FCVSurface24 scaled(dw, dh);
    if (!plane.bits || !scaled.bits)
        return 0;
    // Only the `from` rectangle of the plane is drawn into the temporary surface.
    alpha->draw8To24(plane.bits, sw, sh, 0, 0, from.left, from.top, sw, sh, Surface8::kKeyNone);
    plane.stretchSmooth(scaled, 0);
    int32_t dx = to.left, dy = to.top, sx = 0, sy = 0, w = dw, h = dh;
    FCVSurface& target = *destination.alpha;
    // The scaled rectangle is clipped against the destination plane, with sx and sy starting at 0
    // in the scaled copy.
    if (!clipRects(dw, dh, target.width(), target.height(), dx, dy, sx, sy, w, h))
        return 0;
    GdiFlush();
    for (int32_t y = 0; y < h; ++y) {
        const uint8_t* from24 = scaled.pixelAt(sx, sy + y);
        uint8_t* out = target.pixel(dx, dy + y);
        for (int32_t x = 0; x < w; ++x)
            out[x] = from24[4 * x];
    }
    return 1;
}

int32_t FCVSurface24::flip(uint32_t flags, int32_t x, int32_t y, int32_t w, int32_t h)
{
    if (!bits)
        return 0;
    if (!w)
        w = width();
    if (!h)
        h = height();
    // For example, x = -2 with w = 0 on a 10-wide surface becomes w = 10, which clips to columns
    // 0..7.
    const int64_t left = std::max<int64_t>(x, 0), top = std::max<int64_t>(y, 0);
    const int64_t right = std::min<int64_t>(int64_t(x) + w, width()),
                  bottom = std::min<int64_t>(int64_t(y) + h, height());
    if (left >= right || top >= bottom)
        return 0;
    const int32_t l = static_cast<int32_t>(left), t = static_cast<int32_t>(top);
    const int32_t cw = static_cast<int32_t>(right - left), ch = static_cast<int32_t>(bottom - top);
    // Flag bits other than the two flips are ignored.
    flags &= PixelBlend::kFlipVertical | PixelBlend::kFlipHorizontal;
    GdiFlush();
    PixelBlend::flip(pixelAt(l, t), -stride(), cw, ch, 4, flags);
    // The plane is mirrored over the same rectangle, so colour and opacity stay together.
    if (hasAlpha())
        PixelBlend::flip(alpha->pixel(l, t), -alpha->stride(), cw, ch, 1, flags);
    return 1;
}

int32_t FCVSurface24::copyFlipped(
    uint32_t flags, FCVSurface24& destination, int32_t dx, int32_t dy, int32_t sx, int32_t sy, int32_t w, int32_t h)
{
    flags &= PixelBlend::kFlipVertical | PixelBlend::kFlipHorizontal;
    if (!flags)
        return copyRect(destination, dx, dy, sx, sy, w, h);
    if (!bits || !destination.bits || w < 1 || h < 1)
        return 0;
    // Onto itself, the mirrored rectangle is read from a full copy (alpha included), so pixels are
    // not read after being overwritten.
    if (&destination == this) {
        FCVSurface24 copy(*this);
        return copy.copyFlipped(flags, destination, dx, dy, sx, sy, w, h);
    }
    const bool vertical = flags & PixelBlend::kFlipVertical, horizontal = flags & PixelBlend::kFlipHorizontal;
    // The source rectangle measured from the right or bottom edge.
    const int64_t left = horizontal ? int64_t(width()) - sx - w : sx;
    const int64_t top = vertical ? int64_t(height()) - sy - h : sy;
    int64_t i0, i1, j0, j1;
    if (!mirroredRange(dx, left, w, destination.width(), width(), horizontal, i0, i1)
        || !mirroredRange(dy, top, h, destination.height(), height(), vertical, j0, j1))
        return 0;
    // Destination column i takes source column left + w - 1 - i when mirrored.
    const int32_t cw = static_cast<int32_t>(i1 - i0), ch = static_cast<int32_t>(j1 - j0);
    // Mirrored, destination column i takes source column left + w - 1 - i. With i0 = 2, i1 = 20,
    // left = 70 and w = 20, the copy starts at 70 and destination columns 2..19 take source
    // columns 87..70.
    const int32_t fromX = static_cast<int32_t>(horizontal ? left + w - i1 : left + i0);
    const int32_t fromY = static_cast<int32_t>(vertical ? top + h - j1 : top + j0);
    const int32_t toX = static_cast<int32_t>(dx + i0), toY = static_cast<int32_t>(dy + j0);
    GdiFlush();
    PixelBlend::copyFlipped(
        destination.pixelAt(toX, toY), -destination.stride(), pixelAt(fromX, fromY), -stride(), cw, ch, 4, flags);
    if (hasAlpha() && destination.hasAlpha())
        PixelBlend::copyFlipped(destination.alpha->pixel(toX, toY), -destination.alpha->stride(),
            alpha->pixel(fromX, fromY), -alpha->stride(), cw, ch, 1, flags);
    return 1;
}

int32_t FCVSurface24::stretchTo(FCVSurface24& destination, int32_t dx, int32_t dy, int32_t dw, int32_t dh, int32_t sx,
    int32_t sy, int32_t sw, int32_t sh, uint32_t planes)
{
    if (!dw || !dh || !sw || !sh || !bits || !destination.bits)
        return 0;
    const bool equal = dw == sw && dh == sh;
    // Mirroring through negative sizes is not offered: callers pass
    // rectangles of positive size.
    if (!equal && (dw < 0 || dh < 0 || sw < 0 || sh < 0))
        return 0;
    if (planes & kPlaneColour) {
        if (equal) {
            blend(destination, dx, dy, sx, sy, sw, sh);
        } else if (&destination != this) {
            // Steps are in 20.12 fixed point. For sw = 100 and dw = 50 the step is 8192, so
            // destination column i reads source column sx + 2i.
            const int64_t stepX = (int64_t(sw) << 12) / dw, stepY = (int64_t(sh) << 12) / dh;
            // The destination columns and rows whose source lies inside the
            // source; the mapping only grows, so they are one run each.
            auto run = [](int64_t d, int64_t n, int64_t dSize, int64_t s, int64_t step, int64_t sSize,
                           std::vector<int32_t>& map, int64_t& first) {
                first = std::max<int64_t>(0, -d);
                const int64_t last = std::min<int64_t>(n, dSize - d);
                map.clear();
                for (int64_t i = first; i < last; ++i) {
                    const int64_t from = s + ((i * step) >> 12);
                    // A source before the surface moves the first drawn column past i, so the run
                    // starts where the source starts.
                    if (from < 0) {
                        first = i + 1;
                        continue;
                    }
                    // The mapping only grows, so once it leaves the surface no later column can
                    // come back.
                    if (from >= sSize)
                        break;
                    map.push_back(static_cast<int32_t>(from));
                }
            };
            std::vector<int32_t> columns, rows;
            int64_t i0 = 0, j0 = 0;
            run(dx, dw, destination.width(), sx, stepX, width(), columns, i0);
            run(dy, dh, destination.height(), sy, stepY, height(), rows, j0);
            if (!columns.empty() && !rows.empty()) {
                GdiFlush();
                for (size_t j = 0; j < rows.size(); ++j) {
                    uint32_t* out = reinterpret_cast<uint32_t*>(
                        destination.pixelAt(static_cast<int32_t>(dx + i0), static_cast<int32_t>(dy + j0 + j)));
                    // Each source row is found from column 0, and the mapped columns index into it
                    // as whole pixels.
                    const uint32_t* in = reinterpret_cast<const uint32_t*>(pixelAt(0, rows[j]));
                    for (size_t i = 0; i < columns.size(); ++i)
                        out[i] = in[columns[i]];
                }
            }
        }
    }
    // A missing destination plane is created first, so the scaled opacity has somewhere to go.
    if ((planes & kPlaneAlpha) && hasAlpha() && &destination != this) {
        if (!destination.hasAlpha())
            destination.createAlpha(0);
        if (equal)
            alpha->copy8(*destination.alpha, dx, dy, sx, sy, sw, sh, Surface8::kKeyNone);
        else
            stretchPlane(*alpha, *destination.alpha, dx, dy, dw, dh, sx, sy, sw, sh);
    }
    return 1;
}

int32_t FCVSurface24::stretchTo8(FCVSurface& destination, int32_t dx, int32_t dy, int32_t dw, int32_t dh, int32_t sx,
    int32_t sy, int32_t sw, int32_t sh, uint32_t planes)
{
    if (!dw || !dh || !sw || !sh || !bits || !destination.bits)
        return 0;
    const bool equal = dw == sw && dh == sh;
    if (planes & kPlaneColour) {
        // Colour goes through GDI, which converts to the 8-bit surface's colours.
        if (equal)
            gdiCopyTo(destination, dx, dy, sx, sy, sw, sh);
        else
            gdiStretchTo(destination, dx, dy, dw, dh, sx, sy, sw, sh);
    }
    if ((planes & kPlaneAlpha) && hasAlpha()) {
        if (!destination.alpha || !destination.alpha->bits)
            destination.createAlpha(-2, true, 0);
        // The destination plane is marked valid before it is written.
        destination.alphaState |= FCVSurface::kAlphaValid;
        if (equal)
            alpha->copy8(*destination.alpha, dx, dy, sx, sy, sw, sh, Surface8::kKeyNone);
        else
            stretchPlane(*alpha, *destination.alpha, dx, dy, dw, dh, sx, sy, sw, sh);
        // This plane holds opacities 0..255, the 8-bit one levels 0..16.
        FCVSurface& plane = *destination.alpha;
        GdiFlush();
        // The written rectangle is normalised for negative sizes and clipped to the plane, so only
        // bytes just written are converted.
        const int64_t left = std::max<int64_t>(0, std::min<int64_t>(dx, int64_t(dx) + dw));
        const int64_t right = std::min<int64_t>(plane.width(), std::max<int64_t>(dx, int64_t(dx) + dw));
        const int64_t top = std::max<int64_t>(0, std::min<int64_t>(dy, int64_t(dy) + dh));
        const int64_t bottom = std::min<int64_t>(plane.height(), std::max<int64_t>(dy, int64_t(dy) + dh));
        for (int64_t y = top; y < bottom; ++y) {
            uint8_t* row = plane.pixel(static_cast<int32_t>(left), static_cast<int32_t>(y));
            for (int64_t x = left; x < right; ++x, ++row)
                *row = static_cast<uint8_t>(PixelBlend::opacityLevel(*row));
        }
    }
    GdiFlush();
    return 1;
}

int32_t FCVSurface24::stretchAllTo(FCVSurface24& destination, int32_t dx, int32_t dy, int32_t dw, int32_t dh)
{
    return stretchTo(destination, dx, dy, dw, dh, 0, 0, width(), height(), kPlaneColour | kPlaneAlpha);
}

int32_t FCVSurface24::gdiStretchTo(FCVSurface& destination, int32_t dx, int32_t dy, int32_t dw, int32_t dh, int32_t sx,
    int32_t sy, int32_t sw, int32_t sh)
{
    if (!bitmap || !destination.bitmap)
        return 0;
    // Negative sizes stand for the whole destination or the whole source.
    if (dw < 0)
        dw = destination.width();
    if (dh < 0)
        dh = destination.height();
    if (sw < 0)
        sw = width();
    if (sh < 0)
        sh = height();
    HDC target = asDC(destination.getDC());
    HDC source = asDC(getDC());
    if (target && source) {
        int previous = SetStretchBltMode(target, HALFTONE);
        SetBrushOrgEx(target, 0, 0, nullptr);
        StretchBlt(target, dx, dy, dw, dh, source, sx, sy, sw, sh, SRCCOPY);
        SetStretchBltMode(target, previous);
    }
    // Both loans are released even when one DC was missing, matching the two getDC calls.
    releaseDC();
    destination.releaseDC();
    return target && source ? 1 : 0;
}

int32_t FCVSurface24::gdiCopyTo(
    FCVSurface& destination, int32_t dx, int32_t dy, int32_t sx, int32_t sy, int32_t w, int32_t h)
{
    return gdiStretchTo(destination, dx, dy, w, h, sx, sy, w, h);
}

int32_t FCVSurface24::gdiStretchAllTo(FCVSurface& destination, int32_t dx, int32_t dy, int32_t dw, int32_t dh)
{
    return gdiStretchTo(destination, dx, dy, dw, dh, 0, 0, width(), height());
}

int32_t FCVSurface24::paintRect(FCDCHolder& holder, const FCRect& rect)
{
    return paintAt(holder, rect.left, rect.top, rect.width(), rect.height(), 0, 0);
}

int32_t FCVSurface24::paint(FCDCHolder& holder)
{
    return paintAt(holder, 0, 0, width(), height(), 0, 0);
}

int32_t FCVSurface24::paintAt(FCDCHolder& holder, int32_t x, int32_t y, int32_t w, int32_t h, int32_t sx, int32_t sy)
{
    if (!holder.dc || !bitmap)
        return 0;
    // A width or height of 0 stands for the surface's own.
    if (!w)
        w = width();
    if (!h)
        h = height();
    HDC source = asDC(getDC());
    if (source)
        BitBlt(asDC(holder.dc), x, y, w, h, source, sx, sy, SRCCOPY);
    releaseDC();
    return source ? 1 : 0;
}

int32_t FCVSurface24::paintWindow(const FCVWin* window)
{
    // A destroyed window handle is refused before a DC is asked for it.
    if (!window || !IsWindow(window->handle))
        return 0;
    FCDCHolder holder;
    if (!holder.openWindow(window->handle))
        return 0;
    int32_t result = paint(holder);
    holder.close();
    return result;
}

int32_t FCVSurface24::capture(FCWindowHandle window, int32_t client)
{
    if (!bitmap)
        return 0;
    // The client DC covers the client area; the window DC includes the frame.
    HDC from = client ? GetDC(window) : GetWindowDC(window);
    if (!from)
        return 0;
    HDC to = asDC(getDC());
    // The copy starts at the window's 0, 0 and is as large as this surface.
    if (to)
        BitBlt(to, 0, 0, width(), height(), from, 0, 0, SRCCOPY);
    releaseDC();
    ReleaseDC(window, from);
    GdiFlush();
    return to ? 1 : 0;
}

int32_t FCVSurface24::copyDib(const FCDib& dib)
{
    const int32_t depth = dib.bitCount();
    // Only 8-bit DIBs and those of 24 bits or more are taken.
    if (dib.empty() || (depth != 8 && depth < 24))
        return 0;
    FCVSurface24 converted;
    // The DIB is converted into a temporary surface, then copied at 0, 0 and clipped to this one.
    if (!converted.loadDib(dib, 0))
        return 0;
    return converted.copyRect(*this, 0, 0, 0, 0, converted.width(), converted.height());
}

int32_t FCVSurface24::tileTo(FCVSurface24& destination, const FCRect* area)
{
    if (!bits || !destination.bits || &destination == this)
        return 0;
    const FCRect whole(0, 0, destination.width(), destination.height());
    const FCRect& a = area ? *area : whole;
    // The sides are taken in 64 bits, so an empty or inverted area draws nothing.
    if (int64_t(a.right) - a.left < 1 || int64_t(a.bottom) - a.top < 1)
        return 0;
    surface::forEachVisibleTile(
        a, width(), height(), whole, surface::TileEdge::Cut, [&](int64_t x, int64_t y, int64_t tw, int64_t th) {
            // Tiles are cut at the area's edges, and each is blended, so this surface's plane
            // applies.
            blend(destination, static_cast<int32_t>(x), static_cast<int32_t>(y), 0, 0, static_cast<int32_t>(tw),
                static_cast<int32_t>(th));
        });
    return 1;
}

int32_t FCVSurface24::tilePaint(FCDCHolder& holder, const FCRect& area)
{
    const int32_t w = width(), h = height();
    if (!holder.dc || !bitmap || w < 1 || h < 1)
        return 0;
    HDC source = asDC(getDC());
    if (source) {
        // The holder's palette is realised before the blits.
        RealizePalette(asDC(holder.dc));
        surface::forEachVisibleTile(area, w, h, surface::visibleBox(holder), surface::TileEdge::Whole,
            [&](int64_t x, int64_t y, int64_t, int64_t) {
                // Each blit draws a whole copy of the surface, even past the area's edge.
                BitBlt(asDC(holder.dc), static_cast<int>(x), static_cast<int>(y), w, h, source, 0, 0, SRCCOPY);
            });
    }
    releaseDC();
    return source ? 1 : 0;
}

int32_t FCVSurface24::save(FCFile& file)
{
    if (!file.isOpen() || !header || !bits)
        return 0;
    GdiFlush();
    // The record holds the signature, then the 40-byte header, then stride x height bytes of
    // pixels in memory order.
    FCSignature(kSignature).write(file);
    file.write(header, sizeof(FCDibHeader));
    file.write(bits, static_cast<uint32_t>(stride()) * static_cast<uint32_t>(height()));
    return 1;
}

int32_t FCVSurface24::restore(FCFile& file)
{
    if (!file.isOpen())
        return 0;
    // The starting position is kept so that a rejected record leaves the file where it was.
    const int64_t start = file.position();
    if (!FCSignature(kSignature).check(file))
        return 0;
    const int64_t headerAt = file.position();
    FCDibHeader head {};
    bool valid = file.read(&head, sizeof head) == sizeof head;
    int64_t pixelBytes = 0;
    if (valid) {
        // Only the layout save writes is taken: 40-byte header, 32 bits, one plane and an accepted
        // size.
        valid = head.size == 40 && head.bitCount == 32 && head.planes == 1 && sizeAccepted(head.width, head.height);
        pixelBytes = valid ? int64_t(head.width) * head.height * 4 : 0;
        const int64_t size = file.size();
        // The file must still hold the header and every pixel byte after it.
        valid = valid && size >= 0 && size - headerAt >= int64_t(sizeof head) + pixelBytes;
    }
    // A damaged record leaves the surface as it was and the file where it was.
    auto rewind = [&] {
        file.seek(FCFile::kFromStart, start);
        return 0;
    };
    if (!valid)
        return rewind();
    const size_t total = sizeof head + static_cast<size_t>(pixelBytes);
    uint8_t* block = static_cast<uint8_t*>(FCHeap::allocate(total, FCHeap::kThrow));
    // The header is read again together with the pixels in a single read.
    file.seek(FCFile::kFromStart, headerAt);
    if (file.read(block, static_cast<uint32_t>(total)) != total) {
        FCHeap::release(block);
        return rewind();
    }
    FCDib dib;
    // FCDib checks the header again before loadDib builds a new section from it.
    bool wrapped = dib.copySeparate(block, sizeof head, block + sizeof head, static_cast<size_t>(pixelBytes));
    FCHeap::release(block);
    if (!wrapped)
        return rewind();
    // The surface is replaced only here, through loadDib.
    return loadDib(dib, 0);
}

int32_t FCVSurface24::writeBmp(FCFile& file)
{
    if (!file.isOpen() || !header || !bits)
        return 0;
    const int32_t w = width(), h = height();
    // The row length is 3 x w rounded up to a multiple of 4. For w = 5, 18 & ~3 = 16.
    const uint32_t rowBytes = (static_cast<uint32_t>(w + 1) * 3) & ~3u;
    const uint32_t pixelBytes = rowBytes * static_cast<uint32_t>(h);
    // Zeroed so that the padding at each row's end is 0.
    std::vector<uint8_t> rows(pixelBytes);
    GdiFlush();
    for (int32_t y = 0; y < h; ++y) {
        // Rows are read in memory order, which is bottom-up, matching a BMP with a positive
        // height.
        const uint8_t* in = bits + static_cast<size_t>(y) * stride();
        uint8_t* out = rows.data() + static_cast<size_t>(y) * rowBytes;
        for (int32_t x = 0; x < w; ++x) {
            out[3 * x] = in[4 * x];
            out[3 * x + 1] = in[4 * x + 1];
            out[3 * x + 2] = in[4 * x + 2];
        }
    }
    // The file header is 14 bytes, so the pixels start at 54, after this and the 40-byte
    // information header.
    uint8_t head[14] = { 'B', 'M' };
    const uint32_t fileSize = pixelBytes + 54, offset = 54;
    std::memcpy(head + 2, &fileSize, 4);
    std::memcpy(head + 10, &offset, 4);
    // The surface's header is copied and rewritten for 24-bit uncompressed rows of the size
    // written.
    FCDibHeader info = *header;
    info.bitCount = 24;
    info.compression = 0;
    info.sizeImage = pixelBytes;
    file.write(head, sizeof head);
    file.write(&info, sizeof info);
    file.write(rows.data(), pixelBytes);
    return 1;
}

int32_t FCVSurface24::saveBmp(const FCPathName& path)
{
    if (!header || !bits)
        return 0;
    // writeBmp is handed over as the writer for the file saveAsBmp opens.
    return saveAsBmp(path, [this](FCFile& file) { return writeBmp(file); });
}

int32_t FCVSurface24::saveShuffledBmp(const FCPathName& path, uint32_t key)
{
    if (!header || !bits)
        return 0;
    // The shuffle works on a copy, so this surface's rows stay as they are.
    FCVSurface24 copy(width(), height());
    if (!copy.bits)
        return 0;
    GdiFlush();
    std::memcpy(copy.bits, bits, static_cast<size_t>(stride()) * height());
    // The copy's random state starts from the key's low 16 bits.
    copy.randomState = key & 0xFFFF;
    Surface8::shuffleRows(copy.topRow(), -copy.stride(), copy.stride(), copy.height(), key);
    return copy.saveBmp(path);
}

uint32_t FCVSurface24::nextRandom(uint32_t range)
{
    // Uses this surface's randomState as the state.
    return Surface8::nextRandom(randomState, range);
}

UxLayerVSurface24::UxLayerVSurface24()
    : owner(nullptr)
{
}

UxLayerVSurface24::UxLayerVSurface24(int32_t w, int32_t h)
    : FCVSurface24(w, h)
    , owner(nullptr)
{
}

UxLayerVSurface24::~UxLayerVSurface24() = default;

void UxLayerVSurface24::update(const FCRect*)
{
    // The layer (FCLayerSurface) redraws the rectangle in its viewport when
    // it is shown; the layer viewport arrives later, so nothing is told yet.
}
