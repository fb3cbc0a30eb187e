#pragma once

// The picture a layer viewport should show, worked out one pixel at a time
// from the drawing rules alone (no call into the product's kernels): the
// blend of one pixel at a level through alpha and mask, and a whole scene of
// layers over a background. Pixels are blue, green, red, fourth byte.

#include <algorithm>
#include <cstdint>
#include <functional>
#include <set>
#include <vector>

namespace Reference {

inline int opacityOf(int level)
{
    level = std::clamp(level, 0, 16);
    return level == 16 ? 255 : level * 16;
}

// One source pixel over one destination pixel at a level; alpha and mask
// are -1 when absent (alpha on the 0..255 scale).
inline void blendPixel(uint8_t d[4], const uint8_t s[4], int alpha, int mask, int level)
{
    const int L = std::clamp(level, 0, 16), o = opacityOf(L);
    auto weigh = [&](int k) {
        for (int c = 0; c < 3; ++c)
            d[c] = uint8_t(((s[c] - d[c]) * k + d[c] * 256) >> 8);
        d[3] = 0;
    };
    if (L == 0)
        return;
    if (alpha < 0 && mask < 0) {
        for (int c = 0; c < 4; ++c)
            d[c] = L == 16 ? s[c] : uint8_t((d[c] * (16 - L) + s[c] * L) >> 4);
        return;
    }
    if (alpha >= 0 && mask >= 0) {
        if (mask == 0)
            return;
        const int k = ((mask + 1) * (std::min(o, 255) + 1) * alpha) >> 16;
        if (k >= 1)
            weigh(k);
        return;
    }
    int a = alpha >= 0 ? alpha : mask;
    if (o < 255)
        a = (a * (o + 1)) >> 8;
    if (a > 0)
        weigh(a + 1);
}

// A layer of a scene, at viewport coordinates.
struct Layer {
    int number = 0;
    int priority = 0;
    bool shown = true;
    int level = 16;
    int left = 0, top = 0, width = 0, height = 0; // display rectangle
    int sourceX = 0, sourceY = 0;
    int imageWidth = 0, imageHeight = 0;
    // 24-bit: colour 0x00BBGGRR at an image pixel; 8-bit: the index.
    std::function<uint32_t(int, int)> pixel;
    // Null: no alpha plane. 0..255 for 24-bit images, 0..16 for 8-bit ones.
    std::function<int(int, int)> alpha;
    // 8-bit images: the table colour of an index (0x00BBGGRR, fourth byte
    // in the top byte); null for 24-bit images.
    std::function<uint32_t(int)> table;
    int key = -2;
    // Null: no mask; else the mask byte at viewport coordinates (-1 where
    // the mask ends: nothing is drawn there).
    std::function<int(int, int)> mask;
    std::vector<int> drawLinks; // layers drawn right after this one
};

struct Scene {
    int width = 0, height = 0;
    // Null: black.
    std::function<uint32_t(int, int)> background;
    std::vector<Layer> layers; // any order; drawn by priority
};

inline void bytesOf(uint32_t colour, uint8_t out[4])
{
    out[0] = uint8_t(colour >> 16);
    out[1] = uint8_t(colour >> 8);
    out[2] = uint8_t(colour);
    out[3] = uint8_t(colour >> 24);
}

// Draws one layer's pixel at viewport (x, y) into d.
inline void drawLayerPixel(const Layer& layer, int x, int y, uint8_t d[4])
{
    if (!layer.shown || layer.level <= 0)
        return;
    if (x < layer.left || y < layer.top || x >= layer.left + layer.width || y >= layer.top + layer.height)
        return;
    const int ix = layer.sourceX + x - layer.left, iy = layer.sourceY + y - layer.top;
    if (ix < 0 || iy < 0 || ix >= layer.imageWidth || iy >= layer.imageHeight)
        return;
    const uint32_t value = layer.pixel(ix, iy);
    if (layer.key != -2 && value == uint32_t(layer.key))
        return;
    int mask = -1;
    if (layer.mask) {
        mask = layer.mask(x, y);
        if (mask < 0)
            return;
    }
    int alpha = -1;
    if (layer.alpha) {
        alpha = layer.alpha(ix, iy);
        if (layer.table)
            alpha = opacityOf(std::min(alpha, 16));
    }
    uint8_t s[4];
    bytesOf(layer.table ? layer.table(int(value)) : value, s);
    if (!layer.table)
        s[3] = 0;
    blendPixel(d, s, alpha, mask, layer.level);
}

// The whole picture, colours 0x00BBGGRR row by row. Layers from the
// topmost shown, opaque, unkeyed, unmasked one covering the viewport (by
// number) upwards are drawn in priority order; a shown layer is followed at
// once by the layers it draw-links (depth first, each layer drawn once).
inline std::vector<uint32_t> compose(const Scene& scene)
{
    std::vector<const Layer*> order;
    for (const Layer& layer : scene.layers)
        order.push_back(&layer);
    std::stable_sort(
        order.begin(), order.end(), [](const Layer* a, const Layer* b) { return a->priority < b->priority; });
    int base = -1;
    for (auto it = order.rbegin(); it != order.rend(); ++it) {
        const Layer& l = **it;
        if (l.shown && l.level == 16 && l.key == -2 && !l.alpha && !l.mask && l.left <= 0 && l.top <= 0
            && l.left + l.width >= scene.width && l.top + l.height >= scene.height) {
            base = l.number;
            break;
        }
    }
    auto find = [&](int number) -> const Layer* {
        for (const Layer& l : scene.layers)
            if (l.number == number)
                return &l;
        return nullptr;
    };
    std::vector<const Layer*> drawOrder;
    std::set<int> taken;
    std::function<void(const Layer&)> take = [&](const Layer& l) {
        if (!taken.insert(l.number).second)
            return;
        drawOrder.push_back(&l);
        if (!l.shown)
            return;
        for (int n : l.drawLinks)
            if (const Layer* linked = find(n))
                take(*linked);
    };
    for (const Layer* l : order)
        if (l->number >= base)
            take(*l);
    std::vector<uint32_t> picture(size_t(scene.width) * scene.height);
    for (int y = 0; y < scene.height; ++y)
        for (int x = 0; x < scene.width; ++x) {
            uint8_t d[4] = { 0, 0, 0, 0 };
            if (base == -1 && scene.background)
                bytesOf(scene.background(x, y), d);
            for (const Layer* l : drawOrder)
                drawLayerPixel(*l, x, y, d);
            picture[size_t(y) * scene.width + x] = uint32_t(d[2]) | uint32_t(d[1]) << 8 | uint32_t(d[0]) << 16;
        }
    return picture;
}

} // namespace Reference
