/*
 * Decodes PNG data held in memory. UxPNG::open checks the signature and walks the chunks to reject
 * lengths that overrun the data and to total the IDAT bytes. It then creates libpng's read objects
 * with a memory reader, reads the header, and refuses sizes above a pixel cap or beyond what the
 * compressed data could inflate to. UxPNG::read sets libpng's transformations for the target
 * surface's format, points libpng at the surface's rows and reads once; each libpng call that may
 * longjmp sits in a small helper with its own setjmp. PngReader::decode decodes into a separate
 * 32-bit BGR surface and copies rows bottom-up into the target, splitting off alpha, while
 * decodeToDib decodes straight into an 8- or 24-bit DIB.
 */
#include "image/PngReader.h"

#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstring>
#include <new>
#include <vector>

#include "image/UxCgSurface.h"
#include "surface/FCDib.h"

namespace {

// A picture may not claim more pixels than its compressed data (the IDAT
// chunks) could plausibly inflate to: zlib's best ratio is about 1032:1, so
// a stated size beyond that is a bomb, refused before allocating.
constexpr uint64_t kInflateRatio = 1032;
// 2^28 is 268,435,456 pixels, checked before any pixel buffer is allocated.
constexpr uint64_t kMaxPixels = uint64_t(1) << 28;
// Grey from colour, in units of 1/100000 (blue gets the rest).
constexpr png_fixed_point kRedWeight = 21268;
// png_set_rgb_to_gray_fixed takes weights in 1/100000, so blue gets 100000 - 21268 - 71510 = 7222.
constexpr png_fixed_point kGreenWeight = 71510;

// readFromMemory advances position and never lets it pass size.
struct MemorySource {
    const uint8_t* data;
    size_t size;
    size_t position;
};

void readFromMemory(png_structp png, png_bytep out, png_size_t count)
{
    auto* source = static_cast<MemorySource*>(png_get_io_ptr(png));
    // Comparing against what remains avoids overflow in position + count; png_error goes to
    // errorExit and does not return, so the copy is not reached.
    if (count > source->size - source->position)
        png_error(png, "read past the end");
    std::memcpy(out, source->data + source->position, count);
    source->position += count;
}

void quietWarning(png_structp, png_const_charp)
{
}

void errorExit(png_structp png, png_const_charp)
{
    // Jumps to the setjmp of whichever helper, readHeader or readRows, is running, which then
    // returns false.
    png_longjmp(png, 1);
}

// Whether every chunk's stated length fits in the bytes after it, up to
// IEND. libpng allocates a chunk's buffer from the stated length before it
// reads the data, and only warns on a length above its limit (a benign
// error), so a damaged length would otherwise cost gigabytes before the
// short read fails. A file that ends without IEND is left to libpng.
//
// It also adds up the IDAT chunks' lengths: only the compressed picture data
// can justify the stated size, not other chunks of the file.
bool chunksFit(const uint8_t* data, size_t size, uint64_t& pictureBytes)
{
    pictureBytes = 0;
    // Starts after the 8-byte signature; a chunk takes 4 length, 4 type, its data and 4 CRC bytes,
    // 12 + length in all.
    size_t at = 8;
    while (size - at >= 8) {
        const uint32_t length
            = uint32_t(data[at]) << 24 | uint32_t(data[at + 1]) << 16 | uint32_t(data[at + 2]) << 8 | data[at + 3];
        // The data and its 4-byte CRC must fit, e.g. with 57 bytes, at 8 and length 13: 13 <= 41
        // and 41 - 13 = 28 >= 4, so the next chunk is at 33.
        if (length > size - at - 8 || size - at - 8 - length < 4)
            return false;
        if (std::memcmp(data + at + 4, "IEND", 4) == 0)
            return true;
        if (std::memcmp(data + at + 4, "IDAT", 4) == 0)
            pictureBytes += length;
        at += size_t(length) + 12;
    }
    // Fewer than 8 bytes left without IEND still counts as fitting, leaving the short file to
    // libpng.
    return true;
}

} // namespace

