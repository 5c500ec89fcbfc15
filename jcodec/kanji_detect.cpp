#include "jcodec/kanji_detect.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace jcodec::internal {
namespace {

// Pass 1 walks the text advancing one byte, or two from a byte 0x80-0x9F,
// and marks Shift_JIS at any such byte except an EUC-JP half-width katakana
// (0x8E then 0xA0-0xDF). Whether a byte is reached does not change the
// answer: a skipped byte 0x80-0x9F follows a byte that marks already (an 0x8E
// before it is not followed by 0xA0-0xDF). So the pass is a search for one
// byte 0x80-0x9F that is not such a pair.
bool HasSjisOnlyByte(const uint8_t* s, size_t n) {
    size_t i = 0;
#if defined(__SSE2__)
    // Bytes 0x80-0x9F are the signed bytes below -96 (0xA0).
    const __m128i limit = _mm_set1_epi8(static_cast<char>(0xA0));
    while (n - i >= 17) {
        __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
        unsigned hits = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmplt_epi8(v, limit)));
        while (hits != 0) {
            size_t at = i + static_cast<size_t>(__builtin_ctz(hits));
            if (!(s[at] == 0x8E && s[at + 1] >= 0xA0 && s[at + 1] <= 0xDF))
                return true;
            hits &= hits - 1;
        }
        i += 16;
    }
#endif
    for (; i < n; ++i) {
        uint8_t b = s[i];
        if (b < 0x80 || b > 0x9F)
            continue;
        if (b == 0x8E && i + 1 < n && s[i + 1] >= 0xA0 && s[i + 1] <= 0xDF)
            continue;
        return true;
    }
    return false;
}

// Pass 2 walks the text taking a byte 0x80 or above with its follower and a
// 7-bit byte alone; true when the walk ends on an 8-bit byte with nothing
// after it. Every 7-bit byte of a run is reached, so the walk only needs the
// parity of each run of 8-bit bytes.
// The first index from i on whose top bit is `high`, or n.
size_t NextWithTopBit(const uint8_t* s, size_t i, size_t n, bool high) {
#if defined(__SSE2__)
    const unsigned flip = high ? 0 : 0xFFFF;
    while (n - i >= 16) {
        __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
        unsigned bits = (static_cast<unsigned>(_mm_movemask_epi8(v)) ^ flip) & 0xFFFF;
        if (bits != 0)
            return i + static_cast<size_t>(__builtin_ctz(bits));
        i += 16;
    }
#endif
    while (i < n && (s[i] >= 0x80) != high)
        ++i;
    return i;
}

bool EndsInLoneHighByte(const uint8_t* s, size_t n) {
    size_t i = 0;
    for (;;) {
        i = NextWithTopBit(s, i, n, true);
        if (i == n)
            return false;
        size_t k = NextWithTopBit(s, i, n, false);
        if ((k - i) % 2 == 0) {
            i = k;  // the run pairs up; s[k] is reached
            continue;
        }
        if (k == n)
            return true;  // the run's last byte is a lead with no follower
        i = k + 1;        // the 7-bit byte after the run was its follower
    }
}

}  // namespace

int CheckEucOrSjis(const uint8_t* text, size_t n) {
    if (HasSjisOnlyByte(text, n))
        return 2;
    if (EndsInLoneHighByte(text, n))
        return 2;
    return 0;
}

}  // namespace jcodec::internal
