/*
 * Keeps a layer's overlays and draws them into a 24-bit picture. addOverlay copies a source
 * picture into a new FCOverlaySurface, sets up its area and appends it to the all-list, which owns
 * it. rebuildOverlayOrder then re-sorts pointers into the under list (negative priority) and the
 * over list (positive priority); priority 0 overlays are in neither list and are never drawn. calc
 * advances each overlay's area and level moves, drawUnder and drawOver blend one list each, and
 * overlayExtent reports what the overlays cover now and as last drawn. Every walk or change holds
 * the set's lock, and nested calls such as find inside addOverlay take it again while it is held.
 */
#include "layer/FCOverlayLayers.h"

#include <windows.h>

#include <cstdlib>
#include <cstring>

#include "layer/LayerCompositing.h"
#include "layer/PictureDrawing.h"
#include "layer/UxSpriteManager.h"
#include "surface/FCVSurface.h"
#include "surface/FCVSurface24.h"
#include "surface/PixelBlend.h"

using namespace LayerCompositing;

namespace {

// Three-way ordering on priority for insertSorted; equal priorities compare as 0.
int comparePriority(const FCOverlaySurface* a, const FCOverlaySurface* b)
{
    return a->priority < b->priority ? -1 : a->priority > b->priority ? 1 : 0;
}

FCRect shifted(const FCRect& rect, int32_t dx, int32_t dy)
{
    // An empty rectangle stays the default empty one instead of being moved to the layer position.
    if (isEmpty(rect))
        return FCRect();
    return shiftedRect(rect, dx, dy);
}

// An 8-bit picture with its colours and, when in use, its alpha plane.
FCVSurface* copyEight(FCVSurface& source)
{
    auto* copy = new FCVSurface(source.width(), source.height());
    // Either surface without bits gives null, which addOverlay treats as a failed add.
    if (!copy->bits || !source.bits) {
        delete copy;
        return nullptr;
    }
    copy->copyPalette(source);
    // Copied row by row through pixel(0, y), one byte per pixel, so each surface's row layout is
    // respected.
    for (int32_t y = 0; y < source.height(); ++y)
        std::memcpy(copy->pixel(0, y), source.pixel(0, y), size_t(source.width()));
    // The alpha plane is copied only when the source uses it and it has bits.
    if (source.alphaInUse() && source.alpha->bits) {
        // Kept in use: the overlay draws through it.
        copy->createAlpha(-2, true, 0);
        for (int32_t y = 0; y < source.height(); ++y)
            std::memcpy(copy->alpha->pixel(0, y), source.alpha->pixel(0, y), size_t(source.width()));
    }
    return copy;
}

PictureDrawing::Picture pictureOf(const FCOverlaySurface& overlay)
{
    // With neither picture kind set, the value-initialised picture is returned.
    PictureDrawing::Picture picture {};
    if (FCVSurface24* surface = overlay.picture24()) {
        // A negative step from the top row means that each following row lies at a lower address
        // in memory.
        picture.pixels
            = Plane { surface->topRow(), -ptrdiff_t(surface->stride()), surface->width(), surface->height() };
        if (surface->hasAlpha())
            picture.alpha = Plane { surface->alpha->topRow(), -ptrdiff_t(surface->alpha->stride()), surface->width(),
                surface->height() };
    } else if (FCVSurface* surface = overlay.picture8()) {
        picture.pixels
            = Plane { surface->topRow(), -ptrdiff_t(surface->stride()), surface->width(), surface->height() };
        picture.colourTable = surface->colorTable();
        if (surface->alphaInUse())
            picture.alpha = Plane { surface->alpha->topRow(), -ptrdiff_t(surface->alpha->stride()), surface->width(),
                surface->height() };
    }
    return picture;
}

} // namespace

// --- FCOverlaySurface ---

FCOverlaySurface::FCOverlaySurface()
    : identifier(-1)
    , priority(0)
    , picture(nullptr)
    , word(0)
    , lastLevel(kMaxLevel)
    , flags(0)
{
    // A new overlay is fully shown until a fade is set.
    level.setConstant(kMaxLevel);
}

FCOverlaySurface::~FCOverlaySurface()
{
    // The low four flag bits pick the type deleted, so they must match the kind of picture stored;
    // addOverlay sets them that way.
    if (twentyFour())
        delete picture24();
    else
        delete picture8();
}

