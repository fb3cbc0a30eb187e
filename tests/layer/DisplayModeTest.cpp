/*
 * Table-driven checks of the display-mode functions, all of them plain computations on an
 * FCDisplayMode record and numbers, with no window or device. They cover how a record is made
 * (from a preset code, an ini line or a saved layout) and how a record is read: the resize method,
 * the Direct3D filter, full-screen plans and picture rectangles. Dirty-rectangle and proportional
 * mapping between picture and screen are checked, as are the window size commands. The explanatory
 * texts are compared whole in both languages, with the fixed notice appended, and by their method
 * line.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "layer/DisplayMode.h"

namespace {

using M = FCDisplayMode;

// Starts from a zeroed record and sets only the given fields, so identifier and further stay 0.
FCDisplayMode record(uint32_t flags, uint32_t options = 0, int32_t fullWidth = 0, int32_t fullHeight = 0,
    int32_t displayWidth = 0, int32_t displayHeight = 0)
{
    FCDisplayMode r {};
    r.flags = flags;
    r.direct3DOptions = options;
    r.fullWidth = fullWidth;
    r.fullHeight = fullHeight;
    r.displayWidth = displayWidth;
    r.displayHeight = displayHeight;
    return r;
}

// Each case gives a preset code with the flags and Direct3D options the record must hold after
// applying it. The record starts filled with non-zero values, so the test also shows that a preset
// clears every field it does not set.
TEST(DisplayMode, PresetsClearTheRecordAndSetFlagsAndShader)
{
    struct Case {
        int32_t code;
        uint32_t flags, options;
    };
    // Codes -1, 0x8000 and 0x8000 | 0x100 | 0x200 all expect the same flags, 0x20180. Only the
    // 0x8000 | 0x4000 codes expect non-zero options, and the unknown code 5 there expects 0.
    const Case cases[] = {
        { -1, 0x20180, 0 }, { 1, 0x20483, 0 }, { 2, 0x20282, 0 }, { 3, 0x80483, 0 },
        { 0x8000, 0x20180, 0 }, // not resizable: ends as the plain preset
        { 0x8000 | 0x100 | 0x200, 0x20180, 0 }, { 0x8000 | 0x2000 | 1, 0x20481, 0 },
        { 0x8000 | 0x2000 | 2, 0x10481, 0 }, { 0x8000 | 0x2000 | 7, 0x40481, 0 },
        { 0x8000 | 0x2000 | 0x100 | 0x200 | 1, 0x2048B, 0 }, { 0x8000 | 0x2000 | 0x100 | 2, 0x10483, 0 },
        { 0x8000 | 0x4000 | 1, 0x80481, 0x300 }, { 0x8000 | 0x4000 | 2, 0x80481, 0x200 },
        { 0x8000 | 0x4000 | 0, 0x80481, 0x400 }, { 0x8000 | 0x4000 | 5, 0x80481, 0 }, { 0x8000 | 0x6000, 0x80, 0 },
        { 7, 0, 0 }, // unknown: only cleared
    };
    for (const Case& c : cases) {
        FCDisplayMode r = record(0xFFFFFFFF, 0xFFFF, 5, 6, 7, 8);
        r.identifier = 9;
        applyDisplayModePreset(r, c.code);
        EXPECT_EQ(r.flags, c.flags) << std::hex << c.code;
        EXPECT_EQ(r.direct3DOptions, c.options) << std::hex << c.code;
        // OR-ing the five fields equals 0 only if each of them is 0.
        EXPECT_EQ(r.identifier | r.fullWidth | r.fullHeight | r.displayWidth | r.displayHeight, 0)
            << std::hex << c.code;
    }
}

TEST(DisplayMode, IniLinesInEveryNumberForm)
{
    FCDisplayMode r {};
    // The fields in order are flags, identifier, full width, full height, Direct3D options,
    // display width, display height and further. Hex, decimal and binary all parse: 0b1000000100
    // is 512 + 4 = 516, which is 0x204.
    ASSERT_TRUE(parseDisplayModeLine("0x1020483, 3, 1920,1080, 0b1000000100, 1440, 1080, 7", r));
    EXPECT_EQ(r.flags, 0x1020483u);
    EXPECT_EQ(r.identifier, 3);
    EXPECT_EQ(r.fullWidth, 1920);
    EXPECT_EQ(r.fullHeight, 1080);
    EXPECT_EQ(r.direct3DOptions, 0x204u);
    EXPECT_EQ(r.displayWidth, 1440);
    EXPECT_EQ(r.displayHeight, 1080);
    EXPECT_EQ(r.further, 7);
    // Flags below 1: the further word is 0; missing fields are 0.
    ASSERT_TRUE(parseDisplayModeLine("-1,2,640,480,0,0,0,9", r));
    // -1 is read into the unsigned flags as 0xFFFFFFFF.
    EXPECT_EQ(r.flags, 0xFFFFFFFFu);
    EXPECT_EQ(r.further, 0);
    // A line with only two fields sets those fields and leaves the others at 0.
    ASSERT_TRUE(parseDisplayModeLine("128, 4", r));
    EXPECT_EQ(r.identifier, 4);
    EXPECT_EQ(r.fullWidth, 0);
    EXPECT_FALSE(parseDisplayModeLine("", r));
    EXPECT_FALSE(parseDisplayModeLine("abc,1", r));
    EXPECT_FALSE(parseDisplayModeLine(nullptr, r));
    // The three failed parses leave the record as the last successful parse left it, with
    // identifier still 4.
    EXPECT_EQ(r.identifier, 4);
}

TEST(DisplayMode, ResizeMethodFromRecordForWindowAndFullScreen)
{
    struct Case {
        uint32_t flags, options;
        bool fullScreen;
        uint32_t method;
    };
    // The expected values follow these patterns. The CPU uses give 0x12 for quality, 0x11 for
    // balance and 0x10 for speed, and quality wins over speed. Direct3D with no effect byte gives
    // 0x20 plus the options' low bits (0x0004 becomes 0x24). Effect byte 2 or 4 gives 0x40 plus
    // that byte (0x0204 becomes 0x42). Effect byte 5 falls back to 0x20 plus the low bits (0x0501
    // becomes 0x21). Without the scale bit for the case's window or full-screen use, the method is
    // 0.
    const Case cases[] = {
        { M::kQuality | M::kScaleInFullScreen, 0, false, 0 }, // scaling bit of the use clear
        { M::kQuality | M::kScaleInWindow, 0, true, 0 },
        { M::kQuality | M::kScaleInWindow, 0, false, 0x12 },
        { M::kBalance | M::kScaleInFullScreen, 0, true, 0x11 },
        { M::kSpeed | M::kScaleInWindow, 0, false, 0x10 },
        { M::kQuality | M::kSpeed | M::kScaleInWindow, 0, false, 0x12 },
        { M::kDirect3D | M::kQuality | M::kScaleInWindow, 0x0004, false, 0x24 },
        { M::kDirect3D | M::kScaleInWindow, 0x0007, false, 0x27 },
        { M::kDirect3D | M::kScaleInWindow, 0x0204, false, 0x42 },
        { M::kDirect3D | M::kScaleInWindow, 0x0401, false, 0x44 },
        { M::kDirect3D | M::kScaleInWindow, 0x0501, false, 0x21 }, // no such effect
        { M::kScaleInWindow | M::kScaleInFullScreen, 0, false, 0 },
    };
    for (const Case& c : cases)
        EXPECT_EQ(resizeMethodFor(record(c.flags, c.options), c.fullScreen), c.method)
            << std::hex << c.flags << " " << c.options;
}

TEST(DisplayMode, TextureFilterIndexToDirect3DFilter)
{
    // Indices 0 to 4 map to the d3d9 values for point, linear, anisotropic, pyramidal quad and
    // gaussian quad. Indices 5 to 7 and -1 map to 1, the same as index 0.
    const uint32_t expected[] = { 1, 2, 3, 6, 7, 1, 1, 1 };
    for (int32_t i = 0; i < 8; ++i)
        EXPECT_EQ(direct3DFilter(i), expected[i]) << i;
    EXPECT_EQ(direct3DFilter(-1), 1u);
}

std::string str(const FCRect& r)
{
    // The rectangle as "left,top,right,bottom", so a failure prints readable edges.
    return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + ","
        + std::to_string(r.bottom);
}

TEST(DisplayMode, DirtyRectanglesWidenAlignAndScale)
{
    struct Case {
        FCRect dirty;
        int32_t pw, ph, dw, dh, widen;
        bool exact;
        const char* source;
        const char* destination;
    };
    // Each case gives the dirty rectangle, the picture size, the destination size, the widening
    // margin and whether edges are exact, with the expected source and destination rectangles. At
    // 1280 to 1920, 2 source pixels cover 3 destination ones. In the second case, 101..162 widened
    // by 4 is 97..166, and 99..163 becomes 95..167. Aligning outward to even edges gives 96..166
    // and 94..168, which scale to 144..249 and 141..252.
    const Case cases[] = {
        // 1.5x: every second source pixel meets a destination edge.
        { FCRect(100, 100, 164, 164), 1280, 720, 1920, 1080, 4, false, "96,96,168,168", "144,144,252,252" },
        { FCRect(101, 99, 162, 163), 1280, 720, 1920, 1080, 4, false, "96,94,166,168", "144,141,249,252" },
        { FCRect(101, 99, 162, 163), 1280, 720, 1920, 1080, 2, false, "98,96,164,166", "147,144,246,249" },
        // Clipped to the picture before aligning.
        { FCRect(-20, 700, 3, 900), 1280, 720, 1920, 1080, 4, false, "0,696,8,720", "0,1044,12,1080" },
        // 2x: every pixel aligns; 160 -> 100: every eighth.
        { FCRect(10, 10, 11, 11), 160, 120, 320, 240, 4, false, "6,6,15,15", "12,12,30,30" },
        { FCRect(10, 10, 11, 11), 160, 120, 100, 75, 4, false, "0,0,16,16", "0,0,10,10" },
        // 7 -> 3 over 1280: period 1280 / gcd(1280, 1283).
        { FCRect(600, 0, 601, 1), 1280, 1, 1283, 1, 0, false, "0,0,1280,1", "0,0,1283,1" },
        // Exact edges: each edge rounded, a remainder of exactly half down.
        { FCRect(1, 1, 3, 3), 10, 10, 15, 15, 4, true, "1,1,3,3", "1,1,4,4" },
        { FCRect(3, 0, 7, 10), 10, 10, 16, 16, 4, true, "3,0,7,10", "5,0,11,16" },
        // Missing the picture, or no size.
        { FCRect(200, 0, 300, 10), 160, 120, 320, 240, 4, false, "0,0,0,0", "0,0,0,0" },
        { FCRect(0, 0, 10, 10), 160, 120, 0, 240, 4, false, "0,0,0,0", "0,0,0,0" },
    };
    for (const Case& c : cases) {
        // The 160 to 100 case shows the period: gcd(160, 100) = 20, so edges meet every 160 / 20 =
        // 8 source pixels. 6..15 therefore grows to 0..16, which maps to 0..10.
        const MappedRect m = mapDirtyRect(c.dirty, c.pw, c.ph, c.dw, c.dh, c.widen, c.exact);
        EXPECT_EQ(str(m.source), c.source) << str(c.dirty) << " " << c.dw;
        EXPECT_EQ(str(m.destination), c.destination) << str(c.dirty) << " " << c.dw;
    }
}

TEST(DisplayMode, ProportionalMappingRoundsFarEdgesUp)
{
    // The 10 x 10 picture maps onto 15 pixels starting at 5. Left 1 gives 6.5, which becomes 6.
    // Right 3 gives 9.5, which rounds up to 10. A zero-width picture gives an empty rectangle.
    EXPECT_EQ(str(mapProportional(FCRect(1, 1, 3, 3), 10, 10, FCRect(5, 5, 20, 20))), "6,6,10,10");
    EXPECT_EQ(str(mapProportional(FCRect(0, 0, 10, 10), 10, 10, FCRect(5, 5, 20, 20))), "5,5,20,20");
    EXPECT_EQ(str(mapProportional(FCRect(0, 0, 1, 1), 0, 10, FCRect(5, 5, 20, 20))), "0,0,0,0");
}

TEST(DisplayMode, WindowSizePresets)
{
    struct Case {
        uint32_t command;
        int32_t w, h;
    };
    // Each command gives a window size. 40009 and the unknown command 1 both yield 1280 x 720, the
    // size passed in.
    const Case cases[] = { { 40010, 2560, 1440 }, { 40011, 640, 360 }, { 40012, 320, 180 }, { 40013, 1920, 1200 },
        { 40016, 1366, 768 }, { 40018, 1920, 1080 }, { 40021, 1024, 600 }, { 40009, 1280, 720 }, { 1, 1280, 720 } };
    for (const Case& c : cases) {
        int32_t w = 0, h = 0;
        ASSERT_TRUE(windowSizePreset(c.command, 1280, 720, w, h));
        EXPECT_EQ(w, c.w) << c.command;
        EXPECT_EQ(h, c.h) << c.command;
    }
    int32_t w = 0, h = 0;
    // Only command 0 is refused.
    EXPECT_FALSE(windowSizePreset(0, 1280, 720, w, h));
}

// The fixed Japanese trailer that every Japanese text ends with, compared byte for byte as a
// narrow string.
const char* const kNotice = "\n\n\x81\x9c\x82\xb2\x92\x8d\x88\xd3\n\x83v\x83\x89\x83"
                            "C\x83}\x83\x8a\x83\x82\x83j\x83^\x82\xc5\x83t\x83\x8b\x83X\x83N\x83\x8a\x81["
                            "\x83\x93\x82\xf0\x8ds\x82\xa4\x8f\xea\x8d\x87\n1.\x83"
                            "E\x83"
                            "B\x83\x93\x83h\x83"
                            "E\x82\xf0\x83v\x83\x89\x83"
                            "C\x83}\x83\x8a\x83\x82\x83j\x83^\x8f\xe3\x82\xc9\x94z\x92u\x82\xb7\x82\xe9\n\x81@"
                            "\x81\xa8\x92\xca\x8f\xed\x92\xca\x82\xe8\x83t\x83\x8b\x83X\x83N\x83\x8a\x81["
                            "\x83\x93\x89\xbb\x82\xb3\x82\xea\x82\xe9\n2.\x83"
                            "E\x83"
                            "B\x83\x93\x83h\x83"
                            "E\x82\xf0\x91\xbc\x82\xcc\x83\x82\x83j\x83^"
                            "\x8f\xe3\x82\xc9\x94z\x92u\x82\xb7\x82\xe9\n\x81@\x81\xa8\x83^\x83X\x83N\x83o\x81["
                            "\x93\x99\x82\xf0\x8f\x9c\x82\xa2\x82\xbd\x97\xcc\x88\xe6\x82\xc5\x8d\xc5\x91\xe5\x89\xbb"
                            "\x82\xb3\x82\xea\x82\xe9\n";
// The trailer every English text ends with.
const char* const kNoticeEn
    = "\n\n\x81\x9c\x82\xb2\x92\x8d\x88\xd3\nwhen fullscreen on primary monitor...\n1.if there is window in primary "
      "monitor.\n ->fullscreen uses the whole screen.\n2.if there is window in other monitor...\n ->fullscreen uses "
      "the whole screen, excluding taskbar and something like that.\n";

TEST(DisplayMode, ExplanatoryTextsInBothLanguages)
{
    struct Case {
        FCDisplayMode r;
        int32_t view, mw, mh;
        bool banned;
        const char* japanese;
        const char* english;
    };
    // Each case gives the record, the view width, the monitor's width and height, and whether
    // shrinking deformation is banned, followed by the whole expected text in each language before
    // its trailer.
    const Case cases[] = {
        // Resizable: the maximised-window full screen.
        { record(0x1020483), 1280, 1920, 1080, true,
            "\x81\x9c\x83"
            "E\x83"
            "B\x83\x93\x83h\x83"
            "E\x8e\x9e\n\x83"
            "E\x83"
            "B\x83\x93\x83h\x83"
            "E\x82\xcc\x83T\x83"
            "C\x83Y\x82\xf0\x95\xcf\x8dX\x82\xc5\x82\xab\x82\xdc\x82\xb7\n\x81\xa6\x96{"
            "\x8d\xec\x95i\x82\xcd\x8fk\x8f\xac\x91\xa4\x82\xcc\x95\xcf\x8c`\x82\xaa\x8b\xd6\x8e~"
            "\x82\xb3\x82\xea\x82\xc4\x82\xa2\x82\xdc\x82\xb7\n\x81{\x8f"
            "c\x89\xa1\x94\xe4\x81"
            "F\x88\xdb\x8e\x9d\x82\xb3\x82\xea\x82\xdc\x82\xb7\n\x81{\x95\xcf\x8c`\x95\xfb\x96@\x81"
            "F\x83\\\x83t\x83g\x83"
            "E\x83"
            "F\x83"
            "A\x81i\x83o\x83\x89\x83\x93\x83X\x81j\n\n\x81\x9c\x83t\x83\x8b\x83X\x83N\x83\x8a\x81["
            "\x83\x93\x8e\x9e\n\x89\xe6\x96\xca\x89\xf0\x91\x9c\x93x\x82\xcc\x95\xcf\x8dX\x82\xcd\x8ds\x82\xa2\x82\xdc"
            "\x82\xb9\x82\xf1\n\x83"
            "E\x83"
            "B\x83\x93\x83h\x83"
            "E\x82\xcc\x91\xe5\x82\xab\x82\xb3\x82\xf0\x95\xcf\x82\xa6\x82\xc4\x8d\xc5\x91\xe5\x89\xbb\x82\xb5\x82\xdc"
            "\x82\xb7\n\x81{\x8f"
            "c\x89\xa1\x94\xe4\x81"
            "F\x88\xdb\x8e\x9d\x82\xb3\x82\xea\x82\xdc\x82\xb7\n\x81{\x95\xcf\x8c`\x95\xfb\x96@\x81"
            "F\x83\\\x83t\x83g\x83"
            "E\x83"
            "F\x83"
            "A\x81i\x83o\x83\x89\x83\x93\x83X\x81j",
            "on window mode\nyou can change the window size\n(reduced deformation has been banned by maker.)\n+keep "
            "aspect ratio: enabled\n+deformation method: balance(CPU)\n\non fullscreen mode\nno change monitor "
            "resolution.\nwindows size is changed by maximization.\n+keep aspect ratio: enabled\n+deformation method: "
            "balance(CPU)" },
        // Not resizable, resolution mode 0, Direct3D Gaussian.
        { record(0x80480, 0x4), 1280, 1920, 1080, false,
            "\x81\x9c\x83"
            "E\x83"
            "B\x83\x93\x83h\x83"
            "E\x8e\x9e\n\x83"
            "E\x83"
            "B\x83\x93\x83h\x83"
            "E\x82\xcc\x83T\x83"
            "C\x83Y\x82\xcc\x95\xcf\x8dX\x82\xcd\x82\xc5\x82\xab\x82\xdc\x82\xb9\x82\xf1\x81i\x95W\x8f\x80\x81j\n\x81{"
            "\x8d\xc5\x82\xe0\x8d\x82\x91\xac\x82\xc9\x8e\xc0\x8ds\x82\xc5\x82\xab\x82\xdc\x82\xb7\n\n\x81\x9c\x83t\x83"
            "\x8b\x83X\x83N\x83\x8a\x81["
            "\x83\x93\x8e\x9e\n\x89\xe6\x96\xca\x89\xf0\x91\x9c\x93x\x82\xcc\x95\xcf\x8dX\x82\xcd\x8ds\x82\xa2\x82\xdc"
            "\x82\xb9\x82\xf1\n\x8c\xb4\x90\xa1\x82\xf0\x83Z\x83\x93\x83^"
            "\x83\x8a\x83\x93\x83O\x82\xb5\x82\xdc\x82\xb7\n\x81{\x95\xcf\x8c`\x95\xfb\x96@\x81"
            "FDirect3D\x81i\x83K\x83"
            "E\x83X\x81j",
            "on window mode\ncannot change the window size. (default)\n+this is the fastest.\n\non fullscreen mode\nno "
            "change monitor resolution.\nand centering.\n+deformation method: Direct3D (Gaussian)" },
        // Mode 1 at the monitor's own size: no method line.
        { record(0x10180, 0, 1920, 1080), 1280, 1920, 1080, false,
            "\x81\x9c\x83"
            "E\x83"
            "B\x83\x93\x83h\x83"
            "E\x8e\x9e\n\x83"
            "E\x83"
            "B\x83\x93\x83h\x83"
            "E\x82\xcc\x83T\x83"
            "C\x83Y\x82\xcc\x95\xcf\x8dX\x82\xcd\x82\xc5\x82\xab\x82\xdc\x82\xb9\x82\xf1\x81i\x95W\x8f\x80\x81j\n\x81{"
            "\x8d\xc5\x82\xe0\x8d\x82\x91\xac\x82\xc9\x8e\xc0\x8ds\x82\xc5\x82\xab\x82\xdc\x82\xb7\n\n\x81\x9c\x83t\x83"
            "\x8b\x83X\x83N\x83\x8a\x81["
            "\x83\x93\x8e\x9e\n\x89\xe6\x96\xca\x89\xf0\x91\x9c\x93x\x82\xcc\x95\xcf\x8dX\x82\xcd\x8ds\x82\xa2\x82\xdc"
            "\x82\xb9\x82\xf1\n\x8c\xb4\x90\xa1\x82\xf0\x83Z\x83\x93\x83^\x83\x8a\x83\x93\x83O\x82\xb5\x82\xdc\x82\xb7",
            "on window mode\ncannot change the window size. (default)\n+this is the fastest.\n\non fullscreen mode\nno "
            "change monitor resolution.\nand centering." },
        // Mode 2 at another size of the monitor's aspect.
        { record(0x40280, 0, 1280, 720), 1280, 1920, 1080, false,
            "\x81\x9c\x83"
            "E\x83"
            "B\x83\x93\x83h\x83"
            "E\x8e\x9e\n\x83"
            "E\x83"
            "B\x83\x93\x83h\x83"
            "E\x82\xcc\x83T\x83"
            "C\x83Y\x82\xcc\x95\xcf\x8dX\x82\xcd\x82\xc5\x82\xab\x82\xdc\x82\xb9\x82\xf1\x81i\x95W\x8f\x80\x81j\n\x81{"
            "\x8d\xc5\x82\xe0\x8d\x82\x91\xac\x82\xc9\x8e\xc0\x8ds\x82\xc5\x82\xab\x82\xdc\x82\xb7\n\n\x81\x9c\x83t\x83"
            "\x8b\x83X\x83N\x83\x8a\x81["
            "\x83\x93\x8e\x9e\n\x95\xcf\x8dX\x8c\xe3\x82\xcc\x89\xe6\x96\xca\x89\xf0\x91\x9c\x93x\x81"
            "F1280x720\n\x8c\xb4\x90\xa1\x82\xf0\x83Z\x83\x93\x83^\x83\x8a\x83\x93\x83O\x82\xb5\x82\xdc\x82\xb7",
            "on window mode\ncannot change the window size. (default)\n+this is the fastest.\n\non fullscreen "
            "mode\nmonitor resolution: 1280x720\n and centering." },
        // Another aspect, not kept.
        { record(0x20880, 0, 1024, 768), 1024, 1920, 1080, false,
            "\x81\x9c\x83"
            "E\x83"
            "B\x83\x93\x83h\x83"
            "E\x8e\x9e\n\x83"
            "E\x83"
            "B\x83\x93\x83h\x83"
            "E\x82\xcc\x83T\x83"
            "C\x83Y\x82\xcc\x95\xcf\x8dX\x82\xcd\x82\xc5\x82\xab\x82\xdc\x82\xb9\x82\xf1\x81i\x95W\x8f\x80\x81j\n\x81{"
            "\x8d\xc5\x82\xe0\x8d\x82\x91\xac\x82\xc9\x8e\xc0\x8ds\x82\xc5\x82\xab\x82\xdc\x82\xb7\n\n\x81\x9c\x83t\x83"
            "\x8b\x83X\x83N\x83\x8a\x81["
            "\x83\x93\x8e\x9e\n\x95\xcf\x8dX\x8c\xe3\x82\xcc\x89\xe6\x96\xca\x89\xf0\x91\x9c\x93x\x81"
            "F1024x768\n\x81I\x83\x82\x83j\x83^\x82\xcc\x83"
            "A\x83X\x83y\x83N\x83g\x94\xe4\x82\xc6\x88\xd9\x82\xc8\x82\xe9\x89\xf0\x91\x9c\x93x\x81I\n\x81@"
            "\x88\xe1\x82\xa4\x83"
            "A\x83X\x83y\x83N\x83g\x94\xe4\x82\xc5\x95\\\x8e\xa6\x82\xb3\x82\xea\x82\xdc\x82\xb7\n\x81@"
            "\x8c\xb4\x90\xa1\x82\xf0\x83Z\x83\x93\x83^\x83\x8a\x83\x93\x83O\x82\xb5\x82\xdc\x82\xb7",
            "on window mode\ncannot change the window size. (default)\n+this is the fastest.\n\non fullscreen "
            "mode\nmonitor resolution: 1024x768\nIt is different from aspect ratio of monitor!\n be displayed in a "
            "incorrect aspect ratio.\n and centering." },
        // Another aspect, kept by a narrower picture; a view as wide as the
        // full screen still names the method (the aspects differ).
        { record(0x80282, 0x0300, 1024, 768, 960, 768), 1024, 1920, 1080, false,
            "\x81\x9c\x83"
            "E\x83"
            "B\x83\x93\x83h\x83"
            "E\x8e\x9e\n\x83"
            "E\x83"
            "B\x83\x93\x83h\x83"
            "E\x82\xcc\x83T\x83"
            "C\x83Y\x82\xcc\x95\xcf\x8dX\x82\xcd\x82\xc5\x82\xab\x82\xdc\x82\xb9\x82\xf1\x81i\x95W\x8f\x80\x81j\n\x81{"
            "\x8d\xc5\x82\xe0\x8d\x82\x91\xac\x82\xc9\x8e\xc0\x8ds\x82\xc5\x82\xab\x82\xdc\x82\xb7\n\n\x81\x9c\x83t\x83"
            "\x8b\x83X\x83N\x83\x8a\x81["
            "\x83\x93\x8e\x9e\n\x95\xcf\x8dX\x8c\xe3\x82\xcc\x89\xe6\x96\xca\x89\xf0\x91\x9c\x93x\x81"
            "F1024x768\n\x81I\x83\x82\x83j\x83^\x82\xcc\x83"
            "A\x83X\x83y\x83N\x83g\x94\xe4\x82\xc6\x88\xd9\x82\xc8\x82\xe9\x89\xf0\x91\x9c\x93x\x81I\n\x81@"
            "\x89\xa1\x82\xf0\x92\xb2\x90\xae\x82\xb5\x82\xc4\x83"
            "A\x83X\x83y\x83N\x83g\x94\xe4\x82\xf0\x88\xdb\x8e\x9d\x82\xb7\x82\xe9\n\x81@\x95\\\x8e\xa6\x83T\x83"
            "C\x83Y\x81"
            "F960x768\n\x81{\x95\xcf\x8c`\x95\xfb\x96@\x81"
            "FDirect3D\x81iPS3.0 bi-cubic\x81j",
            "on window mode\ncannot change the window size. (default)\n+this is the fastest.\n\non fullscreen "
            "mode\nmonitor resolution: 1024x768\nIt is different from aspect ratio of monitor!\n adjust WIDTH and keep "
            "aspect ratio.\n display size: 960x768\n+deformation method: Direct3D (PS3.0 bi-cubic)" },
        // Resizable with a free aspect ratio; quality.
        { record(0x10481), 1920, 1920, 1080, false,
            "\x81\x9c\x83"
            "E\x83"
            "B\x83\x93\x83h\x83"
            "E\x8e\x9e\n\x83"
            "E\x83"
            "B\x83\x93\x83h\x83"
            "E\x82\xcc\x83T\x83"
            "C\x83Y\x82\xf0\x95\xcf\x8dX\x82\xc5\x82\xab\x82\xdc\x82\xb7\n\x81{\x8f"
            "c\x89\xa1\x94\xe4\x81"
            "F\x8e\xa9\x97R\x82\xc9\x95\xcf\x8dX\x82\xc5\x82\xab\x82\xdc\x82\xb7\n\x81{\x95\xcf\x8c`\x95\xfb\x96@\x81"
            "F\x83\\\x83t\x83g\x83"
            "E\x83"
            "F\x83"
            "A\x81i\x95i\x8e\xbf\x8f"
            "d\x8e\x8b\x81j\n\n\x81\x9c\x83t\x83\x8b\x83X\x83N\x83\x8a\x81["
            "\x83\x93\x8e\x9e\n\x89\xe6\x96\xca\x89\xf0\x91\x9c\x93x\x82\xcc\x95\xcf\x8dX\x82\xcd\x8ds\x82\xa2\x82\xdc"
            "\x82\xb9\x82\xf1\n\x83"
            "E\x83"
            "B\x83\x93\x83h\x83"
            "E\x82\xcc\x91\xe5\x82\xab\x82\xb3\x82\xf0\x95\xcf\x82\xa6\x82\xc4\x8d\xc5\x91\xe5\x89\xbb\x82\xb5\x82\xdc"
            "\x82\xb7\n\x81{\x8f"
            "c\x89\xa1\x94\xe4\x81"
            "F\x8e\xa9\x97R\x82\xc9\x95\xcf\x8dX\x82\xc5\x82\xab\x82\xdc\x82\xb7\n\x81{\x95\xcf\x8c`\x95\xfb\x96@\x81"
            "F\x83\\\x83t\x83g\x83"
            "E\x83"
            "F\x83"
            "A\x81i\x95i\x8e\xbf\x8f"
            "d\x8e\x8b\x81j",
            "on window mode\nyou can change the window size\n+keep aspect ratio: disabled\n+deformation method: "
            "quality(CPU)\n\non fullscreen mode\nno change monitor resolution.\nwindows size is changed by "
            "maximization.\n+keep aspect ratio: disabled\n+deformation method: quality(CPU)" },
        // Mode 0 with the view filling the monitor: no deformation; PSFIX.
        { record(0x80480, 0x0100, 1920, 1080), 1920, 1920, 1080, false,
            "\x81\x9c\x83"
            "E\x83"
            "B\x83\x93\x83h\x83"
            "E\x8e\x9e\n\x83"
            "E\x83"
            "B\x83\x93\x83h\x83"
            "E\x82\xcc\x83T\x83"
            "C\x83Y\x82\xcc\x95\xcf\x8dX\x82\xcd\x82\xc5\x82\xab\x82\xdc\x82\xb9\x82\xf1\x81i\x95W\x8f\x80\x81j\n\x81{"
            "\x8d\xc5\x82\xe0\x8d\x82\x91\xac\x82\xc9\x8e\xc0\x8ds\x82\xc5\x82\xab\x82\xdc\x82\xb7\n\n\x81\x9c\x83t\x83"
            "\x8b\x83X\x83N\x83\x8a\x81["
            "\x83\x93\x8e\x9e\n\x89\xe6\x96\xca\x89\xf0\x91\x9c\x93x\x82\xcc\x95\xcf\x8dX\x82\xcd\x8ds\x82\xa2\x82\xdc"
            "\x82\xb9\x82\xf1\n\x8c\xb4\x90\xa1\x82\xf0\x83Z\x83\x93\x83^"
            "\x83\x8a\x83\x93\x83O\x82\xb5\x82\xdc\x82\xb7\n\x81{\x95\xcf\x8c`\x95\xfb\x96@\x81"
            "F\x95\xcf\x8c`\x82\xcd\x95s\x97v\x82\xc5\x82\xb7",
            "on window mode\ncannot change the window size. (default)\n+this is the fastest.\n\non fullscreen mode\nno "
            "change monitor resolution.\nand centering.\n+deformation method: no deformation" },
    };
    for (const Case& c : cases) {
        // The fifth argument chooses the language: false for Japanese, true for English.
        const std::string japanese = displayModeText(c.r, c.view, c.mw, c.mh, false, c.banned).text();
        const std::string english = displayModeText(c.r, c.view, c.mw, c.mh, true, c.banned).text();
        EXPECT_EQ(japanese, std::string(c.japanese) + kNotice) << std::hex << c.r.flags;
        EXPECT_EQ(english, std::string(c.english) + kNoticeEn) << std::hex << c.r.flags;
    }
}

TEST(DisplayMode, MethodNamesOfEveryShaderAndFilter)
{
    struct Case {
        uint32_t flags, options;
        const char* japanese;
        const char* english;
    };
    // Each case gives the flags and options that choose the method, with the method's name in each
    // language. The 0x0007 and 0x0500 options give an empty name in brackets, and flags 0 give no
    // name at all.
    const Case cases[] = {
        { 0x40000, 0,
            "\x83\\\x83t\x83g\x83"
            "E\x83"
            "F\x83"
            "A\x81i\x91\xac\x93x\x8f"
            "d\x8e\x8b\x81j",
            "speed(CPU)" },
        { 0x80000, 0x0000,
            "Direct3D\x81i\x83|\x83"
            "C\x83\x93\x83g\x83T\x83\x93\x83v\x83\x8b\x81j",
            "Direct3D (point sampling)" },
        { 0x80000, 0x0001,
            "Direct3D\x81i\x83o\x83"
            "C\x83\x8a\x83j\x83"
            "A\x95\xe2\x8a\xd4\x81j",
            "Direct3D (Bilinear)" },
        { 0x80000, 0x0002, "Direct3D\x81i\x88\xd9\x95\xfb\x90\xab\x81j", "Direct3D (Anisotropic)" },
        { 0x80000, 0x0003,
            "Direct3D\x81i\x83s\x83\x89\x83~\x83"
            "b\x83h\x81j",
            "Direct3D (Pyramid)" },
        { 0x80000, 0x0007, "Direct3D\x81i\x81j", "Direct3D ()" },
        { 0x80000, 0x0104,
            "Direct3D\x81iPSFIX \x83|\x83"
            "C\x83\x93\x83g\x83T\x83\x93\x83v\x83\x8b\x81j",
            "Direct3D (PSFIX point sampling)" },
        { 0x80000, 0x0200, "Direct3D\x81iPS3.0 lanczos3\x81j", "Direct3D (PS3.0 lanczos3)" },
        { 0x80000, 0x0400, "Direct3D\x81iPS2.0 bi-linear\x81j", "Direct3D (PS2.0 bi-linear)" },
        { 0x80000, 0x0500, "Direct3D\x81i\x81j", "Direct3D ()" },
        { 0, 0, "", "" },
    };
    for (const Case& c : cases) {
        // Resizable in a window: the method is the window part's last line.
        const FCDisplayMode r = record(c.flags | 0x481, c.options);
        const std::string japanese = displayModeText(r, 640, 1920, 1080, false, false).text();
        const std::string english = displayModeText(r, 640, 1920, 1080, true, false).text();
        // The method line ends the window part, so the name must be followed by the blank line
        // that separates it from the full-screen part.
        EXPECT_NE(japanese.find(std::string("\x81{\x95\xcf\x8c`\x95\xfb\x96@\x81"
                                            "F")
                      + c.japanese + "\n\n"),
            std::string::npos)
            << c.english;
        EXPECT_NE(english.find(std::string("+deformation method: ") + c.english + "\n\n"), std::string::npos)
            << c.english;
    }
}

} // namespace

namespace {

TEST(DisplayMode, FullScreenPlans)
{
    // A second monitor to the right of a primary one, whose work area is 40 pixels shorter than
    // the monitor.
    const FCRect monitor(1920, 0, 3840, 1080), work(1920, 0, 3840, 1040);
    struct Case {
        uint32_t flags;
        int32_t fullWidth, fullHeight;
        bool primary, change;
        const char* window;
    };
    // Each case gives the flags, the full-screen size, whether the monitor is the primary one,
    // whether the resolution must change, and the expected window. The window covers the whole
    // monitor, the work area, or the full-screen size at the monitor's top-left corner. When the
    // resolution changes to 1280 x 720, the window is 1920..3200 by 0..720.
    const Case cases[] = {
        { 0x481, 1280, 720, false, false, "1920,0,3840,1040" }, // maximised, off the taskbar
        { 0x481, 1280, 720, true, false, "1920,0,3840,1080" },
        { 0x480, 1280, 720, false, false, "1920,0,3840,1080" }, // mode 0
        { 0x180, 1280, 720, false, true, "1920,0,3200,720" },
        { 0x80, 1280, 720, false, true, "1920,0,3200,720" }, // no mode bit: mode 1
        { 0x880, 1920, 1080, false, false, "1920,0,3840,1080" }, // already that size
        { 0x280, 0, 720, false, false, "1920,0,3840,1080" },
    };
    for (const Case& c : cases) {
        FCDisplayMode r {};
        r.flags = c.flags;
        r.fullWidth = c.fullWidth;
        r.fullHeight = c.fullHeight;
        const FullScreenPlan plan = planFullScreen(r, monitor, work, c.primary);
        EXPECT_EQ(plan.changeResolution, c.change) << std::hex << c.flags;
        EXPECT_EQ(str(plan.window), c.window) << std::hex << c.flags;
        // The plan's width must agree with its window's width in every case.
        EXPECT_EQ(plan.width, plan.window.width());
    }
}

// The picture's place in full screen: unscaled centred, the record's display
// size, the aspect ratio kept either way round, or the whole screen; never
// beyond the screen.
TEST(DisplayMode, FullScreenPictureRectangles)
{
    struct Case {
        uint32_t flags;
        int32_t displayWidth, displayHeight, screenWidth, screenHeight;
        bool scaled;
        const char* rect;
    };
    // The picture is 640 x 480. Centred unscaled on 1920 x 1080 it sits at ((1920 - 640) / 2,
    // (1080 - 480) / 2) = (640, 300). Scaled with its aspect kept it is 1440 x 1080 from left 240,
    // or on 1280 x 1024 it is 1280 x 960 from top 32. The display size 800 x 600 is centred at
    // (560, 240). On a 320 x 200 screen it is clipped to the screen.
    const Case cases[] = {
        { 0x2, 0, 0, 1920, 1080, false, "640,300,1280,780" },
        { 0x2, 0, 0, 1920, 1080, true, "240,0,1680,1080" }, // pillar-boxed
        { 0x2, 0, 0, 1280, 1024, true, "0,32,1280,992" }, // letter-boxed
        { 0x0, 0, 0, 1920, 1080, true, "0,0,1920,1080" }, { 0x2, 800, 600, 1920, 1080, true, "560,240,1360,840" },
        { 0x2, 0, 0, 320, 200, false, "0,0,320,200" }, // a picture larger than the screen
    };
    for (const Case& c : cases) {
        FCDisplayMode r {};
        r.flags = c.flags;
        r.displayWidth = c.displayWidth;
        r.displayHeight = c.displayHeight;
        const FCRect got = fullScreenPictureRect(r, FCRect(0, 0, c.screenWidth, c.screenHeight), 640, 480, c.scaled);
        EXPECT_EQ(str(got), c.rect) << c.screenWidth << "x" << c.screenHeight << " scaled " << c.scaled;
    }
}

// The starting record: the saved layout defwin names when it is valid, else
// the preset of that number.
TEST(DisplayMode, StartingRecordFromSavedLayouts)
{
    // Ten layout slots, of which only 2 and 3 hold lines.
    const char* layouts[10] = {};
    layouts[2] = "0x3020481,7,0,0,0,0,0,0";
    layouts[3] = "0x20,7"; // not marked valid
    EXPECT_EQ(chooseDisplayMode(layouts, 2).identifier, 7);
    EXPECT_EQ(chooseDisplayMode(layouts, 2).flags, 0x3020481u);
    FCDisplayMode preset3 {};
    applyDisplayModePreset(preset3, 3);
    EXPECT_EQ(chooseDisplayMode(layouts, 3).flags, preset3.flags);
    FCDisplayMode preset1 {};
    applyDisplayModePreset(preset1, 1);
    // Layout 1 has no line, 0 has no line either, and 12 and -1 are outside the ten slots; each of
    // them yields the flags of preset 1.
    for (int32_t layout : { 1, 0, 12, -1 })
        EXPECT_EQ(chooseDisplayMode(layouts, layout).flags, preset1.flags) << layout;
}

} // namespace
