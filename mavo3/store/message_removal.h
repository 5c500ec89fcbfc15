// Removal of many messages of a folder in one rewrite of its two files.
//
// The new mailbox and index are written beside the old ones and switched in
// with the folder's journal (see switch_journal.h), so a process killed at
// any moment leaves either every chosen message in place or all of them
// gone, and an index that agrees with its mailbox.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace mavo::store {

class MailStore;

// Removes the messages numbered in `messages` (any order, duplicates
// ignored) from the folder `store` has open for writing; the others keep
// their text byte for byte and their flags, in order. The store is reopened
// on the new files. False, with nothing changed, when a number is out of
// range, the index does not match the mailbox, or the new files could not be
// written; `why` then says why.
bool RemoveMessages(MailStore& store, std::vector<int32_t> messages, std::string* why = nullptr);

// Whether RemoveMessages can work on the folder `store` has open: open for
// writing, its entries in strictly increasing order within the mailbox.
bool CanRemoveMessages(const MailStore& store);

}  // namespace mavo::store
