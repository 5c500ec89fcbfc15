/*
 * Turns uuencoded characters into bytes, either group by group or over runs of whole lines, with
 * SSSE3 and AVX2 forms on x86 and portable code elsewhere. The forms are picked once at start-up,
 * and the general entry points call through that choice. The line decoders stop in front of a line
 * they do not handle and leave it to the caller, so consuming nothing is a normal result. The
 * output pointer and the checksum state belong to the caller and carry over from one call to the
 * next.
 */
#include "jcodec/uu_groups.h"

#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define JCODEC_X86 1
#endif

namespace jcodec::internal {
namespace {

// (c - 0x20) AND 0x3F equals (c XOR 0x20) AND 0x3F: only bit 5 differs, and
// the carry of the subtraction leaves the six bits.
inline unsigned Value(char c) {
    return (static_cast<unsigned char>(c) ^ 0x20u) & 0x3Fu;
}

#if JCODEC_X86
// Each step turns 16 characters into 12 bytes. For "0V%T" the values are 16, 54, 5 and 52; the
// pairs give 16 * 64 + 54 = 1078 and 5 * 64 + 52 = 372, and 1078 * 4096 + 372 = 0x436174. The lane
// holds that number low byte first, so the shuffle reverses its three bytes to give "Cat".
__attribute__((target("ssse3"))) void DecodeSsse3(const char* chars, size_t groups, uint8_t* out) {
    const __m128i bit5 = _mm_set1_epi8(0x20);
    const __m128i six = _mm_set1_epi8(0x3F);
    const __m128i pairs = _mm_set1_epi32(0x01400140);  // c0 * 64 + c1
    const __m128i quads = _mm_set1_epi32(0x00011000);  // p0 * 4096 + p1
    const __m128i order = _mm_setr_epi8(2, 1, 0, 6, 5, 4, 10, 9, 8, 14, 13, 12, -1, -1, -1, -1);
    // A step loads and stores 16 bytes even for one group, which then reads 12 characters and
    // writes 13 bytes too many; the slack the caller provides takes them.
    for (size_t g = 0; g < groups; g += 4) {
        __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(chars + 4 * g));
        v = _mm_and_si128(_mm_xor_si128(v, bit5), six);
        v = _mm_madd_epi16(_mm_maddubs_epi16(v, pairs), quads);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 3 * g), _mm_shuffle_epi8(v, order));
    }
}

