/*
 * Exercises the two MCG layouts and the loaders around them: UxMcgReader parses the keyed layout,
 * FCMcg decodes the plain one, and McgWriter produces both so that round trips can be compared
 * pixel for pixel. Most pictures reach a surface through loadMemory, which writes the bytes to a
 * scratch file and runs SurfaceLoad::loadStream on it, so the same path that loads a real file is
 * tested. The McgFile fixture owns one scratch path per test, and put rewrites it, so a test can
 * probe several images in turn. The last tests cover image classification and probing, BMP core
 * headers, the bottom-up UxCgSurface description and the LZSS file slots.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "foundation/FCFile.h"
#include "foundation/FCHeap.h"
#include "image/FCMcg.h"
#include "image/ImageProbe.h"
#include "image/McgWriter.h"
#include "image/SurfaceLoad.h"
#include "image/UxCgSurface.h"
#include "image/UxCompressAlgorithm.h"
#include "image/UxCompressLzssOrg.h"
#include "image/UxMcgReader.h"
#include "surface/FCDib.h"

#if defined(_WIN32)
#include <process.h>
// Both branches give processId, so scratch names can carry the process id and concurrent test
// processes in one folder do not overwrite each other's files.
#define processId _getpid
#else
#include <unistd.h>
#define processId getpid
#endif

namespace {

using Bytes = std::vector<uint8_t>;
using McgWriter::Encoding;

// Appends little-endian, so 0x12345678 becomes 78 56 34 12, the byte order every header built here
// is read in.
void put32(Bytes& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// Overwrites four bytes in place without growing the buffer, so at + 4 must lie within it; the
// hostile-header tests use it to corrupt one field of a good file.
void set32(Bytes& out, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

// A keyed-layout header followed by its blocks.
Bytes keyed(uint32_t flags, uint32_t key, uint32_t bpp, int32_t w, int32_t h, const Bytes& table, const Bytes& colour,
    const Bytes& mask = {})
{
    // The header is nine 32-bit words: magic, flags, key, bits per pixel, width, height, colour
    // size, mask size and table entries at offsets 0, 4, 8, 12, 16, 20, 24, 28 and 32, which are
    // the offsets the hostile cases patch.
    Bytes out;
    put32(out, UxMcgReader::kMagic);
    put32(out, flags);
    put32(out, key);
    put32(out, bpp);
    put32(out, static_cast<uint32_t>(w));
    put32(out, static_cast<uint32_t>(h));
    // The sizes are taken from the blocks actually appended, so a built file is consistent until a
    // test overwrites one of them.
    put32(out, static_cast<uint32_t>(colour.size()));
    put32(out, static_cast<uint32_t>(mask.size()));
    // Entries are four bytes each: an 8-byte table gives 2, and a length that is not a multiple of
    // 4 loses its tail from the count.
    put32(out, static_cast<uint32_t>(table.size() / 4));
    out.insert(out.end(), table.begin(), table.end());
    out.insert(out.end(), colour.begin(), colour.end());
    out.insert(out.end(), mask.begin(), mask.end());
    return out;
}

// The 64-byte header of the plain layout.
Bytes plainHeader(uint32_t width, uint32_t height, uint32_t bitCount, uint32_t decodedSize, uint32_t colours = 0)
{
    // Fields that are not set stay zero; width, height, bit count, decoded size and colour count
    // sit at 28, 32, 36, 40 and 44, which is where HostileHeadersGiveNull corrupts them.
    Bytes header(64, 0);
    set32(header, 0, FCMcg::kMagic);
    set32(header, 28, width);
    set32(header, 32, height);
    set32(header, 36, bitCount);
    set32(header, 40, decodedSize);
    set32(header, 44, colours);
    return header;
}

// A picture with gradients, flat bands and noise: bottom-up BGR0 rows and an
// alpha plane `w` bytes a row.
struct Sample {
    int32_t w, h;
    Bytes pixels, alpha;
};

Sample sample(int32_t w, int32_t h, uint32_t seed)
{
    // Seeded, so every run of a test builds the same picture and failures repeat.
    std::mt19937 random(seed);
    Sample s { w, h, Bytes(size_t(w) * h * 4), Bytes(size_t(w) * h) };
    for (int32_t y = 0; y < h; ++y) {
        for (int32_t x = 0; x < w; ++x) {
            uint8_t* p = &s.pixels[(size_t(y) * w + x) * 4];
            // Columns alternate in bands of eight, x 0..7 flat, 8..15 graded, 16..23 flat, giving
            // the encoder runs to match as well as changing data.
            const bool flat = (x / 8) % 2 == 0;
            p[0] = flat ? 40 : static_cast<uint8_t>(x * 3);
            p[1] = flat ? 90 : static_cast<uint8_t>(y * 5);
            // Roughly one red byte in seven is random, so the compressed streams also carry
            // literals that break matches.
            p[2] = random() % 7 == 0 ? static_cast<uint8_t>(random()) : static_cast<uint8_t>(x + y);
            // The fourth byte is kept 0 because the loaders hand back BGR0, so whole buffers can
            // be compared with operator==.
            p[3] = 0;
            // Alpha ramps from 0 at the left to 255 at the right edge; for w 37, x 36 gives 36 *
            // 255 / 36 = 255, and the w > 1 test avoids dividing by zero in a one-pixel row.
            s.alpha[size_t(y) * w + x] = static_cast<uint8_t>(x * 255 / (w > 1 ? w - 1 : 1));
        }
    }
    return s;
}

// Declared here and defined at the end of the anonymous namespace so that plain TESTs as well as
// fixture tests can load from memory.
SurfaceLoad::Picture loadMemory(const Bytes& file, uint32_t flags, int32_t key);

// The MCG as the surface takes it, through a real file.
class McgFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Combining the test name with the process id keeps every test's file separate even when
        // test binaries run in parallel.
        m_path = std::string("mcg-") + ::testing::UnitTest::GetInstance()->current_test_info()->name() + "-"
            + std::to_string(processId()) + ".tmp";
    }
    void TearDown() override { std::remove(m_path.c_str()); }

    // The whole file is rewritten on each call, which ProbesWithoutDecoding relies on to probe
    // four different images from the same path.
    void put(const Bytes& bytes)
    {
        std::FILE* f = std::fopen(m_path.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
    // FCFile::open reports success as 0, turned here into true.
    bool open(FCFile& file) { return file.open(m_path.c_str(), FCFile::kOpenExisting, FCFile::kRead) == 0; }

    std::string m_path;
};

// Copies width * height * 4 bytes, so it assumes the picture's rows are packed 32-bit pixels with
// no gap between them.
Bytes pixelsOf(const SurfaceLoad::Picture& p)
{
    return Bytes(p.bits(), p.bits() + size_t(p.width()) * p.height() * 4);
}

} // namespace

// Two 24-bit pixels take 6 bytes, rounded up to a stride of 8; the 32-bit decode drops the
// padding, while the DIB decode keeps the rows exactly as stored.
TEST(McgKeyed, ReadsTheLayoutFieldByField)
{
    const Bytes file = keyed(0x01000000, // flags: colour stored raw, no mask
        0xFFFFFFFF, // not scrambled
        24, 2, 1, // 24 bits, 2 x 1
        {}, // no table
        { 1, 2, 3, 4, 5, 6, 0, 0 }); // one row: two pixels and two padding bytes
    UxMcgReader reader;
    ASSERT_TRUE(reader.read(file.data(), file.size(), 0));
    EXPECT_EQ(reader.colourStride(), 8);
    // Prefilled with 0xAA so the check below proves the fourth byte of each pixel is written as 0
    // and not merely left alone.
    Bytes pixels(8, 0xAA);
    ASSERT_TRUE(reader.decodeColourTo32(pixels.data(), 0));
    EXPECT_EQ(pixels, (Bytes { 1, 2, 3, 0, 4, 5, 6, 0 }));
    FCDib dib;
    ASSERT_TRUE(reader.decodeColour(dib, 0));
    EXPECT_EQ(dib.header->bitCount, 24);
    EXPECT_EQ(dib.header->sizeImage, 8u);
    EXPECT_EQ(dib.header->compression, 0u);
    EXPECT_EQ(Bytes(dib.bits, dib.bits + 8), (Bytes { 1, 2, 3, 4, 5, 6, 0, 0 }));
}

// Index 1 picks entry 1 (40, 50, 60), index 0 entry 0, and index 7 lies past the two-entry table
// and gives black; each table's fourth byte 99 comes out as 0.
TEST(McgKeyed, EightBitPicturesGoThroughTheirTable)
{
    const Bytes file = keyed(0x01008000, // raw, bit fields flag (compression 3)
        0xFFFFFFFF, 8, 3, 1, { 10, 20, 30, 99, 40, 50, 60, 99 }, // two entries (blue, green, red, fourth byte)
        { 1, 0, 7, 0 }); // indices 1, 0 and 7 (past the table), padding
    UxMcgReader reader;
    ASSERT_TRUE(reader.read(file.data(), file.size(), 0));
    Bytes pixels(12);
    ASSERT_TRUE(reader.decodeColourTo32(pixels.data(), 0));
    EXPECT_EQ(pixels, (Bytes { 40, 50, 60, 0, 10, 20, 30, 0, 0, 0, 0, 0 }));
}

// The cases cross raw and both LZSS encodings with 24 and 32 bits, no mask, a 17-level mask and a
// 256-level mask, and zero and non-zero keys.
TEST(McgKeyed, RoundTripsEveryEncodingDepthAndMask)
{
    const Sample s = sample(37, 23, 5);
    struct Case {
        Encoding encoding;
        int32_t bpp;
        int32_t mask;
        uint32_t key;
    };
    const Case cases[] = {
        { Encoding::Raw, 24, 0, 0 },
        { Encoding::Lzss0, 24, 17, 0 },
        { Encoding::Lzss0, 32, 256, 0x12345678 },
        { Encoding::Lzss3, 24, 256, 0 },
        { Encoding::Lzss3, 32, 17, 0xCAFEF00D },
        { Encoding::Raw, 32, 256, 7 },
    };
    for (const Case& c : cases) {
        McgWriter::KeyedOptions options;
        options.encoding = c.encoding;
        options.bitsPerPixel = c.bpp;
        options.maskLevels = c.mask;
        options.key = c.key;
        const Bytes file = McgWriter::writeKeyed(s.pixels.data(), s.alpha.data(), s.w, s.h, options);
        ASSERT_FALSE(file.empty());
        // The writer's key is passed as the caller key, since writeKeyed leaves it out of the
        // header unless embedKey is set.
        const SurfaceLoad::Picture p = loadMemory(file, 0, static_cast<int32_t>(c.key));
        ASSERT_EQ(p.width(), s.w);
        EXPECT_EQ(pixelsOf(p), s.pixels) << int(c.encoding) << " " << c.bpp;
        ASSERT_EQ(p.hasAlpha(), c.mask != 0);
        for (int32_t y = 0; y < s.h && c.mask; ++y) {
            for (int32_t x = 0; x < s.w; ++x) {
                // The sample's alpha rows run bottom-up like its pixels, so picture row y is
                // sample row h - 1 - y.
                const uint8_t a = s.alpha[size_t(s.h - 1 - y) * s.w + x];
                // A 17-level mask keeps one step of 16: a = 100 gives (108) / 16 * 16 = 96, and
                // anything from 248 up becomes 255 rather than 256.
                const uint8_t expected = c.mask == 256 ? a : (a >= 248 ? 255 : (a + 8) / 16 * 16);
                ASSERT_EQ(p.alphaAt(x, y), expected) << x << "," << y;
            }
        }
        // The expected info has the depth in its low byte and one flag each for a caller key, a
        // 17-level mask and a 256-level mask.
        const uint32_t info = (c.bpp & 0xFF) | (c.key ? uint32_t(SurfaceLoad::kInfoCallerKey) : 0u)
            | (c.mask == 17 ? uint32_t(SurfaceLoad::kInfoMask17) : 0u)
            | (c.mask == 256 ? uint32_t(SurfaceLoad::kInfoMask256) : 0u);
        EXPECT_EQ(p.imageInfo(), info);
    }
}

TEST(McgKeyed, DecodesTwiceTheSameUnderAKey)
{
    const Sample s = sample(16, 9, 2);
    McgWriter::KeyedOptions options;
    options.key = 0x5EED;
    // Embedding the key puts it in the header, so the reader can decode with a caller key of 0.
    options.embedKey = true;
    const Bytes file = McgWriter::writeKeyed(s.pixels.data(), nullptr, s.w, s.h, options);
    UxMcgReader reader;
    ASSERT_TRUE(reader.read(file.data(), file.size(), 0));
    EXPECT_EQ(reader.header().key, 0x5EEDu); // the file's own key, no caller key needed
    Bytes first(s.pixels.size()), second(s.pixels.size());
    ASSERT_TRUE(reader.decodeColourTo32(first.data(), 0));
    // A second decode from the same reader must match the first, so decoding may not leave the
    // stored blocks changed, even though scrambled data is unscrambled on the way.
    ASSERT_TRUE(reader.decodeColourTo32(second.data(), 0));
    EXPECT_EQ(first, s.pixels);
    EXPECT_EQ(second, s.pixels);
    // A wrong caller key overrides the file's and decodes garbage, in bounds.
    Bytes wrong(s.pixels.size());
    // Any non-zero caller key takes precedence over the one in the file; with the wrong one the
    // output differs but stays within the buffer.
    ASSERT_TRUE(reader.decodeColourTo32(wrong.data(), 0x5EEE));
    EXPECT_NE(wrong, s.pixels);
}

// Ten swapped pairs can change at most 20 positions, and fewer when swapped bytes are equal, which
// is why only bounds are checked; unscrambling with the same key must restore every byte.
TEST(McgKeyed, ScrambleSwapsTenPairsAndUndoesThem)
{
    Bytes data(300);
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<uint8_t>(i);
    const Bytes original = data;
    UxMcgReader::scramble(data.data(), static_cast<uint32_t>(data.size()), 77);
    size_t moved = 0;
    for (size_t i = 0; i < data.size(); ++i)
        moved += data[i] != original[i];
    EXPECT_GT(moved, 0u);
    EXPECT_LE(moved, 20u);
    UxMcgReader::unscramble(data.data(), static_cast<uint32_t>(data.size()), 77);
    EXPECT_EQ(data, original);
    // Nothing to swap in an empty block.
    UxMcgReader::scramble(nullptr, 0, 77);
}

// Flags 0x02000000 with an empty colour block still read: three 24-bit pixels need 9 bytes,
// rounded to a stride of 12, so two rows give the 24 zero bytes checked below.
TEST(McgKeyed, NoColourDataGivesAZeroPictureWithImageSizeZero)
{
    const Bytes file = keyed(0x02000000, 0xFFFFFFFF, 24, 3, 2, {}, {});
    UxMcgReader reader;
    ASSERT_TRUE(reader.read(file.data(), file.size(), 0));
    FCDib dib;
    ASSERT_TRUE(reader.decodeColour(dib, 0));
    EXPECT_EQ(dib.header->sizeImage, 0u);
    EXPECT_EQ(Bytes(dib.bits, dib.bits + 2 * 12), Bytes(24, 0));
}

// Going by the expected values, a level v up to 16 expands to v * 16, with 16 capped at 255, and
// the out-of-range levels 17 and 200 give 0.
TEST(McgKeyed, SeventeenLevelMaskExpands)
{
    const Bytes mask = {
        0xFF, // flags: eight literals
        16, 8, 17, 0, 15, 1, 200, // the row: 255, 128, 0, 0, 240, 16, 0 once expanded
        0, // its padding byte
    };
    const Bytes file = keyed(0x01000001, // raw colour, 17-level mask
        0xFFFFFFFF, 32, 7, 1, {}, Bytes(28, 0), mask);
    const SurfaceLoad::Picture p = loadMemory(file, 0, 0);
    ASSERT_TRUE(p.hasAlpha());
    const Bytes expected = { 255, 128, 0, 0, 240, 16, 0 };
    for (int32_t x = 0; x < 7; ++x)
        EXPECT_EQ(p.alphaAt(x, 0), expected[x]) << x;
    // Asked to ignore it, the surface gets no plane.
    EXPECT_FALSE(loadMemory(file, SurfaceLoad::kIgnoreMask, 0).hasAlpha());
}

TEST(McgKeyed, NoKeyAnywhereShowsThePlaceholder)
{
    const Sample s = sample(5, 7, 1);
    McgWriter::KeyedOptions options;
    // Without embedKey the header leaves the key to the caller, and loadMemory passes 0, so no key
    // is available anywhere.
    options.key = 99; // the header leaves the key to the caller
    const Bytes file = McgWriter::writeKeyed(s.pixels.data(), nullptr, s.w, s.h, options);
    const SurfaceLoad::Picture p = loadMemory(file, 0, 0);
    ASSERT_EQ(p.width(), 5);
    ASSERT_EQ(p.height(), 7);
    for (int32_t y = 0; y < 7; ++y) {
        uint32_t v;
        std::memcpy(&v, p.pixelAt(2, y), 4);
        // The placeholder's third column is 0x0000FF00 on every third row counting from 0 and zero
        // elsewhere, and the picture keeps the size from the header.
        EXPECT_EQ(v, y % 3 == 0 ? 0x0000FF00u : 0u) << y;
    }
    EXPECT_FALSE(p.hasAlpha());
    EXPECT_EQ(p.imageInfo(), SurfaceLoad::kInfoCallerKey);

    // With no usable size the placeholder is 320 x 240.
    Bytes sizeless = file;
    // Offset 16 is the width; with it zeroed the placeholder falls back to 320 x 240.
    set32(sizeless, 16, 0);
    const SurfaceLoad::Picture q = loadMemory(sizeless, 0, 0);
    EXPECT_EQ(q.width(), 320);
    EXPECT_EQ(q.height(), 240);
}

TEST(McgKeyed, HostileHeadersAreRefusedOrStayInBounds)
{
    // A 4 x 4 24-bit header that reads as it is; each case overwrites one field of a copy.
    const Bytes good = keyed(0x02000000, 0xFFFFFFFF, 24, 4, 4, {}, { 0xFF, 1, 2, 3, 4, 5, 6, 7, 8 });
    struct Case {
        const char* name;
        size_t at;
        uint32_t value;
        bool reads;
    };
    const Case cases[] = {
        { "colour size past the end", 24, 10, false },
        { "huge colour size", 24, 0xFFFFFFF0, false },
        { "mask flag with a mask past the end", 4, 0x02000001, false },
        { "colour count past the end", 32, 1, false },
        { "colour count above 256", 32, 0x10000, false },
        { "extra table missing", 4, 0x02000040, false },
        { "zero width", 16, 0, true },
        { "negative height", 20, 0xFFFFFFFF, true },
        { "huge picture", 16, 0x7FFFFFFF, true },
        { "unknown encoding", 4, 0x03000000, true },
        { "depth of 1 bit", 12, 1, true },
    };
    for (const Case& c : cases) {
        Bytes file = good;
        set32(file, c.at, c.value);
        // When a case sets the mask flag, the mask size at offset 28 is raised to 100 so the
        // stated mask block runs past the end of the file.
        if (c.at == 4 && (c.value & 1))
            set32(file, 28, 100);
        UxMcgReader reader;
        EXPECT_EQ(reader.read(file.data(), file.size(), 0), c.reads) << c.name;
        // Whatever was read decodes inside the picture it describes or not at all.
        Bytes pixels(16 * 4);
        // Only a header still saying 4 x 4 is decoded, since the buffer holds just 16 pixels.
        if (reader.decodable() && reader.header().width == 4 && reader.header().height == 4)
            reader.decodeColourTo32(pixels.data(), 0);
        // The surface load runs on every variant too; its result is ignored, and it must simply
        // stay inside the file and the picture.
        loadMemory(file, 0, 0);
    }
    // Truncated anywhere, the file is refused without reading past its end.
    for (size_t cut = 0; cut < good.size(); ++cut) {
        UxMcgReader reader;
        EXPECT_FALSE(reader.read(good.data(), cut, 0)) << cut;
    }
}

TEST(McgKeyed, UnknownEncodingLeavesThePixelsZero)
{
    // Flags 0x00400000 name an encoding the reader accepts but cannot decode, so the surface keeps
    // its zeroed pixels.
    const Bytes file = keyed(0x00400000, 0xFFFFFFFF, 32, 1, 1, {}, { 1, 2, 3, 4 });
    const SurfaceLoad::Picture p = loadMemory(file, 0, 0);
    ASSERT_EQ(p.width(), 1);
    EXPECT_EQ(pixelsOf(p), Bytes(4, 0));
}

TEST(McgKeyed, ExtraTableRanges)
{
    Bytes table(1024);
    for (size_t i = 0; i < table.size(); ++i)
        table[i] = static_cast<uint8_t>(i * 7);
    const Sample s = sample(3, 3, 4);
    McgWriter::KeyedOptions options;
    options.extraKind = 2;
    options.extraTable = table.data();
    const Bytes file = McgWriter::writeKeyed(s.pixels.data(), nullptr, s.w, s.h, options);
    UxMcgReader reader;
    ASSERT_TRUE(reader.read(file.data(), file.size(), 0));
    EXPECT_EQ(reader.extraKind(), 2u);
    struct Case {
        int32_t length, offset, copied;
    };
    // Each case is length, offset and bytes copied: 100 from 1000 is clipped to the 24 left in the
    // 1024-byte table, and an offset of 1024, a negative offset or a zero length copy nothing.
    const Case cases[] = { { 16, 0, 16 }, { 100, 1000, 24 }, { 4, 1024, 0 }, { 4, -1, 0 }, { 0, 5, 0 } };
    for (const Case& c : cases) {
        Bytes out(200, 0xEE);
        EXPECT_EQ(reader.extraTable(out.data(), c.length, c.offset), c.copied) << c.offset;
        for (int32_t i = 0; i < c.copied; ++i)
            ASSERT_EQ(out[i], table[c.offset + i]);
        // The byte just after the copied range still holding 0xEE shows that no more than the
        // counted bytes were written.
        EXPECT_EQ(out[c.copied], 0xEE);
    }
    // Without a table nothing is copied.
    options.extraKind = 0;
    const Bytes plain = McgWriter::writeKeyed(s.pixels.data(), nullptr, s.w, s.h, options);
    ASSERT_TRUE(reader.read(plain.data(), plain.size(), 0));
    Bytes out(8);
    // With extraKind 0 no table is written, and a request at offset 0 returns 0.
    EXPECT_EQ(reader.extraTable(out.data(), 8, 0), 0);
}

TEST_F(McgFile, ExtraTableRangeFromAFile)
{
    Bytes table(1024, 0x3C);
    const Sample s = sample(2, 2, 9);
    McgWriter::KeyedOptions options;
    options.extraKind = 1;
    options.extraTable = table.data();
    put(McgWriter::writeKeyed(s.pixels.data(), nullptr, s.w, s.h, options));
    FCFile file;
    Bytes out(64);
    // The file object is not yet open, so nothing is read and 0 comes back.
    EXPECT_EQ(UxMcgReader::readExtraTable(file, 0, out.data(), 64, 0), 0); // not open
    ASSERT_TRUE(open(file));
    // The range starts at offset 1000 of the table read from the file, so 64 requested bytes are
    // clipped to 24, as from memory.
    EXPECT_EQ(UxMcgReader::readExtraTable(file, 0, out.data(), 64, 1000), 24);
    EXPECT_EQ(out[0], 0x3C);
}

TEST(McgPlain, DecodesAFixtureWithTheFieldsTurnedRound)
{
    Bytes file = plainHeader(2, 1, 24, 8); // width, height, bit count, decoded size
    // Flag bits are taken from the lowest: 0x37 is 1, 1, 1, 0, 1, 1, that is three literals, one
    // match and two literals.
    const Bytes stream = {
        0x37, // flags: literal x3, match, literal x2
        'A', 'B', 'C', // window positions 4078..4080
        0xEE, 0x0F, // position 0xFEE (low nibble of b1 = bits 8-11), length 0 + 3
        0, 0, // the row's padding
    };
    file.insert(file.end(), stream.begin(), stream.end());
    size_t size = 0;
    uint8_t* packed = FCMcg::decode(file.data(), file.size(), &size);
    ASSERT_NE(packed, nullptr);
    // The packed result is a 40-byte header followed by the rows, 40 + 8 = 48 bytes, and
    // packedSize finds the same length from the buffer alone.
    EXPECT_EQ(size, 48u);
    EXPECT_EQ(FCMcg::packedSize(packed), 48u);
    // The match copies ABC again from position 0xFEE, where the first literals were put, so the
    // row reads ABCABC and its two padding bytes.
    EXPECT_EQ(Bytes(packed + 40, packed + 48), (Bytes { 'A', 'B', 'C', 'A', 'B', 'C', 0, 0 }));
    FCHeap::release(packed);
}

TEST(McgPlain, RowsAreFlippedAndTheTableCleared)
{
    // Five rows of one 8-bit pixel (stride 4), stored top-down as 0..4.
    Bytes file = plainHeader(1, 5, 8, 20, 16); // width, height, bit count, decoded size, colours
    for (uint32_t i = 0; i < 16; ++i)
        put32(file, 0x80000000u | i * 0x010101u); // fourth byte 0x80
    // Flag 0xFF gives eight literals, the first two flags hold rows 0..3 and the final 0x0F holds
    // four literals for row 4.
    const Bytes stream = { 0xFF, 0, 0, 0, 0, 1, 0, 0, 0, 0xFF, 2, 0, 0, 0, 3, 0, 0, 0, 0x0F, 4, 0, 0, 0 };
    file.insert(file.end(), stream.begin(), stream.end());
    uint8_t* packed = FCMcg::decode(file.data(), file.size());
    ASSERT_NE(packed, nullptr);
    // The 16 table entries take 64 bytes after the 40-byte header, and the rows follow them.
    const uint8_t* table = packed + 40;
    EXPECT_EQ(table[4 * 5 + 3], 0);
    EXPECT_EQ(table[4 * 5], 5);
    const uint8_t* rows = table + 64;
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(rows[4 * i], 4 - i) << i; // row 2 stays, 0<->4 and 1<->3 swap
    FCDib dib;
    ASSERT_TRUE(packedToDib(packed, FCMcg::packedSize(packed), dib));
    // The top row of the DIB is the first stored row, 0, so flipping the rows into packed form and
    // reading them back through the DIB agree.
    EXPECT_EQ(*dib.pixel(0, 0), 0); // the top row
    FCHeap::release(packed);
}

TEST(McgPlain, HostileHeadersGiveNull)
{
    // Two rows of 8 bytes give a decoded size of 16, but the stream carries only eight literals,
    // so each case fails on its header alone.
    Bytes good = plainHeader(2, 2, 24, 16); // width, height, bit count, decoded size
    good.push_back(0xFF);
    for (int i = 0; i < 8; ++i)
        good.push_back(static_cast<uint8_t>(i));
    struct Case {
        const char* name;
        size_t at;
        uint32_t value;
    };
    const Case cases[] = {
        { "wrong magic", 0, 0x2047434E },
        { "zero width", 28, 0 },
        { "negative height", 32, 0x80000000 },
        { "bit count 7", 36, 7 },
        { "huge picture", 28, 0x40000000 },
        { "colour count above 256", 44, 257 },
        { "table past the end", 44, 200 },
    };
    for (const Case& c : cases) {
        Bytes file = good;
        set32(file, c.at, c.value);
        EXPECT_EQ(FCMcg::decode(file.data(), file.size()), nullptr) << c.name;
    }
    // A decoded size larger than the rows is decoded no further than the rows.
    Bytes lying = good;
    // A decoded size of 0x100000 is larger than the rows of a 2 x 2 picture, and decode must still
    // succeed.
    set32(lying, 40, 0x100000);
    uint8_t* packed = FCMcg::decode(lying.data(), lying.size());
    ASSERT_NE(packed, nullptr);
    FCHeap::release(packed);
}

TEST(McgPlain, RoundTripsThroughTheWriter)
{
    const Sample s = sample(29, 17, 8);
    const Bytes file = McgWriter::writePlain(s.pixels.data(), s.w, s.h);
    ASSERT_FALSE(file.empty());
    const SurfaceLoad::Picture p = loadMemory(file, 0, 0);
    EXPECT_EQ(pixelsOf(p), s.pixels);
    EXPECT_FALSE(p.hasAlpha());
    // The plain writer stores 24-bit colour without a mask, so the info is just the depth.
    EXPECT_EQ(p.imageInfo(), 24u);
}

TEST_F(McgFile, SlotsReadTheRangeAndPutTheFileBack)
{
    // Eight bytes of something else, then the image.
    Bytes bytes = { 'j', 'u', 'n', 'k', 'j', 'u', 'n', 'k' };
    Bytes image = plainHeader(1, 1, 8, 4, 16); // width, height, bit count, decoded size, colours
    for (uint32_t i = 0; i < 16; ++i)
        put32(image, (i + 1) << 24 | i);
    // Flag 0x0F gives four literals: index 3 and the row's padding.
    const Bytes stream = { 0x0F, 3, 0, 0, 0 };
    image.insert(image.end(), stream.begin(), stream.end());
    bytes.insert(bytes.end(), image.begin(), image.end());
    put(bytes);

    FCFile file;
    ASSERT_TRUE(open(file));
    FCMcg mcg;
    int32_t table[256];
    EXPECT_EQ(mcg.checkSignature(), 0); // nothing attached
    EXPECT_EQ(mcg.decodeAll(), nullptr);
    file.seek(FCFile::kFromStart, 8);
    // Attaching at the current position with -1 makes the range run from offset 8 to the end of
    // the file.
    ASSERT_EQ(mcg.attach(file, -1), 1);
    EXPECT_EQ(mcg.start, 8);
    EXPECT_EQ(mcg.end, static_cast<int32_t>(bytes.size()));
    EXPECT_EQ(mcg.isReadable(), 1);
    EXPECT_EQ(mcg.checkSignature(), 1);
    // Neither checkSignature nor readIndexAlpha moves the file: it must stay at the start of the
    // range.
    EXPECT_EQ(file.position(), 8);
    EXPECT_EQ(mcg.colourCount(), 16);
    std::fill(std::begin(table), std::end(table), -1);
    ASSERT_EQ(mcg.readIndexAlpha(table), 1);
    for (int i = 0; i < 256; ++i)
        EXPECT_EQ(table[i], i < 16 ? i + 1 : 0) << i; // entries 16..255 stay 0
    EXPECT_EQ(file.position(), 8);
    uint8_t* packed = mcg.decodeAll();
    ASSERT_NE(packed, nullptr);
    EXPECT_EQ(packed[40 + 64], 3);
    FCHeap::release(packed);

    // Through the loader: the side table is filled and the picture is indexed.
    file.seek(FCFile::kFromStart, 8);
    FCDib dib;
    ASSERT_TRUE(loadDibFile(file, 0, dib));
    EXPECT_EQ(file.position(), 8);
    // Entry 3 has fourth byte 4, and entry 20 lies past the 16-entry table.
    EXPECT_EQ(dib.indexFlags[3], 4);
    EXPECT_EQ(dib.indexFlags[20], 0);
    EXPECT_EQ(*dib.pixel(0, 0), 3);
}

TEST(ImageKinds, ClassifiesTheFirstBytes)
{
    struct Case {
        const char* name;
        Bytes bytes;
        int32_t kind;
    };
    Bytes dlt(32, 0);
    dlt[0] = 0x03;
    dlt[1] = 0x01; // version 0x0103
    dlt[12] = 1; // frames
    dlt[16] = 1; // flags
    Bytes dltMagic(32, 0);
    // The DLT magic sits at byte 28, so a header needs all 32 bytes; the 31-byte copy below is too
    // short even with the magic.
    std::memcpy(&dltMagic[28], "DLT", 4);
    const Case cases[] = {
        { "seven bytes", { 'B', 'M', 0, 0, 0, 0, 0 }, 0 },
        { "BMP", { 'B', 'M', 0, 0, 0, 0, 0, 0 }, 6 },
        { "MPEG-1", { 0, 0, 1, 0xBA, 0x21, 0, 0, 0 }, 242 },
        { "MPEG-2 pack", { 0, 0, 1, 0xBA, 0x44, 0, 0, 0 }, 0 },
        { "JPEG JFIF", { 0xFF, 0xD8, 0xFF, 0xE0, 0, 0, 0, 0 }, 5 },
        { "JPEG Exif", { 0xFF, 0xD8, 0xFF, 0xE1, 0, 0, 0, 0 }, 5 },
        { "PNG", { 0x89, 'P', 'N', 'G', 13, 10, 26, 10 }, 4 },
        { "keyed MCG", { 'G', 'Y', 'U', 0x1A, 0, 0, 0, 0 }, 3 },
        { "plain MCG", { 'M', 'C', 'G', ' ', 0, 0, 0, 0 }, 1 },
        { "DLT without magic", dlt, 241 },
        { "DLT with magic", dltMagic, 241 },
        { "DLT header of 31 bytes", Bytes(dltMagic.begin(), dltMagic.end() - 1), 0 },
        { "text", { 'h', 'e', 'l', 'l', 'o', '!', '!', '!' }, 0 },
    };
    for (const Case& c : cases)
        EXPECT_EQ(classifyImage(c.bytes.data(), c.bytes.size()), c.kind) << c.name;
}

TEST_F(McgFile, ProbesWithoutDecoding)
{
    const Sample s = sample(6, 4, 3);
    McgWriter::KeyedOptions options;
    options.maskLevels = 17;
    options.key = 5;
    put(McgWriter::writeKeyed(s.pixels.data(), s.alpha.data(), s.w, s.h, options));
    FCFile file;
    ASSERT_TRUE(open(file));
    ImageProbe probe = probeImage(file, 0);
    EXPECT_EQ(probe.kind, 3);
    EXPECT_EQ(probe.width, 6);
    EXPECT_EQ(probe.height, 4);
    EXPECT_EQ(probe.bitsPerPixel, 24);
    // The writer's 17-level mask shows as alphaKind 1; the key is reported as 0 since writeKeyed
    // does not embed it here.
    EXPECT_EQ(probe.alphaKind, 1);
    EXPECT_EQ(probe.key, 0u);
    // Probing returns the file to where it started.
    EXPECT_EQ(file.position(), 0);
    file.close();

    put(McgWriter::writePlain(s.pixels.data(), s.w, s.h));
    ASSERT_TRUE(open(file));
    probe = probeImage(file, 0);
    EXPECT_EQ(probe.kind, 1);
    EXPECT_EQ(probe.width, 6);
    EXPECT_EQ(probe.bitsPerPixel, 24);
    // Only decoding told the size, and the probe says so.
    EXPECT_TRUE(probe.flags & ImageProbe::kMustDecode);
    file.close();

    // A BMP whose height is -2^31 reports the largest height.
    Bytes bmp = { 'B', 'M', 0, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0, 40, 0, 0, 0, //
        2, 0, 0, 0, // width 2
        0, 0, 0, 0x80, // height -2^31
        1, 0, 24, 0 };
    bmp.resize(60, 0);
    put(bmp);
    ASSERT_TRUE(open(file));
    probe = probeImage(file, 0);
    EXPECT_EQ(probe.kind, 6);
    // The magnitude of -2^31 does not fit an int32_t, so the height is clamped to INT32_MAX.
    EXPECT_EQ(probe.height, INT32_MAX);
    EXPECT_EQ(probe.flags & ImageProbe::kMustDecode, 0u);
    file.close();

    // A PNG of colour type 4 is 8 bits with full alpha.
    Bytes png = { 0x89, 'P', 'N', 'G', 13, 10, 26, 10, 0, 0, 0, 13, 'I', 'H', 'D', 'R', //
        0, 0, 1, 0, // width 256
        0, 0, 0, 3, // height 3
        8, 4 }; // depth 8, grey with alpha
    put(png);
    ASSERT_TRUE(open(file));
    probe = probeImage(file, 0);
    EXPECT_EQ(probe.kind, 4);
    EXPECT_EQ(probe.width, 256);
    EXPECT_EQ(probe.bitsPerPixel, 8);
    EXPECT_EQ(probe.alphaKind, 2);
    file.close();

    put({ 'n', 'o', 't', ' ', 'a', 'n', ' ', 'i', 'm', 'a', 'g', 'e' });
    ASSERT_TRUE(open(file));
    // Text read through the probe gives kind 240, where classifyImage gave 0 for text.
    EXPECT_EQ(probeImage(file, 0).kind, 240);
}

TEST_F(McgFile, MpegSequenceHeaderMustLieInItsWindow)
{
    // The start code is at `at`; the limit at + 3 <= 4091 accepts 3000 and 4088 and rejects 4089,
    // whose end lies one byte beyond.
    for (size_t at : { size_t(3000), size_t(4088), size_t(4089) }) {
        Bytes mpeg(5000, 0);
        mpeg[2] = 1;
        mpeg[3] = 0xBA;
        mpeg[4] = 0x21;
        mpeg[at + 2] = 1;
        mpeg[at + 3] = 0xB3;
        // The width is the 12 bits 0x14 and the high nibble of the next byte, 0x140; the height is
        // that byte's low nibble and 0xF0, 0x0F0.
        mpeg[at + 4] = 0x14; // width 0x140 = 320
        mpeg[at + 5] = 0x00;
        mpeg[at + 6] = 0xF0; // height 0x0F0 = 240
        put(mpeg);
        FCFile file;
        ASSERT_TRUE(open(file));
        const ImageProbe probe = probeImage(file, 0);
        if (at + 3 <= 4091) {
            EXPECT_EQ(probe.kind, 242) << at;
            EXPECT_EQ(probe.width, 320);
            EXPECT_EQ(probe.height, 240);
        } else {
            EXPECT_EQ(probe.kind, 240) << at;
        }
    }
}

TEST(BmpReader, CoreHeaderGetsAFullTable)
{
    // A 12-byte header, 8 bits, 2 x 1, a table of 256 triples.
    Bytes file = { 'B', 'M' };
    put32(file, 14 + 12 + 768 + 4); // file size
    put32(file, 0);
    put32(file, 14 + 12 + 768); // pixel offset
    put32(file, 12);
    // The core header has 16-bit width and height, so 2, 1, one plane and 8 bits fit in eight
    // bytes.
    file.insert(file.end(), { 2, 0, 1, 0, 1, 0, 8, 0 }); // width, height, planes, bit count
    for (int i = 0; i < 256; ++i)
        file.insert(file.end(), { uint8_t(i), uint8_t(255 - i), 7 });
    // One row of indices 1 and 200, padded to four bytes.
    file.insert(file.end(), { 1, 200, 0, 0 });
    FCDib dib;
    ASSERT_TRUE(bmpToDib(file.data(), file.size(), dib));
    EXPECT_EQ(dib.tableEntries(), 256u);
    EXPECT_EQ(dib.colors[4 * 200 + 1], 55);
    EXPECT_EQ(dib.colors[4 * 200 + 3], 0);
    Bytes pixels(8);
    SurfaceLoad::dibToPixels32(dib, pixels.data());
    EXPECT_EQ(pixels, (Bytes { 1, 254, 7, 0, 200, 55, 7, 0 }));
}

TEST(UxCgSurface, DescribesRowsBottomUp)
{
    UxCgSurface grey;
    uint8_t buffer[3 * 8] = {};
    // Five one-byte pixels padded give a stride of 8, and the grey palette has 256 entries with
    // entry 9's red equal to 9.
    grey.set(buffer, 5, 3, UxCgSurface::kOneByte | UxCgSurface::kPadded);
    EXPECT_EQ(grey.palette.count, 256);
    EXPECT_EQ(grey.palette.entries[4 * 9 + 2], 9);
    EXPECT_EQ(grey.stride(), 8);
    // Row 0 is the last of the three rows in memory, 2 * 8 bytes in, because rows run bottom-up.
    EXPECT_EQ(grey.pixelAt(1, 0), buffer + 2 * 8 + 1);
    // x = 5 is one past the width and gives null rather than a pointer.
    EXPECT_EQ(grey.pixelAt(5, 0), nullptr);

    UxCgSurface colour;
    ASSERT_TRUE(colour.allocate(5, 2, UxCgSurface::kBgr | UxCgSurface::kAlphaZero));
    EXPECT_EQ(colour.bytesPerPixel(), 4);
    EXPECT_EQ(colour.stride(), 20);
    EXPECT_EQ(colour.palette.count, 0);
    // With two rows, row 1 comes first in memory, so pixel 4 of it is 4 * 4 = 16 bytes from the
    // start.
    EXPECT_EQ(colour.pixelAt(4, 1), static_cast<uint8_t*>(colour.bits) + 16);
    // A width of 0x7FFFFFFF at 4 bytes a pixel cannot be allocated, and the failed call leaves
    // bits null.
    EXPECT_FALSE(colour.allocate(0x7FFFFFFF, 2, UxCgSurface::kPadded));
    EXPECT_EQ(colour.bits, nullptr);
}

namespace {

// A scratch file per call: loadMemory is used from plain tests too.
SurfaceLoad::Picture loadMemory(const Bytes& bytes, uint32_t flags, int32_t key)
{
    // The counter makes each call's name unique, so repeated loads within one test never share a
    // file.
    static int counter = 0;
    const std::string path = "mcg-load-" + std::to_string(processId()) + "-" + std::to_string(counter++) + ".tmp";
    std::FILE* f = std::fopen(path.c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
    SurfaceLoad::Picture picture;
    {
        FCFile file;
        // If the file cannot be opened the picture stays default-constructed and is returned as it
        // is.
        if (file.open(path.c_str(), FCFile::kOpenExisting, FCFile::kRead) == 0)
            SurfaceLoad::loadStream(file, flags, key, picture);
    }
    // The inner block closes the file before it is removed.
    std::remove(path.c_str());
    return picture;
}

} // namespace

TEST_F(McgFile, LzssFileSlotsWriteGroupsAndReadToTheEnd)
{
    const Sample s = sample(40, 10, 6);
    UxCompressLzssOrg codec;
    // The compressed stream cannot be larger than twice the input here; it is resized to the
    // length compress reports, the size the file should gain.
    Bytes stream(s.pixels.size() * 2);
    stream.resize(static_cast<size_t>(codec.compress(stream.data(), static_cast<int32_t>(stream.size()),
        s.pixels.data(), static_cast<int32_t>(s.pixels.size()), UxCompressAlgorithm::kMethodPlain)));
    {
        FCFile file;
        ASSERT_EQ(file.open(m_path.c_str(), FCFile::kCreateAlways, FCFile::kReadWrite), 0u);
        // A two-byte prefix shows that compressToFile writes at the current position and that
        // decompressFile starts where it is put.
        file.write("xy", 2);
        codec.compressToFile(
            file, s.pixels.data(), static_cast<int32_t>(s.pixels.size()), UxCompressAlgorithm::kMethodPlain);
        // Method 3 writes nothing to a file.
        codec.compressToFile(
            file, s.pixels.data(), static_cast<int32_t>(s.pixels.size()), UxCompressAlgorithm::kMethodLzss2);
    }
    FCFile file;
    ASSERT_TRUE(open(file));
    // The file holds only the prefix and the plain stream, so the second call added nothing.
    EXPECT_EQ(file.size(), static_cast<int64_t>(stream.size() + 2));
    file.seek(FCFile::kFromStart, 2);
    Bytes output(s.pixels.size(), 0);
    // With -1 in place of a length the stream is read from position 2 to the end of the file, and
    // the result must be the original pixels.
    codec.decompressFile(
        file, output.data(), static_cast<int32_t>(output.size()), -1, UxCompressAlgorithm::kMethodPlain);
    EXPECT_EQ(output, s.pixels);
    // A closed file does nothing.
    FCFile closed;
    // The file was never opened, so the call must return without reading anything.
    codec.decompressFile(closed, output.data(), 4, -1, UxCompressAlgorithm::kMethodPlain);
}
