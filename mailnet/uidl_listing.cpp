/*
 * Collects the listing line by line into one string of ids plus records that point into it, then
 * judges the whole at once. Add marks the listing as malformed at the first bad line and ignores
 * every line after it. Trusted sorts and checks the entries and thereby opens Id, which gives ""
 * until then; a further Add closes it again.
 */
#include "mailnet/uidl_listing.h"

#include <algorithm>
#include <limits>
#include <numeric>

namespace mailnet {

bool IsValidUid(std::string_view uid) {
    if (uid.empty() || uid.size() > 70)
        return false;
    for (unsigned char c : uid)
        if (c < 0x21 || c > 0x7E)
            return false;
    return true;
}

void UidlListing::Add(std::string_view line, bool whole) {
    trusted_ = false;
    if (!wellFormed_)
        return;
    // "n" SP "uid", blanks after the id allowed, nothing else.
    size_t i = 0;
    uint64_t number = 0;
    // The limit is tested after each digit, so the 64-bit value cannot wrap, however many digits
    // arrive.
    for (; i < line.size() && line[i] >= '0' && line[i] <= '9'; ++i) {
        number = number * 10 + static_cast<uint64_t>(line[i] - '0');
        if (number > std::numeric_limits<int32_t>::max()) {
            wellFormed_ = false;
            return;
        }
    }
    const size_t digits = i;
    while (i < line.size() && line[i] == ' ')
        ++i;
    const size_t start = i;
    while (i < line.size() && line[i] != ' ')
        ++i;
    std::string_view uid = line.substr(start, i - start);
    while (i < line.size() && line[i] == ' ')
        ++i;
    // start == digits means that no blank followed the number: "12abc" leaves both at 2 and is
    // refused.
    if (!whole || digits == 0 || start == digits || number == 0 || i != line.size() ||
        !IsValidUid(uid)) {
        wellFormed_ = false;
        return;
    }
    // The offset is taken before the append, so it is where this id will begin; unlike a pointer,
    // it survives a reallocation of ids_.
    entries_.push_back(
        Entry{static_cast<uint32_t>(number), static_cast<uint32_t>(uid.size()), ids_.size()});
    ids_.append(uid);
}

bool UidlListing::Trusted(int32_t n) {
    trusted_ = false;
    if (!wellFormed_ || n < 0 || entries_.size() != static_cast<size_t>(n))
        return false;
    // Numbers 1..n, each once: sorted, entry k is message k + 1.
    std::sort(entries_.begin(), entries_.end(),
              [](const Entry& a, const Entry& b) { return a.number < b.number; });
    for (size_t k = 0; k < entries_.size(); ++k)
        if (entries_[k].number != k + 1)
            return false;
    // No id twice.
    std::vector<uint32_t> order(entries_.size());
    std::iota(order.begin(), order.end(), uint32_t{0});
    // Sorts indexes, because the entries must stay in number order for Id. Equal ids become
    // neighbours, so comparing adjacent pairs finds every duplicate.
    std::sort(order.begin(), order.end(),
              [&](uint32_t a, uint32_t b) { return IdOf(entries_[a]) < IdOf(entries_[b]); });
    for (size_t k = 1; k < order.size(); ++k)
        if (IdOf(entries_[order[k - 1]]) == IdOf(entries_[order[k]]))
            return false;
    trusted_ = true;
    return true;
}

std::string_view UidlListing::Id(int32_t i) const {
    if (!trusted_ || i < 1 || static_cast<size_t>(i) > entries_.size())
        return {};
    return IdOf(entries_[static_cast<size_t>(i) - 1]);
}

}  // namespace mailnet
