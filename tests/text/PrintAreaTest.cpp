/*
 * Tests FCPrintArea, the box that lays out and draws game text onto an 8-bit surface. The member
 * offsets and sizes that other scenario code relies on are checked at compile time. The fixture
 * switches the text code page to 932, makes a 320 x 120 surface and puts a 160 x 60 area on it;
 * TearDown puts the code page back. The tests cover the defaults and setFont, Japanese text on the
 * glyph path, clearing, the warning boxes, hostile input, exceptions thrown from the click wait,
 * long texts paging through that wait, and attaching a viewport.
 */
#include "text/FCPrintArea.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/Diagnostic.h"
#include "foundation/TextCodePage.h"
#include "layer/FCViewport.h"
#include "support/ContractLayout.h"
#include "support/MessageBoxRecorder.h"
#include "text/PrintLayout.h"

namespace {

// Scenario modules use the class on their own objects: every member at its
// place (checked as this file compiles).
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
LUMIVEX_MEMBER_AT(FCPrintArea, flags, 4);
// Each check fixes a byte offset, so moving or resizing a member fails the build here. The gaps
// between members are taken by the reserved fields: reserved1 at 36 runs 16 bytes up to size at
// 52.
LUMIVEX_MEMBER_AT(FCPrintArea, layer, 8);
LUMIVEX_MEMBER_AT(FCPrintArea, window, 12);
LUMIVEX_MEMBER_AT(FCPrintArea, surface, 16);
LUMIVEX_MEMBER_AT(FCPrintArea, layerIndex, 20);
LUMIVEX_MEMBER_AT(FCPrintArea, layerOffsetX, 24);
LUMIVEX_MEMBER_AT(FCPrintArea, layerOffsetY, 28);
LUMIVEX_MEMBER_AT(FCPrintArea, layerFill, 32);
LUMIVEX_MEMBER_AT(FCPrintArea, reserved1, 36);
LUMIVEX_MEMBER_AT(FCPrintArea, size, 52);
LUMIVEX_MEMBER_AT(FCPrintArea, printables, 64);
LUMIVEX_MEMBER_AT(FCPrintArea, printQueue, 76);
LUMIVEX_MEMBER_AT(FCPrintArea, reserved2, 88);
LUMIVEX_MEMBER_AT(FCPrintArea, waveDevice, 104);
LUMIVEX_MEMBER_AT(FCPrintArea, hitret, 108);
LUMIVEX_MEMBER_AT(FCPrintArea, linkedArea, 148);
LUMIVEX_MEMBER_AT(FCPrintArea, lock, 152);
LUMIVEX_MEMBER_AT(FCPrintArea, work, 184);
LUMIVEX_MEMBER_AT(FCPrintArea, area, 312);
LUMIVEX_MEMBER_AT(FCPrintArea, cursor, 332);
LUMIVEX_MEMBER_AT(FCPrintArea, startOffset, 344);
LUMIVEX_MEMBER_AT(FCPrintArea, linePitch, 356);
LUMIVEX_MEMBER_AT(FCPrintArea, indent, 360);
LUMIVEX_MEMBER_AT(FCPrintArea, rightMargin, 364);
LUMIVEX_MEMBER_AT(FCPrintArea, styleFlags, 368);
LUMIVEX_MEMBER_AT(FCPrintArea, background, 372);
LUMIVEX_MEMBER_AT(FCPrintArea, dirty, 376);
LUMIVEX_MEMBER_AT(FCPrintArea, font, 396);
LUMIVEX_MEMBER_AT(FCPrintArea, hFont, 460);
LUMIVEX_MEMBER_AT(FCPrintArea, textColours, 464);
LUMIVEX_MEMBER_AT(FCPrintArea, outlineColours, 496);
LUMIVEX_MEMBER_AT(FCPrintArea, paletteBackground, 528);
LUMIVEX_MEMBER_AT(FCPrintArea, paletteSlot, 532);
LUMIVEX_MEMBER_AT(FCPrintArea, kinsoku, 536);
LUMIVEX_MEMBER_AT(FCPrintArea, secondString, 548);
LUMIVEX_MEMBER_AT(FCPrintArea, hitretParameter, 560);
LUMIVEX_MEMBER_AT(FCPrintArea, reservedByte, 564);
LUMIVEX_MEMBER_AT(FCPrintArea, paletteMode, 565);
LUMIVEX_MEMBER_AT(FCPrintArea, paletteBase, 568);
LUMIVEX_MEMBER_AT(FCPrintArea, dc, 572);
LUMIVEX_MEMBER_AT(FCPrintArea, dcCount, 576);
LUMIVEX_MEMBER_AT(FCPrintArea, firstPiece, 580);
LUMIVEX_MEMBER_AT(FCPrintArea, reservedPoint, 592);
LUMIVEX_MEMBER_AT(FCPrintArea, conversions, 604);
// The list repeats the members in the order of the checks above, so the assertion judges the whole
// layout at once as the build runs.
static_assert(ascending({ offsetof(FCPrintArea, flags), offsetof(FCPrintArea, layer), offsetof(FCPrintArea, window),
    offsetof(FCPrintArea, surface), offsetof(FCPrintArea, layerIndex), offsetof(FCPrintArea, layerOffsetX),
    offsetof(FCPrintArea, layerOffsetY), offsetof(FCPrintArea, layerFill), offsetof(FCPrintArea, reserved1),
    offsetof(FCPrintArea, size), offsetof(FCPrintArea, printables), offsetof(FCPrintArea, printQueue),
    offsetof(FCPrintArea, reserved2), offsetof(FCPrintArea, waveDevice), offsetof(FCPrintArea, hitret),
    offsetof(FCPrintArea, linkedArea), offsetof(FCPrintArea, lock), offsetof(FCPrintArea, work),
    offsetof(FCPrintArea, area), offsetof(FCPrintArea, cursor), offsetof(FCPrintArea, startOffset),
    offsetof(FCPrintArea, linePitch), offsetof(FCPrintArea, indent), offsetof(FCPrintArea, rightMargin),
    offsetof(FCPrintArea, styleFlags), offsetof(FCPrintArea, background), offsetof(FCPrintArea, dirty),
    offsetof(FCPrintArea, font), offsetof(FCPrintArea, hFont), offsetof(FCPrintArea, textColours),
    offsetof(FCPrintArea, outlineColours), offsetof(FCPrintArea, paletteBackground), offsetof(FCPrintArea, paletteSlot),
    offsetof(FCPrintArea, kinsoku), offsetof(FCPrintArea, secondString), offsetof(FCPrintArea, hitretParameter),
    offsetof(FCPrintArea, reservedByte), offsetof(FCPrintArea, paletteMode), offsetof(FCPrintArea, paletteBase),
    offsetof(FCPrintArea, dc), offsetof(FCPrintArea, dcCount), offsetof(FCPrintArea, firstPiece),
    offsetof(FCPrintArea, reservedPoint), offsetof(FCPrintArea, conversions) }));
// FCHitret's 40 bytes are exactly the gap from hitret at 108 to linkedArea at 148.
LUMIVEX_MEMBER_AT(FCHitret, wait, 4);
LUMIVEX_MEMBER_AT(FCHitret, data, 8);
LUMIVEX_SIZE_IS(FCHitret, 40);
// 64 bytes is the gap from font at 396 to hFont at 460.
LUMIVEX_SIZE_IS(FCFont, 64);
#pragma GCC diagnostic pop

class PrintAreaTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Forcing 932 makes the Shift-JIS byte pairs in these tests decode as one character each,
        // whatever the system's own code page is.
        previous = textCodePage();
        setTextCodePage(932);
        surface.create(320, 120, 0);
        printArea.surface = &surface;
        printArea.area = FCRect(10, 10, 170, 70); // 160 x 60: three lines of 20
        // Every test calls home after setting area, so the cursor starts from the new area's
        // corner and not from an old one.
        printArea.home();
    }
    void TearDown() override { setTextCodePage(previous); }

    FCVSurface surface;
    FCPrintArea printArea;
    unsigned previous = 0;
};

