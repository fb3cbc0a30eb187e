#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/FCFile.h"
#include "image/ImageProbe.h"
#include "image/JpegReader.h"
#include "image/PngReader.h"
#include "image/SurfaceLoad.h"
#include "image/UxCgSurface.h"
#include "support/AllocationPeak.h"
#include "support/JpegWriter.h"
#include "support/PngWriter.h"
#include "surface/FCDib.h"

namespace {

using Bytes = std::vector<uint8_t>;

// A 3 x 2 colour picture with alpha: red, green, blue rising along x, alpha
// along y; rows top-down.
PngPicture colourAlpha()
{
    PngPicture s = pngPicture(3, 2, PNG_COLOR_TYPE_RGB_ALPHA, 8, {});
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            s.rows.insert(s.rows.end(), { uint8_t(10 + x), uint8_t(100 + x), uint8_t(200 + x), uint8_t(y ? 255 : 40) });
    return s;
}

// A 4 x 2 two-bit palette picture; indices 0..3 then 3..0.
PngPicture palette2()
{
    PngPicture s = pngPicture(4, 2, PNG_COLOR_TYPE_PALETTE, 2, { 0x1B, 0xE4 });
    s.palette = { { 255, 0, 0 }, { 0, 255, 0 }, { 0, 0, 255 }, { 9, 8, 7 } };
    return s;
}

// The DIB loadDibFile makes of these bytes, read through a file.
bool dibOf(const Bytes& bytes, FCDib& dib, const char* name)
{
    const std::string path = std::string("pngjpeg-") + name + ".tmp";
    FILE* f = std::fopen(path.c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
    FCFile file;
    if (file.open(path.c_str(), FCFile::kOpenExisting, FCFile::kRead) != 0)
        return false;
    const bool loaded = loadDibFile(file, 0, dib);
    EXPECT_EQ(file.position(), 0);
    file.close();
    std::remove(path.c_str());
    return loaded;
}

uint32_t entry(const FCDib& dib, int index)
{
    const uint8_t* e = dib.colors + 4 * index;
    return uint32_t(e[0]) | uint32_t(e[1]) << 8 | uint32_t(e[2]) << 16;
}

} // namespace

// Palette and grey PNGs become 8-bit DIBs (the PNG's palette, or the grey
// ramp with alpha dropped); colour ones 24-bit DIBs in blue, green, red.
TEST(PngDib, EachColourTypeGetsItsDibForm)
{
    FCDib dib;
    ASSERT_TRUE(dibOf(writePng(palette2()), dib, "palette"));
    ASSERT_EQ(dib.bitCount(), 8);
    EXPECT_EQ(dib.height(), 2);
    EXPECT_EQ(entry(dib, 0), 0xFF0000u);
    EXPECT_EQ(entry(dib, 3), 0x090807u);
    EXPECT_EQ(entry(dib, 4), 0u);
    const uint8_t top[] = { 0, 1, 2, 3 }, bottom[] = { 3, 2, 1, 0 };
    EXPECT_EQ(std::memcmp(dib.pixel(0, 0), top, 4), 0);
    EXPECT_EQ(std::memcmp(dib.pixel(0, 1), bottom, 4), 0);

    PngPicture grey = pngPicture(2, 1, PNG_COLOR_TYPE_GRAY_ALPHA, 16, { 0x12, 0x34, 0, 0, 0xAB, 0xCD, 0xFF, 0xFF });
    ASSERT_TRUE(dibOf(writePng(grey), dib, "grey"));
    ASSERT_EQ(dib.bitCount(), 8);
    EXPECT_EQ(entry(dib, 0x80), 0x808080u);
    EXPECT_EQ(dib.pixel(0, 0)[0], 0x12);
    EXPECT_EQ(dib.pixel(1, 0)[0], 0xAB);

    ASSERT_TRUE(dibOf(writePng(colourAlpha()), dib, "colour"));
    ASSERT_EQ(dib.bitCount(), 24);
    const uint8_t* p = dib.pixel(2, 1);
    EXPECT_EQ(p[0], 202);
    EXPECT_EQ(p[1], 102);
    EXPECT_EQ(p[2], 12);
}

// A JPEG becomes a 24-bit DIB holding what the 24-bit surface path decodes;
// a grey JPEG is spread to three equal channels.
TEST(JpegDib, HoldsTheSurfaceDecode)
{
    for (int components : { 1, 3 }) {
        const Bytes jpeg = writeJpeg(17, 9, components, [](size_t i, uint32_t y) { return uint8_t(i * 13 + y * 29); });

        SurfaceLoad::Picture picture;
        ASSERT_EQ(JpegReader::decode(jpeg.data(), jpeg.size(), picture), 1);
        FCDib dib;
        ASSERT_TRUE(dibOf(jpeg, dib, "jpeg"));
        ASSERT_EQ(dib.bitCount(), 24);
        ASSERT_EQ(dib.width(), 17);
        ASSERT_EQ(dib.height(), 9);
        for (int y = 0; y < 9; ++y)
            for (int x = 0; x < 17; ++x) {
                const uint8_t* d = dib.pixel(x, y);
                const uint8_t* s = picture.pixelAt(x, y);
                ASSERT_TRUE(d[0] == s[0] && d[1] == s[1] && d[2] == s[2]) << x << "," << y;
                if (components == 1) {
                    ASSERT_TRUE(s[0] == s[1] && s[1] == s[2]);
                }
            }
    }
}

// The reader's transformations by target format: a one-byte target turns
// colour into weighted grey; an alpha-byte target adds 255 (0x4000) or 0
// (0x2000) to images without alpha and splits alpha into a plane; text
// chunks reach the caller.
TEST(UxPNGRead, TargetFormatsAndText)
{
    PngPicture rgb = pngPicture(2, 1, PNG_COLOR_TYPE_RGB, 8, { 255, 0, 0, 0, 0, 255 });
    rgb.texts = { { "Title", "picture" }, { "Author", "me" } };
    const Bytes file = writePng(rgb);
    {
        UxPNG png;
        ASSERT_TRUE(png.open(file.data(), file.size()));
        EXPECT_EQ(png.colourType(), UxPNG::kColour);
        EXPECT_FALSE(png.hasAlpha());
        UxCgSurface grey;
        ASSERT_TRUE(grey.allocate(2, 1, UxCgSurface::kOneByte | UxCgSurface::kPadded));
        std::vector<std::string> texts;
        ASSERT_TRUE(
            png.read(grey, nullptr, [&](const char* k, const char* t) { texts.push_back(std::string(k) + "=" + t); }));
        // Red weighs 0.21268, blue 1 - 0.21268 - 0.71510.
        EXPECT_NEAR(grey.pixelAt(0, 0)[0], 54, 1);
        EXPECT_NEAR(grey.pixelAt(1, 0)[0], 18, 1);
        EXPECT_EQ(texts, (std::vector<std::string> { "Title=picture", "Author=me" }));
        EXPECT_FALSE(png.read(grey)) << "one read per open";
    }
    for (uint32_t filler : { uint32_t(UxCgSurface::kAlphaOpaque), uint32_t(UxCgSurface::kAlphaZero) }) {
        UxPNG png;
        ASSERT_TRUE(png.open(file.data(), file.size()));
        UxCgSurface bgra;
        ASSERT_TRUE(bgra.allocate(2, 1, filler | UxCgSurface::kBgr));
        ASSERT_TRUE(png.read(bgra));
        const uint8_t expected[] = { 0, 0, 255, uint8_t(filler == UxCgSurface::kAlphaOpaque ? 255 : 0) };
        EXPECT_EQ(std::memcmp(bgra.pixelAt(0, 0), expected, 4), 0);
    }
    {
        const Bytes withAlpha = writePng(colourAlpha());
        UxPNG png;
        ASSERT_TRUE(png.open(withAlpha.data(), withAlpha.size()));
        UxCgSurface rgba, alpha;
        ASSERT_TRUE(rgba.allocate(3, 2, UxCgSurface::kAlphaZero));
        ASSERT_TRUE(alpha.allocate(3, 2, UxCgSurface::kOneByte | UxCgSurface::kPadded));
        ASSERT_TRUE(png.read(rgba, &alpha));
        EXPECT_EQ(rgba.pixelAt(1, 0)[0], 11) << "red first without kBgr";
        EXPECT_EQ(alpha.pixelAt(2, 0)[0], 40);
        EXPECT_EQ(alpha.pixelAt(0, 1)[0], 255);
    }
    {
        // A colour target of another size is refused.
        UxPNG png;
        ASSERT_TRUE(png.open(file.data(), file.size()));
        UxCgSurface wrong;
        ASSERT_TRUE(wrong.allocate(3, 1, UxCgSurface::kBgr));
        EXPECT_FALSE(png.read(wrong));
    }
}

// The 24-bit path's flags: a target of another size is only resized with
// kResize (taking an alpha plane with the PNG's alpha); a target of the
// right size gets a plane with kAddAlpha, keeps its own plane otherwise,
// and a plane already in use takes the PNG's alpha.
TEST(PngSurface, ResizeAndAddAlphaFlags)
{
    const Bytes withAlpha = writePng(colourAlpha());
    const Bytes noAlpha = writePng(pngPicture(3, 2, PNG_COLOR_TYPE_GRAY, 8, { 1, 2, 3, 4, 5, 6 }));
    struct Case {
        const char* name;
        int32_t startWidth; // 0: empty
        bool startAlpha;
        const Bytes* file;
        uint32_t flags;
        int32_t result;
        int32_t width; // after
        bool alpha; // after
        uint8_t alphaAt20; // alpha of (2, 0) after
    };
    const Case cases[] = {
        { "empty, no flags", 0, false, &withAlpha, 0, 0, 0, false, 255 },
        { "other size, add alpha only", 5, false, &withAlpha, PngReader::kAddAlpha, 0, 5, false, 255 },
        { "other size, resize", 5, false, &withAlpha, PngReader::kResize, 1, 3, true, 40 },
        { "same size, no flags", 3, false, &withAlpha, 0, 1, 3, false, 255 },
        { "same size, add alpha", 3, false, &withAlpha, PngReader::kAddAlpha, 1, 3, true, 40 },
        { "same size, plane in use", 3, true, &withAlpha, 0, 1, 3, true, 40 },
        { "same size, plane kept", 3, true, &noAlpha, PngReader::kAddAlpha, 1, 3, true, 77 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SurfaceLoad::Picture picture;
        if (c.startWidth) {
            ASSERT_TRUE(picture.create(c.startWidth, 2));
            picture.pixels()[0] = 0xEE;
            if (c.startAlpha) {
                ptrdiff_t stride = 0;
                uint8_t* plane = picture.createAlpha(stride);
                std::memset(plane, 77, size_t(stride) * 2);
            }
        }
        EXPECT_EQ(PngReader::decode(c.file->data(), c.file->size(), c.flags, picture), c.result);
        EXPECT_EQ(picture.width(), c.width);
        EXPECT_EQ(picture.hasAlpha(), c.alpha);
        if (c.width) {
            EXPECT_EQ(picture.alphaAt(2, 0), c.alphaAt20);
        }
        if (!c.result && c.startWidth) {
            EXPECT_EQ(picture.pixels()[0], 0xEE) << "left as it was";
        }
        if (c.result) {
            const uint8_t* p = picture.pixelAt(2, 0);
            EXPECT_EQ(p[3], 0) << "the fourth byte stays 0";
            if (c.file == &withAlpha)
                EXPECT_EQ(p[2], 12);
            else
                EXPECT_EQ(p[0], 3);
        }
    }
}

// Corrupt PNG data leave a DIB empty: a truncated stream, a broken checksum,
// a text chunk claiming 1.7 GB (refused before anything is allocated for it).
// Bytes after the end chunk are ignored.
TEST(PngDib, HostileDataLeaveTheDibEmpty)
{
    const Bytes good = writePng(colourAlpha());
    Bytes truncated(good.begin(), good.begin() + good.size() - 20);
    Bytes badCrc = good;
    badCrc[30] ^= 0xFF; // inside the header chunk
    PngPicture texted = colourAlpha();
    texted.texts = { { "Title", "seed" } };
    Bytes hugeText = writePng(texted);
    ASSERT_EQ(std::string(hugeText.begin() + 37, hugeText.begin() + 41), "tEXt");
    hugeText[33] = 0x69; // length 0x6900000A
    for (const Bytes* bytes : { &truncated, &badCrc, &hugeText }) {
        FCDib dib;
        EXPECT_FALSE(PngReader::decodeToDib(bytes->data(), bytes->size(), dib));
        EXPECT_TRUE(dib.empty());
    }
    Bytes trailing = good;
    trailing.insert(trailing.end(), { 0, 0, 0, 0x40, 'j', 'u', 'n', 'k' });
    FCDib dib;
    EXPECT_TRUE(PngReader::decodeToDib(trailing.data(), trailing.size(), dib));
}

namespace {

uint32_t crc32Of(const uint8_t* data, size_t size)
{
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = 0; i < size; ++i) {
        crc ^= data[i];
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

void putChunk(Bytes& png, const char* type, const Bytes& data)
{
    const uint32_t length = uint32_t(data.size());
    png.insert(png.end(), { uint8_t(length >> 24), uint8_t(length >> 16), uint8_t(length >> 8), uint8_t(length) });
    const size_t typeAt = png.size();
    png.insert(png.end(), type, type + 4);
    png.insert(png.end(), data.begin(), data.end());
    const uint32_t crc = crc32Of(png.data() + typeAt, png.size() - typeAt);
    png.insert(png.end(), { uint8_t(crc >> 24), uint8_t(crc >> 16), uint8_t(crc >> 8), uint8_t(crc) });
}

// A JPEG that states `side` x `side` grey pixels, padded with comment
// segments to about `padding` bytes, and whose only scan holds no data.
Bytes paddedJpeg(uint32_t side, size_t padding)
{
    const Bytes small = writeJpeg(8, 8, 1, [](size_t, uint32_t) { return uint8_t(90); });
    Bytes out(small.begin(), small.begin() + 2); // SOI
    for (size_t written = 0; written < padding; written += 65535) {
        out.insert(out.end(), { 0xFF, 0xFE, 0xFF, 0xFF });
        out.insert(out.end(), 65533, 'x');
    }
    // The header segments, the frame's size changed, up to the SOS header.
    size_t at = 2;
    while (at + 4 <= small.size()) {
        const uint8_t marker = small[at + 1];
        const size_t length = size_t(small[at + 2]) << 8 | small[at + 3];
        const size_t segment = out.size();
        out.insert(out.end(), small.begin() + long(at), small.begin() + long(at + 2 + length));
        if (marker == 0xC0) {
            out[segment + 5] = uint8_t(side >> 8);
            out[segment + 6] = uint8_t(side);
            out[segment + 7] = uint8_t(side >> 8);
            out[segment + 8] = uint8_t(side);
        }
        at += 2 + length;
        if (marker == 0xDA)
            break;
    }
    out.insert(out.end(), { 0xFF, 0xD9 });
    return out;
}

} // namespace

// Files padded with other segments or chunks state huge pictures with no
// picture data: they are refused before any large block is asked for
// (measured through the allocation hook), and a padded file with real data
// still loads.
TEST(ImageBombs, PaddingJustifiesNoPicture)
{
    if (!AllocationPeak::available())
        GTEST_SKIP() << "no allocation hook in this build";
    const Bytes jpegBomb = paddedJpeg(8192, 64 * 1024);
    ASSERT_GT(jpegBomb.size(), 64u * 1024);
    Bytes png = { 0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A };
    putChunk(png, "IHDR", { 0, 0, 0x40, 0, 0, 0, 0x40, 0, 1, 0, 0, 0, 0 }); // 16384 x 16384, 1-bit grey
    putChunk(png, "prVt", Bytes(33000, 0x55));
    putChunk(png, "IDAT", {});
    putChunk(png, "IEND", {});
    constexpr size_t kMostBytes = 4 << 20;
    {
        AllocationPeak measure;
        SurfaceLoad::Picture picture;
        EXPECT_EQ(JpegReader::decode(jpegBomb.data(), jpegBomb.size(), picture), 0);
        FCDib dib;
        EXPECT_FALSE(dibOf(jpegBomb, dib, "jpegbomb"));
        EXPECT_LT(measure.largestBlock(), kMostBytes);
        EXPECT_LT(measure.peakGrowth(), kMostBytes);
    }
    {
        AllocationPeak measure;
        FCDib dib;
        EXPECT_FALSE(PngReader::decodeToDib(png.data(), png.size(), dib));
        SurfaceLoad::Picture picture;
        EXPECT_EQ(PngReader::decode(png.data(), png.size(), 0x1, picture), 0);
        EXPECT_LT(measure.largestBlock(), kMostBytes);
        EXPECT_LT(measure.peakGrowth(), kMostBytes);
    }

    // Padding in front of a real picture costs nothing.
    const Bytes small = writeJpeg(64, 48, 3, [](size_t i, uint32_t y) { return uint8_t(i * 7 + y * 3); });
    Bytes padded(small.begin(), small.begin() + 2);
    padded.insert(padded.end(), { 0xFF, 0xFE, 0xFF, 0xFF });
    padded.insert(padded.end(), 65533, 'x');
    padded.insert(padded.end(), small.begin() + 2, small.end());
    SurfaceLoad::Picture picture;
    EXPECT_EQ(JpegReader::decode(padded.data(), padded.size(), picture), 1);
    EXPECT_EQ(picture.width(), 64);
}
