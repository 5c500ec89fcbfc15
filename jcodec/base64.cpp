/*
 * Turns bytes into base64 characters and back, mostly by table lookup. Encoding splits three bytes
 * into two 12-bit halves and looks up two characters for each. Decoding gives blocks of 16
 * characters to an SSSE3 routine where the processor has it, then finishes group by group through
 * the value table. Both ways yield the same bytes, so the point of handover does not show in the
 * output.
 */
#include "jcodec/base64.h"

#include <array>
#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define JCODEC_X86 1
#endif

namespace jcodec::internal {
namespace {

// Bytes outside the alphabet, "=" among them, keep the initial 0 and so decode like "A".
constexpr std::array<uint8_t, 256> MakeValues() {
    std::array<uint8_t, 256> v{};
    for (int i = 0; i < 64; ++i)
        v[static_cast<uint8_t>(kBase64Alphabet[i])] = static_cast<uint8_t>(i);
    return v;
}
constexpr std::array<uint8_t, 256> kValues = MakeValues();

// The two characters for each 12-bit value, in memory order.
struct CharPair {
    char c[2];
};
// The upper six bits choose the first character, the lower six the second: 77 is 1 * 64 + 13,
// giving "BN".
constexpr std::array<CharPair, 4096> MakePairs() {
    std::array<CharPair, 4096> t{};
    for (int v = 0; v < 4096; ++v)
        t[v] = {{kBase64Alphabet[v >> 6], kBase64Alphabet[v & 0x3F]}};
    return t;
}
constexpr std::array<CharPair, 4096> kPairs = MakePairs();

// Takes four values of 0 to 63; the casts drop the bits that belong to the byte before. "TWFu" is
// 19, 22, 5, 46 and gives 77, 97, 110, which is "Man".
inline void PutGroup(uint8_t c1, uint8_t c2, uint8_t c3, uint8_t c4, uint8_t* out) {
    out[0] = static_cast<uint8_t>((c1 << 2) | (c2 >> 4));
    out[1] = static_cast<uint8_t>((c2 << 4) | (c3 >> 2));
    out[2] = static_cast<uint8_t>((c3 << 6) | c4);
}

#if JCODEC_X86
// Blocks of 16 characters before the first "=", 12 bytes each; characters
// outside the alphabet give 0 as in the table. Returns the characters done.
__attribute__((target("ssse3"))) size_t DecodeBlocksSsse3(const uint8_t* t, size_t m,
                                                          uint8_t* out) {
    const __m128i nibble = _mm_set1_epi8(0x0F);
    // Indexed by a character's high nibble, lower and upper bound the accepted range. A lower
    // bound of 1 over an upper of 0 accepts nothing, and bytes from 0x80 up compare as negative,
    // so they fail too. Nibble 2 admits only "+"; "/" needs a different shift and is handled
    // apart.
    const __m128i lower =
        _mm_setr_epi8(1, 1, 0x2B, 0x30, 0x41, 0x50, 0x61, 0x70, 1, 1, 1, 1, 1, 1, 1, 1);
    const __m128i upper =
        _mm_setr_epi8(0, 0, 0x2B, 0x39, 0x4F, 0x5A, 0x6F, 0x7A, 0, 0, 0, 0, 0, 0, 0, 0);
    const __m128i shift = _mm_setr_epi8(0, 0, 62 - 0x2B, 52 - 0x30, -0x41, -0x41, 26 - 0x61,
                                        26 - 0x61, 0, 0, 0, 0, 0, 0, 0, 0);
    const __m128i slash = _mm_set1_epi8('/');
    const __m128i pad = _mm_set1_epi8('=');
    const __m128i pairs = _mm_set1_epi32(0x01400140);  // c0 * 64 + c1
    const __m128i quads = _mm_set1_epi32(0x00011000);  // p0 * 4096 + p1
    const __m128i order = _mm_setr_epi8(2, 1, 0, 6, 5, 4, 10, 9, 8, 14, 13, 12, -1, -1, -1, -1);
    size_t i = 0;
    for (; i + 16 <= m; i += 16) {
        __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(t + i));
        // The whole block is left to the caller, because characters after the "=" must count as 0.
        if (_mm_movemask_epi8(_mm_cmpeq_epi8(v, pad)) != 0)
            break;
        // The shift works on 32-bit lanes and pulls in bits of neighbouring bytes; the mask
        // removes them.
        __m128i hi = _mm_and_si128(_mm_srli_epi32(v, 4), nibble);
        __m128i isSlash = _mm_cmpeq_epi8(v, slash);
        __m128i outside = _mm_or_si128(_mm_cmplt_epi8(v, _mm_shuffle_epi8(lower, hi)),
                                       _mm_cmpgt_epi8(v, _mm_shuffle_epi8(upper, hi)));
        outside = _mm_andnot_si128(isSlash, outside);
        __m128i values = _mm_add_epi8(v, _mm_shuffle_epi8(shift, hi));
        values = _mm_or_si128(_mm_andnot_si128(isSlash, values),
                              _mm_and_si128(isSlash, _mm_set1_epi8(63)));
        values = _mm_andnot_si128(outside, values);
        // Joins four 6-bit values into 24 bits: for "TWFu", 19 * 64 + 22 = 1238 and 5 * 64 + 46 =
        // 366, then 1238 * 4096 + 366 = 0x4D616E. The shuffle after it puts the high byte first.
        values = _mm_madd_epi16(_mm_maddubs_epi16(values, pairs), quads);
        values = _mm_shuffle_epi8(values, order);
        // Stored as 8 and 4 bytes, since a full 16-byte store would write four bytes past this
        // block's output.
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out), values);
        uint32_t last = static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_srli_si128(values, 8)));
        std::memcpy(out + 8, &last, 4);
        out += 12;
    }
    return i;
}

