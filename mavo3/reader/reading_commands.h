// The commands of the reading panes and their enable and tick rules: next and
// previous mail, page down and up, and the six list orders. The main window's
// command table sends these to the panes and asks these rules.
#pragma once

namespace mavo {

// What the rules look at.
struct ReadingState {
    int count = 0;             // messages in the open folder
    int caret = -1;            // the mail list's focus line, -1 none
    bool hasListKeys = false;  // the folder has a list-key table (it can be re-sorted)
    int sortOrder = 0;         // the MailSortType setting
};

bool IsReadingCommand(unsigned id);
// Next: a message after the caret; previous: a message before it; a list
// order: a list-key table; page down and up: always. False for other ids.
bool ReadingCommandEnabled(unsigned id, const ReadingState& s);
// The list order in use carries the tick; false for every other id.
bool ReadingCommandChecked(unsigned id, const ReadingState& s);

}  // namespace mavo
