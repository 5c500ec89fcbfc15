// The replacement of a folder's two files by new ones (Delete).
//
// The new mailbox and index are written completely beside the old ones
// ("FORDER/.<name>.mavo-new", "IDX/<name>.IDX.mavo-new") and flushed; then a
// journal file "IDX/<name>.IDX.mavo-jnl" is created, the new mailbox renamed
// over the old one (the switch), the new index renamed over the old index,
// and the journal removed. After a crash at any point, Recover leaves the old
// pair or the new pair, never a mix:
//   no journal                      -> leftovers of an unfinished write: removed
//   journal, new mailbox still there -> switch not done: new files removed
//   journal, new mailbox gone        -> switch done: the new index is put in place
#pragma once

#include <string>
#include <string_view>

#include "mavo3/store/home_layout.h"

namespace mavo::store {

struct SwitchPaths {
    // File-system names.
    std::string mailbox;
    std::string index;
    std::string newMailbox;
    std::string newIndex;
    std::string journal;
};

SwitchPaths MakeSwitchPaths(const HomeLayout& layout, std::string_view folder);

enum class SwitchState {
    None,     // no journal
    NotDone,  // journal, the mailbox is still the old one
    Done,     // journal, the mailbox is the new one; the index may be old or new
};

// What a cut-off switch left, without changing anything.
SwitchState InspectSwitch(const SwitchPaths& p);
// The index file that belongs to the mailbox now on disk.
std::string CurrentIndexPath(const SwitchPaths& p);
// Finishes or undoes a cut-off switch and removes leftovers. False when a
// needed rename failed (the journal is then kept for the next try).
bool RecoverSwitch(const SwitchPaths& p);

// Creates the journal and flushes it and its directory to disk.
bool WriteJournal(const SwitchPaths& p);

}  // namespace mavo::store