// Reports no characters done, so the table loop decodes everything.
size_t DecodeBlocksNone(const uint8_t*, size_t, uint8_t*) {
    return 0;
}

using BlockDecoder = size_t (*)(const uint8_t*, size_t, uint8_t*);
BlockDecoder PickBlockDecoder() {
    __builtin_cpu_init();
    return __builtin_cpu_supports("ssse3") ? DecodeBlocksSsse3 : DecodeBlocksNone;
}
const BlockDecoder kBlockDecoder = PickBlockDecoder();
#endif

}  // namespace

size_t Base64Encode(const uint8_t* src, size_t n, char* out) {
    size_t full = n / 3 * 3;
    char* o = out;
    for (size_t i = 0; i < full; i += 3) {
        uint32_t v = (uint32_t{src[i]} << 16) | (uint32_t{src[i + 1]} << 8) | src[i + 2];
        std::memcpy(o, &kPairs[v >> 12], 2);
        std::memcpy(o + 2, &kPairs[v & 0xFFF], 2);
        o += 4;
    }
    size_t rest = n - full;
    if (rest > 0) {
        uint8_t b0 = src[full];
        // A missing second byte counts as 0: "M" alone becomes "TQ==", while "Ma" becomes "TWE=".
        uint8_t b1 = rest > 1 ? src[full + 1] : 0;
        o[0] = kBase64Alphabet[b0 >> 2];
        o[1] = kBase64Alphabet[((b0 << 4) | (b1 >> 4)) & 0x3F];
        o[2] = rest > 1 ? kBase64Alphabet[(b1 << 2) & 0x3F] : '=';
        o[3] = '=';
        o += 4;
    }
    return static_cast<size_t>(o - out);
}

namespace {
size_t DecodeText(const char* text, size_t m, uint8_t* out, bool vectors) {
    const auto* t = reinterpret_cast<const uint8_t*>(text);
    size_t done = 0;
#if JCODEC_X86
    if (vectors)
        done = kBlockDecoder(t, m, out);
#else
    (void)vectors;
#endif
    // The block decoder stops before any block with "=", so the search can start where it ended.
    const void* eq = std::memchr(text + done, '=', m - done);
    size_t live = eq ? static_cast<size_t>(static_cast<const char*>(eq) - text) : m;
    size_t full = live / 4 * 4;
    uint8_t* o = out + done / 4 * 3;
    for (size_t i = done; i < full; i += 4) {
        PutGroup(kValues[t[i]], kValues[t[i + 1]], kValues[t[i + 2]], kValues[t[i + 3]], o);
        o += 3;
    }
    // The group that holds the first "=" or the end, then groups of zeros.
    size_t groups = (m + 3) / 4;
    // For "TWFuTQ==", live is 6 and full is 4, so the second group is T, Q, 0, 0 and gives "M" and
    // two zero bytes. The returned 6 lets the caller work out that 6 * 6 / 8 = 4 bytes count.
    for (size_t g = full / 4; g < groups; ++g) {
        uint8_t c[4] = {0, 0, 0, 0};
        for (size_t k = 0; k < 4; ++k) {
            size_t at = g * 4 + k;
            if (at < live)
                c[k] = kValues[t[at]];
        }
        PutGroup(c[0], c[1], c[2], c[3], o);
        o += 3;
    }
    return live;
}
}  // namespace

size_t Base64DecodeText(const char* text, size_t m, uint8_t* out) {
    return DecodeText(text, m, out, true);
}

size_t Base64DecodeTextPortable(const char* text, size_t m, uint8_t* out) {
    return DecodeText(text, m, out, false);
}

}  // namespace jcodec::internal
