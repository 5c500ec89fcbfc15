// A synchronised folder as it stands now, against what its last
// synchronisation left (imap_folder_state.h): which local message is which
// server message, which messages arrived since (moved or copied in), which
// went away (deleted or moved out), and the flags of each now.
//
// While the mailbox file is the one the state saw and its first messages
// start where they started then, their identity is taken from the state and
// only arrivals are read; after anything else (a delete rewrites the file)
// every message is read again and known by its fingerprint.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "mavo3/store/imap_folder_state.h"
#include "mavo3/store/message_fingerprint.h"
#include "mavo3/store/store_error.h"

namespace mavo::store {

class MailStore;

struct LocalMessage {
    uint32_t uid = 0;     // 0: not known to be on the server
    uint32_t synced = 0;  // SyncFlag bits at the last synchronisation
    uint32_t now = 0;     // SyncFlag bits in the index now
    Fingerprint print;
    bool arrived = false;   // in the folder since the last synchronisation
    bool uploaded = false;  // appended to the server, UID not told
};

struct LocalView {
    std::vector<LocalMessage> messages;   // one per message of the folder, in order
    std::vector<SyncedMessage> vanished;  // in the state, gone from the folder
    bool rescanned = false;               // every message was read again
};

// `folder` is open. False (with `why`) when the mailbox cannot be read.
bool ReadLocalView(MailStore& folder, const ImapFolderState& state, LocalView& out,
                   StoreError* why);

// The SyncFlag bits of an index entry's flags.
uint32_t SyncFlagsOf(uint32_t entryFlagBits);

}  // namespace mavo::store