inline bool IsWhite(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// Works on local copies of the position and output, and writes the output back once at the end. A
// refused line leaves all state as it was; a line with a wrong checksum counts as consumed.
__attribute__((target("ssse3"))) size_t UsualLinesSsse3(const char* start, const char* end,
                                                        uint8_t*& outRef, const uint8_t* outLimit,
                                                        bool& checking, bool& broken) {
    const __m128i lf = _mm_set1_epi8('\n');
    const __m128i tilde = _mm_set1_epi8('~');
    const __m128i nul = _mm_setzero_si128();
    const __m128i bit5 = _mm_set1_epi8(0x20);
    const __m128i six = _mm_set1_epi8(0x3F);
    const __m128i pairs = _mm_set1_epi32(0x01400140);
    const __m128i quads = _mm_set1_epi32(0x00011000);
    const __m128i order = _mm_setr_epi8(2, 1, 0, 6, 5, 4, 10, 9, 8, 14, 13, 12, -1, -1, -1, -1);
    const char* p = start;
    uint8_t* out = outRef;
    // A line touches fewer than 128 input bytes: the scan reads 96, and the last group load ends
    // at 1 + 64 + 16 = 81. The output limit is tested between lines only, so the last line may run
    // past outLimit and the buffer must have room there.
    while (end - p >= 128 && out < outLimit) {
        // The line feed, and whether a mark stands before it.
        size_t feed = 128;
        bool marked = false;
        for (size_t i = 0; i < 96; i += 16) {
            __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
            unsigned lfBits = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, lf)));
            unsigned markBits = static_cast<unsigned>(
                _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(v, tilde), _mm_cmpeq_epi8(v, nul))));
            if (lfBits != 0) {
                unsigned at = static_cast<unsigned>(__builtin_ctz(lfBits));
                // Keeps the marks before the line feed only: with at = 5 the mask is 0x1F. Later
                // bits belong to the next line.
                marked |= (markBits & ((1u << at) - 1)) != 0;
                feed = i + at;
                break;
            }
            marked |= markBits != 0;
        }
        // feed is still 128 when no line feed was found, so this test covers that case too. A feed
        // of 80 can pass only with a CR before it, as the length is then 79.
        if (feed > 80 || marked)
            break;
        size_t length = feed > 0 && p[feed - 1] == '\r' ? feed - 1 : feed;
        unsigned count = Value(p[0]);
        size_t groups = (count + 2) / 3;
        // Count 45 needs 1 + 4 * 15 = 61 characters on the line. An empty line takes its own line
        // feed as a count of 42 and fails the last test. A count of 0 is left to the caller, which
        // sees the end of the section in it.
        if (length + 1 > 80 || count == 0 || count > 57 || 1 + 4 * groups > length)
            break;
        for (size_t g = 0; g < groups; g += 4) {
            __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 1 + 4 * g));
            v = _mm_and_si128(_mm_xor_si128(v, bit5), six);
            v = _mm_madd_epi16(_mm_maddubs_epi16(v, pairs), quads);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 3 * g), _mm_shuffle_epi8(v, order));
        }
        // A line that ends right after its groups has no checksum character; the space stands for
        // 0 and does not switch checking on.
        char mark = 1 + 4 * groups < length ? p[1 + 4 * groups] : ' ';
        if (!IsWhite(mark))
            checking = true;
        bool mismatch = false;
        if (checking) {
            unsigned sum = 0;
            // Sums whole groups, so a count of 1 still adds three bytes. This must come before out
            // moves on, and the next line overwrites the surplus bytes.
            for (size_t i = 0; i < 3 * groups; ++i)
                sum += out[i];
            mismatch = Value(mark) != sum % 64;
        }
        out += count;
        p += feed + 1;
        if (mismatch) {
            broken = true;
            break;
        }
    }
    outRef = out;
    return static_cast<size_t>(p - start);
}

// One line in the usual form at p, decoded into out: returns the offset of
// its line feed, or -1 (nothing written) when the line has another form.
__attribute__((target("avx2"), always_inline)) inline long UsualLineAvx2(const char* p,
                                                                         uint8_t*& out,
                                                                         bool& checking,
                                                                         bool& broken) {
    const __m256i lf = _mm256_set1_epi8('\n');
    const __m256i tilde = _mm256_set1_epi8('~');
    const __m256i nul = _mm256_setzero_si256();
#define JCODEC_EQ_BITS(v, c) static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(v, c)))
    // The line feed (the usual lines are 61 or 62 long, so most often within
    // the first 64 characters), and whether a mark stands before it.
    __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
    __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 32));
    // The macro's cast to uint32_t matters: movemask returns an int, and a set bit 31 would
    // otherwise spread through the upper half when widened.
    uint64_t feeds = JCODEC_EQ_BITS(a, lf) | uint64_t{JCODEC_EQ_BITS(b, lf)} << 32;
    uint64_t marks = (JCODEC_EQ_BITS(a, tilde) | JCODEC_EQ_BITS(a, nul)) |
                     uint64_t{JCODEC_EQ_BITS(b, tilde) | JCODEC_EQ_BITS(b, nul)} << 32;
    size_t feed;
    if (feeds != 0) {
        feed = static_cast<size_t>(__builtin_ctzll(feeds));
        if ((marks & ((uint64_t{1} << feed) - 1)) != 0)
            return -1;
    } else {
        __m256i c = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 64));
        uint32_t far = JCODEC_EQ_BITS(c, lf);
        // With no line feed in the first 64 characters, all marks found there stand before it, so
        // a single one rules the line out.
        if (far == 0 || marks != 0)
            return -1;
        feed = 64 + static_cast<size_t>(__builtin_ctz(far));
        if (feed > 80 ||
            ((JCODEC_EQ_BITS(c, tilde) | JCODEC_EQ_BITS(c, nul)) & ((1u << (feed - 64)) - 1)) != 0)
            return -1;
    }
