/*
 * Times each way of scaling one shared 1280 x 720 source picture into a 1920 x 1080 frame, plus a
 * single mapped dirty piece. picture() builds the source once, and every benchmark reads it. Each
 * benchmark builds its output buffers before its timed loop, so allocation and the pattern fill
 * are not measured. The full-frame cases report output pixels per second.
 */
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "layer/DisplayMode.h"
#include "surface/Resample.h"

#ifdef _WIN32
#include <windows.h>
#endif

// Presenting the game's picture scaled: a whole 1280 x 720 picture into a
// 1920 x 1080 window by each software method, and one 64 x 64 dirty update
// mapped and scaled alone against the whole-frame present.

namespace {

constexpr int32_t kWidth = 1280, kHeight = 720, kOutWidth = 1920, kOutHeight = 1080;

// Four bytes per pixel, with rows packed back to back so the stride is width * 4. The fixed seed
// gives the same pattern on every run.
struct Pixels {
    std::vector<uint8_t> bytes;
    int32_t width, height;
    Pixels(int32_t w, int32_t h, uint32_t seed)
        : bytes(size_t(w) * h * 4)
        , width(w)
        , height(h)
    {
        std::mt19937 random(seed);
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x) {
                uint8_t* p = at(x, y);
                // A ramp in x with 0..31 of noise added; the uint8_t cast wraps values past 255.
                p[0] = uint8_t(x + (random() & 31));
                p[1] = uint8_t(y * 3);
                p[2] = uint8_t((x ^ y) + (random() & 7));
                p[3] = 0;
            }
    }
    // There is no bounds check: pixel (2, 1) in a 1280-wide image starts at byte (1 * 1280 + 2) *
    // 4 = 5128.
    uint8_t* at(int32_t x, int32_t y) { return &bytes[(size_t(y) * width + x) * 4]; }
    ptrdiff_t stride() const { return ptrdiff_t(width) * 4; }
};

Pixels& picture()
{
    // The function-local static is built on the first call and then shared by every benchmark.
    static Pixels p(kWidth, kHeight, 1);
    return p;
}

void setPixels(benchmark::State& state, int64_t pixels)
{
    // Called after the timing loop, when iterations() holds the final count.
    state.SetItemsProcessed(state.iterations() * pixels);
}

void BM_PresentFullQuality(benchmark::State& state)
{
    Pixels out(kOutWidth, kOutHeight, 2);
    for (auto _ : state) {
        Resample::resample(
            out.at(0, 0), out.stride(), kOutWidth, kOutHeight, picture().at(0, 0), picture().stride(), kWidth, kHeight);
        // Keeps the compiler from dropping the scaling, whose output is otherwise never read.
        benchmark::DoNotOptimize(out.bytes.data());
    }
    setPixels(state, int64_t(kOutWidth) * kOutHeight);
}
BENCHMARK(BM_PresentFullQuality)->Unit(benchmark::kMillisecond);

void BM_PresentFullBalance(benchmark::State& state)
{
    Pixels out(kOutWidth, kOutHeight, 2);
    for (auto _ : state) {
        Resample::fallbackScale(
            out.at(0, 0), out.stride(), kOutWidth, kOutHeight, picture().at(0, 0), picture().stride(), kWidth, kHeight);
        benchmark::DoNotOptimize(out.bytes.data());
    }
    setPixels(state, int64_t(kOutWidth) * kOutHeight);
}
BENCHMARK(BM_PresentFullBalance)->Unit(benchmark::kMillisecond);

#ifdef _WIN32
// Speed is the system's own stretch; here between two bitmaps in memory.
void BM_PresentFullSpeedStretchBlt(benchmark::State& state)
{
    BITMAPINFO info {};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = kOutWidth;
    // A negative height makes the DIB top-down, the same row order as Pixels, so the memcpy below
    // copies the picture unchanged.
    info.bmiHeader.biHeight = -kOutHeight;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    HDC to = CreateCompatibleDC(nullptr);
    void* bits = nullptr;
    HBITMAP target = CreateDIBSection(to, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ oldTarget = SelectObject(to, target);
    BITMAPINFO fromInfo = info;
    fromInfo.bmiHeader.biWidth = kWidth;
    fromInfo.bmiHeader.biHeight = -kHeight;
    HDC from = CreateCompatibleDC(nullptr);
    void* sourceBits = nullptr;
    HBITMAP source = CreateDIBSection(from, &fromInfo, DIB_RGB_COLORS, &sourceBits, nullptr, 0);
    memcpy(sourceBits, picture().bytes.data(), picture().bytes.size());
    HGDIOBJ oldSource = SelectObject(from, source);
    // COLORONCOLOR drops or repeats whole rows and columns instead of blending them.
    SetStretchBltMode(to, COLORONCOLOR);
    for (auto _ : state) {
        StretchBlt(to, 0, 0, kOutWidth, kOutHeight, from, 0, 0, kWidth, kHeight, SRCCOPY);
        // Makes GDI finish its batched work inside the timed iteration.
        GdiFlush();
    }
    // The original objects go back into each DC before the bitmaps are deleted.
    SelectObject(from, oldSource);
    SelectObject(to, oldTarget);
    DeleteObject(source);
    DeleteObject(target);
    DeleteDC(from);
    DeleteDC(to);
    setPixels(state, int64_t(kOutWidth) * kOutHeight);
}
BENCHMARK(BM_PresentFullSpeedStretchBlt)->Unit(benchmark::kMillisecond);
#endif

// The nearest-neighbour kernel: what speed's stretch does, in software.
void BM_PresentFullNearest(benchmark::State& state)
{
    Pixels out(kOutWidth, kOutHeight, 2);
    for (auto _ : state) {
        Resample::nearestScale(
            out.at(0, 0), out.stride(), kOutWidth, kOutHeight, picture().at(0, 0), picture().stride(), kWidth, kHeight);
        benchmark::DoNotOptimize(out.bytes.data());
    }
    setPixels(state, int64_t(kOutWidth) * kOutHeight);
}
BENCHMARK(BM_PresentFullNearest)->Unit(benchmark::kMillisecond);

// One 64 x 64 update at 1.5x: mapped (widened, aligned) and only that piece
// scaled, by quality (arg 0) or balance (arg 1).
void BM_PresentDirty64(benchmark::State& state)
{
    Pixels out(kOutWidth, kOutHeight, 2);
    // The balance path writes into this separate buffer at its origin. The quality path writes
    // straight into out at the mapped destination.
    Pixels piece(kOutWidth, kOutHeight, 3);
    const bool balance = state.range(0) == 1;
    for (auto _ : state) {
        // The mapping runs inside the loop, so its cost is counted with the scaling. The 64 x 64
        // rect is from (601, 303) to (665, 367).
        const MappedRect m = mapDirtyRect(FCRect(601, 303, 665, 367), kWidth, kHeight, kOutWidth, kOutHeight, 4, false);
        const FCRect& s = m.source;
        const FCRect& d = m.destination;
        if (balance)
            Resample::fallbackScale(piece.at(0, 0), piece.stride(), d.width(), d.height(), picture().at(s.left, s.top),
                picture().stride(), s.width(), s.height());
        else
            Resample::resample(out.at(d.left, d.top), out.stride(), d.width(), d.height(), picture().at(s.left, s.top),
                picture().stride(), s.width(), s.height());
        benchmark::DoNotOptimize(out.bytes.data());
        benchmark::DoNotOptimize(piece.bytes.data());
    }
}
// Arg 0 measures quality and Arg 1 measures balance. No item count is set here, so only the time
// per iteration is reported.
BENCHMARK(BM_PresentDirty64)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

} // namespace
