/*
 * Helpers for layer mouse input: a click item whose test always hits, packing a layer number and
 * item value into one click result, turning such a result into a button result, and a
 * pending-input queue that is emptied when it fills.
 */
#include "foundation/FCNList.h"
#include "layer/FCLVMouseInput.h"

int32_t FCLayerClickItem::test(FCLayerSurface*)
{
    return 1;
}

int32_t clickItemResult(int32_t layerNumber, int32_t itemValue)
{
    // Example: item 5 on layer 2 gives 0x10005, which is above 0xFFFF, so 2 * 256 is added for
    // 0x10205; only an item value below -0xFFFF leaves the layer out.
    int64_t result = static_cast<int64_t>(itemValue) + 0x10000;
    if (result > 0xFFFF)
        result += static_cast<int64_t>(layerNumber) * 256;
    return static_cast<int32_t>(static_cast<uint32_t>(result));
}

int32_t buttonResultOf(int32_t result)
{
    const uint32_t bits = static_cast<uint32_t>(result);
    // Any bit in the high half marks a click result; its low 16 bits are kept and moved into the
    // 0x60000 range, and anything else gives 0.
    return (bits & 0xFFFF0000u) ? static_cast<int32_t>((bits & 0xFFFFu) + 0x60000u) : 0;
}

void enqueueInput(FCNQue<FCLVMouseInput>& queue, const FCLVMouseInput& record)
{
    if (queue.count >= kLVMaxPendingInput)
        queue.clear();
    queue.enqueue(record);
}
