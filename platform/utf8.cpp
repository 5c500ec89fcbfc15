/*
 * Checks, decodes, repairs and writes UTF-8. LeadInfo holds the rules for lead bytes, shared by
 * Utf8SequenceLength, which looks at a whole buffer, and Utf8Checker, which takes text in pieces
 * and keeps its position between calls. Utf8CodePoint does no checking of its own and relies on a
 * length that Utf8SequenceLength has accepted.
 */
#include "platform/utf8.h"

#include <cstring>

namespace mavo {
namespace {

// For a lead byte: the number of continuation bytes and the range of the
// first one; -1 when the byte cannot start a sequence.
int LeadInfo(unsigned char c, unsigned char& lo, unsigned char& hi) {
    lo = 0x80;
    hi = 0xBF;
    if (c >= 0xC2 && c <= 0xDF)
        return 1;
    if (c >= 0xE0 && c <= 0xEF) {
        // The narrowed ranges exclude overlong forms after E0 and surrogates (U+D800 to U+DFFF)
        // after ED.
        if (c == 0xE0)
            lo = 0xA0;
        else if (c == 0xED)
            hi = 0x9F;
        return 2;
    }
    if (c >= 0xF0 && c <= 0xF4) {
        // After F0 this excludes overlong forms below U+10000, after F4 values above U+10FFFF.
        if (c == 0xF0)
            lo = 0x90;
        else if (c == 0xF4)
            hi = 0x8F;
        return 3;
    }
    // Reached by stray continuation bytes (80 to BF), by C0 and C1, which could only start
    // overlong forms, and by F5 to FF.
    return -1;
}

}  // namespace

bool HasNonAscii(std::string_view s) {
    const unsigned char* p = reinterpret_cast<const unsigned char*>(s.data());
    size_t n = s.size(), i = 0;
    for (; i + 8 <= n; i += 8) {
        uint64_t w;
        // memcpy allows the eight bytes to be read at any alignment. The mask tests the top bit of
        // each byte, so byte order does not matter.
        std::memcpy(&w, p + i, 8);
        if (w & 0x8080808080808080ULL)
            return true;
    }
    for (; i < n; ++i) {
        if (p[i] & 0x80)
            return true;
    }
    return false;
}

size_t Utf8SequenceLength(const unsigned char* s, size_t left) {
    if (left == 0)
        return 0;
    if (s[0] < 0x80)
        return 1;
    unsigned char lo, hi;
    int more = LeadInfo(s[0], lo, hi);
    // The sequence needs more + 1 bytes: E3 81 with left = 2 has more = 2 and is rejected as cut
    // off. This also keeps the reads below inside the buffer.
    if (more < 0 || static_cast<size_t>(more) >= left)
        return 0;
    if (s[1] < lo || s[1] > hi)
        return 0;
    for (int k = 2; k <= more; ++k) {
        if ((s[k] & 0xC0) != 0x80)
            return 0;
    }
    return static_cast<size_t>(more) + 1;
}

char32_t Utf8CodePoint(const unsigned char* s, size_t length) {
    if (length <= 1)
        return s[0];
    static constexpr unsigned char kLeadMask[] = {0, 0, 0x1F, 0x0F, 0x07};
    // The mask strips the length bits from the lead byte, and each further byte adds six bits. E3
    // 81 82 gives 3, then 0xC1, then 0x3042.
    char32_t cp = s[0] & kLeadMask[length];
    for (size_t k = 1; k < length; ++k)
        cp = (cp << 6) | (s[k] & 0x3F);
    return cp;
}

bool IsValidUtf8(std::string_view s) {
    Utf8Checker c;
    c.Feed(s);
    return c.Valid();
}

std::string SanitizeUtf8(std::string_view s) {
    if (!HasNonAscii(s) || IsValidUtf8(s))
        return std::string(s);
    std::string out;
    out.reserve(s.size() + 16);
    const unsigned char* p = reinterpret_cast<const unsigned char*>(s.data());
    size_t i = 0;
    while (i < s.size()) {
        size_t len = Utf8SequenceLength(p + i, s.size() - i);
        if (len == 0) {
            // Each byte that starts no valid sequence becomes one U+FFFD, and decoding resumes at
            // the next byte. E3 81 41 thus gives two replacements and keeps the "A".
            out += "\xEF\xBF\xBD";
            ++i;
        } else {
            out.append(s.substr(i, len));
            i += len;
        }
    }
    return out;
}

void AppendUtf8(std::string& out, uint32_t cp) {
    // Surrogates and values above U+10FFFF have no UTF-8 form, so U+FFFD is written instead.
    if ((cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF)
        cp = 0xFFFD;
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        // For example, 0x20AC is split into 2, 2 and 0x2C and becomes E2 82 AC.
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

void Utf8Checker::Feed(std::string_view piece) {
    // An error is final: later pieces are ignored, so the -1 that LeadInfo may leave in need_ is
    // not read again.
    if (!valid_)
        return;
    for (unsigned char c : piece) {
        if (need_ > 0) {
            if (c < lo_ || c > hi_) {
                valid_ = false;
                return;
            }
            --need_;
            // Only the first continuation byte has a special range; the rest accept 80 to BF.
            // need_, lo_ and hi_ are members, so a sequence may be split between two pieces.
            lo_ = 0x80;
            hi_ = 0xBF;
            continue;
        }
        if (c < 0x80)
            continue;
        nonAscii_ = true;
        need_ = LeadInfo(c, lo_, hi_);
        if (need_ < 0) {
            valid_ = false;
            return;
        }
    }
}

}  // namespace mavo
