// The layer viewport's overlays, sprite sets and animation objects: what
// they add to a layer's area and drawing, and moving them over time.
#include <windows.h>

#include "layer/FCLayerViewport.h"
#include "layer/LayerCompositing.h"
#include "layer/UxSpriteManager.h"

using namespace LayerCompositing;

FCRect FCLayerViewport::extrasArea(FCLayerSurface& slot, const FCRect& area)
{
    // Overlay and attachment extents are measured from the display's top left.
    const int32_t x = slot.display.left, y = slot.display.top;
    FCRect extended = slot.overlays.overlayExtent(area, x, y);
    auto* node = attachments.head();
    // Only this layer's attachments with an object count; an empty extent leaves the union
    // unchanged.
    for (int32_t i = 0; i < attachments.count; ++i, node = node->next) {
        if (node->item->layer == slot.number && node->item->object)
            extended = unite(extended, node->item->object->extent(x, y));
    }
    return extended;
}

void FCLayerViewport::drawAttachments(FCLayerSurface& slot, const FCRect& clip)
{
    // With no attachments or no back-surface bits nothing is drawn.
    if (attachments.count == 0 || !backSurface.bits)
        return;
    // Pending GDI drawing is finished before the bits are written directly.
    GdiFlush();
    // The plane starts at the top row with a negative stride, stepping through a bottom-up
    // surface.
    const Plane target { backSurface.topRow(), -ptrdiff_t(backSurface.stride()), backSurface.width(),
        backSurface.height() };
    auto* node = attachments.head();
    for (int32_t i = 0; i < attachments.count; ++i, node = node->next) {
        if (node->item->layer == slot.number && node->item->object)
            node->item->object->draw(target, clip, slot.display.left, slot.display.top);
    }
}

void FCLayerViewport::deleteAttachments(int32_t number)
{
    auto* node = attachments.head();
    // The count and the next node are taken before any removal, since removing unlinks the current
    // node.
    for (int32_t i = 0, count = attachments.count; i < count; ++i) {
        auto* next = node->next;
        if (node->item->layer == number)
            attachments.removeNode(node, true);
        node = next;
    }
}

void FCLayerViewport::attachToLayer(int32_t number, UxLayerAttachment* object, uint32_t flags)
{
    FCLock hold(&lock);
    if (!object)
        return;
    // An object for a layer that is not attached is deleted here.
    if (!attachedLayer(number)) {
        delete object;
        return;
    }
    attachments.addTail(new FCLayerAttachment(number, object, flags), 1);
}

void FCLayerViewport::advanceLayer(int32_t number, uint32_t time, int32_t present)
{
    FCLock hold(&lock);
    FCLayerSurface* slot = attachedLayer(number);
    if (!slot)
        return;
    // The area before the move holds where everything was last drawn; the
    // one after, where it goes.
    const FCRect before = areaLocked(*slot);
    slot->overlays.calc(time);
    auto* node = attachments.head();
    for (int32_t i = 0; i < attachments.count; ++i, node = node->next) {
        if (node->item->layer == number && node->item->object)
            node->item->object->calc(time);
    }
    // A hidden layer still advances its state but is not redrawn.
    if (!slot->shown)
        return;
    // Marking the old area dirty clears where things were; updating the new area draws where they
    // went.
    dirty.add(before);
    updateLocked(areaLocked(*slot), present);
}
