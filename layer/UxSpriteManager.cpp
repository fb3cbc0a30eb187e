/*
 * Keeps a layer's sprites, each with its own packed copy of a picture, in a map by key, plus a
 * drawing-order list that is rebuilt by plane after every add, remove or clear. moveSprite records
 * a sprite's start and end rectangles and the clock value when the move began. calc advances every
 * sprite's area by the time elapsed since its own move began. draw paints sprites in plane order
 * inside the clip and records where each one was drawn. dirtyArea joins that recorded place with
 * the current one, so planeArea, extent and markDirty cover both where a sprite was and where it
 * is now.
 */
#include "layer/UxSpriteManager.h"

#include <algorithm>
#include <cstring>

using namespace LayerCompositing;

namespace {

// An empty rectangle comes back as a default one instead of being shifted by the layer position.
FCRect shifted(const FCRect& rect, int32_t dx, int32_t dy)
{
    if (isEmpty(rect))
        return FCRect();
    return shiftedRect(rect, dx, dy);
}

} // namespace

UxLayerAttachment::~UxLayerAttachment() = default;

// The sprite owns its pixels: 4 bytes a pixel, and one alpha byte a pixel only when the source has
// an alpha plane. A 3×2 picture takes 24 pixel bytes and 6 alpha bytes.
UxSprite::UxSprite(int32_t spriteKey, int32_t spritePlane, const PictureDrawing::Picture& source)
    : key(spriteKey)
    , plane(spritePlane)
    , width(source.pixels.width)
    , height(source.pixels.height)
    , pixels(size_t(width) * height * 4)
    , alpha(source.alpha.top ? size_t(width) * height : 0)
    , moveStart(0)
    , shown(1)
{
    for (int32_t y = 0; y < height; ++y) {
        // Copied row by row through at(), so the copy is packed at width*4 bytes a row whatever
        // the source's row layout.
        std::memcpy(&pixels[size_t(y) * width * 4], source.pixels.at(0, y, 4), size_t(width) * 4);
        if (!alpha.empty())
            std::memcpy(&alpha[size_t(y) * width], source.alpha.at(0, y, 1), size_t(width));
    }
    level.setConstant(kMaxLevel);
}

UxSprite::~UxSprite() = default;

PictureDrawing::Picture UxSprite::picture() const
{
    PictureDrawing::Picture result {};
    // The result points into this sprite's vectors without copying them, so it is usable only
    // while the sprite lives.
    result.pixels = Plane { const_cast<uint8_t*>(pixels.data()), width * 4, width, height };
    if (!alpha.empty())
        result.alpha = Plane { const_cast<uint8_t*>(alpha.data()), width, width, height };
    return result;
}

FCRect UxSprite::dirtyArea() const
{
    return unite(area.destination, area.lastDrawnDestination);
}

UxSpriteManager::~UxSpriteManager()
{
    clear();
}

UxSprite* UxSpriteManager::addSprite(
    int32_t key, int32_t plane, const PictureDrawing::Picture& picture, int32_t x, int32_t y)
{
    const int32_t w = picture.pixels.width, h = picture.pixels.height;
    // A refused picture returns null and leaves any sprite already under this key untouched.
    if (plane < kFirstPlane || plane > kLastPlane || !picture.pixels.top || picture.colourTable || w < 1 || h < 1
        || w > kMaxSide || h > kMaxSide)
        return nullptr;
    auto* made = new UxSprite(key, plane, picture);
    made->area.setUp(x, y, 0, 0, w, h, x, y, w, h);
    auto found = sprites.find(key);
    if (found != sprites.end()) {
        // The old picture's place still needs redrawing.
        made->area.lastDrawnDestination = found->second->dirtyArea();
        // Any UxSprite* obtained earlier for this key is deleted here.
        delete found->second;
        found->second = made;
    } else {
        sprites.emplace(key, made);
    }
    rebuildOrder();
    return made;
}

UxSprite* UxSpriteManager::sprite(int32_t key) const
{
    auto found = sprites.find(key);
    return found == sprites.end() ? nullptr : found->second;
}