TEST_F(PrintAreaTest, Defaults)
{
    FCPrintArea fresh;
    EXPECT_EQ(fresh.flags, FCPrintArea::kInitialised);
    EXPECT_EQ(fresh.layerIndex, 255);
    EXPECT_EQ(fresh.layerOffsetX, 2);
    EXPECT_EQ(fresh.layerFill, 0x202020u);
    // The test expects -1 in slot 3 of the reserved block, so the constructor must keep writing
    // it.
    EXPECT_EQ(fresh.reserved2[3], -1);
    EXPECT_EQ(fresh.linePitch, 20);
    EXPECT_EQ(fresh.background, 255u);
    EXPECT_EQ(fresh.outlineColours[7], 0xFFFFFFu);
    EXPECT_EQ(fresh.paletteSlot, 6);
    EXPECT_EQ(fresh.hitretParameter, -1);
    EXPECT_EQ(fresh.reservedByte, 8);
    EXPECT_EQ(fresh.hitret.wait, &hitretWait);
    const LOGFONTA& font = fresh.font.description;
    // A negative LOGFONT height gives the character height in pixels rather than the cell height,
    // so the default asks for 16-pixel characters.
    EXPECT_EQ(font.lfHeight, -16);
    EXPECT_EQ(font.lfWeight, 400);
    // 128 is SHIFTJIS_CHARSET.
    EXPECT_EQ(font.lfCharSet, 128);
    EXPECT_EQ(font.lfPitchAndFamily, 1);
    EXPECT_EQ(font.lfQuality, 2);
    EXPECT_STREQ(font.lfFaceName,
        "\x82l\x82r \x83S\x83V\x83"
        "b\x83N"); // ＭＳ ゴシック
    EXPECT_NE(fresh.hFont, nullptr);

    // Negative items and style -1 stay; a face of 32 bytes is refused.
    fresh.setFont(-1, 700, -1, -1, -1, "0123456789012345678901234567890123");
    EXPECT_EQ(font.lfHeight, -16);
    EXPECT_EQ(font.lfWeight, 700);
    EXPECT_STREQ(font.lfFaceName,
        "\x82l\x82r \x83S\x83V\x83"
        "b\x83N");
    // A positive height is stored negated. Style 5 has bits 0 and 2 set, and the checks below show
    // these turn on underline and italic while strike-out stays off.
    fresh.setFont(24, -1, 5, -1, -1, nullptr);
    EXPECT_EQ(font.lfHeight, -24);
    EXPECT_EQ(font.lfUnderline, 1);
    EXPECT_EQ(font.lfItalic, 1);
    EXPECT_EQ(font.lfStrikeOut, 0);
}

