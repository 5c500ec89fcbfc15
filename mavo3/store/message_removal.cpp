/*
 * Checks a folder's index against its mailbox before handing a batch removal to the store's
 * DeleteMany. RemoveMessages gives a separate cause for a folder not open for writing and for a
 * mismatched index, and passes on the store's own error when the removal fails.
 */
#include "mavo3/store/message_removal.h"

#include "mavo3/store/mail_store.h"
#include "mavo3/store/store_messages.h"

namespace mavo::store {

namespace {

bool Fail(std::string* why, std::string text) {
    if (why) {
        *why = std::move(text);
    }
    return false;
}

}  // namespace

bool CanRemoveMessages(const MailStore& store) {
    if (!store.IsOpen() || store.IsReadOnly()) {
        return false;
    }
    const int32_t count = store.Count();
    const int64_t size = store.MailboxSize();
    for (int32_t k = 0; k < count; ++k) {
        int64_t start = store.Offset(k);
        int64_t next = k + 1 < count ? store.Offset(k + 1) : size;
        // Equal offsets are refused, except that the last entry may start at the mailbox end:
        // offsets 0, 120, 120 fail at k = 1.
        if (start > next || next > size || (k + 1 < count && next == start)) {
            return false;
        }
    }
    return true;
}

bool RemoveMessages(MailStore& store, std::vector<int32_t> messages, std::string* why) {
    if (!store.IsOpen() || store.IsReadOnly()) {
        return Fail(why, StoreErrorText({StoreCause::kNoFolderOpen}));
    }
    if (!CanRemoveMessages(store)) {
        return Fail(why, StoreErrorText({StoreCause::kIndexMismatch}));
    }
    if (!store.DeleteMany(std::move(messages))) {
        return Fail(why, store.LastError());
    }
    return true;
}

}  // namespace mavo::store
