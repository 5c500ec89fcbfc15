/*
 * Maps each refusal of a key assignment to its text in the string resources; a value outside the
 * four cases falls past the switch to the empty string.
 */
#include "mavo3/prefs/prefs_messages.h"

#include "mavo3/res/strings.h"
#include "mavo3/res/text_ids.h"

namespace mavo::prefs {

std::string AssignMessage(AssignResult r) {
    switch (r) {
        case AssignResult::kAssigned:
            return {};
        case AssignResult::kNoCommand:
            return res::String(res::kMsgNoCommand);
        case AssignResult::kNoKey:
            return res::String(res::kMsgNoKey);
        case AssignResult::kConflict:
            return res::String(res::kMsgKeyConflict);
    }
    return {};
}

}  // namespace mavo::prefs
