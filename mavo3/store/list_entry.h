// The mail list's data: one ListKeyRecord per message (date text, seconds,
// sender, tag and subject), the ListKeyTable of a folder of 2 to 332
// messages, and the list line built from them.
//
// Everything here is Shift_JIS bytes. Field cuts are byte counts and may split
// a double-byte character, as the sort orders expect; only the sender column
// of a list line is cut at character boundaries.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace mavo::store {

// Message kinds (Classify).
enum MessageKind : int { kKindPlain = 0, kKindBase64 = 1, kKindMultipart = 2, kKindUuencode = 3 };

// The header fields the list uses, as one pass over a message header finds
// them (the list parse).
struct ListHeader {
    std::string sender;      // decoded value of the last "From: " line
    std::string subject;     // decoded value of the last "Subject: " line
    std::string dateSource;  // receive date, else the last "Date: " value, else
                             // "-- -- --- -- --:--"
    int kind = kKindPlain;   // 0, 1 or 2 as the list parse decides (never 3)
};

// Header lines without their "\n", in order, up to the empty line. The list
// parse of one message header.
ListHeader ParseListHeader(const std::vector<std::string>& headerLines);

// The date text "yy/mm/dd hh:mm" of a date source, and the two-digit seconds
// ("" when the time word has no seconds).
struct DateText {
    std::string text;
    std::string seconds;
};
DateText MakeDateText(std::string_view dateSource);

// "[B] " for kinds 1 and 3, "[M] " for kind 2, "" for 0.
std::string_view KindTag(int kind);

// The sender as the list shows it: at most 20 bytes, cut to 19 when a
// double-byte character would end beyond byte 20.
std::string SenderColumn(std::string_view sender);

// Most bytes of a list line.
constexpr size_t kMaxListLine = 511;

// A list line: three status columns ("R" read, "S" replied, blank), the date
// text, the bracket of 20 blanks with the sender column copied into it, and
// the tag and subject. `flags` are the bits 1 (read) and 2 (replied).
std::string FormatListLine(std::string_view dateText, std::string_view sender,
                           std::string_view tagAndSubject, int flags);
// The tag and subject as that line shows them after its bracket and the blank
// that follows it (cut where the line is cut).
std::string_view ListLineSubject(std::string_view dateText, std::string_view tagAndSubject);

struct ListKeyRecord {
    static constexpr size_t kDateBytes = 15;            // date text
    static constexpr size_t kSecondsBytes = 2;          // seconds
    static constexpr size_t kSenderBytes = 63;          // sender
    static constexpr size_t kSubjectBytes = 111;        // tag and subject
    static constexpr size_t kTaggedSubjectBytes = 107;  // subject after a tag

    int32_t message = 0;        // message number in the folder
    std::string date;           // date text, at most 15 bytes
    std::string seconds;        // "" or two digits
    std::string sender;         // decoded sender, at most 63 bytes
    std::string tagAndSubject;  // tag + subject cut to 107, or subject cut to 111

    // Fills the record of message `number` from a parsed header.
    static ListKeyRecord From(int32_t number, const ListHeader& header);
};

// The list keys of the open folder, record k shown at list position k.
// Present only while the folder holds kMinMessages to kMaxMessages messages.
class ListKeyTable {
  public:
    static constexpr int32_t kMinMessages = 2;
    static constexpr int32_t kMaxMessages = 332;
    static bool Fits(int32_t count) { return count >= kMinMessages && count <= kMaxMessages; }

    ListKeyTable() = default;
    explicit ListKeyTable(std::vector<ListKeyRecord> records) : records_(std::move(records)) {}

    int32_t Size() const { return static_cast<int32_t>(records_.size()); }
    ListKeyRecord& operator[](int32_t position) { return records_[position]; }
    const ListKeyRecord& operator[](int32_t position) const { return records_[position]; }
    // The records in list order; the list ordering reorders them in place.
    std::vector<ListKeyRecord>& Records() { return records_; }
    const std::vector<ListKeyRecord>& Records() const { return records_; }

    // The message shown at a list position; -1 when out of range.
    int32_t MessageAt(int32_t position) const;
    // The list position of a message; -1 when no record holds it.
    int32_t PositionOf(int32_t message) const;
    // Removes the record of `message`; records of higher messages are
    // renumbered down by one and the records after it move up.
    void Remove(int32_t message);

  private:
    std::vector<ListKeyRecord> records_;
};

}  // namespace mavo::store
