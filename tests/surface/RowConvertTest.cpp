/*
 * Tests the three-byte to four-byte row converters. For every length from 0 to 69, the scalar
 * form, and the AVX2 form where the processor supports it, must match a per-pixel expectation.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "surface/CpuFeatures.h"
#include "surface/RowConvert.h"

// Both forms spread every row length (the SIMD loop's tail included) into
// blue, green, red, 0 and write nothing past the row.
TEST(RowConvert, BgrRowsOfEveryLengthSpreadExactly)
{
    for (int32_t count = 0; count < 70; ++count) {
        std::vector<uint8_t> from(size_t(count) * 3);
        for (size_t i = 0; i < from.size(); ++i)
            from[i] = uint8_t(i * 7 + 1);
        // Eight spare bytes past the row keep the 0xCD fill, so any write past count * 4 bytes
        // breaks the equality.
        std::vector<uint8_t> expected(size_t(count) * 4 + 8, 0xCD);
        for (int32_t x = 0; x < count; ++x)
            for (int c = 0; c < 4; ++c)
                expected[size_t(x) * 4 + c] = c < 3 ? from[size_t(x) * 3 + c] : 0;
        std::vector<uint8_t> scalar(expected.size(), 0xCD);
        RowConvert::detail::bgrToBgr0Scalar(from.data(), scalar.data(), count);
        EXPECT_EQ(scalar, expected) << count;
        if (CpuFeatures::supports(CpuFeatures::SimdLevel::Avx2)) {
            std::vector<uint8_t> simd(expected.size(), 0xCD);
            RowConvert::detail::bgrToBgr0Avx2(from.data(), simd.data(), count);
            EXPECT_EQ(simd, expected) << count;
        }
    }
}
