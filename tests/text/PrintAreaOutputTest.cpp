#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/Diagnostic.h"
#include "foundation/TextCodePage.h"
#include "layer/FCAnimationArea.h"
#include "layer/FCLayerViewport.h"
#include "sound/FCWaveDevice.h"
#include "sound/SoundTestFiles.h"
#include "support/SoundCapture_win32.h"
#include "support/TestFiles_win32.h"
#include "support/WindowTestSupport_win32.h"
#include "surface/FCVSurface.h"
#include "text/FCPrintArea.h"
#include "window/FCChildWindow.h"

// Where a print area's text goes: into its layer of a layer viewport (a
// real window, captured from the screen), and its voice to the sound
// output.
namespace {

constexpr int32_t kBase = 16; // paletteBase: colour entry 1 of the area
constexpr uint8_t kBackground = 0;
constexpr uint32_t kFill = 0x202020;

uint32_t colourOf(const uint8_t* entry)
{
    return uint32_t(entry[0]) << 16 | uint32_t(entry[1]) << 8 | entry[2];
}

// An 8-bit surface of 320 x 60 with a print area of 300 x 40 at (8, 4),
// outlined palette-mode text in its colour entry 1, shown through layer
// `number` of the viewport.
struct LayeredArea {
    LayeredArea(unsigned codePage, FCLayerSurface* shownBy)
    {
        previous = textCodePage();
        setTextCodePage(codePage);
        surface.create(320, 60, kBackground);
        printArea.surface = &surface;
        printArea.background = kBackground;
        printArea.area = FCRect(8, 4, 308, 44);
        printArea.paletteMode = 1;
        printArea.paletteBase = kBase;
        printArea.textColours[1] = RGB(250, 240, 200);
        printArea.outlineColours[1] = RGB(20, 40, 160);
        printArea.styleFlags = FCPrintArea::kOutline;
        printArea.layer = shownBy;
        printArea.flags |= FCPrintArea::kThroughLayer;
        printArea.home();
    }
    ~LayeredArea() { setTextCodePage(previous); }

    // What the layer must show at (x, y) of the area: the fill where the
    // area's background is, else the colour of the surface's index.
    uint32_t expected(const std::vector<uint8_t>& indices, int32_t x, int32_t y) const
    {
        const uint8_t index = indices[size_t(printArea.area.top + y) * 320 + size_t(printArea.area.left + x)];
        return index == kBackground ? kFill : colourOf(surface.colorTable() + 4 * index);
    }

    std::vector<uint8_t> surfaceIndices() const
    {
        std::vector<uint8_t> out;
        for (int32_t y = 0; y < 60; ++y)
            for (int32_t x = 0; x < 320; ++x)
                out.push_back(*surface.pixel(x, y));
        return out;
    }

    unsigned previous;
    FCVSurface surface;
    FCPrintArea printArea;
};

// The same text worked out here from the font's own coverage bitmaps
// through the glyph kernels: the indices of the 320 x 60 surface with the
// text's first line at (x, y).
std::vector<uint8_t> referenceIndices(HFONT font, const std::wstring& text, int32_t x, int32_t y)
{
    std::vector<uint8_t> picture(320 * 60, kBackground);
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, font);
    TEXTMETRICW tm {};
    GetTextMetricsW(dc, &tm);
    const MAT2 identity { { 0, 1 }, { 0, 0 }, { 0, 0 }, { 0, 1 } };
    for (wchar_t character : text) {
        GLYPHMETRICS gm {};
        const DWORD size = GetGlyphOutlineW(dc, character, GGO_GRAY4_BITMAP, &gm, 0, nullptr, &identity);
        EXPECT_NE(size, GDI_ERROR);
        std::vector<uint8_t> coverage(size && size != GDI_ERROR ? size : 1);
        GetGlyphOutlineW(dc, character, GGO_GRAY4_BITMAP, &gm, DWORD(coverage.size()), coverage.data(), &identity);
        if (size && size != GDI_ERROR) {
            // The outline style's rule, written out here: the glyph's box
            // widened by 2 on each side and 1 above and below; a covered
            // pixel takes the text ramp (base + 127 + v), an uncovered one
            // the outline ramp from its strongest neighbour m > 1
            // (base + m - 1).
            const int32_t w = int32_t(gm.gmBlackBoxX), h = int32_t(gm.gmBlackBoxY);
            const size_t rowBytes = (gm.gmBlackBoxX + 3) & ~3u;
            auto at = [&](int32_t gx, int32_t gy) -> int {
                return gx >= 0 && gy >= 0 && gx < w && gy < h ? coverage[size_t(gy) * rowBytes + size_t(gx)] : 0;
            };
            const int32_t left = x + gm.gmptGlyphOrigin.x, top = y + tm.tmAscent - gm.gmptGlyphOrigin.y;
            for (int32_t gy = -1; gy < h + 1; ++gy) {
                for (int32_t gx = -2; gx < w + 2; ++gx) {
                    const int32_t px = left + gx, py = top + gy;
                    if (px < 0 || py < 0 || px >= 320 || py >= 60)
                        continue;
                    const int v = at(gx, gy);
                    int m = 0;
                    for (int32_t dy = -1; dy <= 1; ++dy)
                        for (int32_t dx = -1; dx <= 1; ++dx)
                            m = std::max(m, at(gx + dx, gy + dy));
                    if (v)
                        picture[size_t(py) * 320 + size_t(px)] = uint8_t(kBase + 127 + v);
                    else if (m > 1)
                        picture[size_t(py) * 320 + size_t(px)] = uint8_t(kBase + m - 1);
                }
            }
        }
        x += gm.gmCellIncX;
    }
    SelectObject(dc, old);
    DeleteDC(dc);
    return picture;
}

