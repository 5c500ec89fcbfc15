// Deleting from a MailStore: the last message is cut off both files; any
// other is removed by switching to a new pair of files (see switch_journal.h).
#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include "mavo3/store/mail_store.h"
#include "mavo3/store/mailbox_scan.h"
#include "mavo3/store/switch_journal.h"
#include "platform/fd_io.h"
#include "platform/unique_fd.h"

namespace mavo::store {

bool MailStore::ReplaceFiles(const std::vector<int32_t>& drop) {
    // What stays: the mailbox without the dropped messages' spans, and the
    // other entries with their offsets moved down by what went before them.
    struct Span {
        int64_t from, to;
    };
    std::vector<Span> keep;
    std::vector<IndexEntry> out;
    out.reserve(entries_.size() - drop.size());
    const int32_t count = Count();
    int64_t kept = 0, removed = 0;
    size_t d = 0;
    for (int32_t k = 0; k < count; ++k) {
        const int64_t off = EntryOffset(entries_[k]);
        const int64_t next = k + 1 < count ? EntryOffset(entries_[k + 1]) : mailboxSize_;
        const bool dropped = d < drop.size() && drop[d] == k;
        bool err = false;
        if (next <= off || next > mailboxSize_ ||
            (dropped && k + 1 < count &&
             FindMessageEnd(mailbox_.Get(), off, mailboxSize_, &err) != next)) {
            // The entries do not frame one message: removing [off, next)
            // could take more than that message with it.
            if (err) {
                return Fail(SystemError(StoreCause::kReadFailed, StoreFile::kMailbox));
            }
            if (!RebuildIndexLocked()) {
                return false;
            }
            repair_.indexRebuilt = true;
            AnnounceRepair();
            return Fail(StoreError{StoreCause::kIndexRebuilt});
        }
        if (dropped) {
            ++d;
            removed += next - off;
            continue;
        }
        if (!keep.empty() && keep.back().to == off) {
            keep.back().to = next;
        } else {
            keep.push_back({off, next});
        }
        out.push_back(MakeEntry(off - removed, EntryFlagBits(entries_[k])));
        kept += next - off;
    }
    SwitchPaths sp = MakeSwitchPaths(layout_, folder_);
    struct stat st;
    mode_t mode = ::fstat(mailbox_.Get(), &st) == 0 ? (st.st_mode & 07777) : 0644;

    auto cleanup = [&] {
        ::unlink(sp.newMailbox.c_str());
        ::unlink(sp.newIndex.c_str());
    };
    UniqueFd nm(::open(sp.newMailbox.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, mode));
    UniqueFd ni(::open(sp.newIndex.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
    if (!nm.Valid() || !ni.Valid()) {
        const int err = errno;
        cleanup();
        return Fail(StoreError{StoreCause::kWriteFailed, StoreFile::kNewFiles, {}, err});
    }
    ::fchmod(nm.Get(), mode);
    // Whoever opens the new mailbox once it is in place waits until the
    // switch is finished.
    FolderLock newLock;
    if (!newLock.Lock(nm.Get(), FolderLock::Mode::Exclusive, 0)) {
        const int err = errno;
        cleanup();
        return Fail(StoreError{StoreCause::kWriteFailed, StoreFile::kNewFiles, {}, err});
    }

    std::string raw = EncodeEntries(out);
    bool ok = true;
    int64_t outPos = 0;
    for (const Span& sp : keep) {
        if (!(ok = CopyFdRange(mailbox_.Get(), sp.from, nm.Get(), outPos, sp.to - sp.from))) {
            break;
        }
        outPos += sp.to - sp.from;
    }
    ok = ok && PwriteAll(ni.Get(), raw.data(), raw.size(), 0) && SyncFd(nm.Get()) &&
         SyncFd(ni.Get());
    ok = ni.Reset() && ok;
    if (!ok) {
        const int err = errno;
        cleanup();
        return Fail(StoreError{StoreCause::kWriteFailed, StoreFile::kNewFiles, {}, err});
    }
    if (!WriteJournal(sp)) {
        const int err = errno;
        cleanup();
        return Fail(StoreError{StoreCause::kWriteFailed, StoreFile::kJournal, {}, err});
    }
    if (::rename(sp.newMailbox.c_str(), sp.mailbox.c_str()) != 0) {
        const int err = errno;
        RecoverSwitch(sp);  // undoes: the old pair stays
        return Fail(StoreError{StoreCause::kWriteFailed, StoreFile::kMailbox, {}, err});
    }
    SyncDirectoryOf(sp.mailbox);
    bool finished = RecoverSwitch(sp);  // puts the new index in place
    // Both files were replaced (or will be at the next Open): take up the new ones.
    int64_t newSize = kept;
    UniqueFd m(::open(sp.mailbox.c_str(), O_RDWR | O_CLOEXEC));
    UniqueFd x(::open(sp.index.c_str(), O_RDWR | O_CLOEXEC));
    if (!finished || !m.Valid() || !x.Valid()) {
        const int err = errno;
        std::string name = folder_;
        Close();
        return Fail(StoreError{StoreCause::kReopenFailed, StoreFile::kNone, name, err});
    }
    lock_.Unlock();
    mailbox_ = std::move(m);
    index_ = std::move(x);
    newLock.Unlock();
    if (!nm.Reset()) {
        return Fail(SystemError(StoreCause::kWriteFailed, StoreFile::kNewFiles));
    }
    reader_.Attach(mailbox_.Get());
    entries_ = std::move(out);
    mailboxSize_ = newSize;
    return true;
}

bool MailStore::Delete(int32_t i) {
    if (!CheckWritable()) {
        return false;
    }
    if (i < 0 || i >= Count()) {
        return Fail(StoreError{StoreCause::kNoSuchMessage});
    }
    if (!BeginWrite(true)) {
        return false;
    }
    FolderLock::Scope unlock(lock_);
    if (i == Count() - 1) {
        // The last message: cut both files, the index first (cut off between
        // the two, the message is indexed again at the next Open).
        int64_t off = EntryOffset(entries_[i]);
        if (::ftruncate(index_.Get(), int64_t{i} * kIndexEntrySize) != 0 ||
            !SyncDataFd(index_.Get())) {
            return Fail(SystemError(StoreCause::kWriteFailed, StoreFile::kIndex));
        }
        entries_.pop_back();
        if (off < mailboxSize_) {
            if (::ftruncate(mailbox_.Get(), off) != 0 || !SyncDataFd(mailbox_.Get())) {
                return Fail(SystemError(StoreCause::kWriteFailed, StoreFile::kMailbox));
            }
            mailboxSize_ = off;
        }
        reader_.Invalidate();
    } else if (!ReplaceFiles({i})) {
        return false;
    }
    RemoveListKey(i);
    ++changes_;
    return true;
}

bool MailStore::DeleteMany(std::vector<int32_t> messages) {
    std::sort(messages.begin(), messages.end());
    messages.erase(std::unique(messages.begin(), messages.end()), messages.end());
    if (messages.empty()) {
        return true;
    }
    if (messages.size() == 1) {
        return Delete(messages.front());
    }
    if (!CheckWritable()) {
        return false;
    }
    if (messages.front() < 0 || messages.back() >= Count()) {
        return Fail(StoreError{StoreCause::kNoSuchMessage});
    }
    if (!BeginWrite(true)) {
        return false;
    }
    FolderLock::Scope unlock(lock_);
    if (!ReplaceFiles(messages)) {
        return false;
    }
    for (auto it = messages.rbegin(); it != messages.rend(); ++it) {
        RemoveListKey(*it);
    }
    ++changes_;
    return true;
}

}  // namespace mavo::store