// Owns libpng's read and info structures; the destructor frees both, passing info only when it was
// created. read marks that the stream has been consumed, so UxPNG::read works once per open.
struct UxPNG::Libpng {
    png_structp png = nullptr;
    png_infop info = nullptr;
    MemorySource source {};
    bool read = false;
    ~Libpng() { png_destroy_read_struct(&png, info ? &info : nullptr, nullptr); }
};

namespace {

// The header, with no objects needing unwinding across libpng's longjmp.
bool readHeader(png_structp png, png_infop info)
{
    if (setjmp(png_jmpbuf(png)))
        return false;
    // Width and height limits are raised to the maximum because open checks the size itself; chunk
    // buffers are capped at 8 MiB.
    png_set_user_limits(png, 0x7FFFFFFF, 0x7FFFFFFF);
    png_set_chunk_malloc_max(png, 8u << 20);
    png_read_info(png, info);
    return true;
}

// Sets libpng's transformations for a target format; the bytes a pixel
// then takes.
size_t transformFor(png_structp png, png_infop info, uint32_t format)
{
    const int type = png_get_color_type(png, info);
    const bool grey = !(type & PNG_COLOR_MASK_COLOR);
    const bool palette = type == PNG_COLOR_TYPE_PALETTE;
    const bool colour = (type & PNG_COLOR_MASK_COLOR) && !palette;
    const bool alphaChannel = (type & PNG_COLOR_MASK_ALPHA) != 0;
    const bool transparency = png_get_valid(png, info, PNG_INFO_tRNS) != 0;
    // Sixteen-bit samples become 8 bits, and 1-, 2- and 4-bit pixels get one byte each.
    png_set_strip_16(png);
    png_set_packing(png);
    if (grey)
        png_set_expand_gray_1_2_4_to_8(png);
    // A one-byte target keeps palette indices and grey, turns colour into grey with the weights
    // above and drops any alpha channel.
    if (format & UxCgSurface::kOneByte) {
        if (colour)
            png_set_rgb_to_gray_fixed(png, 1, kRedWeight, kGreenWeight);
        if (alphaChannel)
            png_set_strip_alpha(png);
        png_set_interlace_handling(png);
        return 1;
    }
    // Three- and four-byte targets: palette and grey expand to three colour bytes, blue first when
    // kBgr is set.
    if (palette)
        png_set_palette_to_rgb(png);
    if (grey)
        png_set_gray_to_rgb(png);
    if (format & UxCgSurface::kBgr)
        png_set_bgr(png);
    png_set_interlace_handling(png);
    // An alpha target always gets four bytes: a tRNS chunk becomes an alpha channel, an image with
    // no alpha gets a filler byte after the colour (0xFF for kAlphaOpaque, else 0), and an alpha
    // channel is kept.
    if (format & (UxCgSurface::kAlphaZero | UxCgSurface::kAlphaOpaque)) {
        if (transparency)
            png_set_tRNS_to_alpha(png);
        else if (!alphaChannel)
            png_set_filler(png, (format & UxCgSurface::kAlphaOpaque) ? 0xFF : 0, PNG_FILLER_AFTER);
        return 4;
    }
    // A three-byte target drops the alpha channel.
    if (alphaChannel)
        png_set_strip_alpha(png);
    return 3;
}

bool readRows(png_structp png, png_infop info, size_t pixelBytes, uint32_t width, png_bytep* rows)
{
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_read_update_info(png, info);
    // The transformed row must be exactly width times the pixel bytes, e.g. 400 for width 100 at 4
    // bytes, so libpng never writes past a surface row.
    if (png_get_rowbytes(png, info) != size_t(width) * pixelBytes)
        return false;
    png_read_image(png, rows);
    png_read_end(png, info);
    return true;
}

} // namespace

UxPNG::UxPNG() = default;
UxPNG::~UxPNG() = default;

