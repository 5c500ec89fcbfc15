// The row and cell arithmetic of kanji_arith.h on many pairs at once, each
// pair in a 16-bit lane (first byte low): eight pairs with SSE2, sixteen with
// AVX2 (in files built for it). Checked against the scalar functions on
// every one of the 65,536 pairs by the tests.
//
// Everything here has internal linkage, so that the file built with AVX2
// shares no code with the others.
#pragma once

#include <cstddef>
#include <cstdint>

#if defined(__SSE2__)
#define JCODEC_HAVE_LANES 1
#include <immintrin.h>

namespace jcodec::internal {
namespace {

// The operations the conversion loops use, for one vector width.
struct Lanes128 {
    using V = __m128i;
    static constexpr size_t kWidth = 16;
    // Bits of the pair starts (even byte positions) of a vector of pairs.
    static constexpr unsigned kPairStarts = 0x5555;

    static V Load(const uint8_t* p) { return _mm_loadu_si128(reinterpret_cast<const V*>(p)); }
    static void Store(uint8_t* p, V v) { _mm_storeu_si128(reinterpret_cast<V*>(p), v); }
    static V Bytes(uint8_t b) { return _mm_set1_epi8(static_cast<char>(b)); }
    static V And(V a, V b) { return _mm_and_si128(a, b); }
    static V Or(V a, V b) { return _mm_or_si128(a, b); }
    // One bit per byte: its top bit; bytes equal to b; bytes 0xA0-0xDF.
    static unsigned High(V v) { return static_cast<unsigned>(_mm_movemask_epi8(v)); }
    static unsigned Equal(V v, uint8_t b) { return High(_mm_cmpeq_epi8(v, Bytes(b))); }
    static unsigned Kana(V v) {
        // v - 0xA0 below 0x40 unsigned, compared as signed after a shift.
        V biased = _mm_xor_si128(_mm_sub_epi8(v, Bytes(0xA0)), Bytes(0x80));
        return High(_mm_cmplt_epi8(biased, Bytes(0xC0)));
    }

    // JIS pairs, unmasked, to Shift_JIS.
    static V JisToSjis(V v) {
        const V lowByte = _mm_set1_epi16(0x00FF);
        const V one = _mm_set1_epi16(1);
        V j1 = _mm_and_si128(v, lowByte);
        V j2 = _mm_srli_epi16(v, 8);
        // (j1 - 1) halved toward zero: j1 = 0 halves like 1.
        V half = _mm_srli_epi16(_mm_sub_epi16(_mm_max_epi16(j1, one), one), 1);
        V upper = _mm_and_si128(_mm_cmpgt_epi16(j1, _mm_set1_epi16(0x5E)), _mm_set1_epi16(0x40));
        V s1 = _mm_add_epi16(half, _mm_add_epi16(upper, _mm_set1_epi16(0x71)));
        V odd = _mm_cmpeq_epi16(_mm_and_si128(j1, one), one);
        V s2odd = _mm_sub_epi16(_mm_add_epi16(j2, _mm_set1_epi16(0x1F)),
                                _mm_cmpgt_epi16(j2, _mm_set1_epi16(0x5F)));
        V s2even = _mm_add_epi16(j2, _mm_set1_epi16(0x7E));
        V s2 = _mm_or_si128(_mm_and_si128(odd, s2odd), _mm_andnot_si128(odd, s2even));
        return _mm_or_si128(_mm_and_si128(s1, lowByte), _mm_slli_epi16(s2, 8));
    }

    // Shift_JIS pairs to JIS (7-bit for valid codes).
    static V SjisToJis(V v) {
        const V lowByte = _mm_set1_epi16(0x00FF);
        V s1 = _mm_and_si128(v, lowByte);
        V s2 = _mm_srli_epi16(v, 8);
        V low = _mm_cmpgt_epi16(_mm_set1_epi16(0x9F), s2);  // s2 <= 0x9E
        V upper = _mm_and_si128(_mm_cmpgt_epi16(s1, _mm_set1_epi16(0x9F)), _mm_set1_epi16(0x80));
        V j1 = _mm_add_epi16(
            _mm_sub_epi16(_mm_sub_epi16(_mm_add_epi16(s1, s1), _mm_set1_epi16(0xE0)), upper), low);
        V j2low = _mm_add_epi16(_mm_sub_epi16(s2, _mm_set1_epi16(0x1F)),
                                _mm_cmpgt_epi16(s2, _mm_set1_epi16(0x7F)));
        V j2high = _mm_sub_epi16(s2, _mm_set1_epi16(0x7E));
        V j2 = _mm_or_si128(_mm_and_si128(low, j2low), _mm_andnot_si128(low, j2high));
        return _mm_or_si128(_mm_and_si128(j1, lowByte), _mm_slli_epi16(j2, 8));
    }
};

#if defined(__AVX2__)
struct Lanes256 {
    using V = __m256i;
    static constexpr size_t kWidth = 32;
    static constexpr unsigned kPairStarts = 0x55555555u;

