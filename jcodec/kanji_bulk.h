// The vectorised bulk of the four conversions, for any width of kanji_lanes.h.
// Internal linkage throughout: each file that includes it (one of them built
// for AVX2) has its own copy.
#pragma once

#include <cstddef>
#include <cstdint>

#include "jcodec/kanji_arith.h"
#include "jcodec/kanji_lanes.h"

namespace jcodec::internal {
namespace {

constexpr uint8_t kEsc = 0x1B;
constexpr uint8_t kSingleShift = 0x8E;
constexpr uint8_t kKanaSubstitute = '@';

// ESC $ B and ESC ( B, the sequences SjisToJis writes.
inline uint8_t* PutEnterDbcs(uint8_t* d) {
    d[0] = kEsc;
    d[1] = '$';
    d[2] = 'B';
    return d + 3;
}
inline uint8_t* PutLeaveDbcs(uint8_t* d) {
    d[0] = kEsc;
    d[1] = '(';
    d[2] = 'B';
    return d + 3;
}

// The escape sequence at s (three bytes available): 1 enters double-byte
// mode, 0 returns to single-byte mode, -1 is none of the five recognised.
inline int JisEscape(const uint8_t* s) {
    if (s[1] == '$' && (s[2] == 'B' || s[2] == '@'))
        return 1;
    if (s[1] == '(' && (s[2] == 'B' || s[2] == 'J' || s[2] == 'H'))
        return 0;
    return -1;
}

#if JCODEC_HAVE_LANES
// The bulk of a text, while a vector's width of bytes remains: runs of 7-bit
// bytes are copied and runs of pairs converted a vector at a time; any other
// unit (a katakana byte, a single shift, an escape sequence) goes one by one.
// Each step stores a whole vector and keeps only the bytes of the run, so
// the destination needs no more room than the text's own bound. The scalar
// loops finish the text and its end.
inline unsigned FirstBit(unsigned bits) {
    return static_cast<unsigned>(__builtin_ctz(bits));
}

template <class L>
void EucToSjisBulk(const uint8_t* src, size_t n, size_t& i, uint8_t*& d) {
    const typename L::V mask7 = L::Bytes(0x7F);
    while (n - i >= L::kWidth) {
        typename L::V v = L::Load(src + i);
        unsigned high = L::High(v);
        if ((high & 1) == 0) {
            L::Store(d, v);
            unsigned k = high ? FirstBit(high) : L::kWidth;
            i += k;
            d += k;
            continue;
        }
        // Pairs while the byte at each pair start is 8-bit and no single shift.
        unsigned stop = (~high | L::Equal(v, kSingleShift)) & L::kPairStarts;
        if (stop & 1) {
            *d++ = kKanaSubstitute;  // 0x8E and its follower
            i += 2;
            continue;
        }
        L::Store(d, L::JisToSjis(L::And(v, mask7)));
        unsigned k = stop ? FirstBit(stop) : L::kWidth;
        i += k;
        d += k;
    }
}

template <class L>
void SjisToEucBulk(const uint8_t* src, size_t n, size_t& i, uint8_t*& d) {
    const typename L::V top = L::Bytes(0x80);
    while (n - i >= L::kWidth) {
        typename L::V v = L::Load(src + i);
        unsigned high = L::High(v);
        if ((high & 1) == 0) {
            L::Store(d, v);
            unsigned k = high ? FirstBit(high) : L::kWidth;
            i += k;
            d += k;
            continue;
        }
        unsigned stop = (~high | L::Kana(v)) & L::kPairStarts;
        if (stop & 1) {
            *d++ = kKanaSubstitute;
            ++i;
            continue;
        }
        L::Store(d, L::Or(L::SjisToJis(v), top));
        unsigned k = stop ? FirstBit(stop) : L::kWidth;
        i += k;
        d += k;
    }
}

// Every unit adds at most three bytes of escape sequence to its own, and
// only after a unit that added fewer, so the output stays within 3 x read;
// a step writes at most 3 + width bytes, inside the 3 x width the rest allows.
template <class L>
void SjisToJisBulk(const uint8_t* src, size_t n, size_t& i, uint8_t*& d, bool& dbcs) {
    while (n - i >= L::kWidth) {
        typename L::V v = L::Load(src + i);
        unsigned high = L::High(v);
        if ((high & 1) == 0) {
            if (dbcs) {
                d = PutLeaveDbcs(d);
                dbcs = false;
            }
            L::Store(d, v);
            unsigned k = high ? FirstBit(high) : L::kWidth;
            i += k;
            d += k;
            continue;
        }
        unsigned stop = (~high | L::Kana(v)) & L::kPairStarts;
        if (stop & 1) {
            if (dbcs) {
                d = PutLeaveDbcs(d);
                dbcs = false;
            }
            *d++ = kKanaSubstitute;
            ++i;
            continue;
        }
        if (!dbcs) {
            d = PutEnterDbcs(d);
            dbcs = true;
        }
        L::Store(d, L::SjisToJis(v));
        unsigned k = stop ? FirstBit(stop) : L::kWidth;
        i += k;
        d += k;
    }
}

template <class L>
void JisToSjisBulk(const uint8_t* src, size_t n, size_t& i, uint8_t*& d, bool& dbcs) {
    while (n - i >= L::kWidth) {
        typename L::V v = L::Load(src + i);
        unsigned esc = L::Equal(v, kEsc);
        // In double-byte mode only an ESC at a pair start can begin a
        // sequence; one in second place is data.
        unsigned stop = dbcs ? esc & L::kPairStarts : esc;
        if (stop == 0) {
            L::Store(d, dbcs ? L::JisToSjis(v) : v);
            i += L::kWidth;
            d += L::kWidth;
            continue;
        }
        // The run up to the ESC, then the ESC's unit in the same step.
        unsigned k = FirstBit(stop);
        L::Store(d, dbcs ? L::JisToSjis(v) : v);
        i += k;
        d += k;
        if (n - i < 3)
            break;
        int kind = JisEscape(src + i);
        if (kind >= 0) {
            dbcs = kind == 1;
            i += 3;
        } else if (dbcs) {
            JisPairToSjis(src[i], src[i + 1], d);
            d += 2;
            i += 2;
        } else {
            *d++ = kEsc;
            ++i;
        }
    }
}

#endif  // JCODEC_HAVE_LANES

}  // namespace
}  // namespace jcodec::internal
