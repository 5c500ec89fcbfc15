// Why an operation of the folder store failed, as the store knows it: a
// cause, the file it concerns and the system's error number. What the user
// reads of it is StoreErrorText (store_messages.h).
#pragma once

#include <cerrno>
#include <string>
#include <utility>

namespace mavo::store {

enum class StoreCause {
    kNone,
    kNoFolderOpen,     // no folder is open (for writing)
    kReadOnly,         // the folder is open for reading only
    kNoHomeDir,        // no home directory is set
    kBadFolderName,    // no folder name, or not one
    kNotRegularFile,   // the file is not a regular file
    kOpenFailed,       // the file cannot be opened
    kInUse,            // another program held the folder's lock too long
    kKeepsReplaced,    // the mailbox kept being replaced while it was opened
    kReadFailed,       // reading the file failed
    kWriteFailed,      // writing the file failed
    kChangedByOther,   // another program changed the folder: nothing was done
    kIndexRebuilt,     // the index did not match and was rebuilt: nothing was done
    kIndexMismatch,    // the index does not match the mailbox: rebuild it first
    kReopenFailed,     // the folder was changed but cannot be opened again
    kTooLarge,         // the folder would pass 1 GiB
    kNoSuchMessage,    // no message of that number (or flag)
    kOwnFolder,        // a message is not copied into its own folder
    kNotFilingTarget,  // not a folder mail can be filed into
    kLinkLeavesHome,   // the file is a link out of the home: the folder is only read
};

// The file a failure concerns.
enum class StoreFile {
    kNone,
    kMailbox,
    kIndex,
    kSpool,      // the received mail waiting for the inbox
    kJournal,    // the record of a change that spans files
    kNewFiles,   // the folder's files being written anew
    kRecovery,   // the file for unfinished text cut off a mailbox
    kTemporary,  // a temporary file
    kBody,       // where a message's body was being written
};

struct StoreError {
    StoreError() = default;
    StoreError(StoreCause c, StoreFile f = StoreFile::kNone, std::string p = {}, int e = 0)
        : cause(c), file(f), path(std::move(p)), err(e) {}

    StoreCause cause = StoreCause::kNone;
    StoreFile file = StoreFile::kNone;
    std::string path;  // the file or folder named, as the program keeps names
    int err = 0;       // the system's error number, 0 for none

    bool Empty() const { return cause == StoreCause::kNone; }
    void Clear() { *this = StoreError{}; }
};

// A failure with the system's error number of the moment.
inline StoreError SystemError(StoreCause cause, StoreFile file, std::string path = {}) {
    const int err = errno;
    return StoreError{cause, file, std::move(path), err};
}

}  // namespace mavo::store
