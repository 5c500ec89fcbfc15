#include "mavo3/store/auto_save_rule.h"

#include <string>

#include "mavo3/store/header_reader.h"
#include "platform/encoding.h"
#include "platform/profile.h"

namespace mavo::store {

namespace {

// The next piece up to a comma; `more` tells whether a comma ended it.
std::string_view NextPiece(std::string_view& rest, bool& more) {
    size_t comma = rest.find(',');
    std::string_view piece = rest.substr(0, comma);
    more = comma != std::string_view::npos;
    rest = more ? rest.substr(comma + 1) : std::string_view{};
    return piece;
}

std::string ListKey(int n) {
    return "List" + std::to_string(n);
}

}  // namespace

// Header name, keyword, folder; each refinement only when its header name is
// set. Where this and the reader below disagree, stored profiles rely on the
// reader's way, so both stay as they are:
// - a comma inside any field but keyword 3 moves the later fields on reading
//   (a comma in the keyword makes its tail the folder, and so on);
// - refinement 3 without refinement 2 is written as the fourth and fifth
//   pieces and so reads back as refinement 2;
// - a keyword whose header name is empty is not written at all;
// - the profile reading drops blanks around the whole value, so a blank at
//   the end of the last field is lost, and reads at most 259 characters.
std::string FormatAutoSaveRule(const AutoSaveRule& r) {
    std::string v = r.header + "," + r.keyword + "," + r.folder;
    if (!r.header2.empty()) {
        v += "," + r.header2 + "," + r.keyword2;
    }
    if (!r.header3.empty()) {
        v += "," + r.header3 + "," + r.keyword3;
    }
    return v;
}

// Split at commas in field order: header name and keyword; the folder (the
// whole rest when no comma follows); header name 2 and keyword 2 (keyword 2
// the whole rest when no comma follows); header name 3 up to the next comma
// and keyword 3 as all the rest, commas included.
AutoSaveRule ParseAutoSaveRule(std::string_view value) {
    AutoSaveRule r;
    std::string_view rest = value;
    bool more = false;
    r.header = NextPiece(rest, more);
    if (!more) {
        return r;
    }
    r.keyword = NextPiece(rest, more);
    if (!more) {
        return r;
    }
    r.folder = NextPiece(rest, more);
    if (!more) {
        return r;
    }
    r.header2 = NextPiece(rest, more);
    if (!more) {
        return r;
    }
    r.keyword2 = NextPiece(rest, more);
    if (!more) {
        return r;
    }
    r.header3 = NextPiece(rest, more);
    if (!more) {
        return r;
    }
    r.keyword3 = rest;
    return r;
}

bool AutoSaveList::Add(AutoSaveRule rule) {
    if (Full()) {
        return false;
    }
    rules_.push_back(std::move(rule));
    return true;
}

bool AutoSaveList::Replace(int i, AutoSaveRule rule) {
    if (i < 0 || i >= Count()) {
        return false;
    }
    rules_[static_cast<size_t>(i)] = std::move(rule);
    return true;
}

bool AutoSaveList::Remove(int i) {
    if (i < 0 || i >= Count()) {
        return false;
    }
    rules_.erase(rules_.begin() + i);
    return true;
}

void AutoSaveList::Load(const Profile& profile) {
    rules_.clear();
    extra_.clear();
    int count = profile.GetInt(kAutoSaveSection, "ListCnt", 0);
    caseSensitive_ = profile.GetInt(kAutoSaveSection, "LargeSmall", 0) == 1;
    for (int n = 1; n <= count; ++n) {
        if (n > kCapacity && !profile.HasKey(kAutoSaveSection, ListKey(n))) {
            break;  // a count far beyond the keys there are
        }
        std::string v = profile.GetString(kAutoSaveSection, ListKey(n), "", kAutoSaveValueMax + 1);
        if (n <= kCapacity) {
            rules_.push_back(ParseAutoSaveRule(v));
        } else {
            extra_.push_back(std::move(v));
        }
    }
}

bool AutoSaveList::Save(Profile& profile) const {
    Profile::Batch batch(profile);
    profile.DeleteSection(kAutoSaveSection);
    profile.WriteInt(kAutoSaveSection, "ListCnt", static_cast<long>(rules_.size() + extra_.size()));
    profile.WriteInt(kAutoSaveSection, "LargeSmall", caseSensitive_ ? 1 : 0);
    int n = 0;
    for (const AutoSaveRule& r : rules_) {
        profile.WriteString(kAutoSaveSection, ListKey(++n), FormatAutoSaveRule(r));
    }
    for (const std::string& v : extra_) {
        profile.WriteString(kAutoSaveSection, ListKey(++n), v);
    }
    return batch.Commit();
}

AutoSaveMatcher::AutoSaveMatcher(const AutoSaveList& list) : fold_(!list.CaseSensitive()) {
    auto fold = [&](const std::string& s) { return fold_ ? SjisUpper(s) : s; };
    for (int i = 0; i < list.Count(); ++i) {
        const AutoSaveRule& r = list.Rule(i);
        uint8_t required = 1;
        if (!r.header.empty()) {
            conditions_.push_back({fold(r.header), fold(r.keyword), i, 1});
        }
        if (!r.header2.empty()) {
            conditions_.push_back({fold(r.header2), fold(r.keyword2), i, 2});
            required |= 2;
        }
        if (!r.header3.empty()) {
            conditions_.push_back({fold(r.header3), fold(r.keyword3), i, 4});
            required |= 4;
        }
        required_.push_back(required);
    }
}

void AutoSaveMatcher::Match(const std::vector<std::string>& headerLines,
                            std::vector<int>& matched) const {
    matched.clear();
    masks_.assign(required_.size(), 0);
    std::string line;
    for (const std::string& raw : headerLines) {
        line = DecodeHeaderText(raw);
        if (fold_) {
            line = SjisUpper(line);
        }
        std::string_view l = line;
        for (const Condition& c : conditions_) {
            if (l.size() >= c.header.size() && l.compare(0, c.header.size(), c.header) == 0 &&
                l.find(c.keyword, c.header.size()) != std::string_view::npos) {
                masks_[static_cast<size_t>(c.rule)] |= c.bit;
            }
        }
    }
    for (size_t i = 0; i < required_.size(); ++i) {
        if (masks_[i] == required_[i]) {
            matched.push_back(static_cast<int>(i));
        }
    }
}

}  // namespace mavo::store