void UxSpriteManager::removeSprite(int32_t key)
{
    auto found = sprites.find(key);
    if (found == sprites.end())
        return;
    delete found->second;
    sprites.erase(found);
    rebuildOrder();
}

void UxSpriteManager::clear()
{
    for (auto& entry : sprites)
        delete entry.second;
    sprites.clear();
    moves.clear();
    rebuildOrder();
}

// One pass over the map for each plane from -1 to 7; within a plane the map's key order holds. For
// keys 5 and 1 in plane 2 and key 9 in plane -1, the order is 9, 1, 5.
void UxSpriteManager::rebuildOrder()
{
    order.clear();
    for (int32_t plane = kFirstPlane; plane <= kLastPlane; ++plane) {
        for (auto& entry : sprites) {
            if (entry.second->plane == plane)
                order.push_back(entry.second);
        }
    }
    count = int32_t(sprites.size());
}

void UxSpriteManager::moveSprite(int32_t key, int32_t x, int32_t y, uint32_t duration, int32_t curve, uint32_t now)
{
    UxSprite* moved = sprite(key);
    if (!moved)
        return;
    UxAreaData& area = moved->area;
    area.destinationStart = area.destination;
    // The end rectangle keeps the sprite's current size; its far edges are computed with
    // addClamped.
    area.destinationEnd
        = FCRect(x, y, addClamped(x, area.destination.width()), addClamped(y, area.destination.height()));
    area.duration = duration;
    area.curve = curve;
    moved->moveStart = now;
    area.calc(0, -1);
    // Only a record of the request; the move itself lives in the sprite's area.
    moves.addTail(UxSpriteParams { key, x, y, duration, curve });
}

void UxSpriteManager::calc(uint32_t now)
{
    bool moving = false;
    for (auto& entry : sprites) {
        UxAreaData& area = entry.second->area;
        // Unsigned subtraction stays right when the clock wraps: a start of 0xFFFFFF00 and a now
        // of 0x100 give 0x200.
        const uint32_t elapsed = now - entry.second->moveStart;
        area.calc(elapsed, -1);
        moving = moving || elapsed < area.duration;
    }
    // The queue is emptied only once no sprite's elapsed time is still below its move's duration.
    if (!moving)
        moves.clear();
}

FCRect UxSpriteManager::planeArea(int32_t plane, int32_t layerX, int32_t layerY) const
{
    FCRect area;
    for (const UxSprite* sprite : order) {
        if (sprite->plane == plane)
            area = unite(area, sprite->dirtyArea());
    }
    return shifted(area, layerX, layerY);
}

void UxSpriteManager::draw(const Plane& destination, const FCRect& clip, int32_t layerX, int32_t layerY)
{
    for (UxSprite* drawn : order) {
        if (drawn->shown) {
            const FCRect to = shifted(drawn->area.destination, layerX, layerY);
            if (overlaps(to, clip))
                PictureDrawing::drawPicture(
                    destination, clip, drawn->picture(), drawn->area.source, to, drawn->level.current);
        }
        // Recorded for every sprite, even one outside the clip; a hidden sprite records an empty
        // place, so its next dirty area is its current place only.
        drawn->area.lastDrawnDestination = drawn->shown ? drawn->area.destination : FCRect();
        drawn->area.lastDrawnSource = drawn->area.source;
    }
}

FCRect UxSpriteManager::extent(int32_t layerX, int32_t layerY) const
{
    FCRect area;
    for (int32_t plane = kFirstPlane; plane <= kLastPlane; ++plane)
        area = unite(area, planeArea(plane, layerX, layerY));
    return area;
}

void UxSpriteManager::markDirty(DirtyRects set, int32_t layerX, int32_t layerY) const
{
    // Each plane adds its own rectangle, and a plane with no sprites adds nothing.
    for (int32_t plane = kFirstPlane; plane <= kLastPlane; ++plane) {
        const FCRect area = planeArea(plane, layerX, layerY);
        if (!isEmpty(area))
            addDirty(set, area);
    }
}
