#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/FCFile.h"
#include "image/ImageProbe.h"
#include "image/SurfaceLoad.h"
#include "support/JpegWriter.h"
#include "surface/FCDib.h"

namespace {

using Bytes = std::vector<uint8_t>;

void put32(Bytes& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
void put16(Bytes& out, uint16_t v)
{
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}

// A 3 x 2 picture: pixel (x, y) from the top.
constexpr int32_t kW = 3, kH = 2;
uint32_t colourAt(int32_t x, int32_t y)
{
    return 0x00102030u + uint32_t(x) * 0x00010407u + uint32_t(y) * 0x00400000u;
}

struct Form {
    const char* name;
    bool core; // the 12-byte header
    int32_t bitCount;
    bool topDown;
    uint32_t usedColours; // the info header's count (0: as many as the depth gives)
};

// A BMP of the picture in a form. 8-bit forms hold entry i = the colour of
// pixel i (top-down order) and the indices 0..5; a 32-bit form keeps a
// fourth byte of 0x5A.
Bytes bmp(const Form& f)
{
    const int32_t entries = f.bitCount > 8 ? 0 : f.usedColours ? int32_t(f.usedColours) : 1 << f.bitCount;
    const int32_t entryBytes = f.core ? 3 : 4;
    const int32_t headerBytes = f.core ? 12 : 40;
    const int32_t stride = (kW * f.bitCount / 8 + 3) & ~3;
    const uint32_t offset = 14 + headerBytes + entries * entryBytes;
    Bytes out = { 'B', 'M' };
    put32(out, offset + stride * kH);
    put32(out, 0);
    put32(out, offset);
    put32(out, uint32_t(headerBytes));
    if (f.core) {
        put16(out, kW);
        put16(out, kH);
        put16(out, 1);
        put16(out, static_cast<uint16_t>(f.bitCount));
    } else {
        put32(out, kW);
        put32(out, static_cast<uint32_t>(f.topDown ? -kH : kH));
        put16(out, 1);
        put16(out, static_cast<uint16_t>(f.bitCount));
        for (uint32_t v : { 0u, 0u, 0u, 0u, f.usedColours, 0u })
            put32(out, v);
    }
    for (int32_t i = 0; i < entries; ++i) {
        const uint32_t c = i < kW * kH ? colourAt(i % kW, i / kW) : 0;
        out.insert(out.end(), { uint8_t(c), uint8_t(c >> 8), uint8_t(c >> 16) });
        if (!f.core)
            out.push_back(0);
    }
    for (int32_t r = 0; r < kH; ++r) {
        const int32_t y = f.topDown ? r : kH - 1 - r;
        Bytes row;
        for (int32_t x = 0; x < kW; ++x) {
            const uint32_t c = colourAt(x, y);
            if (f.bitCount == 8)
                row.push_back(static_cast<uint8_t>(y * kW + x));
            else
                row.insert(row.end(), { uint8_t(c), uint8_t(c >> 8), uint8_t(c >> 16) });
            if (f.bitCount == 32)
                row.push_back(0x5A);
        }
        row.resize(size_t(stride), 0);
        out.insert(out.end(), row.begin(), row.end());
    }
    return out;
}

// A file whose picture starts after other bytes, as inside a pack.
void writeAfterFiveBytes(const char* path, const Bytes& bytes)
{
    FILE* f = std::fopen(path, "wb");
    std::fwrite("pack:", 1, 5, f);
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
}

// The two roads a BMP takes into a DIB: from bytes in memory, and through
// a file after five other bytes, whose position must come back to the
// picture's start.
bool loadBmp(const Bytes& bytes, bool throughFile, FCDib& dib)
{
    if (!throughFile)
        return bmpToDib(bytes.data(), bytes.size(), dib);
    const char* path = "bmp-road.tmp";
    writeAfterFiveBytes(path, bytes);
    FCFile file;
    if (file.open(path, FCFile::kOpenExisting, FCFile::kRead) != 0)
        return false;
    file.seek(FCFile::kFromStart, 5);
    const bool loaded = loadDibFile(file, 0, dib);
    EXPECT_EQ(file.position(), 5);
    file.close();
    std::remove(path);
    return loaded;
}

} // namespace

// Every form a BMP may take reaches the surface as the same picture.
TEST(BmpReader, EveryAcceptedFormGivesThePicture)
{
    const Form forms[] = {
        { "info, 24 bits", false, 24, false, 0 },
        { "info, 24 bits, top-down", false, 24, true, 0 },
        { "info, 32 bits", false, 32, false, 0 },
        { "info, 8 bits, full table", false, 8, false, 0 },
        { "info, 8 bits, 6 colours used", false, 8, false, 6 },
        { "info, 8 bits, 6 colours used, top-down", false, 8, true, 6 },
        { "core, 24 bits", true, 24, false, 0 },
        { "core, 8 bits", true, 8, false, 0 },
    };
    for (const Form& f : forms)
        for (const bool throughFile : { false, true }) {
            SCOPED_TRACE(throughFile ? "through a file" : "from memory");
            const Bytes file = bmp(f);
            ASSERT_EQ(classifyImage(file.data(), file.size()), kImageBmp) << f.name;
            FCDib dib;
            ASSERT_TRUE(loadBmp(file, throughFile, dib)) << f.name;
            SurfaceLoad::Picture picture;
            ASSERT_EQ(picture.loadDib(dib), 1) << f.name;
            ASSERT_EQ(picture.width(), kW) << f.name;
            ASSERT_EQ(picture.height(), kH) << f.name;
            for (int32_t y = 0; y < kH; ++y)
                for (int32_t x = 0; x < kW; ++x) {
                    uint32_t got = 0;
                    std::memcpy(&got, picture.pixelAt(x, y), 4);
                    const uint32_t want = colourAt(x, y) | (f.bitCount == 32 ? 0x5A000000u : 0u);
                    EXPECT_EQ(got, want) << f.name << " at " << x << "," << y;
                }
        }
}

// Counts and offsets that lie: no read outside the file, no picture from
// rows the file does not hold. A pixel offset inside the header or past the
// end means the rows follow the table.
TEST(BmpReader, LyingHeadersAreRefused)
{
    Bytes offsetInHeader = bmp({ "", false, 24, false, 0 });
    offsetInHeader[10] = 20;
    Bytes offsetPastEnd = bmp({ "", false, 24, false, 0 });
    offsetPastEnd[11] = 0x10;
    for (const Bytes* file : { &offsetInHeader, &offsetPastEnd })
        for (const bool throughFile : { false, true }) {
            FCDib dib;
            ASSERT_TRUE(loadBmp(*file, throughFile, dib));
            EXPECT_EQ(dib.bits[0], uint8_t(colourAt(0, kH - 1)));
        }

    Bytes manyColours = bmp({ "", false, 8, false, 6 });
    manyColours[14 + 32] = 0xE8; // 1000 colours used
    manyColours[14 + 33] = 0x03;
    Bytes huge = bmp({ "", false, 24, false, 0 });
    huge[14 + 4] = 0xFF; // width 0x7FFFFFFF
    huge[14 + 5] = 0xFF;
    huge[14 + 6] = 0xFF;
    huge[14 + 7] = 0x7F;
    Bytes cut = bmp({ "", false, 24, false, 0 });
    cut.resize(cut.size() - 5);
    for (const Bytes* file : { &manyColours, &huge, &cut })
        for (const bool throughFile : { false, true }) {
            FCDib dib;
            loadBmp(*file, throughFile, dib);
            EXPECT_FALSE(SurfaceLoad::dibAccepted(dib));
        }
}

namespace {

// A w x h BMP of 24 or 32 bits whose every pixel differs, with a table of
// `tableEntries` entries before the rows.
Bytes plainBmp(int32_t w, int32_t h, int bits, bool topDown, uint32_t tableEntries = 0)
{
    const uint32_t stride = (uint32_t(w) * uint32_t(bits) / 8 + 3) & ~3u;
    const uint32_t offset = 14 + 40 + 4 * tableEntries;
    Bytes out = { 'B', 'M' };
    for (uint32_t v : { offset + stride * uint32_t(h), 0u, offset, 40u, uint32_t(w), uint32_t(topDown ? -h : h),
             uint32_t(bits) << 16 | 1u, 0u, 0u, 0u, 0u, tableEntries, 0u })
        put32(out, v);
    out.resize(out.size() + 4 * tableEntries, 0x77);
    for (int32_t r = 0; r < h; ++r) {
        Bytes row;
        for (int32_t x = 0; x < w; ++x) {
            const uint32_t c = uint32_t(x) * 0x010305u + uint32_t(r) * 0x070B0Du;
            row.insert(row.end(), { uint8_t(c), uint8_t(c >> 8), uint8_t(c >> 16) });
            if (bits == 32)
                row.push_back(uint8_t(r ^ x));
        }
        row.resize(stride, 0xEE);
        out.insert(out.end(), row.begin(), row.end());
    }
    return out;
}

struct Loaded {
    int32_t taken = 0;
    SurfaceLoad::Picture picture;
    int64_t position = -1;
};

// The file, after five other bytes, loaded into a picture that had an alpha
// plane: through the surface load, or through a DIB and loadDib.
void loadThrough(const Bytes& bytes, bool surfaceLoad, Loaded& out)
{
    const char* path = "bmp-in-place.tmp";
    writeAfterFiveBytes(path, bytes);
    FCFile file;
    ASSERT_EQ(file.open(path, FCFile::kOpenExisting, FCFile::kRead), 0u);
    file.seek(FCFile::kFromStart, 5);
    ptrdiff_t stride = 0;
    out.picture.create(2, 2);
    out.picture.createAlpha(stride);
    if (surfaceLoad) {
        out.taken = SurfaceLoad::loadStream(file, 0, 0, out.picture);
    } else {
        FCDib dib;
        loadDibFile(file, 0, dib);
        out.taken = out.picture.loadDib(dib);
        if (out.taken)
            out.picture.setImageInfo(dib.empty() ? 0 : static_cast<uint32_t>(dib.bitCount() & 0xFF));
    }
    out.position = file.position();
    file.close();
    std::remove(path);
}

} // namespace

// The surface load reads plain 24- and 32-bit BMPs straight into the
// picture: every file, plain or not, gives what the DIB's way gives.
TEST(BmpReader, SurfaceLoadEqualsTheDibWay)
{
    Bytes manyColours = plainBmp(5, 3, 24, false, 300);
    Bytes offsetInHeader = plainBmp(5, 3, 24, false);
    offsetInHeader[10] = 20;
    Bytes tableOverRows = plainBmp(5, 3, 24, false, 4);
    tableOverRows[14 + 32] = 40; // 40 colours: the table reaches into the rows
    Bytes cut = plainBmp(5, 3, 32, false);
    cut.resize(cut.size() - 1);
    Bytes twoPlanes = plainBmp(5, 3, 24, false);
    twoPlanes[14 + 12] = 2;
    Bytes bitfields = plainBmp(4, 3, 32, false);
    bitfields[14 + 16] = 3;
    Bytes huge = plainBmp(5, 3, 24, true);
    for (int i : { 4, 5, 6 })
        huge[14 + i] = 0xFF; // width 0x00FFFFFF over 3 rows
    const struct {
        const char* name;
        Bytes file;
    } cases[] = {
        // Taller than one read of rows, with padded and unpadded rows.
        { "24 bits, bottom-up", plainBmp(203, 500, 24, false) },
        { "24 bits, top-down", plainBmp(203, 500, 24, true) },
        { "32 bits, bottom-up", plainBmp(203, 500, 32, false) },
        { "32 bits, top-down", plainBmp(203, 500, 32, true) },
        { "a row wider than a read", plainBmp(50000, 2, 24, true) },
        { "a table before the rows", plainBmp(5, 3, 24, false, 16) },
        { "an 8-bit form", bmp({ "", false, 8, true, 6 }) },
        { "the core header", bmp({ "", true, 24, false, 0 }) },
        { "300 colours used", manyColours },
        { "rows inside the header", offsetInHeader },
        { "a table over the rows", tableOverRows },
        { "a row short", cut },
        { "two planes", twoPlanes },
        { "bit fields", bitfields },
        { "a width beyond the rows", huge },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Loaded inPlace, dibWay;
        loadThrough(c.file, true, inPlace);
        loadThrough(c.file, false, dibWay);
        EXPECT_EQ(inPlace.taken, dibWay.taken);
        EXPECT_EQ(inPlace.position, 5);
        EXPECT_EQ(inPlace.picture.imageInfo(), dibWay.picture.imageInfo());
        EXPECT_EQ(inPlace.picture.hasAlpha(), dibWay.picture.hasAlpha());
        ASSERT_EQ(inPlace.picture.width(), dibWay.picture.width());
        ASSERT_EQ(inPlace.picture.height(), dibWay.picture.height());
        const size_t bytes = size_t(inPlace.picture.width()) * size_t(inPlace.picture.height()) * 4;
        EXPECT_EQ(std::memcmp(inPlace.picture.bits(), dibWay.picture.bits(), bytes), 0);
    }
}

// A JPEG's probe reads its frame header through libjpeg: size and 8 bits a
// component, without decoding.
TEST(JpegProbe, SizeAndDepthFromTheHeader)
{
    for (int components : { 3, 1 }) {
        const Bytes jpeg = writeJpeg(37, 5, components, [](size_t, uint32_t) { return uint8_t(0x80); });

        const std::string path = "jpeg-probe-" + std::to_string(components) + ".tmp";
        std::FILE* f = std::fopen(path.c_str(), "wb");
        std::fwrite(jpeg.data(), 1, jpeg.size(), f);
        std::fclose(f);
        FCFile file;
        ASSERT_EQ(file.open(path.c_str(), FCFile::kOpenExisting, FCFile::kRead), 0u);
        const ImageProbe probe = probeImage(file, 0);
        EXPECT_EQ(probe.kind, kImageJpeg);
        EXPECT_EQ(probe.width, 37);
        EXPECT_EQ(probe.height, 5);
        EXPECT_EQ(probe.bitsPerPixel, 8 * components);
        EXPECT_EQ(file.position(), 0);
        file.close();
        std::remove(path.c_str());
    }
}

// Packed resource bitmaps come with a 12-byte core header (3-byte table
// entries) or with the 108- and 124-byte headers that common tools write:
// all give the 40-byte header's DIB.
TEST(BmpReader, PackedBitmapsOfEveryHeaderLength)
{
    auto put = [](std::vector<uint8_t>& b, size_t at, uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i)
            b[at + size_t(i)] = uint8_t(v >> (8 * i));
    };
    // Core: 2 x 1, 1 bit, colours (1, 2, 3) and (4, 5, 6), pixels 0 then 1.
    std::vector<uint8_t> core(12 + 6 + 4);
    put(core, 0, 12, 4);
    put(core, 4, 2, 2);
    put(core, 6, 1, 2);
    put(core, 8, 1, 2);
    put(core, 10, 1, 2);
    const uint8_t table[6] = { 1, 2, 3, 4, 5, 6 };
    std::memcpy(&core[12], table, 6);
    core[18] = 0x40;
    FCDib dib;
    ASSERT_TRUE(packedToDib(core.data(), core.size(), dib));
    EXPECT_EQ(dib.header->size, 40u);
    EXPECT_EQ(dib.width(), 2);
    EXPECT_EQ(dib.bitCount(), 1);
    EXPECT_EQ(std::vector<uint8_t>(dib.colors, dib.colors + 8), (std::vector<uint8_t> { 1, 2, 3, 0, 4, 5, 6, 0 }));
    EXPECT_EQ(dib.bits[0], 0x40);
    // 108 and 124 bytes: 1 x 1, 24 bits, the pixel blue 9, green 8, red 7.
    for (uint32_t headerSize : { 108u, 124u }) {
        std::vector<uint8_t> longer(headerSize + 4);
        put(longer, 0, headerSize, 4);
        put(longer, 4, 1, 4);
        put(longer, 8, 1, 4);
        put(longer, 12, 1, 2);
        put(longer, 14, 24, 2);
        longer[headerSize] = 9;
        longer[headerSize + 1] = 8;
        longer[headerSize + 2] = 7;
        ASSERT_TRUE(packedToDib(longer.data(), longer.size(), dib)) << headerSize;
        EXPECT_EQ(dib.header->size, 40u);
        EXPECT_EQ(dib.bitCount(), 24);
        EXPECT_EQ(std::vector<uint8_t>(dib.bits, dib.bits + 3), (std::vector<uint8_t> { 9, 8, 7 })) << headerSize;
    }
}

