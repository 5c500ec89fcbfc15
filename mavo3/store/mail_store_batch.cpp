// Copying several messages of a MailStore at once: one append to the target
// folder, so that moving many messages costs one append and one rewrite of
// the source (DeleteMany).
#include "mavo3/store/folder_tree.h"
#include "mavo3/store/mail_store.h"
#include "mavo3/store/mailbox_scan.h"
#include "platform/fd_io.h"

namespace mavo::store {

// Message i as CopyTo hands it on: a last message without its terminator
// line gets one.
bool MailStore::StoredText(int32_t i, std::string& text) {
    text.clear();
    const int64_t from = Offset(i);
    bool err = false;
    int64_t end = from < mailboxSize_ ? FindMessageEnd(mailbox_.Get(), from, mailboxSize_, &err)
                                      : mailboxSize_;
    if (err) {
        return Fail(SystemError(StoreCause::kReadFailed, StoreFile::kMailbox));
    }
    const bool terminated = end >= 0;
    if (!terminated) {
        end = mailboxSize_;
    }
    if (end > from) {
        text.resize(static_cast<size_t>(end - from));
        if (!PreadAll(mailbox_.Get(), text.data(), text.size(), from)) {
            text.clear();
            return Fail(SystemError(StoreCause::kReadFailed, StoreFile::kMailbox));
        }
    }
    if (!terminated) {
        if (!text.empty() && text.back() != '\n') {
            text += "\r\n";
        }
        text += ".\r\n";
    }
    return true;
}

bool MailStore::CopyManyTo(const std::vector<int32_t>& messages, std::string_view folder) {
    if (!IsOpen()) {
        return Fail(StoreError{StoreCause::kNoFolderOpen});
    }
    if (folder.empty()) {
        return Fail(StoreError{StoreCause::kBadFolderName});
    }
    const std::string dest = ResolveFolderName(layout_, folder);
    if (dest == folder_) {
        return Fail(StoreError{StoreCause::kOwnFolder});
    }
    // The numbers were picked from what this store holds: when another
    // program has changed the messages since, nothing is copied.
    if (access_ == Access::ReadWrite && !BeginWrite(true)) {
        return false;
    }
    FolderLock::Scope unlock(lock_);
    std::string all;
    std::vector<int64_t> starts;
    std::vector<uint32_t> flags;
    std::string one;
    for (int32_t i : messages) {
        if (i < 0 || i >= Count()) {
            return Fail(StoreError{StoreCause::kNoSuchMessage});
        }
        if (!StoredText(i, one)) {
            return false;
        }
        if (all.size() + one.size() > static_cast<size_t>(kMaxMailboxSize)) {
            return Fail(StoreError{StoreCause::kTooLarge});
        }
        starts.push_back(static_cast<int64_t>(all.size()));
        flags.push_back(RawFlags(i));
        all += one;
    }
    lock_.Unlock();  // never held together with the target's lock
    if (messages.empty()) {
        return true;
    }
    MailStore d(layout_.Home());
    bool indexMissing = false;
    // The target stays locked from its check to the end of the append.
    const bool opened = d.OpenFiles(dest, Access::ReadWrite, false, &indexMissing, true);
    d.AnnounceRepair();
    repair_ = d.LastRepair();
    if (!opened) {
        return Fail(d.LastFailure());
    }
    if (d.IsReadOnly()) {
        return Fail(d.readOnlyWhy_);
    }
    if (d.mailboxSize_ + static_cast<int64_t>(all.size()) > kMaxMailboxSize) {
        return Fail(StoreError{StoreCause::kTooLarge});
    }
    auto write = [&](int64_t base, int64_t& length) {
        length = static_cast<int64_t>(all.size());
        return PwriteAll(d.mailbox_.Get(), all.data(), all.size(), base);
    };
    if (!d.AppendWith(write, starts, flags, !indexMissing)) {
        return Fail(d.LastFailure());
    }
    if (!d.Close()) {
        return Fail(d.LastFailure());
    }
    return true;
}

}  // namespace mavo::store
