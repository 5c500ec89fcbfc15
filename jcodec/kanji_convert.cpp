#include "jcodec/kanji_convert.h"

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

// The bulk of a text, while at least 16 bytes remain: runs of 7-bit bytes
// are copied and runs of pairs converted 16 bytes at a time; any other unit
// (a katakana byte, a single shift, an escape sequence) goes one by one.
// Each step stores 16 bytes and keeps only those of the run, so the
// destination needs no more room than the text's own bound. With fewer than
// 16 bytes left, the scalar loops finish the text and its end.
#if JCODEC_HAVE_LANES
inline unsigned FirstBit(unsigned bits) {
    return static_cast<unsigned>(__builtin_ctz(bits));
}

void EucToSjisBulk(const uint8_t* src, size_t n, size_t& i, uint8_t*& d) {
    const __m128i mask7 = _mm_set1_epi8(0x7F);
    while (n - i >= 16) {
        __m128i v = Load16(src + i);
        unsigned high = HighBits(v);
        if ((high & 1) == 0) {
            Store16(d, v);
            unsigned k = high ? FirstBit(high) : 16;
            i += k;
            d += k;
            continue;
        }
        // Pairs while the byte at each pair start is 8-bit and no single shift.
        unsigned stop = (~high | EqualBits(v, kSingleShift)) & kPairStarts;
        if (stop & 1) {
            *d++ = kKanaSubstitute;  // 0x8E and its follower
            i += 2;
            continue;
        }
        Store16(d, JisLanesToSjis(_mm_and_si128(v, mask7)));
        unsigned k = stop ? FirstBit(stop) : 16;
        i += k;
        d += k;
    }
}

void SjisToEucBulk(const uint8_t* src, size_t n, size_t& i, uint8_t*& d) {
    const __m128i top = _mm_set1_epi8(static_cast<char>(0x80));
    while (n - i >= 16) {
        __m128i v = Load16(src + i);
        unsigned high = HighBits(v);
        if ((high & 1) == 0) {
            Store16(d, v);
            unsigned k = high ? FirstBit(high) : 16;
            i += k;
            d += k;
            continue;
        }
        unsigned stop = (~high | KanaBits(v)) & kPairStarts;
        if (stop & 1) {
            *d++ = kKanaSubstitute;
            ++i;
            continue;
        }
        Store16(d, _mm_or_si128(SjisLanesToJis(v), top));
        unsigned k = stop ? FirstBit(stop) : 16;
        i += k;
        d += k;
    }
}

// Every unit adds at most three bytes of escape sequence to its own, and
// only after a unit that added fewer, so the output stays within 3 x read;
// a step writes at most 3 + 16 bytes, inside the 3 x 16 the rest allows.
void SjisToJisBulk(const uint8_t* src, size_t n, size_t& i, uint8_t*& d, bool& dbcs) {
    while (n - i >= 16) {
        __m128i v = Load16(src + i);
        unsigned high = HighBits(v);
        if ((high & 1) == 0) {
            if (dbcs) {
                d = PutLeaveDbcs(d);
                dbcs = false;
            }
            Store16(d, v);
            unsigned k = high ? FirstBit(high) : 16;
            i += k;
            d += k;
            continue;
        }
        unsigned stop = (~high | KanaBits(v)) & kPairStarts;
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
        Store16(d, SjisLanesToJis(v));
        unsigned k = stop ? FirstBit(stop) : 16;
        i += k;
        d += k;
    }
}