// Japanese text through the glyph path: it is drawn inside the area only,
// kinsoku keeps "。" off the start of a line, and a full area is reported.
TEST_F(PrintAreaTest, PrintsJapaneseTextInsideTheArea)
{
    // Palette mode writes coverage as indices from paletteBase, so the drawn pixels must fall in
    // 16 to 31.
    printArea.paletteMode = 1;
    printArea.paletteBase = 16;
    printArea.textColours[1] = RGB(255, 255, 255);
    printArea.styleFlags = FCPrintArea::kReportFull;
    printArea.kinsoku = "\x81\x42"; // 。
    // Ten characters a line fit into 160 pixels; the eleventh is "。".
    const std::string line = "\x82\xA0\x82\xA2\x82\xA4\x82\xA6\x82\xA8\x82\xA9\x82\xAB\x82\xAD\x82\xAF\x82\xB1";
    const std::string text = line + "\x81\x42" + line + line;
    // 2 is the full-area result that kReportFull asks for; the text is three ten-character lines
    // plus the "。".
    EXPECT_EQ(printArea.print(text.c_str(), nullptr, nullptr, nullptr, 0), 2);
    int32_t inside = 0;
    for (int32_t y = 0; y < surface.height(); ++y) {
        for (int32_t x = 0; x < surface.width(); ++x) {
            const uint8_t index = *surface.pixel(x, y);
            const bool inArea = x >= 10 && x < 170 && y >= 10 && y < 70;
            // Any non-zero index outside the rectangle would mean the glyph path wrote past the
            // area.
            if (!inArea)
                ASSERT_EQ(index, 0) << x << "," << y;
            else if (index)
                ++inside;
            if (index) {
                ASSERT_TRUE(index >= 16 && index < 32) << int(index);
            }
        }
    }
    EXPECT_GT(inside, 500);
    // The ramp went into the palette: paletteBase + 15 is the text colour.
    const uint8_t* entry = surface.colorTable() + 4 * 31;
    EXPECT_EQ(entry[0] + entry[1] + entry[2], 3 * 255);
    EXPECT_EQ(printArea.firstPiece, FCPoint(10, 10));
    // Print must give back every device context it took, even after a full area.
    EXPECT_EQ(printArea.dcCount, 0);
    // The changed part covers the text until the next flush takes it.
    EXPECT_LE(printArea.dirty.left, 10);
    EXPECT_GE(printArea.dirty.bottom, 70);
    // Flushing empties the dirty rectangle, so its right edge no longer lies past its left.
    printArea.flushArea();
    EXPECT_TRUE(printArea.dirty.right <= printArea.dirty.left);
}

