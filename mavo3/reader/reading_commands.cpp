#include "mavo3/reader/reading_commands.h"

#include "mavo3/reader/list_order.h"
#include "mavo3/res/command_ids.h"

namespace mavo {

bool IsReadingCommand(unsigned id) {
    switch (id) {
        case cmd::kNextMail:
        case cmd::kPrevMail:
        case cmd::kPageDown:
        case cmd::kPageUp:
            return true;
        default:
            return SortOrderOfCommand(id) >= 0;
    }
}

bool ReadingCommandEnabled(unsigned id, const ReadingState& s) {
    switch (id) {
        case cmd::kNextMail:
            return s.count > 0 && s.caret != s.count - 1;
        case cmd::kPrevMail:
            return s.count > 0 && s.caret != 0;
        case cmd::kPageDown:
        case cmd::kPageUp:
            return true;
        default:
            return SortOrderOfCommand(id) >= 0 && s.hasListKeys;
    }
}

bool ReadingCommandChecked(unsigned id, const ReadingState& s) {
    const int order = SortOrderOfCommand(id);
    return order >= 0 && order == s.sortOrder;
}

}  // namespace mavo