FCVSurface24* FCOverlaySurface::picture24() const
{
    return twentyFour() ? static_cast<FCVSurface24*>(picture) : nullptr;
}

FCVSurface* FCOverlaySurface::picture8() const
{
    return twentyFour() ? nullptr : static_cast<FCVSurface*>(picture);
}

bool FCOverlaySurface::draw(
    FCVSurface24& destination, int32_t layerX, int32_t layerY, int32_t passed, const FCRect& clip, bool reset)
{
    // Nothing is drawn without a picture, with bit 7 clear, or into a destination without bits.
    if (!picture || !(flags & kShown) || !destination.bits)
        return false;
    // A negative level, or kKeepLastLevel, reuses the level of the last draw; the chosen level is
    // recorded for the next call.
    const int32_t used = (passed < 0 || (flags & kKeepLastLevel)) ? lastLevel : passed;
    lastLevel = used;
    // The overlay's own fade scales the level it is drawn at.
    const int32_t shownLevel = PixelBlend::clampLevel(used) * PixelBlend::clampLevel(level.current) / kMaxLevel;
    // Pending GDI drawing into the destination's bits is finished before the pixels are written
    // directly.
    GdiFlush();
    const Plane target { destination.topRow(), -ptrdiff_t(destination.stride()), destination.width(),
        destination.height() };
    const FCRect drawn = PictureDrawing::drawPicture(
        target, clip, pictureOf(*this), area.source, shifted(area.destination, layerX, layerY), shownLevel);
    // Kept so that overlayExtent still covers the spot after the overlay moves; reset forgets it.
    area.lastDrawnDestination = reset ? FCRect() : area.destination;
    area.lastDrawnSource = reset ? FCRect() : area.source;
    return !isEmpty(drawn);
}

// --- FCOverlayLayers ---

FCOverlayLayers::~FCOverlayLayers()
{
    clear();
}

// Example: width -1 and height -1 with a 640 x -480 source give 640 x 480, and a destination size
// of -1 x -1 then becomes 640 x 480 too.
FCOverlaySurface* FCOverlayLayers::addOverlay(int32_t identifier, int32_t priority, uint32_t flags, int32_t x,
    int32_t y, void* source, int32_t sourceX, int32_t sourceY, int32_t width, int32_t height, int32_t destinationX,
    int32_t destinationY, int32_t destinationWidth, int32_t destinationHeight)
{
    // Rejected before the lock is taken; nothing is changed.
    if (identifier == -1 || !source)
        return nullptr;
    FCLock hold(&lock);
    FCRect replacedPlace;
    // The old overlay's current and last drawn areas are read before it is deleted, so the new
    // overlay's extent includes the place the old one occupied.
    if (FCOverlaySurface* replaced = find(identifier))
        replacedPlace = unite(replaced->area.destination, replaced->area.lastDrawnDestination);
    removeOverlay(identifier);
    auto* overlay = new FCOverlaySurface();
    overlay->identifier = identifier;
    overlay->priority = priority;
    overlay->flags = flags;
    int32_t sourceWidth = 0, sourceHeight = 0;
    if (flags & kCopyTwentyFour) {
        auto& from = *static_cast<FCVSurface24*>(source);
        // A surface without bits is not copied; a copy that gets no bits is discarded.
        auto* copy = from.bits ? new FCVSurface24(from) : nullptr;
        if (copy && !copy->bits) {
            delete copy;
            copy = nullptr;
        }
        overlay->picture = copy;
        sourceWidth = from.width();
        sourceHeight = from.height();
        // The picture's kind decides the drawing path, whatever else flags say.
        overlay->flags |= kCopyTwentyFour;
    } else {
        auto& from = *static_cast<FCVSurface*>(source);
        overlay->picture = copyEight(from);
        sourceWidth = from.width();
        sourceHeight = from.height();
        // All four low bits are cleared, so twentyFour() is false even if the caller set bits 1 to
        // 3.
        overlay->flags &= ~uint32_t(FCOverlaySurface::kTwentyFour);
    }
    if (!overlay->picture) {
        delete overlay;
        return nullptr;
    }
    if (width < 0)
        width = sourceWidth;
    if (height < 0)
        height = std::abs(sourceHeight);
    overlay->area.setUp(x, y, sourceX, sourceY, width, height, destinationX, destinationY,
        destinationWidth < 0 ? width : destinationWidth, destinationHeight < 0 ? height : destinationHeight);
    // The replaced overlay's place is redrawn with the new one's.
    overlay->area.lastDrawnDestination = replacedPlace;
    overlay->level.setConstant(kMaxLevel);
    overlay->lastLevel = kMaxLevel;
    overlays.addTail(overlay, 1);
    // Places the new overlay in the under or over list.
    rebuildOverlayOrder();
    return overlay;
}

