#include "jcodec/kanji_convert.h"

#include "jcodec/kanji_arith.h"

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

}  // namespace

Progress EucToSjis(const uint8_t* src, size_t n, uint8_t* dst, bool final) {
    size_t i = 0;
    uint8_t* d = dst;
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
