/*
 * Checks a filing rule and builds the texts shown for it, without touching a window or the stored
 * list. CheckRule stops at the first failure and returns its message, the field and, for a length,
 * the limit; a default RuleCheck means the rule is accepted. The other functions only build or
 * hold text.
 */
#include "mavo3/store/auto_save_edit.h"

#include "mavo3/res/text_ids.h"
#include "mavo3/store/folder_tree.h"

namespace mavo::store {

RuleCheck CheckRule(const AutoSaveRule& r) {
    struct Length {
        const std::string& text;
        RuleField field;
        size_t limit;
        unsigned message;
    };
    const Length lengths[] = {
        {r.header, RuleField::Header, kRuleHeaderMax, res::kMsgHeaderNameLength},
        {r.keyword, RuleField::Keyword, kRuleKeywordMax, res::kMsgKeywordLength},
        {r.folder, RuleField::Folder, kRuleFolderMax, res::kMsgFolderNameLength},
        {r.header2, RuleField::Header2, kRuleHeaderMax, res::kMsgHeaderNameLength},
        {r.keyword2, RuleField::Keyword2, kRuleKeywordMax, res::kMsgKeywordLength},
        {r.header3, RuleField::Header3, kRuleHeaderMax, res::kMsgHeaderNameLength},
        {r.keyword3, RuleField::Keyword3, kRuleKeywordMax, res::kMsgKeywordLength},
    };
    for (const Length& l : lengths) {
        // size() counts bytes, so a two-byte Shift_JIS character uses two of the limit. A text
        // exactly at the limit passes.
        if (l.text.size() > l.limit) {
            return {l.message, l.field, l.limit};
        }
    }
    auto incomplete = [](RuleField f) { return RuleCheck{res::kMsgSettingIncomplete, f, 0}; };
    if (r.header.empty()) {
        return incomplete(RuleField::Header);
    }
    if (r.keyword.empty()) {
        return incomplete(RuleField::Keyword);
    }
    if (r.folder.empty()) {
        return incomplete(RuleField::Folder);
    }
    // True when just one half is filled in, and the field returned is the empty half: "To:"
    // without a keyword gives Keyword2.
    if (r.header2.empty() != r.keyword2.empty()) {
        return incomplete(r.header2.empty() ? RuleField::Header2 : RuleField::Keyword2);
    }
    if (r.header3.empty() != r.keyword3.empty()) {
        return incomplete(r.header3.empty() ? RuleField::Header3 : RuleField::Keyword3);
    }
    // Testing the headers is enough, as the checks above leave each pair either complete or empty.
    if (!r.header3.empty() && r.header2.empty()) {
        return {res::kMsgRefinement2Incomplete, RuleField::Header2, 0};
    }
    if (r.folder == SystemFolderName(kOutbox)) {
        return {res::kMsgRuleOutbox, RuleField::Folder, 0};
    }
    return {};
}

// Pads but does not cut: "To:" gets 13 blanks, while a 20-byte header stays whole and pushes the
// rest to the right.
std::string RuleLine(const AutoSaveRule& r) {
    auto padded = [](const std::string& s, size_t width) {
        return s.size() < width ? s + std::string(width - s.size(), ' ') : s;
    };
    return padded(r.header, 16) + " - " + padded(r.keyword, 24) + " - " + r.folder;
}

std::string RuleCountText(int count) {
    return std::to_string(count) + "/" + std::to_string(AutoSaveList::kCapacity);
}

const std::vector<std::string>& OfferedHeaderNames() {
    static const std::vector<std::string> names = {
        "Cc:", "To:", "Subject:", "Reply-To:", "From:", "Return-Path:", "From ", "X-"};
    return names;
}

}  // namespace mavo::store