// A layer viewport without a window composes into its back surface only.
TEST(PrintAreaLayer, FlushCopiesTheAreaIntoItsLayer)
{
    FCLayerViewport viewport(nullptr, 0, 0, 320, 100);
    // An image of another size than the area's is made anew.
    FCLayerSurface* layer
        = viewport.createLayer(7, 300, 40, 0, 0, 8, 8, 10, 30, 300, 40, 0, 0, -2, 16, -1, 0x80 /* 24-bit */);
    ASSERT_NE(layer, nullptr);
    viewport.showLayer(7, FCLayerViewport::kNoEffect, 16);
    LayeredArea shown(932, layer);
    FCPrintArea& printArea = shown.printArea;

    // Without the flag the layer is left alone.
    printArea.flags &= ~FCPrintArea::kThroughLayer;
    ASSERT_EQ(printArea.print("\x82\xA0\x82\xA2", nullptr, nullptr, nullptr, FCPrintArea::kPrintFlush), 0);
    EXPECT_EQ(layer->image.width(), 8);

    printArea.flags |= FCPrintArea::kThroughLayer;
    printArea.flushArea();
    ASSERT_EQ(layer->image.kind, UxLayerSurface::kTwentyFour);
    EXPECT_EQ(layer->image.width(), 300);
    EXPECT_EQ(layer->image.height(), 40);
    EXPECT_EQ(layer->imageRect, FCRect(2, 2, 302, 42));
    const std::vector<uint8_t> indices = shown.surfaceIndices();
    int32_t text = 0;
    for (int32_t y = 0; y < 40; ++y) {
        for (int32_t x = 0; x < 300; ++x) {
            const uint32_t want = shown.expected(indices, x, y);
            ASSERT_EQ(viewport.backSurface.pixel(10 + x, 30 + y), want) << x << "," << y;
            text += want != kFill;
        }
    }
    EXPECT_GT(text, 100);
    EXPECT_EQ(viewport.backSurface.pixel(9, 30), 0u);

    // An area far larger than its surface gives a picture of the surface.
    printArea.area = FCRect(-1000000, -1000000, 1000000, 1000000);
    printArea.flushArea();
    EXPECT_EQ(layer->image.width(), 320);
    EXPECT_EQ(layer->image.height(), 60);
    // A deleted layer is no longer the viewport's: nothing is made.
    viewport.deleteLayer(7, 0);
    printArea.area = FCRect(8, 4, 308, 44);
    printArea.flushArea();
    EXPECT_EQ(layer->image.kind, UxLayerSurface::kEmpty);
}

