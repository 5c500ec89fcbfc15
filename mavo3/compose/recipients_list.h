// The recipients list: people one message is to be sent to, collected from
// the address book, the directory search results or typed in. Held in
// memory only.
//
// Each entry is one text: a name, "!" and an address. The name is the text
// before the first "!" (the whole text without one); the address is the text
// after it, cut at its first blank; it may hold several addresses separated
// by commas.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace mavo::compose {

class RecipientsList {
  public:
    static constexpr size_t kCapacity = 250;
    // "該当者が250名を越えました。\n登録を中断します。", shown when the list is full.
    static std::string FullMessage();

    enum class AddResult { Added, AlreadyThere, Full };
    // Appends `text` unless the list is full or holds the same text already
    // (exact comparison).
    AddResult Add(std::string_view text);

    size_t Count() const { return entries_.size(); }
    bool Empty() const { return entries_.empty(); }
    const std::string& Text(size_t i) const { return entries_[i]; }
    std::string Name(size_t i) const;
    std::string Address(size_t i) const;
    // Later entries move up.
    void Remove(size_t i);
    // Removes the entries at the given indexes (any order, repeats ignored).
    void RemoveAll(std::vector<size_t> indexes);
    void Clear();

    // Two address texts of at most kCombinedLimit bytes each, filled in list
    // order: the addresses joined by ","; the first that would make the first
    // text longer starts the second. `allFit` is false when some address is
    // in neither.
    struct Combined {
        std::string first;
        std::string second;
        bool allFit = true;
    };
    static constexpr size_t kCombinedLimit = 768;
    Combined CombinedLists() const;

    // The addresses of every entry joined by "," as long as the text stays
    // within `limit` bytes; `cut` is set when one did not fit (reading stops
    // there).
    struct Joined {
        std::string text;
        bool cut = false;
    };
    Joined JoinedAddresses(size_t limit) const;

  private:
    std::vector<std::string> entries_;
};

// The name and address parts of an entry text.
std::string EntryName(std::string_view entry);
std::string EntryAddress(std::string_view entry);

// The typed address of the input dialog: checks and the entry made of it.
inline constexpr size_t kTypedAddressLimit = 64;
// 0 when `typed` can be added, else the message to show.
unsigned CheckTypedAddress(std::string_view typed);
std::string TypedEntry(std::string_view typed);

// The list dialog's title: "宛先ﾘｽﾄ - %d名", or a title cut at its first
// blank with the new count.
std::string CountTitle(std::string_view title, size_t count);

}  // namespace mavo::compose
