// Decoding uuencoded character groups: four characters, each standing for
// (character - 0x20) AND 0x3F, give three bytes.
#pragma once

#include <cstddef>
#include <cstdint>

namespace jcodec::internal {

// Slack the group decoder may read past the last group's characters and
// write past its last byte.
inline constexpr size_t kUuGroupSlack = 32;

// Decodes `groups` groups of `chars` into 3 * groups bytes at `out`. Reads up
// to kUuGroupSlack characters beyond the groups and may write up to
// kUuGroupSlack bytes beyond the output (both must be addressable).
void DecodeUuGroups(const char* chars, size_t groups, uint8_t* out);

// The same, one group at a time, in portable code (the reference for the
// vectorised form).
void DecodeUuGroupsScalar(const char* chars, size_t groups, uint8_t* out);

// Decodes, from `p` on, the lines of a uuencoded section that have the usual
// form: a count of 1 to 57, every group character on the line, no "~" or NUL
// before its line feed, and the line feed within 80 characters. Such lines
// decode here exactly as the general reading decodes them, checksum rule
// included. Stops at the first other line, at a checksum mismatch (`broken`,
// the line's bytes written), when `out` reaches `outLimit`, or with fewer
// than 128 bytes left before `end`. Returns the characters consumed; `out`
// moves past the bytes written, and up to kUuGroupSlack bytes beyond them
// may be written. Without a vector unit it decodes nothing.
size_t DecodeUsualUuLines(const char* p, const char* end, uint8_t*& out, const uint8_t* outLimit,
                          bool& checking, bool& broken);

// The decoders of one vector level, for comparing the levels with each other
// (the functions above use the best one the processor has). A level the
// processor lacks gives false.
enum class VectorLevel { kPortable, kSsse3, kAvx2 };
bool HasVectorLevel(VectorLevel level);
void DecodeUuGroupsAt(VectorLevel level, const char* chars, size_t groups, uint8_t* out);
size_t DecodeUsualUuLinesAt(VectorLevel level, const char* p, const char* end, uint8_t*& out,
                            const uint8_t* outLimit, bool& checking, bool& broken);

}  // namespace jcodec::internal