TEST_F(PrintAreaTest, ClearingAndTheMessages)
{
    printArea.background = 9;
    // The fill covers x 10 to 169 and y 10 to 69: the area's right and bottom edges are exclusive,
    // as the checks at 170 and at 9 show.
    printArea.clearArea(0);
    EXPECT_EQ(*surface.pixel(10, 10), 9);
    EXPECT_EQ(*surface.pixel(169, 69), 9);
    EXPECT_EQ(*surface.pixel(170, 69), 0);
    EXPECT_EQ(*surface.pixel(9, 10), 0);
    EXPECT_EQ(printArea.cursor, FCPoint(10, 10));

    // The recorder catches the message boxes instead of showing them, so the warnings below can be
    // checked without a user.
    MessageBoxRecorder boxes;
    // A position outside the area is refused with a warning box, and the cursor stays where it
    // was.
    printArea.setPosition(FCPoint(500, 500));
    EXPECT_EQ(printArea.cursor, FCPoint(10, 10));
    FCHitretDataContainer noWindow;
    // With no window in the container, the default wait shows its box and returns 0 rather than
    // waiting.
    EXPECT_EQ(hitretWait(&noWindow), 0);
    const auto requests = boxes.requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].text, kStartOutsideText);
    EXPECT_EQ(requests[0].caption, "FCPrintArea manager");
    EXPECT_EQ(requests[0].style, unsigned(MB_ICONWARNING | MB_TASKMODAL | MB_SETFOREGROUND));
    EXPECT_EQ(requests[1].text,
        "\x83q\x83"
        "b\x83g\x83\x8C\x83"
        "b\x83g\x91\xD2\x82\xBF"); // ヒットレット待ち
    EXPECT_EQ(requests[1].caption, "FCHitret - default");
}

