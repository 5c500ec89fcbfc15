#include "jcodec/kanji_detect.h"

namespace jcodec::internal {
namespace {

// Pass 1 walks the text advancing one byte, or two from a byte 0x80-0x9F,
// and marks Shift_JIS at any such byte except an EUC-JP half-width katakana
// (0x8E then 0xA0-0xDF). Whether a byte is reached does not change the
// answer: a skipped byte 0x80-0x9F follows a byte that marks already (an 0x8E
// before it is not followed by 0xA0-0xDF). So the pass is a search for one
// byte 0x80-0x9F that is not such a pair.
bool HasSjisOnlyByte(const uint8_t* s, size_t n) {
    for (size_t i = 0; i < n; ++i) {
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
bool EndsInLoneHighByte(const uint8_t* s, size_t n) {
    size_t i = 0;
    for (;;) {
        while (i < n && s[i] < 0x80)
            ++i;
        if (i == n)
            return false;
        size_t k = i;
        while (k < n && s[k] >= 0x80)
            ++k;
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
