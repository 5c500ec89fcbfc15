/*
 * Keeps recipients as whole entry texts and splits them at "!" each time a part is asked for, so
 * no second copy has to be kept in step. Add is the one place where the vector grows, and it
 * enforces both the capacity and the absence of repeats. CheckTypedAddress has to pass before
 * TypedEntry builds an entry from typed text.
 */
#include "mavo3/compose/recipients_list.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>

#include "mavo3/res/strings.h"
#include "mavo3/res/text_ids.h"
#include "platform/encoding.h"
#include "platform/text_form.h"

namespace mavo::compose {

std::string EntryName(std::string_view entry) {
    return std::string(entry.substr(0, entry.find('!')));
}

std::string EntryAddress(std::string_view entry) {
    size_t bang = entry.find('!');
    // Without a "!" the whole text is the name and the address is empty. "N!a,b c" gives "a,b".
    if (bang == std::string_view::npos)
        return {};
    std::string_view address = entry.substr(bang + 1);
    return std::string(address.substr(0, address.find(' ')));
}

std::string RecipientsList::FullMessage() {
    return res::ReplaceFirst(res::Sjis("該当者が%d名を越えました。\n登録を中断します。"), "%d",
                             std::to_string(kCapacity));
}

RecipientsList::AddResult RecipientsList::Add(std::string_view text) {
    // Tested before the search for a repeat, so a full list answers Full even for a text it
    // already holds.
    if (entries_.size() >= kCapacity)
        return AddResult::Full;
    if (std::find(entries_.begin(), entries_.end(), text) != entries_.end())
        return AddResult::AlreadyThere;
    entries_.emplace_back(text);
    return AddResult::Added;
}

std::string RecipientsList::Name(size_t i) const {
    return EntryName(entries_[i]);
}

std::string RecipientsList::Address(size_t i) const {
    return EntryAddress(entries_[i]);
}

void RecipientsList::Remove(size_t i) {
    // An index past the end is ignored.
    if (i < entries_.size())
        entries_.erase(entries_.begin() + static_cast<ptrdiff_t>(i));
    if (entries_.empty())
        entries_.shrink_to_fit();
}

void RecipientsList::RemoveAll(std::vector<size_t> indexes) {
    std::sort(indexes.begin(), indexes.end());
    indexes.erase(std::unique(indexes.begin(), indexes.end()), indexes.end());
    // Highest index first, so the ones still to come keep their meaning: {1,3} on A B C D leaves A
    // C. Going upwards, removing B would put D at 2 and index 3 would miss it. A repeated index
    // would take a neighbour too.
    for (auto it = indexes.rbegin(); it != indexes.rend(); ++it)
        Remove(*it);
}

void RecipientsList::Clear() {
    entries_.clear();
    entries_.shrink_to_fit();
}

RecipientsList::Combined RecipientsList::CombinedLists() const {
    Combined c;
    std::string* text = &c.first;
    for (size_t i = 0; i < entries_.size(); ++i) {
        std::string address = Address(i);
        // The 1 is the comma. With 760 bytes in place, a 7-byte address just fits (768) and an
        // 8-byte one does not.
        size_t grown = text->size() + (text->empty() ? 0 : 1) + address.size();
        if (grown > kCombinedLimit) {
            if (text == &c.second) {
                c.allFit = false;
                break;
            }
            // Filling never goes back to the first text, even if a later, shorter address would
            // fit there, so list order is kept.
            text = &c.second;
            grown = text->size() + address.size();
            if (grown > kCombinedLimit) {
                c.allFit = false;
                break;
            }
        }
        if (!text->empty())
            text->push_back(',');
        text->append(address);
    }
    return c;
}

RecipientsList::Joined RecipientsList::JoinedAddresses(size_t limit) const {
    Joined j;
    for (size_t i = 0; i < entries_.size(); ++i) {
        std::string address = Address(i);
        size_t grown = j.text.size() + (j.text.empty() ? 0 : 1) + address.size();
        if (grown > limit) {
            j.cut = true;
            break;
        }
        if (!j.text.empty())
            j.text.push_back(',');
        j.text.append(address);
    }
    return j;
}

unsigned CheckTypedAddress(std::string_view typed) {
    if (LimitLength(typed) > kTypedAddressLimit)
        return res::kMsgMailAddressLength;
    if (typed.find_first_not_of(' ') == std::string_view::npos)
        return res::kMsgNoValidData;
    // The first "!" splits an entry, so "a!b" would be stored as "a!b!a!b" and read back with the
    // address "b!a!b".
    if (typed.find('!') != std::string_view::npos)
        return res::kMsgDelimiterTyped;
    return 0;
}

std::string TypedEntry(std::string_view typed) {
    std::string entry(typed);
    entry.push_back('!');
    entry.append(typed);
    return entry;
}

std::string CountTitle(std::string_view title, size_t count) {
    std::string out(title.substr(0, title.find(' ')));
    char buf[32];
    std::snprintf(buf, sizeof buf, " - %zu", count);
    out.append(buf);
    out.append(Utf8ToSjis("名"));
    return out;
}

}  // namespace mavo::compose