bool UxPNG::open(const uint8_t* data, size_t size)
{
    // Cleared first, and m_png is set only at the end, so a failed open leaves the object empty.
    m_png.reset();
    m_width = m_height = 0;
    m_hasAlpha = false;
    uint64_t pictureBytes = 0;
    if (!data || size < 8 || png_sig_cmp(data, 0, 8) != 0 || !chunksFit(data, size, pictureBytes))
        return false;
    auto png = std::make_unique<Libpng>();
    png->png = png_create_read_struct("1.6.3", nullptr, errorExit, quietWarning);
    if (!png->png)
        return false;
    png->info = png_create_info_struct(png->png);
    // Early returns rely on Libpng's destructor to free whatever was created.
    if (!png->info)
        return false;
    png->source = MemorySource { data, size, 0 };
    png_set_read_fn(png->png, &png->source, readFromMemory);
    if (!readHeader(png->png, png->info))
        return false;
    const uint32_t width = png_get_image_width(png->png, png->info);
    const uint32_t height = png_get_image_height(png->png, png->info);
    const uint64_t pixels = uint64_t(width) * height;
    // With 100 IDAT bytes the limit is 101 * 1032 = 104232, so 833,864 pixels or more (divided by
    // 8, over 104232) are refused.
    if (width < 1 || height < 1 || pixels > kMaxPixels || pixels / 8 > (pictureBytes + 1) * kInflateRatio)
        return false;
    m_width = width;
    m_height = height;
    m_bitDepth = png_get_bit_depth(png->png, png->info);
    m_colourType = png_get_color_type(png->png, png->info);
    // Alpha counts as present with an alpha channel or a tRNS chunk.
    m_hasAlpha = (m_colourType & PNG_COLOR_MASK_ALPHA) || png_get_valid(png->png, png->info, PNG_INFO_tRNS);
    m_png = std::move(png);
    return true;
}

bool UxPNG::read(UxCgSurface& colour, UxCgSurface* alpha, const TextSink& text)
{
    // Only one read per open, and only into a surface of the opened size.
    if (!m_png || m_png->read || !colour.bits || colour.width != int32_t(m_width) || colour.height != int32_t(m_height))
        return false;
    m_png->read = true;
    png_structp png = m_png->png;
    png_infop info = m_png->info;
    const uint32_t format = colour.format;
    const size_t pixelBytes = transformFor(png, info, format);
    // The surface must take what the transformations produce, e.g. a surface without alpha or
    // one-byte flags yields 3, so a 4-byte surface of that format is refused.
    if (pixelBytes != size_t(colour.bytesPerPixel()))
        return false;
    if (format & UxCgSurface::kOneByte) {
        png_colorp entries = nullptr;
        int count = 0;
        // Palette entries are stored blue, green, red with the fourth byte left 0 by the memset,
        // at most 256 of them.
        if (m_colourType == kPalette && png_get_PLTE(png, info, &entries, &count) && entries) {
            std::memset(colour.palette.entries, 0, sizeof colour.palette.entries);
            for (int i = 0; i < count && i < 256; ++i) {
                colour.palette.entries[4 * i] = entries[i].blue;
                colour.palette.entries[4 * i + 1] = entries[i].green;
                colour.palette.entries[4 * i + 2] = entries[i].red;
            }
            colour.palette.count = count;
        }
    }
    std::vector<png_bytep> rows;
    // Failure to allocate the row table returns false instead of throwing.
    try {
        rows.resize(m_height);
    } catch (const std::bad_alloc&) {
        return false;
    }
    // Row y of the image goes to surface row y; interlace handling fills every pass into these
    // same rows.
    for (uint32_t y = 0; y < m_height; ++y)
        rows[y] = colour.pixelAt(0, int32_t(y));
    if (!readRows(png, info, pixelBytes, m_width, rows.data()))
        return false;
    // The alpha byte of a four-byte target, split into a plane of one byte.
    if (m_hasAlpha && pixelBytes == 4 && alpha && alpha->bits && alpha->bytesPerPixel() == 1
        && alpha->width == colour.width && alpha->height == colour.height) {
        for (uint32_t y = 0; y < m_height; ++y) {
            const uint8_t* from = colour.pixelAt(0, int32_t(y));
            uint8_t* to = alpha->pixelAt(0, int32_t(y));
            for (uint32_t x = 0; x < m_width; ++x)
                to[x] = from[4 * x + 3];
        }
    }
    if (text) {
        png_textp chunks = nullptr;
        const int count = png_get_text(png, info, &chunks, nullptr);
        // Text chunks from before and after the image data are passed on, with a null key or text
        // given as "".
        for (int i = 0; i < count; ++i)
            text(chunks[i].key ? chunks[i].key : "", chunks[i].text ? chunks[i].text : "");
    }
    return true;
}

