// Guessing Shift_JIS against EUC-JP.
#pragma once

#include <cstddef>
#include <cstdint>

namespace jcodec::internal {

// 2 when text[0, n) reads as Shift_JIS, else 0 (EUC-JP or undecided); the
// end of the range stands for the terminator.
int CheckEucOrSjis(const uint8_t* text, size_t n);

}  // namespace jcodec::internal
