#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "layer/LayerCompositing.h"
#include "layer/UxSpriteManager.h"
#include "surface/PixelBlend.h"

// One frame of 64 moving sprites over a 1280 x 720 layer: the sprites'
// moves, their dirty marking and the recomposition of the dirty area (the
// layer's image, then the sprites), against the blend kernels alone over
// the same rectangles and sprite pixels.

using namespace LayerCompositing;

namespace {

constexpr int32_t kWidth = 1280, kHeight = 720, kSprites = 64, kSide = 64;

struct Buffer {
    std::vector<uint8_t> pixels;
    std::vector<uint8_t> alpha;
    int32_t width, height;
    Buffer(int32_t w, int32_t h, uint32_t seed, bool withAlpha)
        : pixels(size_t(w) * h * 4)
        , alpha(withAlpha ? size_t(w) * h : 0)
        , width(w)
        , height(h)
    {
        std::mt19937 random(seed);
        for (uint8_t& byte : pixels)
            byte = uint8_t(random());
        // A round sprite: transparent corners, an opaque body, a soft rim.
        for (int32_t y = 0; y < h && withAlpha; ++y)
            for (int32_t x = 0; x < w; ++x) {
                const int32_t dx = 2 * x - w + 1, dy = 2 * y - h + 1, r2 = dx * dx + dy * dy, edge = w * w;
                alpha[size_t(y) * w + x] = r2 > edge ? 0 : r2 > edge * 3 / 4 ? uint8_t(random()) : 255;
            }
    }
    Plane plane() { return Plane { pixels.data(), width * 4, width, height }; }
    Plane alphaPlane() { return Plane { alpha.data(), width, width, height }; }
};

// The scene: the sprites spread over the picture in the nine planes, each
// moving 40 pixels along a curve; `frame` picks the moment.
struct Scene {
    Buffer back { kWidth, kHeight, 1, false };
    Buffer layer { kWidth, kHeight, 2, false };
    std::vector<Buffer> pictures;
    UxSpriteManager sprites;

    Scene()
    {
        for (int32_t i = 0; i < kSprites; ++i) {
            pictures.emplace_back(kSide, kSide, 100 + i, true);
            PictureDrawing::Picture picture {};
            picture.pixels = pictures.back().plane();
            picture.alpha = pictures.back().alphaPlane();
            const int32_t x = (i % 16) * 80, y = (i / 16) * 180;
            sprites.addSprite(i, i % 9 - 1, picture, x, y);
            sprites.moveSprite(i, x + 40, y + 40, 1000, i % 4, 0);
        }
        sprites.calc(0);
        sprites.draw(back.plane(), FCRect(0, 0, kWidth, kHeight), 0, 0);
    }

    LayerDraw layerDraw()
    {
        LayerDraw draw {};
        draw.image = layer.plane();
        draw.display = draw.source = FCRect(0, 0, kWidth, kHeight);
        draw.level = 16;
        draw.colourKey = kNoColourKey;
        return draw;
    }
};

struct Dirty {
    uint32_t flags = 0;
    FCRect clip { 0, 0, kWidth, kHeight };
    FCXList<FCRect> list;
    FCRect bounds;
    DirtyRects view() { return DirtyRects { flags, clip, list, bounds }; }
};

void BM_Sprites64_Frame_1280x720(benchmark::State& state)
{
    Scene scene;
    Dirty dirty;
    uint32_t now = 0;
    int64_t pixels = 0;
    for (auto _ : state) {
        now = (now + 20) % 1000;
        scene.sprites.calc(now);
        scene.sprites.markDirty(dirty.view(), 0, 0);
        const LayerDraw draw = scene.layerDraw();
        auto* node = dirty.list.head();
        for (int32_t r = 0; r < dirty.list.count; ++r, node = node->next) {
            drawLayer(scene.back.plane(), *node->item, draw);
            scene.sprites.draw(scene.back.plane(), *node->item, 0, 0);
            pixels += int64_t(node->item->width()) * node->item->height();
        }
        clearDirty(dirty.view());
        benchmark::DoNotOptimize(scene.back.pixels.data());
    }
    state.counters["dirty_pixels"] = benchmark::Counter(double(pixels) / double(state.iterations()));
}
BENCHMARK(BM_Sprites64_Frame_1280x720)->Unit(benchmark::kMicrosecond);

// The frame's moves and dirty marking alone, without drawing.
void BM_Sprites64_MovesAndMarking(benchmark::State& state)
{
    Scene scene;
    Dirty dirty;
    uint32_t now = 0;
    for (auto _ : state) {
        now = (now + 20) % 1000;
        scene.sprites.calc(now);
        scene.sprites.markDirty(dirty.view(), 0, 0);
        benchmark::DoNotOptimize(dirty.list.count);
        clearDirty(dirty.view());
    }
}
BENCHMARK(BM_Sprites64_MovesAndMarking)->Unit(benchmark::kMicrosecond);

// The same rectangles (taken once, outside the loop) and the same sprite
// pixels straight through the kernels.
void BM_Sprites64_Frame_KernelsAlone_1280x720(benchmark::State& state)
{
    Scene scene;
    // The rectangles and sprite places of each of the 50 moments the frame
    // benchmark cycles through.
    std::vector<std::vector<FCRect>> rects(50);
    std::vector<std::vector<FCRect>> places(50);
    for (uint32_t k = 0; k < 50; ++k) {
        Dirty dirty;
        scene.sprites.calc((k + 1) * 20 % 1000);
        scene.sprites.markDirty(dirty.view(), 0, 0);
        auto* node = dirty.list.head();
        for (int32_t r = 0; r < dirty.list.count; ++r, node = node->next)
            rects[k].push_back(*node->item);
        for (auto& entry : scene.sprites.sprites) {
            places[k].push_back(entry.second->area.destination);
            entry.second->area.lastDrawnDestination = entry.second->area.destination;
        }
    }
    uint32_t k = 0;
    for (auto _ : state) {
        for (const FCRect& rect : rects[k])
            PixelBlend::blendMask(scene.back.plane().at(rect.left, rect.top, 4), kWidth * 4,
                scene.layer.plane().at(rect.left, rect.top, 4), kWidth * 4, nullptr, 0, nullptr, 0, rect.width(),
                rect.height(), 16);
        for (int32_t i = 0; i < kSprites; ++i) {
            const FCRect to = intersection(places[k][size_t(i)], FCRect(0, 0, kWidth, kHeight));
            if (isEmpty(to))
                continue;
            const int32_t sx = to.left - places[k][size_t(i)].left, sy = to.top - places[k][size_t(i)].top;
            Buffer& picture = scene.pictures[size_t(i)];
            PixelBlend::blendAlpha(scene.back.plane().at(to.left, to.top, 4), kWidth * 4, picture.plane().at(sx, sy, 4),
                kSide * 4, picture.alphaPlane().at(sx, sy, 1), kSide, to.width(), to.height(), 255);
        }
        k = (k + 1) % 50;
        benchmark::DoNotOptimize(scene.back.pixels.data());
    }
}
BENCHMARK(BM_Sprites64_Frame_KernelsAlone_1280x720)->Unit(benchmark::kMicrosecond);

} // namespace
