#include <benchmark/benchmark.h>

#include <windows.h>

#include <d3d9.h>

#include "layer/FCD3DPresenter.h"
#include "surface/FCVSurface24.h"

// A full 1280 x 720 picture presented into a 1920 x 1080 window by
// Direct3D: the texture filter and each compiled effect. Each iteration
// copies the whole picture into the texture, draws and presents.

namespace {

constexpr int32_t kWidth = 1280, kHeight = 720;
constexpr int32_t kWindowWidth = 1920, kWindowHeight = 1080;

LRESULT CALLBACK plainProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProcW(window, message, wParam, lParam);
}

HWND benchmarkWindow()
{
    static HWND window = [] {
        WNDCLASSW c {};
        c.lpfnWndProc = plainProc;
        c.hInstance = GetModuleHandleW(nullptr);
        c.lpszClassName = L"D3DPresenterBenchmark";
        RegisterClassW(&c);
        return CreateWindowExW(0, L"D3DPresenterBenchmark", L"bench", WS_POPUP | WS_VISIBLE, 0, 0, kWindowWidth,
            kWindowHeight, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    }();
    return window;
}

// resource 0: the texture filter (bilinear); otherwise that effect.
void present(benchmark::State& state, int32_t resource)
{
    FCVSurface24 picture(kWidth, kHeight);
    for (int32_t y = 0; y < kHeight; ++y)
        for (int32_t x = 0; x < kWidth; ++x) {
            uint8_t* p = picture.pixelAt(x, y);
            p[0] = static_cast<uint8_t>(x ^ y);
            p[1] = static_cast<uint8_t>(x * 255 / kWidth);
            p[2] = static_cast<uint8_t>(y * 255 / kHeight);
        }
    FCD3DPresenter presenter;
    HWND window = benchmarkWindow();
    const int32_t monitor = presenter.monitors.primary;
    const bool ready = resource == 0 ? presenter.setUpTextureFilter(window, monitor, kWidth, kHeight)
                                     : presenter.setUpEffect(window, monitor, resource, kWidth, kHeight);
    if (!ready) {
        state.SkipWithError("no Direct3D device or effect");
        return;
    }
    presenter.setFilters(D3DTEXF_LINEAR, D3DTEXF_LINEAR);
    const FCRect all(0, 0, kWidth, kHeight);
    // The first frame compiles the device's shaders: not part of a present.
    presenter.present(picture, all);
    for (auto _ : state) {
        if (!presenter.present(picture, all)) {
            state.SkipWithError("present failed");
            break;
        }
    }
    // The last frame read back: the drawing is finished, not just queued.
    FCVSurface24 shot(kWindowWidth, kWindowHeight);
    presenter.readBack(shot);
    state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}

void BM_D3DPresentTextureFilter(benchmark::State& state)
{
    present(state, 0);
}
void BM_D3DPresentLanczos3Effect(benchmark::State& state)
{
    present(state, 2000);
}
void BM_D3DPresentBicubicEffect(benchmark::State& state)
{
    present(state, 2001);
}
void BM_D3DPresentBilinearEffect(benchmark::State& state)
{
    present(state, 2002);
}

BENCHMARK(BM_D3DPresentTextureFilter)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);
BENCHMARK(BM_D3DPresentLanczos3Effect)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);
BENCHMARK(BM_D3DPresentBicubicEffect)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);
BENCHMARK(BM_D3DPresentBilinearEffect)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);

} // namespace
