#include <gtest/gtest.h>

#include <cstdint>

#include "foundation/FCNList.h"
#include "layer/FCLVMouseInput.h"

namespace {

TEST(MouseInputKernel, ReleasedItemsGiveTheirValueWithTheLayerAsButtonResult)
{
    struct Case {
        int32_t layer, value, result, buttonResult;
    };
    const Case cases[] = {
        { 3, 5, 0x10305, 0x60305 }, // value + 0x10000 + layer x 256
        { 0, 0, 0x10000, 0x60000 }, { 223, 0xFF, 0x1DFFF, 0x6DFFF },
        { 1, 0xFFFF, 0x200FF, 0x600FF }, // the low 16 bits only reach the button result
        { 2, -0x10000, 0, 0 }, // not above 65535: no layer added, no bits above the low 16
        { 2, -0x10001, -1, 0x6FFFF }, // all bits set counts as a result
    };
    for (const Case& c : cases) {
        EXPECT_EQ(clickItemResult(c.layer, c.value), c.result) << c.layer << " " << c.value;
        EXPECT_EQ(buttonResultOf(c.result), c.buttonResult) << c.layer << " " << c.value;
    }
}

TEST(MouseInputKernel, TheTwoHundredthRecordIsKeptTheNextEmptiesTheQueue)
{
    FCNQue<FCLVMouseInput> queue;
    for (int32_t i = 0; i < kLVMaxPendingInput; ++i)
        enqueueInput(queue, FCLVMouseInput(i, 0, FCLVMouseInput::kMove));
    ASSERT_EQ(queue.count, 200);
    EXPECT_EQ(queue.peek()->x, 0);
    EXPECT_EQ(queue.tail->value.x, 199);

    enqueueInput(queue, FCLVMouseInput(7, 8, FCLVMouseInput::kLeftDown));
    ASSERT_EQ(queue.count, 1);
    EXPECT_EQ(*queue.peek(), FCLVMouseInput(7, 8, FCLVMouseInput::kLeftDown));
}

} // namespace
