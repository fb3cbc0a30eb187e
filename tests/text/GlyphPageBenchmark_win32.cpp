#include <benchmark/benchmark.h>

#include <windows.h>

#include <string>
#include <vector>

#include "foundation/TextCodePage.h"
#include "surface/FCVSurface.h"
#include "text/FCFont.h"
#include "text/GlyphRenderer_win32.h"
#include "text/PrintLayout.h"

// A full page of Japanese text, 40 characters by 12 lines in the default
// 16-pixel face, into an 8-bit surface: laid out (measured through the
// font) and drawn through the anti-aliased glyph path, the same through
// the print path's plain GDI drawing, and beside them plain GDI drawing of
// the page's twelve lines with TextOutW alone.

namespace {

constexpr int32_t kColumns = 40, kLines = 12, kPitch = 20;

// The page as the game holds it (Shift-JIS), and its lines as wide text.
struct Page {
    Page()
    {
        // 夕暮れの空に一番星が光り、町の通りに灯がともる。 (24 characters)
        const std::wstring unit = L"\x5915\x66AE\x308C\x306E\x7A7A\x306B\x4E00\x756A\x661F\x304C\x5149\x308A\x3001"
                                  L"\x753A\x306E\x901A\x308A\x306B\x706F\x304C\x3068\x3082\x308B\x3002";
        std::wstring all;
        while (all.size() < size_t(kColumns * kLines))
            all += unit;
        all.resize(size_t(kColumns * kLines));
        for (int32_t i = 0; i < kLines; ++i)
            lines.push_back(all.substr(size_t(i * kColumns), size_t(kColumns)));
        const int bytes = WideCharToMultiByte(932, 0, all.c_str(), int(all.size()), nullptr, 0, nullptr, nullptr);
        text.resize(size_t(bytes));
        WideCharToMultiByte(932, 0, all.c_str(), int(all.size()), text.data(), bytes, nullptr, nullptr);
    }
    std::string text;
    std::vector<std::wstring> lines;
};

// An 8-bit surface with the print area's default font selected.
struct Canvas {
    Canvas()
    {
        setTextCodePage(932);
        surface.create(kColumns * 16 + 8, kLines * kPitch + 8, 0);
        dc = static_cast<HDC>(surface.getDC());
        font.setHeight(16);
        font.description.lfWeight = 400;
        font.description.lfCharSet = SHIFTJIS_CHARSET;
        font.description.lfPitchAndFamily = 1;
        font.description.lfQuality = 2;
        font.setFaceName(kDefaultFaceName);
        oldFont = SelectObject(dc, font.create());
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, RGB(255, 255, 255));
    }
    ~Canvas()
    {
        SelectObject(dc, oldFont);
        surface.releaseDC();
    }
    FCVSurface surface;
    FCFont font;
    HDC dc = nullptr;
    HGDIOBJ oldFont = nullptr;
};

// The print area's work without its window: measure, break, draw.
class PageTarget final : public PrintLayoutTarget {
public:
    PageTarget(Canvas& canvas, bool palette)
        : glyphs { canvas.dc, &canvas.surface, palette, false, 16, nullptr }
    {
    }
    int32_t fitBytes(const char* text, int32_t length, int32_t maxWidth) override
    {
        return measureFit(glyphs.dc, text, length, maxWidth);
    }
    int32_t textWidth(const char* text, int32_t length) override { return measureWidth(glyphs.dc, text, length); }
    void drawPiece(int32_t x, int32_t y, const char* text, int32_t length, bool) override
    {
        drawGlyphs(glyphs, x, y, text, length);
        pieces++;
    }
    void areaFull() override { }
    void warnStartOutside(const char*) override { }
    void debugNotice(const char*) override { }
    GlyphTarget glyphs;
    int32_t pieces = 0;
};

void printPage(benchmark::State& state, bool palette)
{
    Canvas canvas;
    const Page page;
    PageTarget target(canvas, palette);
    for (auto _ : state) {
        PrintLayoutState layoutState;
        layoutState.area = FCRect(0, 0, kColumns * 16, kLines * kPitch);
        layoutState.linePitch = kPitch;
        layoutState.kinsoku = "\x81\x42\x81\x41"; // 。、
        layoutState.paletteMode = palette;
        PrintLayout layout(layoutState, target);
        layout.home();
        benchmark::DoNotOptimize(layout.layout(page.text.c_str(), int32_t(page.text.size())));
        GdiFlush();
    }
    state.counters["pieces"] = double(target.pieces) / double(state.iterations());
    state.SetItemsProcessed(state.iterations() * kColumns * kLines);
}

void BM_PageThroughGlyphPath(benchmark::State& state)
{
    printPage(state, true);
}
BENCHMARK(BM_PageThroughGlyphPath)->Unit(benchmark::kMicrosecond);

void BM_PageThroughPrintPathGdi(benchmark::State& state)
{
    printPage(state, false);
}
BENCHMARK(BM_PageThroughPrintPathGdi)->Unit(benchmark::kMicrosecond);

// The yardstick: the twelve lines, already broken, drawn by GDI.
void BM_PagePlainGdi(benchmark::State& state)
{
    Canvas canvas;
    const Page page;
    for (auto _ : state) {
        for (int32_t i = 0; i < kLines; ++i)
            TextOutW(canvas.dc, 0, i * kPitch, page.lines[size_t(i)].c_str(), kColumns);
        GdiFlush();
    }
    state.SetItemsProcessed(state.iterations() * kColumns * kLines);
}
BENCHMARK(BM_PagePlainGdi)->Unit(benchmark::kMicrosecond);

// One line of 100,000 characters measured through the font, broken into
// pages of the same area (waits not counted): the cost grows with the text,
// not with the square of the line's length.
void BM_LongLineThroughPrintPathGdi(benchmark::State& state)
{
    Canvas canvas;
    const std::string line(size_t(state.range(0)), 'W');
    PageTarget target(canvas, false);
    for (auto _ : state) {
        PrintLayoutState layoutState;
        layoutState.area = FCRect(0, 0, kColumns * 16, kLines * kPitch);
        layoutState.linePitch = kPitch;
        PrintLayout layout(layoutState, target);
        layout.home();
        benchmark::DoNotOptimize(layout.layout(line.c_str(), int32_t(line.size())));
        GdiFlush();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_LongLineThroughPrintPathGdi)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

} // namespace
