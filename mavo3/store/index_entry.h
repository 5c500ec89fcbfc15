// One index entry per message: a 32-bit little-endian value holding the
// message's byte offset in the mailbox (bits 0-29) and two status flags.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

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

// The bytes of a run of entries as the index file holds them.
inline std::string EncodeEntries(std::span<const IndexEntry> entries) {
    std::string raw(entries.size() * kIndexEntrySize, '\0');
    auto* p = reinterpret_cast<unsigned char*>(raw.data());
    for (IndexEntry e : entries) {
        EncodeEntry(e, p);
        p += kIndexEntrySize;
    }
    return raw;
}
// The whole entries in index file bytes (a trailing piece is left out).
inline std::vector<IndexEntry> DecodeEntries(std::string_view raw) {
    std::vector<IndexEntry> out(raw.size() / kIndexEntrySize);
    const auto* p = reinterpret_cast<const unsigned char*>(raw.data());
    for (IndexEntry& e : out) {
        e = DecodeEntry(p);
        p += kIndexEntrySize;
    }
    return out;
}
// Entries without flags for the messages starting at `starts`, up to the
// first one past the offsets an entry can hold.
inline void AppendEntries(std::vector<IndexEntry>& entries, const std::vector<int64_t>& starts) {
    for (int64_t s : starts) {
        if (s >= kMaxMailboxSize) {
            break;
        }
        entries.push_back(MakeEntry(static_cast<uint32_t>(s)));
    }
}

}  // namespace mavo::store
