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

namespace {

// Copies [from, from + n) of `in` to `out` at `outOff`, in the kernel when it can.
bool CopyRange(int in, int64_t from, int out, int64_t outOff, int64_t n) {
    loff_t inPos = from;
    loff_t outPos = outOff;
    // Copy in steps and start writing each step out at once, so that the
    // fsync that follows waits for little more than the last step.
    constexpr int64_t kStep = 8 << 20;
    while (n > 0) {
        const loff_t stepStart = outPos;
        ssize_t c =
            ::copy_file_range(in, &inPos, out, &outPos, static_cast<size_t>(std::min(n, kStep)), 0);
        if (c < 0 && errno == EINTR) {
            continue;
        }
        if (c <= 0) {
            break;
        }
        ::sync_file_range(out, stepStart, c, SYNC_FILE_RANGE_WRITE);
        n -= c;
    }
    if (n == 0) {
        return true;
    }
    // Fallback for file systems without copy_file_range.
    std::string buf(1 << 20, '\0');
    while (n > 0) {
        size_t want = static_cast<size_t>(std::min<int64_t>(n, static_cast<int64_t>(buf.size())));
        if (!PreadAll(in, buf.data(), want, inPos) || !PwriteAll(out, buf.data(), want, outPos)) {
            return false;
        }
        inPos += static_cast<int64_t>(want);
        outPos += static_cast<int64_t>(want);
        n -= static_cast<int64_t>(want);
    }
    return true;
}

}  // namespace

bool MailStore::ReplaceFiles(int32_t i) {
    int64_t off = EntryOffset(entries_[i]);
    int64_t next = EntryOffset(entries_[i + 1]);
    bool err = false;
    if (next <= off || next > mailboxSize_ ||
        FindMessageEnd(mailbox_.Get(), off, mailboxSize_, &err) != next) {
        // The entries do not frame one message: deleting [off, next) could
        // take more than that message with it.
        if (err) {
            return Fail("cannot read the mailbox: " + ErrnoText());
        }
        if (!RebuildIndexLocked()) {
            return false;
        }
        repair_.indexRebuilt = true;
        return Fail("the index did not match the mailbox and was rebuilt; nothing was deleted");
    }
    uint32_t gap = static_cast<uint32_t>(next - off);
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
        std::string why = ErrnoText();
        cleanup();
        return Fail("cannot create the new folder files: " + why);
    }
    ::fchmod(nm.Get(), mode);
    // Whoever opens the new mailbox once it is in place waits until the
    // switch is finished.
    FolderLock newLock;
    if (!newLock.Lock(nm.Get(), FolderLock::Mode::Exclusive, 0)) {
        std::string why = ErrnoText();
        cleanup();
        return Fail("cannot lock the new folder files: " + why);
    }

    std::vector<IndexEntry> out;
    out.reserve(entries_.size() - 1);
    out.insert(out.end(), entries_.begin(), entries_.begin() + i);
    for (size_t k = static_cast<size_t>(i) + 1; k < entries_.size(); ++k) {
        IndexEntry e = entries_[k];
        out.push_back(MakeEntry(EntryOffset(e) - gap, EntryFlagBits(e)));
    }
    std::string raw = EncodeEntries(out);
    bool ok = CopyRange(mailbox_.Get(), 0, nm.Get(), 0, off) &&
              CopyRange(mailbox_.Get(), next, nm.Get(), off, mailboxSize_ - next) &&
              PwriteAll(ni.Get(), raw.data(), raw.size(), 0) && SyncFd(nm.Get()) &&
              SyncFd(ni.Get());
    ok = ni.Reset() && ok;
    if (!ok) {
        std::string why = ErrnoText();
        cleanup();
        return Fail("cannot write the new folder files: " + why);
    }
    if (!WriteJournal(sp)) {
        std::string why = ErrnoText();
        cleanup();
        return Fail("cannot write the journal: " + why);
    }
    if (::rename(sp.newMailbox.c_str(), sp.mailbox.c_str()) != 0) {
        std::string why = ErrnoText();
        RecoverSwitch(sp);  // undoes: the old pair stays
        return Fail("cannot replace the mailbox: " + why);
    }
    SyncDirectoryOf(sp.mailbox);
    bool finished = RecoverSwitch(sp);  // puts the new index in place
    // Both files were replaced (or will be at the next Open): take up the new ones.
    int64_t newSize = mailboxSize_ - gap;
    UniqueFd m(::open(sp.mailbox.c_str(), O_RDWR | O_CLOEXEC));
    UniqueFd x(::open(sp.index.c_str(), O_RDWR | O_CLOEXEC));
    if (!finished || !m.Valid() || !x.Valid()) {
        std::string why = ErrnoText();
        std::string name = folder_;
        Close();
        return Fail("the folder " + name + " was changed but could not be reopened: " + why);
    }
    lock_.Unlock();
    mailbox_ = std::move(m);
    index_ = std::move(x);
    newLock.Unlock();
    if (!nm.Reset()) {
        return Fail("cannot write the new folder files: " + ErrnoText());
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
        return Fail("no such message");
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
            return Fail("cannot write the index: " + ErrnoText());
        }
        entries_.pop_back();
        if (off < mailboxSize_) {
            if (::ftruncate(mailbox_.Get(), off) != 0 || !SyncDataFd(mailbox_.Get())) {
                return Fail("cannot cut the mailbox: " + ErrnoText());
            }
            mailboxSize_ = off;
        }
        reader_.Invalidate();
    } else if (!ReplaceFiles(i)) {
        return false;
    }
    RemoveListKey(i);
    ++changes_;
    return true;
}

}  // namespace mavo::store