#undef JCODEC_EQ_BITS
    size_t length = feed > 0 && p[feed - 1] == '\r' ? feed - 1 : feed;
    unsigned count = Value(p[0]);
    size_t groups = (count + 2) / 3;
    // The last test that can refuse the line. Nothing has been stored and checking is untouched up
    // to here, so after -1 the caller can decode the same line another way.
    if (length + 1 > 80 || count == 0 || count > 57 || 1 + 4 * groups > length)
        return -1;
    const __m256i bit5 = _mm256_set1_epi8(0x20);
    const __m256i six = _mm256_set1_epi8(0x3F);
    const __m256i pairs = _mm256_set1_epi32(0x01400140);
    const __m256i quads = _mm256_set1_epi32(0x00011000);
    const __m256i order = _mm256_setr_epi8(2, 1, 0, 6, 5, 4, 10, 9, 8, 14, 13, 12, -1, -1, -1, -1,
                                           2, 1, 0, 6, 5, 4, 10, 9, 8, 14, 13, 12, -1, -1, -1, -1);
    // The byte shuffle works within each 128-bit half and leaves 12 bytes and a gap in both. This
    // order closes the gap, so 32 characters give 24 bytes in a row.
    const __m256i join = _mm256_setr_epi32(0, 1, 2, 4, 5, 6, 7, 7);
    for (size_t g = 0; g < groups; g += 8) {
        __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 1 + 4 * g));
        v = _mm256_and_si256(_mm256_xor_si256(v, bit5), six);
        v = _mm256_madd_epi16(_mm256_maddubs_epi16(v, pairs), quads);
        v = _mm256_permutevar8x32_epi32(_mm256_shuffle_epi8(v, order), join);
        // For 19 groups the last store starts at byte 48 and ends at 80, so a line begun just
        // below the output limit can write 79 bytes from the limit on.
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 3 * g), v);
    }
    char mark = 1 + 4 * groups < length ? p[1 + 4 * groups] : ' ';
    if (!IsWhite(mark))
        checking = true;
    if (checking) {
        unsigned sum = 0;
        for (size_t i = 0; i < 3 * groups; ++i)
            sum += out[i];
        // Written only while checking, so broken must be false on entry.
        broken = Value(mark) != sum % 64;
    }
    out += count;
    return static_cast<long>(feed);
}

__attribute__((target("avx2"))) size_t UsualLinesAvx2(const char* start, const char* end,
                                                      uint8_t*& outRef, const uint8_t* outLimit,
                                                      bool& checking, bool& broken) {
    const char* p = start;
    uint8_t* out = outRef;
    while (end - p >= 128 && out < outLimit) {
        long feed = UsualLineAvx2(p, out, checking, broken);
        if (feed < 0)
            break;
        p += feed + 1;
        if (broken)
            break;
        // The lines after it are most often as long: step by that length, so
        // that the next line's address does not wait for this line's scan.
        const size_t stride = static_cast<size_t>(feed) + 1;
        while (end - p >= 128 && out < outLimit) {
            long next = UsualLineAvx2(p, out, checking, broken);
            // p still stands at the start of the refused line, so the count returned ends just
            // before it.
            if (next < 0) {
                outRef = out;
                return static_cast<size_t>(p - start);
            }
            // This line is already decoded, so p moves by its real length; the outer loop then
            // takes a new stride from the line after it.
            if (static_cast<size_t>(next) + 1 != stride || broken) {
                p += next + 1;
                break;
            }
            p += stride;
        }
        if (broken)
            break;
    }
    outRef = out;
    return static_cast<size_t>(p - start);
}

// Consumes nothing, which sends all lines through the caller's general reading.
size_t UsualLinesNone(const char*, const char*, uint8_t*&, const uint8_t*, bool&, bool&) {
    return 0;
}

