// Base64 as the library writes and reads it: the standard alphabet, "="
// padding, and a lenient reading in which characters outside the alphabet
// count as 0.
#pragma once

#include <cstddef>
#include <cstdint>

namespace jcodec::internal {

inline constexpr char kBase64Alphabet[] =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Characters for n bytes: 4 per group of three, the last group filled with
// zero bytes and its characters beyond ceil(8 * n / 6) written as "=".
constexpr size_t Base64EncodedSize(size_t n) {
    return (n + 2) / 3 * 4;
}
// Writes Base64EncodedSize(n) characters; returns the count.
size_t Base64Encode(const uint8_t* src, size_t n, char* out);

// Decodes m characters: the characters from the first "=" to the end count
// as 0, as do missing ones of the last group of four; every group gives
// three bytes. Writes 3 * ceil(m / 4) bytes and returns the count of
// characters before the first "=" (m when there is none).
size_t Base64DecodeText(const char* text, size_t m, uint8_t* out);
// The same decoding without the vector unit, for comparing the two.
size_t Base64DecodeTextPortable(const char* text, size_t m, uint8_t* out);
constexpr size_t Base64DecodedSize(size_t m) {
    return (m + 3) / 4 * 3;
}

}  // namespace jcodec::internal