namespace PngReader {

int32_t decode(const uint8_t* data, size_t size, uint32_t flags, SurfaceLoad::Target& target)
{
    UxPNG png;
    if (!png.open(data, size))
        return 0;
    const int32_t width = int32_t(png.width()), height = int32_t(png.height());
    const bool sameSize = target.width() == width && target.height() == height;
    // A target of another size is accepted only with kResize or kRecreate.
    if (!sameSize && !(flags & (kResize | kRecreate)))
        return 0;
    // Decoded aside first, so that corrupt data leave the target as it was.
    UxCgSurface decoded;
    if (!decoded.allocate(width, height, UxCgSurface::kPadded | UxCgSurface::kAlphaZero | UxCgSurface::kBgr))
        return 0;
    if (!png.read(decoded))
        return 0;
    const bool pngAlpha = png.hasAlpha() && !(flags & kNoAlpha);
    uint8_t* alpha = nullptr;
    ptrdiff_t alphaStride = 0;
    // A recreated target gets an alpha plane only when the PNG has alpha; otherwise an alpha plane
    // already in use is reused, or one is created when kAddAlpha asks for it.
    if ((flags & kRecreate) || !sameSize) {
        if (!target.create(width, height))
            return 0;
        if (pngAlpha)
            alpha = target.createAlpha(alphaStride);
    } else {
        alpha = target.alphaInUse(alphaStride);
        if (!alpha && pngAlpha && (flags & kAddAlpha))
            alpha = target.createAlpha(alphaStride);
    }
    uint8_t* pixels = target.pixels();
    const size_t rowBytes = size_t(width) * 4;
    for (int32_t y = 0; y < height; ++y) {
        const uint8_t* from = decoded.pixelAt(0, y);
        // The target stores rows bottom-up: with height 3, image row 0 goes to target row 2.
        uint8_t* to = pixels + size_t(height - 1 - y) * rowBytes;
        std::memcpy(to, from, rowBytes);
        if (pngAlpha && alpha) {
            // The alpha plane is also bottom-up, stepped by its own stride; a plane in use is left
            // untouched when the PNG has no alpha.
            uint8_t* plane = alpha + ptrdiff_t(height - 1 - y) * alphaStride;
            for (int32_t x = 0; x < width; ++x)
                plane[x] = from[4 * x + 3];
        }
        // The colour pixels' fourth byte is zeroed after any alpha has been taken from it.
        for (int32_t x = 0; x < width; ++x)
            to[4 * x + 3] = 0;
    }
    target.setImageInfo(0);
    return 1;
}

bool decodeToDib(const uint8_t* data, size_t size, FCDib& dib)
{
    dib.destroy();
    UxPNG png;
    if (!png.open(data, size))
        return false;
    // Palette and grey images, grey with alpha included, become 8-bit DIBs; colour images, with or
    // without alpha, become 24-bit.
    const bool oneByte = png.colourType() == UxPNG::kPalette || !(png.colourType() & PNG_COLOR_MASK_COLOR);
    if (!dib.create(int32_t(png.width()), int32_t(png.height()), oneByte ? 8 : 24))
        return false;
    UxCgSurface descriptor;
    // The descriptor points at the DIB's bits without owning them.
    descriptor.set(dib.bits, dib.width(), dib.height(),
        UxCgSurface::kPadded | (oneByte ? UxCgSurface::kOneByte : UxCgSurface::kBgr));
    if (!png.read(descriptor)) {
        dib.destroy();
        return false;
    }
    // Only a palette is copied, limited to the DIB's table entries and 1024 bytes; grey DIBs keep
    // the table the DIB was created with.
    if (oneByte && png.colourType() == UxPNG::kPalette)
        std::memcpy(dib.colors, descriptor.palette.entries, std::min<size_t>(4 * dib.tableEntries(), 1024));
    // Detaches the descriptor so it no longer points at bits the DIB owns.
    descriptor.set(nullptr, 0, 0, 0);
    return true;
}

} // namespace PngReader
