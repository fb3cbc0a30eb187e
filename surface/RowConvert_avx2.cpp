// The byte shuffle of processors with AVX2 (whose SSSE3 shuffle is used on
// 16 bytes at a time). Built with -mavx2 for this file only.
#if defined(__i386__) || defined(__x86_64__)

#include <immintrin.h>

#include "surface/RowConvert.h"

namespace RowConvert::detail {

void bgrToBgr0Avx2(const uint8_t* from, uint8_t* to, int32_t count)
{
    // Pixel i's three bytes to bytes 4i..4i+2; -1 gives the zero fourth byte.
    const __m128i spread = _mm_setr_epi8(0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1);
    int32_t x = 0;
    // Each load takes 16 bytes for 12 used: stop while 4 spare bytes remain.
    for (; x + 16 + 2 <= count; x += 16, from += 48, to += 64) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + 12));
        const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + 24));
        const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + 36));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(to), _mm_shuffle_epi8(a, spread));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(to + 16), _mm_shuffle_epi8(b, spread));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(to + 32), _mm_shuffle_epi8(c, spread));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(to + 48), _mm_shuffle_epi8(d, spread));
    }
    bgrToBgr0Scalar(from, to, count - x);
}

} // namespace RowConvert::detail

#endif
