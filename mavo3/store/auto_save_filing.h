// The auto-save run (command 119): every message of the shown folder is
// matched against the rule list and copied into the folders of the rules it
// matches; a message filed elsewhere leaves the shown folder.
//
// Filing never loses mail: all copies are made and flushed first, then the
// filed messages leave the shown folder in one rewrite of its files. A run
// cut off at any moment leaves each message in the shown folder, in its
// target folders, or in both.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "mavo3/store/auto_save_rule.h"

namespace mavo {
class Profile;
}

namespace mavo::store {

class MailStore;

// What a run did, and so what the main window must refresh.
struct AutoSaveOutcome {
    int32_t examined = 0;      // messages matched against the rules
    int32_t matched = 0;       // messages at least one rule matched
    int32_t copies = 0;        // copies made into other folders
    int32_t failedCopies = 0;  // copies that failed; their messages stayed
    int32_t removed = 0;       // messages that left the shown folder
    bool removalFailed = false;
    // Folders that received copies, as the rules name them, in order of
    // first use; those among them whose files did not exist before the run
    // (the folder pane must be rebuilt to show them).
    std::vector<std::string> changedFolders;
    std::vector<std::string> createdFolders;
    std::string error;  // the first failure, "" when none

    // The shown folder's list must be rebuilt.
    bool ShownFolderChanged() const { return removed > 0; }
};

// Runs `list` over every message of the folder `shown` has open (for
// writing). For each message and each matching rule in list order: a rule
// naming another folder (names compared without regard to ASCII case) gets a
// copy, with the message's flags; a rule naming the shown folder keeps the
// message there. Several matching rules naming one folder give one copy. A
// message with at least one copy, no rule keeping it and no failed copy
// leaves the shown folder. Rules naming the outbox or no usable folder file
// count as failed copies. Nothing happens when the shown folder is open for
// reading only or its index does not match its mailbox (`error` says so).
// `shown` stays open on the shown folder.
AutoSaveOutcome RunAutoSave(MailStore& shown, const AutoSaveList& list);

// Command 119 without its window: loads the list from the profile, runs it
// over `shown`, and writes the list back. `message` is the number of the
// message to show instead (173 lack of memory, 174 no rules), else 0. The
// window shows the wait cursor around it and afterwards has the shown
// folder reopened with the row selected before (and the folder pane rebuilt
// when folders were created).
struct AutoSaveCommandResult {
    unsigned message = 0;
    AutoSaveOutcome outcome;
};
AutoSaveCommandResult AutoSaveCommand(Profile& profile, MailStore& shown);

}  // namespace mavo::store
