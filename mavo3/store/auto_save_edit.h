// The checks and texts of the rule editor (dialog "自動保存定義ﾘｽﾄ設定"),
// kept apart from the window so that they can be tested without one.
#pragma once

#include <string>
#include <vector>

#include "mavo3/store/auto_save_rule.h"

namespace mavo::store {

// The rule fields in the order the editor checks them.
enum class RuleField { None, Header, Keyword, Folder, Header2, Keyword2, Header3, Keyword3 };

struct RuleCheck {
    unsigned message = 0;               // string-table number; 0 when the rule is accepted
    RuleField field = RuleField::None;  // the field to give the focus to
    size_t limit = 0;                   // the limit put in for "%1" (140-142)
    bool Ok() const { return message == 0; }
};

// Add and Change: the lengths in field order, then the main condition and
// folder present with each refinement complete or empty (223), refinement 3
// only with refinement 2 (224), the folder not the outbox (225).
RuleCheck CheckRule(const AutoSaveRule& rule);

// The list line "%-16s - %-24s - %-s" of header name, keyword and folder.
std::string RuleLine(const AutoSaveRule& rule);
// "%d/%d" of the rule count and the capacity.
std::string RuleCountText(int count);

// The header names the editor offers, in order.
const std::vector<std::string>& OfferedHeaderNames();

}  // namespace mavo::store