    static V Load(const uint8_t* p) { return _mm256_loadu_si256(reinterpret_cast<const V*>(p)); }
    static void Store(uint8_t* p, V v) { _mm256_storeu_si256(reinterpret_cast<V*>(p), v); }
    static V Bytes(uint8_t b) { return _mm256_set1_epi8(static_cast<char>(b)); }
    static V And(V a, V b) { return _mm256_and_si256(a, b); }
    static V Or(V a, V b) { return _mm256_or_si256(a, b); }
    static unsigned High(V v) { return static_cast<unsigned>(_mm256_movemask_epi8(v)); }
    static unsigned Equal(V v, uint8_t b) { return High(_mm256_cmpeq_epi8(v, Bytes(b))); }
    static unsigned Kana(V v) {
        V biased = _mm256_xor_si256(_mm256_sub_epi8(v, Bytes(0xA0)), Bytes(0x80));
        return High(_mm256_cmpgt_epi8(Bytes(0xC0), biased));
    }

    static V JisToSjis(V v) {
        const V lowByte = _mm256_set1_epi16(0x00FF);
        const V one = _mm256_set1_epi16(1);
        V j1 = _mm256_and_si256(v, lowByte);
        V j2 = _mm256_srli_epi16(v, 8);
        V half = _mm256_srli_epi16(_mm256_sub_epi16(_mm256_max_epi16(j1, one), one), 1);
        V upper = _mm256_and_si256(_mm256_cmpgt_epi16(j1, _mm256_set1_epi16(0x5E)),
                                   _mm256_set1_epi16(0x40));
        V s1 = _mm256_add_epi16(half, _mm256_add_epi16(upper, _mm256_set1_epi16(0x71)));
        V odd = _mm256_cmpeq_epi16(_mm256_and_si256(j1, one), one);
        V s2odd = _mm256_sub_epi16(_mm256_add_epi16(j2, _mm256_set1_epi16(0x1F)),
                                   _mm256_cmpgt_epi16(j2, _mm256_set1_epi16(0x5F)));
        V s2even = _mm256_add_epi16(j2, _mm256_set1_epi16(0x7E));
        V s2 = _mm256_or_si256(_mm256_and_si256(odd, s2odd), _mm256_andnot_si256(odd, s2even));
        return _mm256_or_si256(_mm256_and_si256(s1, lowByte), _mm256_slli_epi16(s2, 8));
    }

    static V SjisToJis(V v) {
        const V lowByte = _mm256_set1_epi16(0x00FF);
        V s1 = _mm256_and_si256(v, lowByte);
        V s2 = _mm256_srli_epi16(v, 8);
        V low = _mm256_cmpgt_epi16(_mm256_set1_epi16(0x9F), s2);
        V upper = _mm256_and_si256(_mm256_cmpgt_epi16(s1, _mm256_set1_epi16(0x9F)),
                                   _mm256_set1_epi16(0x80));
        V j1 = _mm256_add_epi16(
            _mm256_sub_epi16(_mm256_sub_epi16(_mm256_add_epi16(s1, s1), _mm256_set1_epi16(0xE0)),
                             upper),
            low);
        V j2low = _mm256_add_epi16(_mm256_sub_epi16(s2, _mm256_set1_epi16(0x1F)),
                                   _mm256_cmpgt_epi16(s2, _mm256_set1_epi16(0x7F)));
        V j2high = _mm256_sub_epi16(s2, _mm256_set1_epi16(0x7E));
        V j2 = _mm256_or_si256(_mm256_and_si256(low, j2low), _mm256_andnot_si256(low, j2high));
        return _mm256_or_si256(_mm256_and_si256(j1, lowByte), _mm256_slli_epi16(j2, 8));
    }
};
#endif  // __AVX2__

}  // namespace
}  // namespace jcodec::internal

#endif  // __SSE2__
