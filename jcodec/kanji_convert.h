// The four kanji code conversions on byte ranges.
//
// Each call converts src[0, n) into dst and reports how much it read and
// wrote. With `final` the end of the range is the end of the text: an orphan
// byte there (a lead byte, the EUC-JP single shift 0x8E, or the first byte of
// a JIS pair) is dropped, and SjisToJis returns to single-byte mode. Without
// it, a character or escape sequence cut by the end of the range is left
// unread for the next call, so converting a text piece by piece gives the
// same bytes as converting it whole.
//
// Output bounds: EucToSjis, SjisToEuc and JisToSjis write at most as many
// bytes as they read; SjisToJis at most 3 * read + 3 (the +3 only when final).
#pragma once

#include <cstddef>
#include <cstdint>

namespace jcodec::internal {

struct Progress {
    size_t read;
    size_t written;
};

Progress EucToSjis(const uint8_t* src, size_t n, uint8_t* dst, bool final);
Progress SjisToEuc(const uint8_t* src, size_t n, uint8_t* dst, bool final);
// `dbcs` is the JIS mode: true in double-byte mode, kept across calls.
Progress SjisToJis(const uint8_t* src, size_t n, uint8_t* dst, bool& dbcs, bool final);
Progress JisToSjis(const uint8_t* src, size_t n, uint8_t* dst, bool& dbcs, bool final);

}  // namespace jcodec::internal
