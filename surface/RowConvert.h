#pragma once

#include <cstdint>

#include "foundation/LumivexApi.h"

// Row conversions between the DIB forms and a surface's 4-byte pixels.
namespace RowConvert {

// count pixels of blue, green, red into blue, green, red, 0. The rows must
// not overlap.
LUMIVEX_API void bgrToBgr0(const uint8_t* from, uint8_t* to, int32_t count);

namespace detail {
LUMIVEX_API void bgrToBgr0Scalar(const uint8_t* from, uint8_t* to, int32_t count);
LUMIVEX_API void bgrToBgr0Avx2(const uint8_t* from, uint8_t* to, int32_t count);
} // namespace detail

} // namespace RowConvert
