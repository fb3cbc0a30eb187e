#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "foundation/FCGeometry.h"
#include "foundation/FCNList.h"
#include "foundation/LumivexApi.h"
#include "layer/LayerCompositing.h"
#include "layer/PictureDrawing.h"
#include "layer/UxCalcData.h"

// Something hanging on a layer that draws after the layer's image and its
// overlays: a sprite set, or an animation object. Positions are relative to
// the layer's display position (layerX, layerY).
class LUMIVEX_API UxLayerAttachment {
public:
    virtual ~UxLayerAttachment();
    // Advances moves to `now` (milliseconds on any steady clock).
    virtual void calc(uint32_t now) = 0;
    virtual void draw(const LayerCompositing::Plane& destination, const FCRect& clip, int32_t layerX, int32_t layerY)
        = 0;
    // Where it shows now and where it showed when last drawn.
    virtual FCRect extent(int32_t layerX, int32_t layerY) const = 0;
    // Adds what must be redrawn to the dirty set.
    virtual void markDirty(LayerCompositing::DirtyRects set, int32_t layerX, int32_t layerY) const = 0;
};

// One sprite: its own copy of a picture, shown at a place that moves along
// an easing curve, at a level.
class LUMIVEX_API UxSprite {
public:
    UxSprite(int32_t key, int32_t plane, const PictureDrawing::Picture& picture);
    virtual ~UxSprite();

    PictureDrawing::Picture picture() const;
    // Where it shows now, joined with where it showed when last drawn.
    FCRect dirtyArea() const;

    int32_t key;
    int32_t plane; // -1 to 7, drawn in that order
    int32_t width;
    int32_t height;
    std::vector<uint8_t> pixels; // 4 bytes a pixel, top row first
    std::vector<uint8_t> alpha; // empty: opaque
    UxAreaData area;
    UxIntData level;
    uint32_t moveStart; // the clock's value when the move began
    int32_t shown;
};

// What a sprite set keeps of a move asked for (the queue the set replays
// nothing from yet; kept for the scenario's inspection).
struct UxSpriteParams {
    int32_t key;
    int32_t x, y;
    uint32_t duration;
    int32_t curve;
};

// The sprites of a layer in nine planes, -1 to 7. A plane's area is the
// union of its sprites' dirty areas; the set's extent is the union of the
// planes' areas taken in order -1, 0, ..., 7, and marking the set dirty adds
// each plane's area in that order.
class LUMIVEX_API UxSpriteManager : public UxLayerAttachment {
public:
    static constexpr int32_t kFirstPlane = -1;
    static constexpr int32_t kLastPlane = 7;
    // Sprites larger than this on a side are refused.
    static constexpr int32_t kMaxSide = 4096;

    UxSpriteManager() = default;
    UxSpriteManager(const UxSpriteManager&) = delete;
    UxSpriteManager& operator=(const UxSpriteManager&) = delete;
    ~UxSpriteManager() override;

    // Copies the picture (24-bit only) and shows it at (x, y) in the plane;
    // a sprite of that key is replaced. Null for a bad plane or size.
    UxSprite* addSprite(int32_t key, int32_t plane, const PictureDrawing::Picture& picture, int32_t x, int32_t y);
    UxSprite* sprite(int32_t key) const;
    void removeSprite(int32_t key);
    // Deletes every sprite.
    void clear();
    // Moves the sprite from where it is now to (x, y) over `duration`
    // milliseconds from `now` along the curve.
    void moveSprite(int32_t key, int32_t x, int32_t y, uint32_t duration, int32_t curve, uint32_t now);
    // The area of one plane, relative to the layer position.
    FCRect planeArea(int32_t plane, int32_t layerX, int32_t layerY) const;

    void calc(uint32_t now) override;
    void draw(const LayerCompositing::Plane& destination, const FCRect& clip, int32_t layerX, int32_t layerY) override;
    FCRect extent(int32_t layerX, int32_t layerY) const override;
    void markDirty(LayerCompositing::DirtyRects set, int32_t layerX, int32_t layerY) const override;

    std::map<int32_t, UxSprite*> sprites;
    FCNQue<UxSpriteParams> moves;
    int32_t count = 0;

private:
    void rebuildOrder();
    // The sprites by plane, then key: the drawing order, kept so that a
    // frame with many dirty rectangles does not sort them again for each.
    std::vector<UxSprite*> order;
};
