// What the last synchronisation of a local folder with a folder of an IMAP
// server left, kept in "IDX/<folder>.SYN" beside the folder's index: the
// server folder and its UIDVALIDITY, highest mod-sequence and next UID; the
// mailbox file as it was then (its identity and size); and for each local
// message, in mailbox order, its offset and fingerprint, its UID on the
// server (0 for a message the server does not have) and the read and
// replied flags both sides had. Written atomically.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "mavo3/store/home_layout.h"
#include "mavo3/store/message_fingerprint.h"

namespace mavo::store {

// The flags that travel: read (\Seen) and replied (\Answered).
enum SyncFlag : uint32_t { kSyncRead = 1, kSyncReplied = 2 };

struct SyncedMessage {
    uint32_t uid = 0;    // 0: not on the server
    uint32_t flags = 0;  // SyncFlag bits both sides had
    uint32_t offset = 0;
    Fingerprint print;
    // uid 0 only: appended to the server, which did not tell its UID; the
    // next synchronisation finds it among the server's new messages.
    bool uploaded = false;
};

struct ImapFolderState {
    std::string account;       // "<login>@<host>"
    std::string serverFolder;  // as the server names it
    uint32_t uidValidity = 0;
    uint64_t highestModseq = 0;
    uint32_t uidNext = 0;
    uint64_t mailboxId = 0;   // the mailbox file's identity (device and inode)
    int64_t mailboxSize = 0;  // its size
    std::vector<SyncedMessage> messages;

    // The largest UID of the messages (0 for none).
    uint32_t MaxUid() const;
};

// "IDX/<folder>.SYN".
std::string FolderStatePath(const HomeLayout& layout, std::string_view folder);

// False when the file is missing or out of form (`out` then empty).
bool LoadFolderState(std::string_view path, ImapFolderState& out);
bool SaveFolderState(std::string_view path, const ImapFolderState& state);

// The identity of a file (0 when it cannot be read): another value after the
// file was replaced (the store rewrites a folder by rename).
uint64_t FileIdentity(std::string_view path);

}  // namespace mavo::store
