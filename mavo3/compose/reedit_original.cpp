/*
 * Scans the outbox in order for a message with exactly the given text and hands its index to the
 * trash operation.
 */
#include "mavo3/compose/reedit_original.h"

#include "mavo3/store/folder_tree.h"
#include "mavo3/store/mail_operations.h"
#include "mavo3/store/mail_store.h"

namespace mavo::compose {

OriginalRemoval RemoveReEditedOriginal(std::string_view home, const std::string& text) {
    store::MailStore box(home);
    if (!box.Open(store::SystemFolderName(store::kOutbox)))
        return OriginalRemoval::Failed;
    std::string stored;
    for (int32_t i = 0; i < box.Count(); ++i) {
        // Unreadable messages are passed over, so their presence alone gives NotFound, not Failed.
        if (!box.MessageText(i, stored) || stored != text)
            continue;
        return store::DeleteToTrash(box, {i}) ? OriginalRemoval::Removed : OriginalRemoval::Failed;
    }
    return OriginalRemoval::NotFound;
}

}  // namespace mavo::compose
