#pragma once

#include <cstdint>

#include "foundation/FCGeometry.h"
#include "foundation/FCSync.h"
#include "foundation/FCXList.h"
#include "foundation/LumivexApi.h"
#include "layer/UxCalcData.h"

class FCVSurface;
class FCVSurface24;
class UxLayerAttachment;

// One overlay of a layer: its own copy of a picture shown over a moving
// destination area at a level that can fade. Scenario modules write its
// members (a move is start, end, duration and curve of the area), so their
// order is fixed.
class LUMIVEX_API FCOverlaySurface {
public:
    // Flags: bit 7 shows the overlay; low four bits select the 24-bit
    // picture and drawing path; bit 15 always draws at the last level drawn.
    enum : uint32_t { kShown = 0x80, kTwentyFour = 0x0F, kKeepLastLevel = 0x8000 };

    FCOverlaySurface();
    FCOverlaySurface(const FCOverlaySurface&) = delete;
    FCOverlaySurface& operator=(const FCOverlaySurface&) = delete;
    virtual ~FCOverlaySurface();

    bool twentyFour() const { return (flags & kTwentyFour) != 0; }
    FCVSurface24* picture24() const;
    FCVSurface* picture8() const;
    // Draws into the destination inside the clip with the layer at (layerX,
    // layerY); a negative level (or flag bit 15) means the last level drawn.
    // `reset` clears the recorded rectangles afterwards. Whether anything
    // was drawn.
    bool draw(FCVSurface24& destination, int32_t layerX, int32_t layerY, int32_t level, const FCRect& clip, bool reset);

    int32_t identifier;
    // Below 0: under the image; above 0: over it; 0: not drawn.
    int32_t priority;
    // FCVSurface24 when twentyFour(), else FCVSurface; owned.
    void* picture;
    uint32_t word;
    UxAreaData area;
    UxIntData level;
    int32_t lastLevel;
    uint32_t flags;
};

// The overlays of one layer: all of them in creation order, and those under
// and over the image each in ascending priority. Every change takes the
// set's lock (after the viewport's when the viewport calls).
class LUMIVEX_API FCOverlayLayers {
public:
    // Bit 0 of addOverlay's flags: copy the source as a 24-bit picture.
    enum : uint32_t { kCopyTwentyFour = 0x1 };
    // Bit 0 of drawUnder's and drawOver's flags: clear the recorded
    // rectangles after drawing.
    enum : uint32_t { kDrawReset = 0x1 };

    FCOverlayLayers() = default;
    FCOverlayLayers(const FCOverlayLayers&) = delete;
    FCOverlayLayers& operator=(const FCOverlayLayers&) = delete;
    virtual ~FCOverlayLayers();

    // `source` is an FCVSurface24 when flags bit 0 is set, else an
    // FCVSurface; a negative width or height is the source's (height taken
    // as its absolute value), a negative destination size the shown size.
    // Identifier -1 is ignored; an overlay with the same identifier is
    // replaced. The overlay made, or null.
    FCOverlaySurface* addOverlay(int32_t identifier, int32_t priority, uint32_t flags, int32_t x, int32_t y,
        void* source, int32_t sourceX, int32_t sourceY, int32_t width, int32_t height, int32_t destinationX,
        int32_t destinationY, int32_t destinationWidth, int32_t destinationHeight);
    FCOverlaySurface* find(int32_t identifier);
    void removeOverlay(int32_t identifier);
    // Sorts the overlays into the under and over lists again.
    void rebuildOverlayOrder();
    // Deletes every overlay.
    void clear();
    // Moves and fades every overlay to `elapsed` milliseconds into its moves.
    void calc(uint32_t elapsed);
    // Whether anything was drawn. The mask and the base level are accepted
    // for callers that pass them; the plain path does not use them.
    bool drawUnder(FCVSurface24& destination, int32_t layerX, int32_t layerY, int32_t level, const FCRect& clip,
        uint32_t flags, FCVSurface* mask, int32_t baseLevel);
    bool drawOver(FCVSurface24& destination, int32_t layerX, int32_t layerY, int32_t level, const FCRect& clip,
        uint32_t flags, FCVSurface* mask, int32_t baseLevel);
    // The area joined with every overlay's destination, now and as last
    // drawn, relative to the layer position.
    FCRect overlayExtent(const FCRect& area, int32_t x, int32_t y);
    bool empty() const { return overlays.count == 0; }

    FCCriticalSection lock; // with its waiter count
    FCXList<FCOverlaySurface> overlays;
    FCXSortableList<FCOverlaySurface> under;
    FCXSortableList<FCOverlaySurface> over;

private:
    bool drawList(FCXSortableList<FCOverlaySurface>& list, FCVSurface24& destination, int32_t layerX, int32_t layerY,
        int32_t level, const FCRect& clip, uint32_t flags);
};

// An entry of a viewport's attachment list: a sprite set (flags bit 0
// clear) or an animation object (bit 0 set) drawn with a layer after its
// image and overlays. The entry owns the object.
class LUMIVEX_API FCLayerAttachment {
public:
    enum : uint32_t { kAnimationObject = 0x1 };
    FCLayerAttachment(int32_t layerNumber, UxLayerAttachment* attached, uint32_t attachmentFlags);
    FCLayerAttachment(const FCLayerAttachment&) = delete;
    FCLayerAttachment& operator=(const FCLayerAttachment&) = delete;
    virtual ~FCLayerAttachment();

    int32_t layer;
    UxLayerAttachment* object;
    uint32_t flags;
};
