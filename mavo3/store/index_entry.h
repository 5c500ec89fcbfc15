// One index entry per message: a 32-bit little-endian value holding the
// message's byte offset in the mailbox (bits 0-29) and two status flags.
#pragma once

#include <cstdint>

namespace mavo::store {

using IndexEntry = uint32_t;

constexpr uint32_t kOffsetMask = 0x3FFFFFFFu;
// The message has been displayed ("R" in the list line).
constexpr uint32_t ReadFlag = 1u << 30;
// A reply to the message has been started ("S" in the list line).
constexpr uint32_t RepliedFlag = 1u << 31;
constexpr uint32_t kFlagMask = ReadFlag | RepliedFlag;

// Size of one entry in the index file.
constexpr int kIndexEntrySize = 4;
// Offsets have 30 bits, so a mailbox file holds at most this many bytes.
constexpr int64_t kMaxMailboxSize = int64_t{1} << 30;

// The flag numbers used by GoToMessage and SetFlag: 1 read, 2 replied.
enum MessageFlag : int { kFlagRead = 1, kFlagReplied = 2 };

constexpr uint32_t EntryOffset(IndexEntry e) {
    return e & kOffsetMask;
}
constexpr uint32_t EntryFlagBits(IndexEntry e) {
    return e & kFlagMask;
}
// The flags as the two bits 1 (read) and 2 (replied).
constexpr int EntryFlags(IndexEntry e) {
    return ((e & ReadFlag) ? kFlagRead : 0) | ((e & RepliedFlag) ? kFlagReplied : 0);
}
constexpr IndexEntry MakeEntry(uint32_t offset, uint32_t flagBits = 0) {
    return (offset & kOffsetMask) | (flagBits & kFlagMask);
}

inline IndexEntry DecodeEntry(const unsigned char* p) {
    return uint32_t{p[0]} | (uint32_t{p[1]} << 8) | (uint32_t{p[2]} << 16) | (uint32_t{p[3]} << 24);
}
inline void EncodeEntry(IndexEntry e, unsigned char* p) {
    p[0] = static_cast<unsigned char>(e);
    p[1] = static_cast<unsigned char>(e >> 8);
    p[2] = static_cast<unsigned char>(e >> 16);
    p[3] = static_cast<unsigned char>(e >> 24);
}

}  // namespace mavo::store