TEST_F(PrintAreaTest, BadInput)
{
    FCPrintArea detached;
    // An area with no surface draws nothing and returns 0.
    EXPECT_EQ(detached.print("abc", nullptr, nullptr, nullptr, 0), 0); // no surface
    printArea.styleFlags = FCPrintArea::kReportFull;
    EXPECT_EQ(printArea.print("", nullptr, nullptr, nullptr, 0), 0);
    printArea.print("\x82", nullptr, nullptr, nullptr, 0);
    printArea.print("\x01\x02\x7F\r\t", nullptr, nullptr, nullptr, 0);
    const std::string enormous(100000, 'W');
    // 100000 characters overflow the three lines, and with kReportFull the print reports 2.
    EXPECT_EQ(printArea.print(enormous.c_str(), nullptr, nullptr, nullptr, 0), 2);
    MessageBoxRecorder boxes;
    printArea.area = FCRect(50, 50, 40, 40); // inverted
    printArea.print("abc\ndef", nullptr, nullptr, nullptr, 0);
    printArea.area = FCRect(-1000000, -1000000, 1000000, 1000000);
    printArea.home();
    printArea.print("abc\ndef", nullptr, nullptr, nullptr, 0);
    // Empty, off the surface, and mostly off it: printing, clearing and
    // flushing stay on the surface; off it nothing changes.
    for (const FCRect& hostile : { FCRect(50, 50, 50, 50), FCRect(-500, -500, -400, -400),
             FCRect(300, 100, 100000, 100000), FCRect(INT32_MIN / 2, 0, INT32_MIN / 2 + 30, 40) }) {
        // The range runs from the last row up to the end of row 0, so it relies on row 0 having
        // the highest address (a bottom-up layout) and takes in every row.
        std::vector<uint8_t> before(surface.pixel(0, surface.height() - 1), surface.pixel(0, 0) + surface.stride());
        printArea.area = hostile;
        printArea.background = 7;
        printArea.home();
        printArea.print("\x82\xA0\x82\xA2W\nabc", nullptr, nullptr, nullptr, FCPrintArea::kPrintFlush);
        printArea.clearArea(FCPrintArea::kClearFlush);
        const std::vector<uint8_t> after(
            surface.pixel(0, surface.height() - 1), surface.pixel(0, 0) + surface.stride());
        // Only the empty and wholly-off rectangles are compared. The one at (300, 100) overlaps
        // the surface's corner and may draw there.
        if (hostile.right < 0 || hostile.left == hostile.right) {
            EXPECT_EQ(before, after) << hostile.left;
        }
    }
    EXPECT_EQ(printArea.dcCount, 0);
}

// A stop during the click wait of a full area ends the print by an exception
// (an owner's wait function may throw too): the device context goes back on
// the way out, the next print draws on the area's new surface, and the area
// can still be detached and destroyed.
TEST_F(PrintAreaTest, AStopDuringTheClickWaitGivesTheContextBack)
{
    // The area is made on the heap so that it can be deleted at the end, after a thrown wait has
    // left it mid-print.
    auto* printing = new FCPrintArea;
    printing->surface = &surface;
    // With the default pitch of 20, a 40-pixel height holds two lines. "a\nb\nc" needs a third, so
    // the click wait runs and throws.
    printing->area = FCRect(0, 0, 80, 40); // two lines
    printing->home();
    printing->hitret.wait = [](FCHitretDataContainer*) -> int32_t { throw ExitScenarioException(); };
    EXPECT_THROW(printing->print("a\nb\nc", nullptr, nullptr, nullptr, 0), ExitScenarioException);
    EXPECT_EQ(printing->dcCount, 0);
    EXPECT_EQ(printing->dc, nullptr);

    // A new surface: the print draws there, not through the old context.
    FCVSurface other;
    other.create(120, 60, 0);
    // After the exception the print must take a fresh context from the new surface, not reuse one
    // held for the old surface.
    printing->surface = &other;
    printing->paletteMode = 1;
    printing->paletteBase = 16;
    printing->home();
    EXPECT_EQ(printing->print("\x82\xA0", nullptr, nullptr, nullptr, 0), 0);
    int32_t drawn = 0;
    for (int32_t y = 0; y < other.height(); ++y)
        for (int32_t x = 0; x < other.width(); ++x)
            drawn += *other.pixel(x, y) != 0;
    EXPECT_GT(drawn, 20);
    EXPECT_EQ(printing->dcCount, 0);

    // Detaching and destroying after another stop touch no surface.
    printing->home();
    printing->paletteMode = 0;
    EXPECT_THROW(printing->print("a\nb\nc", nullptr, nullptr, nullptr, 0), ExitScenarioException);
    // attachWindow returns the window attached before, none here, and clears surface too.
    EXPECT_EQ(printing->attachWindow(nullptr), nullptr);
    EXPECT_EQ(printing->surface, nullptr);
    delete printing;
    // Both surfaces still lend their contexts.
    EXPECT_NE(surface.getDC(), nullptr);
    surface.releaseDC();
    EXPECT_NE(other.getDC(), nullptr);
    other.releaseDC();
}

