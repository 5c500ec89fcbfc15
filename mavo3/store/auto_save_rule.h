// Auto-save rules: keyword conditions on header lines that file a message
// into a folder, the list of up to 50 of them kept in the profile section
// [AutoSave], and the matching of one message's header against the list.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace mavo {
class Profile;
}

namespace mavo::store {

// One rule: the main condition and its folder, and up to two refinements.
// All texts are Shift_JIS as typed.
struct AutoSaveRule {
    std::string header;   // start of the header line to test, e.g. "Subject:"
    std::string keyword;  // text to find in the rest of that line
    std::string folder;   // target folder
    std::string header2;
    std::string keyword2;
    std::string header3;
    std::string keyword3;

    bool operator==(const AutoSaveRule&) const = default;
};

// Byte limits of the fields as the rule editor checks them.
constexpr size_t kRuleHeaderMax = 16;
constexpr size_t kRuleKeywordMax = 24;
constexpr size_t kRuleFolderMax = 8;

// The profile value of a rule and its reading back. The two are not exact
// inverses: see the notes in the implementation.
std::string FormatAutoSaveRule(const AutoSaveRule& rule);
AutoSaveRule ParseAutoSaveRule(std::string_view value);

// The rules in list order, at most kCapacity of them, and the case flag.
class AutoSaveList {
  public:
    static constexpr int kCapacity = 50;

    int Count() const { return static_cast<int>(rules_.size()); }
    bool Empty() const { return rules_.empty(); }
    bool Full() const { return Count() >= kCapacity; }
    const AutoSaveRule& Rule(int i) const { return rules_[static_cast<size_t>(i)]; }
    const std::vector<AutoSaveRule>& Rules() const { return rules_; }

    // `LargeSmall`: matching tells upper from lower case.
    bool CaseSensitive() const { return caseSensitive_; }
    void SetCaseSensitive(bool on) { caseSensitive_ = on; }

    // Appends; false (nothing changes) when the list is full.
    bool Add(AutoSaveRule rule);
    // Replaces rule i; false when i is out of range.
    bool Replace(int i, AutoSaveRule rule);
    // Removes rule i, later rules move up; false when out of range.
    bool Remove(int i);
    void Clear() { rules_.clear(); }

    // Reads [AutoSave]: `ListCnt` rules from `List1` on (a missing key gives
    // an empty rule), `LargeSmall`. Of a count above the capacity the first
    // 50 are rules; the values of the later keys present are kept as they
    // are and written back after the rules.
    void Load(const Profile& profile);
    // Replaces the section: deletes it, then writes `ListCnt`, `LargeSmall`
    // and `List1`... in one profile write. False when the file could not be
    // written.
    bool Save(Profile& profile) const;

  private:
    std::vector<AutoSaveRule> rules_;
    // Values of `List51` on, kept as read and written back after the rules.
    std::vector<std::string> extra_;
    bool caseSensitive_ = false;
};

// Profile section and keys.
inline constexpr std::string_view kAutoSaveSection = "AutoSave";
// Values are read with at most this many characters.
constexpr size_t kAutoSaveValueMax = 259;

// The list prepared for matching many messages: names and keywords folded
// once. Matching reads the message's joined header lines (up to the empty
// line), decodes each (MIME_DECODE, then JIS to Shift_JIS), folds it when
// the list is case-insensitive, and tests every condition: the line begins
// with the header name and the keyword occurs in the rest of the line. A
// rule matches when all its conditions held on some line.
class AutoSaveMatcher {
  public:
    explicit AutoSaveMatcher(const AutoSaveList& list);

    // The numbers of the matching rules, in list order.
    void Match(const std::vector<std::string>& headerLines, std::vector<int>& matched) const;
    std::vector<int> Match(const std::vector<std::string>& headerLines) const {
        std::vector<int> m;
        Match(headerLines, m);
        return m;
    }

  private:
    struct Condition {
        std::string header;
        std::string keyword;
        int rule;
        uint8_t bit;
    };
    bool fold_;
    std::vector<Condition> conditions_;
    std::vector<uint8_t> required_;  // per rule: the bits of its conditions
    mutable std::vector<uint8_t> masks_;
};

}  // namespace mavo::store
