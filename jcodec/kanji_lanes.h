// The row and cell arithmetic of kanji_arith.h on eight pairs at once, each
// pair in a 16-bit lane (first byte low), with SSE2. Checked against the
// scalar functions on every one of the 65,536 pairs by the tests.
#pragma once

#if defined(__SSE2__)
#define JCODEC_HAVE_LANES 1
#include <emmintrin.h>

#include <cstdint>

namespace jcodec::internal {

inline __m128i Load16(const uint8_t* p) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}
inline void Store16(uint8_t* p, __m128i v) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v);
}
// One bit per byte: the byte's top bit.
inline unsigned HighBits(__m128i v) {
    return static_cast<unsigned>(_mm_movemask_epi8(v));
}
inline unsigned EqualBits(__m128i v, uint8_t b) {
    return HighBits(_mm_cmpeq_epi8(v, _mm_set1_epi8(static_cast<char>(b))));
}
// Bits of bytes 0xA0-0xDF (half-width katakana in Shift_JIS).
inline unsigned KanaBits(__m128i v) {
    __m128i shifted = _mm_sub_epi8(v, _mm_set1_epi8(static_cast<char>(0xA0)));
    // shifted < 0x40 unsigned: compare as signed after moving the range.
    __m128i biased = _mm_xor_si128(shifted, _mm_set1_epi8(static_cast<char>(0x80)));
    return HighBits(_mm_cmplt_epi8(biased, _mm_set1_epi8(static_cast<char>(0x80 + 0x40 - 0x100))));
}
// Bits at the even byte positions, the pair starts of a vector of pairs.
inline constexpr unsigned kPairStarts = 0x5555;

// JIS pairs, unmasked, to Shift_JIS.
inline __m128i JisLanesToSjis(__m128i v) {
    const __m128i lowByte = _mm_set1_epi16(0x00FF);
    const __m128i one = _mm_set1_epi16(1);
    __m128i j1 = _mm_and_si128(v, lowByte);
    __m128i j2 = _mm_srli_epi16(v, 8);
    // (j1 - 1) halved toward zero: j1 = 0 halves like 1.
    __m128i half = _mm_srli_epi16(_mm_sub_epi16(_mm_max_epi16(j1, one), one), 1);
    __m128i upper = _mm_and_si128(_mm_cmpgt_epi16(j1, _mm_set1_epi16(0x5E)), _mm_set1_epi16(0x40));
    __m128i s1 = _mm_add_epi16(half, _mm_add_epi16(upper, _mm_set1_epi16(0x71)));
    __m128i odd = _mm_cmpeq_epi16(_mm_and_si128(j1, one), one);
    __m128i s2odd = _mm_sub_epi16(_mm_add_epi16(j2, _mm_set1_epi16(0x1F)),
                                  _mm_cmpgt_epi16(j2, _mm_set1_epi16(0x5F)));
    __m128i s2even = _mm_add_epi16(j2, _mm_set1_epi16(0x7E));
    __m128i s2 = _mm_or_si128(_mm_and_si128(odd, s2odd), _mm_andnot_si128(odd, s2even));
    return _mm_or_si128(_mm_and_si128(s1, lowByte), _mm_slli_epi16(s2, 8));
}

// Shift_JIS pairs to JIS (7-bit for valid codes).
inline __m128i SjisLanesToJis(__m128i v) {
    const __m128i lowByte = _mm_set1_epi16(0x00FF);
    __m128i s1 = _mm_and_si128(v, lowByte);
    __m128i s2 = _mm_srli_epi16(v, 8);
    __m128i low = _mm_cmpgt_epi16(_mm_set1_epi16(0x9F), s2);  // s2 <= 0x9E
    __m128i upper = _mm_and_si128(_mm_cmpgt_epi16(s1, _mm_set1_epi16(0x9F)), _mm_set1_epi16(0x80));
    __m128i j1 = _mm_add_epi16(
        _mm_sub_epi16(_mm_sub_epi16(_mm_add_epi16(s1, s1), _mm_set1_epi16(0xE0)), upper), low);
    __m128i j2low = _mm_add_epi16(_mm_sub_epi16(s2, _mm_set1_epi16(0x1F)),
                                  _mm_cmpgt_epi16(s2, _mm_set1_epi16(0x7F)));
    __m128i j2high = _mm_sub_epi16(s2, _mm_set1_epi16(0x7E));
    __m128i j2 = _mm_or_si128(_mm_and_si128(low, j2low), _mm_andnot_si128(low, j2high));
    return _mm_or_si128(_mm_and_si128(j1, lowByte), _mm_slli_epi16(j2, 8));
}

}  // namespace jcodec::internal

#endif  // __SSE2__
