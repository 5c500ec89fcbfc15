/*
 * Holds the alias list in a vector whose order is also the saved order, and does the checks and
 * text joins needed around it. Load and Save carry the whole book between the vector and the
 * profile; edits in between touch memory alone and are lost without a Save. A registration runs
 * CheckAliasFields, then PlanRegister, and by its answer Append or Replace. The check functions
 * return 0 or the id of the message to show.
 */
#include "mavo3/compose/alias_book.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>

#include "mavo3/compose/recipients_list.h"
#include "mavo3/res/strings.h"
#include "mavo3/res/text_ids.h"
#include "platform/encoding.h"
#include "platform/profile.h"
#include "platform/text_form.h"

namespace mavo::compose {
namespace {

constexpr std::string_view kSection = "Alias";

std::string KeyOf(size_t i) {
    return "Alias" + std::to_string(i);
}

bool OnlyBlanks(std::string_view s) {
    return s.find_first_not_of(' ') == std::string_view::npos;
}

}  // namespace

void AliasBook::Load(const Profile& profile) {
    entries_.clear();
    int count = profile.GetInt(kSection, "AliasCnt", 0);
    // A negative or zero count gives an empty book, and a stored 120 is read as 50.
    size_t n = count > 0 ? std::min(static_cast<size_t>(count), kCapacity) : 0;
    // Keys are numbered from 1, the vector from 0. An empty value still adds an entry, so entry i
    // always stands for key i + 1.
    for (size_t i = 1; i <= n; ++i) {
        std::string value = profile.GetString(kSection, KeyOf(i), "");
        AliasEntry e;
        if (!value.empty()) {
            size_t colon = value.find(':');
            // Without a colon, npos loses against the limit and the whole value, cut to 16 bytes,
            // is the name. Only the first colon splits: "bob:a@x:b" gives "bob" and "a@x:b".
            e.name = value.substr(0, std::min(colon, kAliasNameLimit));
            if (colon != std::string::npos)
                e.addresses = value.substr(colon + 1, kAliasAddressLimit);
        }
        entries_.push_back(std::move(e));
    }
}

bool AliasBook::Save(Profile& profile) const {
    Profile::Batch batch(profile);
    // The old section goes first, or a book shrunk from 5 entries to 3 would leave Alias4 and
    // Alias5 behind.
    profile.DeleteSection(kSection);
    profile.WriteInt(kSection, "AliasCnt", static_cast<long>(entries_.size()));
    for (size_t i = 0; i < entries_.size(); ++i)
        profile.WriteString(kSection, KeyOf(i + 1), entries_[i].name + ":" + entries_[i].addresses);
    return batch.Commit();
}

bool AliasBook::Append(AliasEntry entry) {
    if (entries_.size() >= kCapacity)
        return false;
    entries_.push_back(std::move(entry));
    return true;
}

void AliasBook::Replace(size_t i, AliasEntry entry) {
    if (i < entries_.size())
        entries_[i] = std::move(entry);
}

void AliasBook::Remove(size_t i) {
    if (i < entries_.size())
        entries_.erase(entries_.begin() + static_cast<ptrdiff_t>(i));
}

void AliasBook::Swap(size_t i, size_t j) {
    // An index out of range leaves the book as it is; that covers 0 - 1, which wraps to a huge
    // size_t.
    if (i < entries_.size() && j < entries_.size())
        std::swap(entries_[i], entries_[j]);
}

std::optional<size_t> AliasBook::Find(std::string_view name) const {
    for (size_t i = 0; i < entries_.size(); ++i) {
        if (entries_[i].name == name)
            return i;
    }
    return std::nullopt;
}

std::string AliasBook::CountText() const {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%zu/%zu", entries_.size(), kCapacity);
    return buf;
}

unsigned CheckAliasName(std::string_view name) {
    if (LimitLength(name) > kAliasNameLimit)
        return res::kMsgAliasNameLength;
    if (name.empty())
        return res::kMsgSettingIncomplete;
    // OnlyBlanks is also true for an empty text, so the empty test has to come first to give its
    // own message.
    if (OnlyBlanks(name))
        return res::kMsgAliasNameBlank;
    return 0;
}

unsigned CheckAliasFields(std::string_view name, std::string_view addresses) {
    if (LimitLength(name) > kAliasNameLimit)
        return res::kMsgAliasNameLength;
    if (LimitLength(addresses) > kAliasAddressLimit)
        return res::kMsgMailAddressLength;
    if (name.empty() || addresses.empty())
        return res::kMsgSettingIncomplete;
    if (OnlyBlanks(name))
        return res::kMsgAliasNameBlank;
    if (OnlyBlanks(addresses))
        return res::kMsgAliasAddressBlank;
    return 0;
}

RegisterPlan PlanRegister(const AliasBook& book, std::string_view name) {
    RegisterPlan plan;
    // The name is looked up before the capacity is checked, so a full book of 50 still lets an
    // existing alias be replaced.
    if (std::optional<size_t> i = book.Find(name)) {
        plan.kind = RegisterPlan::Kind::Duplicate;
        plan.index = *i;
    } else if (book.Count() >= AliasBook::kCapacity) {
        plan.kind = RegisterPlan::Kind::Full;
    }
    return plan;
}

std::string BookFullMessage() {
    return res::ReplaceFirst(res::Sjis("登録数が%dを越えます。"), "%d",
                             std::to_string(AliasBook::kCapacity));
}

std::string AppendAddresses(std::string_view field, std::string_view more) {
    return field.empty() ? std::string(more) : JoinTexts(JoinTexts(field, ","), more);
}

RecipientsText AddressesFromRecipients(const RecipientsList& list) {
    RecipientsList::Joined j = list.JoinedAddresses(kAliasAddressLimit);
    return {std::move(j.text), j.cut};
}

std::string RecipientsEntry(const AliasEntry& entry) {
    return entry.name + "!" + entry.addresses;
}

// Takes one piece per round off the front of the list. "a@x,,A@x,b@y" gives "a@x" and "b@y": the
// empty piece is dropped, and "A@x" equals an earlier one. The first spelling is the one kept.
std::vector<std::string> AddressCandidates(std::string_view list) {
    std::vector<std::string> out;
    while (true) {
        size_t comma = list.find(',');
        std::string_view piece = list.substr(0, comma);
        bool known = false;
        for (const std::string& c : out) {
            if (SjisEqualNoCase(c, piece)) {
                known = true;
                break;
            }
        }
        if (!known && !piece.empty())
            out.emplace_back(piece);
        // The last piece must leave the loop here, since npos + 1 wraps to 0 and remove_prefix
        // would then take nothing away, for ever.
        if (comma == std::string_view::npos)
            break;
        list.remove_prefix(comma + 1);
    }
    return out;
}

unsigned JoinCandidates(const std::vector<std::string>& selected, std::string& out) {
    out.clear();
    if (selected.empty())
        return res::kMsgNoAddressSelected;
    for (const std::string& s : selected)
        out = out.empty() ? s : JoinTexts(JoinTexts(out, ","), s);
    // `out` holds the joined text even when it is too long, so the caller has to look at the
    // result before using it.
    return LimitLength(out) > kAliasAddressLimit ? res::kMsgSelectedTooLong : 0;
}

}  // namespace mavo::compose
