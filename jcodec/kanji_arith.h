// Row and cell arithmetic between JIS X 0208 pairs and Shift_JIS pairs.
//
// The sums are taken on whole integers and each result byte modulo 256, with
// no range check: invalid codes come out as whatever the arithmetic gives,
// which stored mail relies on. (j1 - 1) is halved rounding toward zero, so a
// first byte of 0 gives the same half as 1.
#pragma once

#include <cstdint>

namespace jcodec::internal {
// Internal linkage: a file built for a wider instruction set has its own copy.
namespace {

inline void JisPairToSjis(unsigned j1, unsigned j2, uint8_t* out) {
    int half = (static_cast<int>(j1) - 1) / 2;
    int s1 = half + (j1 <= 0x5E ? 0x71 : 0xB1);
    int s2;
    if (j1 & 1) {
        s2 = static_cast<int>(j2) + 0x1F;
        if (s2 >= 0x7F)
            ++s2;
    } else {
        s2 = static_cast<int>(j2) + 0x7E;
    }
    out[0] = static_cast<uint8_t>(s1);
    out[1] = static_cast<uint8_t>(s2);
}

inline void SjisPairToJis(unsigned s1, unsigned s2, uint8_t* out) {
    int j1;
    int j2;
    if (s2 <= 0x9E) {
        j1 = 2 * static_cast<int>(s1) - (s1 <= 0x9F ? 0xE1 : 0x161);
        j2 = static_cast<int>(s2) - 0x1F;
        if (s2 >= 0x80)
            --j2;
    } else {
        j1 = 2 * static_cast<int>(s1) - (s1 <= 0x9F ? 0xE0 : 0x160);
        j2 = static_cast<int>(s2) - 0x7E;
    }
    out[0] = static_cast<uint8_t>(j1);
    out[1] = static_cast<uint8_t>(j2);
}

// Byte classes of Shift_JIS.
inline bool IsHalfWidthKana(uint8_t b) {
    return b >= 0xA0 && b <= 0xDF;
}

}  // namespace
}  // namespace jcodec::internal