void JisToSjisBulk(const uint8_t* src, size_t n, size_t& i, uint8_t*& d, bool& dbcs) {
    while (n - i >= 16) {
        __m128i v = Load16(src + i);
        unsigned esc = EqualBits(v, kEsc);
        // In double-byte mode only an ESC at a pair start can begin a
        // sequence; one in second place is data.
        unsigned stop = dbcs ? esc & kPairStarts : esc;
        if ((stop & 1) == 0) {
            Store16(d, dbcs ? JisLanesToSjis(v) : v);
            unsigned k = stop ? FirstBit(stop) : 16;
            i += k;
            d += k;
            continue;
        }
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

Progress EucToSjis(const uint8_t* src, size_t n, uint8_t* dst, bool final) {
    size_t i = 0;
    uint8_t* d = dst;
#if JCODEC_HAVE_LANES
    EucToSjisBulk(src, n, i, d);
#endif
    while (i < n) {
        uint8_t b = src[i];
        if (b < 0x80) {
            *d++ = b;
            ++i;
            continue;
        }
        if (i + 1 >= n) {
            if (final)
                i = n;  // orphan lead byte: dropped
            break;
        }
        if (b == kSingleShift) {
            *d++ = kKanaSubstitute;
        } else {
            JisPairToSjis(b & 0x7F, src[i + 1] & 0x7F, d);
            d += 2;
        }
        i += 2;
    }
    return {i, static_cast<size_t>(d - dst)};
}

Progress SjisToEuc(const uint8_t* src, size_t n, uint8_t* dst, bool final) {
    size_t i = 0;
    uint8_t* d = dst;
#if JCODEC_HAVE_LANES
    SjisToEucBulk(src, n, i, d);
#endif
    while (i < n) {
        uint8_t b = src[i];
        if (b < 0x80) {
            *d++ = b;
            ++i;
            continue;
        }
        if (IsHalfWidthKana(b)) {
            *d++ = kKanaSubstitute;
            ++i;
            continue;
        }
        if (i + 1 >= n) {
            if (final)
                i = n;
            break;
        }
        SjisPairToJis(b, src[i + 1], d);
        d[0] |= 0x80;
        d[1] |= 0x80;
        d += 2;
        i += 2;
    }
    return {i, static_cast<size_t>(d - dst)};
}

Progress SjisToJis(const uint8_t* src, size_t n, uint8_t* dst, bool& dbcs, bool final) {
    size_t i = 0;
    uint8_t* d = dst;
#if JCODEC_HAVE_LANES
    SjisToJisBulk(src, n, i, d, dbcs);
#endif
    while (i < n) {
        uint8_t b = src[i];
        if (b < 0x80 || IsHalfWidthKana(b)) {
            if (dbcs) {
                d = PutLeaveDbcs(d);
                dbcs = false;
            }
            *d++ = b < 0x80 ? b : kKanaSubstitute;
            ++i;
            continue;
        }
        if (i + 1 >= n) {
            if (final)
                i = n;
            break;
        }
        if (!dbcs) {
            d = PutEnterDbcs(d);
            dbcs = true;
        }
        SjisPairToJis(b, src[i + 1], d);
        d += 2;
        i += 2;
    }
    if (final && i == n && dbcs) {
        d = PutLeaveDbcs(d);
        dbcs = false;
    }
    return {i, static_cast<size_t>(d - dst)};
}

Progress JisToSjis(const uint8_t* src, size_t n, uint8_t* dst, bool& dbcs, bool final) {
    size_t i = 0;
    uint8_t* d = dst;
#if JCODEC_HAVE_LANES
    JisToSjisBulk(src, n, i, d, dbcs);
#endif
    while (i < n) {
        uint8_t b = src[i];
        if (b == kEsc) {
            if (n - i >= 3) {
                int esc = JisEscape(src + i);
                if (esc >= 0) {
                    dbcs = esc == 1;
                    i += 3;
                    continue;
                }
            } else if (!final) {
                break;  // the sequence may go on in the next piece
            }
        }
        if (!dbcs) {
            *d++ = b;
            ++i;
            continue;
        }
        if (i + 1 >= n) {
            if (final)
                i = n;  // odd byte at the end of double-byte text: dropped
            break;
        }
        JisPairToSjis(b, src[i + 1], d);
        d += 2;
        i += 2;
    }
    return {i, static_cast<size_t>(d - dst)};
}

}  // namespace jcodec::internal
