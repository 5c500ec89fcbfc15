// MIME "B" encoded words of ISO-2022-JP header text.
#pragma once

#include <cstddef>

namespace jcodec::internal {

// Decodes the encoded words of src[0, n) into dst; returns the length
// written, which is at most n (no terminator is written).
size_t MimeDecode(const char* src, size_t n, char* dst);

// The length MimeEncode writes for src[0, n): each encoded segment of k bytes
// takes 18 + 4 * ceil(k / 3) characters, everything else one for one.
size_t MimeEncodedSize(const char* src, size_t n);
// Encodes the JIS runs of src[0, n) into dst (room for MimeEncodedSize);
// returns the length written (no terminator).
size_t MimeEncode(const char* src, size_t n, char* dst);

}  // namespace jcodec::internal
