/*
 * Converts in two stages that share one state: a vector loop takes the text while a full vector's
 * width of bytes remains, then a scalar loop carries on from the same i, d and, for the JIS
 * directions, dbcs. The vector loops stop only between units, so the scalar loop starts on a
 * character or escape sequence, not inside one. The scalar loop alone decides what becomes of a
 * unit cut by the end of the range. The counts returned are simply how far i and d have moved.
 */
#include "jcodec/kanji_convert.h"

#include "jcodec/kanji_bulk.h"
#include "jcodec/kanji_bulk_avx2.h"

namespace jcodec::internal {
namespace {

#if JCODEC_HAVE_LANES
#if JCODEC_HAVE_AVX2_BULK
// Set during static initialisation. A conversion called before then sees false and takes the
// 16-byte path, which gives the same bytes.
const bool kAvx2 = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") != 0;
}();
#endif  // JCODEC_HAVE_AVX2_BULK

// The bulk of each conversion at the widest vectors the processor has.
void EucToSjisBulkBest(const uint8_t* src, size_t n, size_t& i, uint8_t*& d) {
#if JCODEC_HAVE_AVX2_BULK
    if (kAvx2)
        EucToSjisBulkAvx2(src, n, i, d);
#endif
    // Runs after the AVX2 loop too, not instead of it: of 50 ASCII bytes that loop takes 32, this
    // one 16, and the caller's scalar loop the last 2.
    EucToSjisBulk<Lanes128>(src, n, i, d);
}
void SjisToEucBulkBest(const uint8_t* src, size_t n, size_t& i, uint8_t*& d) {
#if JCODEC_HAVE_AVX2_BULK
    if (kAvx2)
        SjisToEucBulkAvx2(src, n, i, d);
#endif
    SjisToEucBulk<Lanes128>(src, n, i, d);
}
void SjisToJisBulkBest(const uint8_t* src, size_t n, size_t& i, uint8_t*& d, bool& dbcs) {
#if JCODEC_HAVE_AVX2_BULK
    if (kAvx2)
        SjisToJisBulkAvx2(src, n, i, d, dbcs);
#endif
    SjisToJisBulk<Lanes128>(src, n, i, d, dbcs);
}
void JisToSjisBulkBest(const uint8_t* src, size_t n, size_t& i, uint8_t*& d, bool& dbcs) {
#if JCODEC_HAVE_AVX2_BULK
    if (kAvx2)
        JisToSjisBulkAvx2(src, n, i, d, dbcs);
#endif
    JisToSjisBulk<Lanes128>(src, n, i, d, dbcs);
}
#endif  // JCODEC_HAVE_LANES

}  // namespace

Progress EucToSjis(const uint8_t* src, size_t n, uint8_t* dst, bool final) {
    size_t i = 0;
    uint8_t* d = dst;
#if JCODEC_HAVE_LANES
    EucToSjisBulkBest(src, n, i, d);
#endif
    while (i < n) {
        uint8_t b = src[i];
        if (b < 0x80) {
            *d++ = b;
            ++i;
            continue;
        }
        // Tested before the single shift, so a lone 0x8E waits for its follower too. When not
        // final, i stays on the byte and the caller must offer it again.
        if (i + 1 >= n) {
            if (final)
                i = n;  // orphan lead byte: dropped
            break;
        }
        if (b == kSingleShift) {
            *d++ = kKanaSubstitute;
        } else {
            // Both top bits are masked without checking the follower. 0xB0 0xA1 becomes 0x30 0x21,
            // which gives 0x88 0x9F.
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
    SjisToEucBulkBest(src, n, i, d);
#endif
    while (i < n) {
        uint8_t b = src[i];
        if (b < 0x80) {
            *d++ = b;
            ++i;
            continue;
        }
        // Must come before the follower test: a katakana byte is a whole unit, complete even as
        // the last byte of the range.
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
        // The pair is written 7-bit and then raised in place: 0x88 0x9F gives 0x30 0x21, stored as
        // 0xB0 0xA1.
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
    SjisToJisBulkBest(src, n, i, d, dbcs);
#endif
    while (i < n) {
        uint8_t b = src[i];
        // Escapes are written only on a change of mode. Starting in single-byte mode, a pair and
        // then an ASCII byte cost 5 + 4 bytes for 3 read, hence the factor of three in the output
        // bound.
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
    // Without final the mode stays open in dbcs, so the next call goes on without a second escape
    // sequence.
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
    JisToSjisBulkBest(src, n, i, d, dbcs);
#endif
    while (i < n) {
        uint8_t b = src[i];
        if (b == kEsc) {
            // An ESC that starts no known sequence, or has too few bytes after it at the final
            // end, falls through as data: copied in single-byte mode, the first byte of a pair in
            // double-byte mode.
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