FCOverlaySurface* FCOverlayLayers::find(int32_t identifier)
{
    FCLock hold(&lock);
    auto* node = overlays.head();
    // Walks by count; the first overlay with the identifier wins.
    for (int32_t i = 0; i < overlays.count; ++i, node = node->next) {
        if (node->item->identifier == identifier)
            return node->item;
    }
    return nullptr;
}

void FCOverlayLayers::removeOverlay(int32_t identifier)
{
    FCLock hold(&lock);
    FCOverlaySurface* overlay = find(identifier);
    if (!overlay)
        return;
    // The sorted lists only point at it; the all-list owns it.
    under.clear();
    over.clear();
    overlays.removeNode(overlays.findItem(overlay), true);
    rebuildOverlayOrder();
}

void FCOverlayLayers::rebuildOverlayOrder()
{
    FCLock hold(&lock);
    under.clear();
    over.clear();
    auto* node = overlays.head();
    for (int32_t i = 0; i < overlays.count; ++i, node = node->next) {
        // Example: priorities -3, 2, 0, -1, 5 give under = -3, -1 and over = 2, 5, and the 0 is
        // left out; later entries are drawn on top.
        if (node->item->priority < 0)
            under.insertSorted(node->item, 0, comparePriority);
        else if (node->item->priority > 0)
            over.insertSorted(node->item, 0, comparePriority);
    }
}

void FCOverlayLayers::clear()
{
    FCLock hold(&lock);
    // The pointer lists are emptied before the all-list deletes the overlays.
    under.clear();
    over.clear();
    overlays.clear();
}

void FCOverlayLayers::calc(uint32_t elapsed)
{
    FCLock hold(&lock);
    auto* node = overlays.head();
    for (int32_t i = 0; i < overlays.count; ++i, node = node->next) {
        node->item->area.calc(elapsed, -1);
        node->item->level.calc(elapsed, -1);
    }
}

bool FCOverlayLayers::drawList(FCXSortableList<FCOverlaySurface>& list, FCVSurface24& destination, int32_t layerX,
    int32_t layerY, int32_t level, const FCRect& clip, uint32_t flags)
{
    FCLock hold(&lock);
    bool drawn = false;
    auto* node = list.head();
    for (int32_t i = 0; i < list.count; ++i, node = node->next)
        drawn = node->item->draw(destination, layerX, layerY, level, clip, (flags & kDrawReset) != 0) || drawn;
    return drawn;
}

bool FCOverlayLayers::drawUnder(FCVSurface24& destination, int32_t layerX, int32_t layerY, int32_t level,
    const FCRect& clip, uint32_t flags, FCVSurface*, int32_t)
{
    return drawList(under, destination, layerX, layerY, level, clip, flags);
}

bool FCOverlayLayers::drawOver(FCVSurface24& destination, int32_t layerX, int32_t layerY, int32_t level,
    const FCRect& clip, uint32_t flags, FCVSurface*, int32_t)
{
    return drawList(over, destination, layerX, layerY, level, clip, flags);
}

FCRect FCOverlayLayers::overlayExtent(const FCRect& area, int32_t x, int32_t y)
{
    FCLock hold(&lock);
    FCRect extent = area;
    auto* node = overlays.head();
    for (int32_t i = 0; i < overlays.count; ++i, node = node->next) {
        // Both rectangles are shifted by the layer position; including the last drawn one covers
        // the place that an overlay moved away from or replaced.
        extent = unite(extent, shifted(node->item->area.destination, x, y));
        extent = unite(extent, shifted(node->item->area.lastDrawnDestination, x, y));
    }
    return extent;
}

// --- FCLayerAttachment ---

FCLayerAttachment::FCLayerAttachment(int32_t layerNumber, UxLayerAttachment* attached, uint32_t attachmentFlags)
    : layer(layerNumber)
    , object(attached)
    , flags(attachmentFlags)
{
}

FCLayerAttachment::~FCLayerAttachment()
{
    delete object;
}