// An RLE8 BMP file reaches a 24-bit picture through the surface load as
// its indices' colours (worked by hand: row 0 from the bottom is a run of
// three index-2 pixels, row 1 the literal indices 1, 0, 3).
TEST(BmpReader, RunLengthFilesGiveTheirColours)
{
    const Bytes rows = { 3, 2, 0, 0, 0, 3, 1, 0, 3, 0, 0, 1 };
    Bytes file = { 'B', 'M' };
    const uint32_t offset = 14 + 40 + 4 * 4;
    put32(file, offset + uint32_t(rows.size()));
    put32(file, 0);
    put32(file, offset);
    put32(file, 40);
    put32(file, 3);
    put32(file, 2);
    put16(file, 1);
    put16(file, 8);
    for (uint32_t v : { 1u, uint32_t(rows.size()), 0u, 0u, 4u, 0u }) // RLE8, 4 colours
        put32(file, v);
    const uint32_t colours[4] = { 0x000000, 0x112233, 0x445566, 0x778899 };
    for (uint32_t c : colours)
        file.insert(file.end(), { uint8_t(c), uint8_t(c >> 8), uint8_t(c >> 16), 0 });
    file.insert(file.end(), rows.begin(), rows.end());
    Loaded loaded;
    loadThrough(file, true, loaded);
    ASSERT_EQ(loaded.taken, 1);
    ASSERT_EQ(loaded.picture.width(), 3);
    ASSERT_EQ(loaded.picture.height(), 2);
    const int indices[2][3] = { { 1, 0, 3 }, { 2, 2, 2 } }; // from the top
    for (int32_t y = 0; y < 2; ++y)
        for (int32_t x = 0; x < 3; ++x) {
            const uint8_t* p = loaded.picture.pixelAt(x, y);
            const uint32_t c = colours[indices[y][x]];
            EXPECT_EQ(uint32_t(p[0] | p[1] << 8 | p[2] << 16), c) << x << "," << y;
        }
}
