// The byte shuffle of processors with AVX2, eight pixels a shuffle. Built
// with -mavx2 for this file only.
#if defined(__i386__) || defined(__x86_64__)

#include <immintrin.h>

#include "surface/RowConvert.h"

namespace RowConvert::detail {

void bgrToBgr0Avx2(const uint8_t* from, uint8_t* to, int32_t count)
{
    // Pixel i's three bytes to bytes 4i..4i+2 of its lane; -1 gives the zero
    // fourth byte. Each lane takes four pixels from its own 16-byte load.
    const __m256i spread = _mm256_setr_epi8(
        0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1, 0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1);
    int32_t x = 0;
    // The last load takes 16 bytes for 12 used: stop while 4 spare bytes remain.
    for (; x + 16 + 2 <= count; x += 16, from += 48, to += 64) {
        const __m256i a
            = _mm256_inserti128_si256(_mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(from))),
                _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + 12)), 1);
        const __m256i b = _mm256_inserti128_si256(
            _mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(from + 24))),
            _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + 36)), 1);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(to), _mm256_shuffle_epi8(a, spread));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(to + 32), _mm256_shuffle_epi8(b, spread));
    }
    bgrToBgr0Scalar(from, to, count - x);
}

} // namespace RowConvert::detail

#endif