struct Decoders {
    void (*groups)(const char*, size_t, uint8_t*);
    size_t (*usualLines)(const char*, const char*, uint8_t*&, const uint8_t*, bool&, bool&);
};
Decoders PickDecoders() {
    // Needed before the feature queries because this runs during static initialisation, perhaps
    // before the runtime has set up its processor data.
    __builtin_cpu_init();
    if (__builtin_cpu_supports("avx2"))
        return {DecodeSsse3, UsualLinesAvx2};
    if (__builtin_cpu_supports("ssse3"))
        return {DecodeSsse3, UsualLinesSsse3};
    return {DecodeUuGroupsScalar, UsualLinesNone};
}
// The pointers are null until this initialiser has run, so static initialisers in other sources
// must not decode.
const Decoders kDecoders = PickDecoders();
#endif

}  // namespace

void DecodeUuGroupsScalar(const char* chars, size_t groups, uint8_t* out) {
    for (size_t g = 0; g < groups; ++g) {
        const char* c = chars + 4 * g;
        unsigned c1 = Value(c[0]), c2 = Value(c[1]), c3 = Value(c[2]), c4 = Value(c[3]);
        out[3 * g] = static_cast<uint8_t>((c1 << 2) | (c2 >> 4));
        // The cast drops the bits already used by the byte before: 54 << 4 is 864, which leaves
        // 96, and with 5 >> 2 = 1 that gives 97.
        out[3 * g + 1] = static_cast<uint8_t>((c2 << 4) | (c3 >> 2));
        out[3 * g + 2] = static_cast<uint8_t>((c3 << 6) | c4);
    }
}

void DecodeUuGroups(const char* chars, size_t groups, uint8_t* out) {
#if JCODEC_X86
    kDecoders.groups(chars, groups, out);
#else
    DecodeUuGroupsScalar(chars, groups, out);
#endif
}

size_t DecodeUsualUuLines(const char* p, const char* end, uint8_t*& out, const uint8_t* outLimit,
                          bool& checking, bool& broken) {
#if JCODEC_X86
    return kDecoders.usualLines(p, end, out, outLimit, checking, broken);
#else
    (void)p, (void)end, (void)out, (void)outLimit, (void)checking, (void)broken;
    return 0;
#endif
}

bool HasVectorLevel(VectorLevel level) {
#if JCODEC_X86
    __builtin_cpu_init();
    if (level == VectorLevel::kAvx2)
        return __builtin_cpu_supports("avx2");
    if (level == VectorLevel::kSsse3)
        return __builtin_cpu_supports("ssse3");
#endif
    // On x86 the portable level falls through to here; on other processors it is the one level
    // that gives true.
    return level == VectorLevel::kPortable;
}

// Both vector levels run the SSSE3 code. The processor is not checked here, so ask HasVectorLevel
// first; a missing level would hit an illegal instruction.
void DecodeUuGroupsAt(VectorLevel level, const char* chars, size_t groups, uint8_t* out) {
#if JCODEC_X86
    if (level != VectorLevel::kPortable) {
        DecodeSsse3(chars, groups, out);
        return;
    }
#endif
    (void)level;
    DecodeUuGroupsScalar(chars, groups, out);
}

size_t DecodeUsualUuLinesAt(VectorLevel level, const char* p, const char* end, uint8_t*& out,
                            const uint8_t* outLimit, bool& checking, bool& broken) {
#if JCODEC_X86
    if (level == VectorLevel::kAvx2)
        return UsualLinesAvx2(p, end, out, outLimit, checking, broken);
    if (level == VectorLevel::kSsse3)
        return UsualLinesSsse3(p, end, out, outLimit, checking, broken);
#endif
    (void)level, (void)p, (void)end, (void)out, (void)outLimit, (void)checking, (void)broken;
    // The portable level has no line decoder: it consumes nothing and leaves out, checking and
    // broken unchanged.
    return 0;
}

}  // namespace jcodec::internal