// Text of a Japanese (932) and a Western (1252) game shown through a layer
// of a real viewport window, whatever the system's code page (the test runs
// under both locales): the screen shows exactly the reference made from the
// glyph outlines.
TEST(PrintAreaScreen, TextOfEitherCodePageOnTheScreen)
{
    const struct {
        unsigned codePage;
        const char* text;
        std::wstring wide;
    } cases[] = {
        // 日本語のテキスト。
        { 932,
            "\x93\xFA\x96{\x8C\xEA\x82\xCC\x83"
            "e\x83L\x83X\x83g\x81\x42",
            L"\x65E5\x672C\x8A9E\x306E\x30C6\x30AD\x30B9\x30C8\x3002" },
        // "Grüße, café!": bytes that are lead bytes under 932.
        { 1252,
            "Gr\xFC\xDF"
            "e,\xA0"
            "caf\xE9!",
            L"Gr\xFC\xDF"
            L"e,\xA0"
            L"caf\xE9!" },
    };
    WNDCLASSW wc {};
    wc.lpfnWndProc = DefWindowProcW;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"LumivexPrintAreaScreen";
    RegisterClassW(&wc);
    HWND parent = CreateWindowExW(WS_EX_TOPMOST, wc.lpszClassName, L"", WS_POPUP | WS_VISIBLE, 420, 40, 320, 100,
        nullptr, nullptr, wc.hInstance, nullptr);
    ASSERT_NE(parent, nullptr);
    auto viewport = std::make_unique<FCLayerViewport>(parent, 0, 0, 320, 100);
    viewport->createAndShow(SW_SHOW);
    UpdateWindow(parent);
    pumpMessages();

    for (const auto& c : cases) {
        SCOPED_TRACE(c.codePage);
        FCLayerSurface* layer
            = viewport->createLayer(7, 300, 40, 0, 0, 300, 40, 10, 30, 300, 40, 0, 0, -2, 16, -1, 0x80);
        ASSERT_NE(layer, nullptr);
        viewport->showLayer(7, FCLayerViewport::kNoEffect, 16);
        LayeredArea shown(c.codePage, layer);
        ASSERT_EQ(shown.printArea.print(c.text, nullptr, nullptr, nullptr, FCPrintArea::kPrintFlush), 0);
        // The surface holds what the kernels make of the font's outlines.
        const std::vector<uint8_t> reference = referenceIndices(shown.printArea.hFont, c.wide, 8, 4);
        ASSERT_EQ(shown.surfaceIndices(), reference);
        pumpMessages();
        FCVSurface24 screen(320, 100);
        ASSERT_TRUE(screen.capture(viewport->handle, 1));
        int32_t text = 0, wrong = 0;
        for (int32_t y = 0; y < 40; ++y) {
            for (int32_t x = 0; x < 300; ++x) {
                const uint32_t want = shown.expected(reference, x, y);
                wrong += screen.pixel(10 + x, 30 + y) != want;
                text += want != kFill;
            }
        }
        EXPECT_EQ(wrong, 0);
        EXPECT_GT(text, 200);
        viewport->deleteLayer(7, 1);
    }
    SendMessageW(parent, WM_CLOSE, 0, 0);
    pumpMessages();
    viewport.reset();
}