// The wait hook takes a lambda with no captures, so the count has to live outside it; atomic keeps
// the count safe if the hook runs on another thread.
std::atomic<int32_t> g_waits { 0 };

// Enormous texts through the click wait: an empty area without the report
// flag ends at once, and a text printed after a full area ("2") starts
// inside the area and waits once a page.
TEST_F(PrintAreaTest, EnormousTextsEndThroughTheWait)
{
    printArea.hitret.wait = [](FCHitretDataContainer*) -> int32_t { return ++g_waits, 0; };
    const std::string enormous(100000, 'W');
    g_waits = 0;
    MessageBoxRecorder boxes;
    // This area has zero width, so no character fits. The print returns 2 at once, without the
    // report flag and without calling the wait.
    printArea.area = FCRect(40, 40, 40, 100);
    printArea.home();
    EXPECT_EQ(printArea.print(enormous.c_str(), nullptr, nullptr, nullptr, 0), 2);
    EXPECT_EQ(g_waits, 0);

    printArea.area = FCRect(10, 10, 170, 70);
    printArea.styleFlags = FCPrintArea::kReportFull;
    printArea.home();
    // Four lines in a three-line area report full, and the cursor goes back to the corner, so the
    // next print starts inside the area.
    EXPECT_EQ(printArea.print("a\nb\nc\nd", nullptr, nullptr, nullptr, 0), 2);
    EXPECT_EQ(printArea.cursor, FCPoint(10, 10));
    printArea.styleFlags = 0;
    EXPECT_EQ(printArea.print(enormous.c_str(), nullptr, nullptr, nullptr, 0), 0);
    // Each page of the long text waits once, so the count lies between a few pages and one wait
    // per three characters.
    EXPECT_GT(g_waits, 10);
    EXPECT_LT(g_waits, 100000 / 3);
    EXPECT_EQ(printArea.dcCount, 0);
}

// Attaching an 8-bit viewport takes its picture as the surface; detaching
// lets it go.
TEST_F(PrintAreaTest, AttachingAViewportTakesItsPicture)
{
    FCViewport viewport(nullptr, 0, 0, 120, 40);
    FCPrintArea attached;
    attached.surface = &surface;
    // Attaching returns the window attached before, none here, and replaces the surface with the
    // viewport's back surface.
    EXPECT_EQ(attached.attachWindow(&viewport), nullptr);
    EXPECT_EQ(attached.surface, &viewport.backSurface);
    attached.area = FCRect(0, 0, 120, 40);
    attached.paletteMode = 1;
    attached.paletteBase = 16;
    attached.home();
    EXPECT_EQ(attached.print("\x82\xA0", nullptr, nullptr, nullptr, 0), 0);
    int32_t drawn = 0;
    for (int32_t y = 0; y < 40; ++y)
        for (int32_t x = 0; x < 120; ++x)
            drawn += *viewport.backSurface.pixel(x, y) >= 16 && *viewport.backSurface.pixel(x, y) < 32;
    EXPECT_GT(drawn, 20);
    // Detaching returns the viewport and leaves the area with no surface.
    EXPECT_EQ(attached.attachWindow(nullptr), &viewport);
    EXPECT_EQ(attached.surface, nullptr);
}

} // namespace
