// The address book: up to 50 named address lists (aliases), kept in profile
// section [Alias] as "AliasCnt" and "Alias1".."AliasN" = name ":" addresses.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace mavo {
class Profile;
}

namespace mavo::compose {

class RecipientsList;

struct AliasEntry {
    std::string name;       // at most kAliasNameLimit bytes
    std::string addresses;  // at most kAliasAddressLimit bytes, ","-separated as typed
    bool operator==(const AliasEntry&) const = default;
};

inline constexpr size_t kAliasNameLimit = 16;
inline constexpr size_t kAliasAddressLimit = 512;

class AliasBook {
  public:
    static constexpr size_t kCapacity = 50;

    // Reads section [Alias]: "AliasCnt" entries, at most 50. An empty value
    // gives an empty entry; the name is the text before the first ":", the
    // addresses the text after it; both are cut to their limits.
    void Load(const Profile& profile);
    // Replaces section [Alias] with the entries in list order.
    bool Save(Profile& profile) const;

    size_t Count() const { return entries_.size(); }
    static constexpr size_t Capacity() { return kCapacity; }
    const AliasEntry& Get(size_t i) const { return entries_[i]; }
    // False when the book is full.
    bool Append(AliasEntry entry);
    void Replace(size_t i, AliasEntry entry);
    // Later entries move up.
    void Remove(size_t i);
    void Swap(size_t i, size_t j);
    // The entry named exactly `name` (case-sensitive).
    std::optional<size_t> Find(std::string_view name) const;

    // "登録ｱﾄﾞﾚｽ数": "%d/%d" with the count and 50.
    std::string CountText() const;

  private:
    std::vector<AliasEntry> entries_;
};

// The alias name alone (add-to-address-book dialog): 0, 138, 223 or 233.
unsigned CheckAliasName(std::string_view name);
// The fields of the register button: 0 when they can be registered, else
// the message to show (138, 139, 223, 233, 238).
unsigned CheckAliasFields(std::string_view name, std::string_view addresses);
// What registering a checked name does: appends it, or says the book is full
// or the name is already used (ask 236, then Replace).
struct RegisterPlan {
    enum class Kind { Append, Full, Duplicate } kind = Kind::Append;
    size_t index = 0;  // Duplicate: the entry with that name
};
RegisterPlan PlanRegister(const AliasBook& book, std::string_view name);
// "登録数が50を越えます。" shown when the book is full.
std::string BookFullMessage();

// `field` with `more` appended after a ",", or `more` alone when `field` is
// empty (an address text inserted into a header field or the address field).
std::string AppendAddresses(std::string_view field, std::string_view more);

// The address field filled from the recipients list (addresses joined by ","
// up to kAliasAddressLimit bytes; `cut`: message 237 is due).
struct RecipientsText {
    std::string text;
    bool cut = false;
};
RecipientsText AddressesFromRecipients(const RecipientsList& list);

// The recipients-list entry of an alias: name "!" addresses.
std::string RecipientsEntry(const AliasEntry& entry);

// Candidates of the add-to-address-book dialog: the pieces of a
// ","-separated list, each kept unless an earlier one is the same address
// (compared without regard to case). A piece that only begins an earlier
// one is kept: "a@x" after "a@x.jp" is an address of its own.
std::vector<std::string> AddressCandidates(std::string_view list);
// The selected candidates joined by "," in list order; 0 or the message to
// show (234 nothing selected, 235 over kAliasAddressLimit bytes).
unsigned JoinCandidates(const std::vector<std::string>& selected, std::string& out);

}  // namespace mavo::compose