// The voice plays on channel 0, from its first frame; the click that ends
// the wait stops it.
TEST(PrintAreaVoice, PlaysOnChannelZeroUntilTheClick)
{
    const std::wstring capture = soundCaptureFile();
    if (capture.empty())
        GTEST_SKIP() << "LUMIVEX_SOUND_CAPTURE is not set";
    DeleteFileW(capture.c_str());
    auto device = std::make_unique<FCWaveDevice>(910, 943, 944);
    ASSERT_TRUE(device->enabled);
    constexpr int32_t kFrames = 3 * 2048;
    soundtest::Bytes ramp, steady;
    for (int32_t i = 0; i < kFrames; ++i) {
        soundtest::put16(ramp, uint16_t(i + 1)); // every frame names itself
        soundtest::put16(ramp, uint16_t(-(i + 1)));
    }
    for (int32_t i = 0; i < 10 * 44100; ++i) { // ten seconds
        soundtest::put16(steady, 20000);
        soundtest::put16(steady, uint16_t(-20000));
    }
    const std::string rampFile = writeScratchFile("voice", "ramp.wav", soundtest::makeWave({}, ramp));
    const std::string steadyFile = writeScratchFile("voice", "steady.wav", soundtest::makeWave({}, steady));

    FCVSurface surface;
    surface.create(200, 60, 0);
    FCPrintArea printArea;
    printArea.surface = &surface;
    printArea.area = FCRect(0, 0, 200, 60);
    printArea.waveDevice = device.get();
    EXPECT_EQ(printArea.print("voice", nullptr, rampFile.c_str(), nullptr, 0), 0);
    EXPECT_TRUE(device->channels[0].flags & FCWaveChannel::kActive);
    for (int i = 0; i < 500 && device->active.count; ++i)
        Sleep(10);
    ASSERT_EQ(device->active.count, 0) << "the voice ran to its end";

    // The click comes 300 ms into the steady voice.
    FCChildWindow window(nullptr, 0, 0, 10, 10);
    printArea.window = &window;
    printArea.hitret.wait = [](FCHitretDataContainer*) -> int32_t {
        Sleep(300);
        return 1;
    };
    EXPECT_EQ(printArea.print("voice", nullptr, steadyFile.c_str(), nullptr, FCPrintArea::kPrintWait), 0);
    EXPECT_FALSE(device->channels[0].flags & FCWaveChannel::kActive);
    EXPECT_EQ(device->active.count, 0);
    // Without a device, or without a name, there is no voice.
    printArea.waveDevice = nullptr;
    printArea.print("voice", nullptr, rampFile.c_str(), nullptr, 0);
    printArea.waveDevice = device.get();
    printArea.print("voice", nullptr, "", nullptr, 0);
    EXPECT_EQ(device->active.count, 0);
    // What was mixed is played before the device closes: Wine plays it in
    // its own time, later under load, so wait (bounded) until the ramp and
    // a little of the steady voice after it have reached the capture.
    std::vector<int16_t> samples;
    size_t first = 0;
    for (int i = 0; i < 200; ++i) {
        Sleep(50);
        samples = readCapturedSamples(capture);
        first = 0;
        while (first < samples.size() && samples[first] == 0)
            ++first;
        if (first + 2 * kFrames + 2 * 4410 <= samples.size())
            break;
    }
    Sleep(300);
    device.reset();
    samples = readCapturedSamples(capture);
    ASSERT_LE(first + 2 * kFrames, samples.size());
    for (int32_t i = 0; i < kFrames; ++i) {
        ASSERT_EQ(samples[first + 2 * size_t(i)], i + 1) << i;
        ASSERT_EQ(samples[first + 2 * size_t(i) + 1], -(i + 1)) << i;
    }
    size_t steadyFrames = 0;
    for (size_t i = first + 2 * kFrames; i + 1 < samples.size(); i += 2)
        steadyFrames += samples[i] == 20000 && samples[i + 1] == -20000;
    EXPECT_GT(steadyFrames, 0u);
    EXPECT_LT(steadyFrames, size_t(2 * 44100)) << "stopped at the click, not after ten seconds";
}

// Without a voice the print runs the animation object: it is running while
// the player reads (the click wait), and stops at the click, or when a stop
// ends the wait.
TEST(PrintAreaAnimation, RunsUntilTheClick)
{
    FCLayerViewport viewport(nullptr, 0, 0, 64, 48);
    FCLayerSurface* layer = viewport.createLayer(0, 64, 48, 0, 0, 64, 48, 0, 0, 64, 48, 0, 0, -2, 16, 0, 0x80);
    ASSERT_NE(layer, nullptr);
    UxAnimationSurface strip;
    ASSERT_TRUE(strip.picture.make(UxLayerSurface::kTwentyFour, 16, 8, nullptr));
    strip.split(2);
    FCAnimationArea* animation = FCAnimationArea::attach(viewport, 0, 0, 0, 16, 16);
    ASSERT_NE(animation, nullptr);
    animation->setFrames(&strip);
    animation->addSequence("ab", false, 0, 0, false, true);

    FCVSurface surface(80, 40, 0);
    FCPrintArea printArea;
    printArea.surface = &surface;
    printArea.window = &viewport; // a window for the wait at the end
    printArea.area = FCRect(0, 0, 80, 40);
    printArea.home();
    static FCAnimationArea* watched;
    static bool runningInWait;
    watched = animation;
    runningInWait = false;
    printArea.hitret.wait = [](FCHitretDataContainer*) -> int32_t {
        runningInWait = watched->thread.running();
        return 0;
    };
    EXPECT_EQ(printArea.print("ab", nullptr, nullptr, animation, FCPrintArea::kPrintWait), 0);
    EXPECT_TRUE(runningInWait);
    EXPECT_FALSE(animation->thread.running());

    printArea.hitret.wait = [](FCHitretDataContainer*) -> int32_t {
        runningInWait = watched->thread.running();
        throw ExitScenarioException();
    };
    runningInWait = false;
    EXPECT_THROW(printArea.print("ab", nullptr, nullptr, animation, FCPrintArea::kPrintWait), ExitScenarioException);
    EXPECT_TRUE(runningInWait);
    EXPECT_FALSE(animation->thread.running());
    EXPECT_EQ(printArea.dcCount, 0);
    printArea.window = nullptr;
}

} // namespace
