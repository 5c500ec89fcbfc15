/*
 * Sorts the list key table in one of six orders and maps those orders to menu commands.
 * CompareRecords holds the rule of each order and gives a negative, zero or positive result, which
 * ListKeyLess and SortListKeys turn into "comes before". The subject order needs a key derived
 * from the text, so SortListKeys prepares the keys first and sorts indexes instead of records.
 */
#include "mavo3/reader/list_order.h"

#include <algorithm>
#include <cstring>
#include <numeric>
#include <string_view>
#include <vector>

#include "mavo3/res/command_ids.h"
#include "mavo3/store/header_reader.h"

namespace mavo {
namespace {

// C-string order: stops at the first zero byte, bytes compared unsigned.
int CCompare(const std::string& a, const std::string& b) {
    return std::strcmp(a.c_str(), b.c_str());
}

std::string_view CView(const std::string& s) {
    return std::string_view(s.c_str());
}

// The subject key and prefix of a record's tag-and-subject field.
struct SubjectParts {
    std::string key;
    std::string prefix;
};

// Takes the prefix to be whatever precedes the key, judged by length alone: for "Re: Hello" with
// the key "Hello", 9 - 5 leaves the 4 bytes "Re: ". A key as long as the text or longer gives an
// empty prefix.
SubjectParts SplitSubject(const std::string& field) {
    std::string_view text = CView(field);
    SubjectParts p;
    p.key = store::SubjectKey(text);
    size_t keyLen = std::strlen(p.key.c_str());
    size_t prefixLen = text.size() > keyLen ? text.size() - keyLen : 0;
    p.prefix.assign(text.substr(0, prefixLen));
    return p;
}

// The key comes first, so messages of one subject stand together whatever their prefix; within a
// subject equal prefixes are grouped, then sorted by date.
int CompareSubject(const store::ListKeyRecord& a, const SubjectParts& sa,
                   const store::ListKeyRecord& b, const SubjectParts& sb) {
    if (int c = CCompare(sa.key, sb.key))
        return c;
    if (int c = CCompare(sa.prefix, sb.prefix))
        return c;
    return CCompare(a.date, b.date);
}

int CompareRecords(const store::ListKeyRecord& a, const store::ListKeyRecord& b, int order) {
    switch (order) {
        case kSortArrival:
            // Gives -1, 0 or 1 without a subtraction, which could overflow.
            return (a.message > b.message) - (a.message < b.message);
        case kSortOldest:
            if (int c = CCompare(a.date, b.date))
                return c;
            return CCompare(a.seconds, b.seconds);
        case kSortNewest:
            // Swapping the operands reverses the order.
            if (int c = CCompare(b.date, a.date))
                return c;
            return CCompare(b.seconds, a.seconds);
        case kSortSenderUp:
            if (int c = CCompare(a.sender, b.sender))
                return c;
            return CCompare(a.date, b.date);
        case kSortSenderDown:
            if (int c = CCompare(b.sender, a.sender))
                return c;
            // The date still ascends here: only the senders are reversed, and each sender's
            // messages run from the oldest on.
            return CCompare(a.date, b.date);
        case kSortSubject:
            return CompareSubject(a, SplitSubject(a.tagAndSubject), b,
                                  SplitSubject(b.tagAndSubject));
        default:
            // An unknown order calls all records equal, so ListKeyLess is false for any pair.
            return 0;
    }
}

}  // namespace

namespace {

// The command of each order, indexed by the order.
constexpr unsigned kSortCommands[kSortOrderCount] = {cmd::kSortArrival,  cmd::kSortOldest,
                                                     cmd::kSortSenderUp, cmd::kSortSubject,
                                                     cmd::kSortNewest,   cmd::kSortSenderDown};

}  // namespace

// Returns -1 for a command that is not a sort command, since 0 is itself a valid order.
int SortOrderOfCommand(unsigned command) {
    for (int order = 0; order < kSortOrderCount; ++order) {
        if (kSortCommands[order] == command)
            return order;
    }
    return -1;
}

unsigned CommandOfSortOrder(int order) {
    return order >= 0 && order < kSortOrderCount ? kSortCommands[order] : 0;
}

bool ListKeyLess(const store::ListKeyRecord& a, const store::ListKeyRecord& b, int order) {
    return CompareRecords(a, b, order) < 0;
}

void SortListKeys(store::ListKeyTable& table, int order) {
    if (order < 0 || order >= kSortOrderCount)
        return;
    auto& records = table.Records();
    if (order != kSortSubject) {
        // Stable, so records that compare equal keep the sequence they had before the sort.
        std::stable_sort(records.begin(), records.end(),
                         [order](const store::ListKeyRecord& a, const store::ListKeyRecord& b) {
                             return CompareRecords(a, b, order) < 0;
                         });
        return;
    }
    // The subject key is worked out once per record, not once per comparison.
    std::vector<SubjectParts> parts;
    parts.reserve(records.size());
    for (const auto& r : records)
        parts.push_back(SplitSubject(r.tagAndSubject));
    std::vector<size_t> idx(records.size());
    std::iota(idx.begin(), idx.end(), size_t{0});
    // parts[i] belongs to records[i], so neither vector may move during the sort; only the indexes
    // do.
    std::stable_sort(idx.begin(), idx.end(), [&](size_t x, size_t y) {
        return CompareSubject(records[x], parts[x], records[y], parts[y]) < 0;
    });
    std::vector<store::ListKeyRecord> sorted;
    sorted.reserve(records.size());
    // Each index occurs once in idx, so no record is moved from twice. If idx is 2, 0, 1, the old
    // third record becomes the first.
    for (size_t i : idx)
        sorted.push_back(std::move(records[i]));
    records = std::move(sorted);
}

}  // namespace mavo
