/*
 * Keeps one mail folder open as a mailbox file with an index of entries, and mends the two when
 * they disagree. Open goes through OpenFiles, which locks the mailbox, settles an interrupted
 * switch, loads or rebuilds the index and repairs the tail. Reading then goes by entries_ and the
 * one shared position of reader_. Clear starts with BeginWrite, which takes the lock again and
 * takes up what other processes changed since. Offsets can be found again from the "." lines of
 * the mailbox, but the flags exist only in the entries. Failures return false and leave their
 * reason in error_.
 */
#include "mavo3/store/mail_store.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <unordered_map>

#include "mavo3/store/folder_tree.h"
#include "mavo3/store/mailbox_scan.h"
#include "mavo3/store/recovery_file.h"
#include "mavo3/store/regular_file.h"
#include "mavo3/store/repair_notice.h"
#include "mavo3/store/store_messages.h"
#include "mavo3/store/stored_line.h"
#include "mavo3/store/switch_journal.h"
#include "platform/encoding.h"
#include "platform/fd_io.h"
#include "platform/file.h"

namespace mavo::store {

MailStore::MailStore(std::string_view home) : layout_(home) {}

MailStore::~MailStore() {
    Close();
}

void MailStore::SetHome(std::string_view home) {
    HomeLayout next(home);
    // The same home keeps the folder open. For another one the folder is closed first, because its
    // paths were made from the old layout.
    if (next.Home() != layout_.Home()) {
        Close();
        layout_ = next;
    }
}

bool MailStore::Fail(StoreError why) {
    error_ = std::move(why);
    return false;
}

std::string MailStore::LastError() const {
    return StoreErrorText(error_);
}

bool MailStore::CheckWritable() {
    if (!IsOpen()) {
        return Fail(StoreError{StoreCause::kNoFolderOpen});
    }
    if (access_ == Access::ReadOnly) {
        // A folder that became read-only because of a link reports that reason and not the general
        // one.
        return Fail(readOnlyWhy_.Empty() ? StoreError{StoreCause::kReadOnly} : readOnlyWhy_);
    }
    return true;
}

void MailStore::AnnounceRepair() const {
    // Read-only opens correct entries in memory only, so there is no change on the disk to tell
    // about.
    if (access_ == Access::ReadWrite && repair_.Any() && !folder_.empty()) {
        TellRepair({folder_, RepairText(), repair_.recoveryFile});
    }
}

bool MailStore::Open(std::string_view folder, Access access) {
    // A folder open for writing also serves a read-only request, but not the other way round.
    // folder_ holds the resolved name, so the name as given is compared first and then its
    // resolved form.
    if (IsOpen() && (access_ == access || access == Access::ReadOnly)) {
        if (folder == folder_ || ResolveFolderName(layout_, folder) == folder_) {
            return true;
        }
    }
    Close();
    error_.Clear();
    repair_ = {};
    if (layout_.Empty()) {
        return Fail(StoreError{StoreCause::kNoHomeDir});
    }
    if (folder.empty()) {
        return Fail(StoreError{StoreCause::kBadFolderName});
    }
    bool missing = false;
    const bool opened = OpenFiles(folder, access, true, &missing);
    AnnounceRepair();  // what was mended is told even when the open failed after it
    if (!opened) {
        // Close can put a failure of its own into error_, so the reason the open failed is kept
        // aside and put back.
        StoreError why = error_;
        Close();
        error_ = why;
        return false;
    }
    return true;
}

bool MailStore::OpenLockedMailbox(const std::string& fsPath, bool rw, bool* created) {
    *created = false;
    // A delete by another process may replace the file between our open and
    // our lock: then the name is opened again.
    for (int tries = 0; tries < 100; ++tries) {
        bool notRegular = false;
        UniqueFd fd = OpenRegularFile(fsPath, rw ? O_RDWR : O_RDONLY, 0644, &notRegular);
        if (!fd.Valid() && errno == ENOENT && rw) {
            // O_EXCL tells a mailbox made here from one that another process made since the first
            // try. The second case gives EEXIST, and the next round opens that file.
            fd = OpenRegularFile(fsPath, O_RDWR | O_CREAT | O_EXCL, 0644, &notRegular);
            if (!fd.Valid() && errno == EEXIST) {
                continue;
            }
            *created = fd.Valid();
        }
        if (notRegular) {
            return Fail(
                StoreError{StoreCause::kNotRegularFile, StoreFile::kMailbox, FromFsName(fsPath)});
        }
        if (!fd.Valid()) {
            return Fail(
                SystemError(StoreCause::kOpenFailed, StoreFile::kMailbox, FromFsName(fsPath)));
        }
        if (!lock_.Lock(fd.Get(), rw ? FolderLock::Mode::Exclusive : FolderLock::Mode::Shared)) {
            return Fail(SystemError(StoreCause::kInUse, StoreFile::kNone));
        }
        // The lock is on the file that was opened, so it protects the folder only while the name
        // still leads to that same file.
        if (SameFile(fd.Get(), fsPath)) {
            if (*created) {
                SyncDirectoryOf(fsPath);
            }
            mailbox_ = std::move(fd);
            return true;
        }
        lock_.Unlock();
    }
    return Fail(StoreError{StoreCause::kKeepsReplaced, StoreFile::kMailbox, FromFsName(fsPath)});
}

// The lock comes first, then the switch recovery, then the size and the index, so that processes
// honouring the lock cannot change them in between. With `rebuildMissingIndex` false a missing
// index stays missing and only an unfinished tail is mended. With `keepLock` the lock is still
// held on return, and the caller has to release it.
bool MailStore::OpenFiles(std::string_view folder, Access access, bool rebuildMissingIndex,
                          bool* indexMissing, bool keepLock) {
    bool rw = access == Access::ReadWrite;
    if (!IsUsableFolderName(folder)) {
        return Fail(StoreError{StoreCause::kBadFolderName});
    }
    std::string name = ResolveFolderName(layout_, folder);
    mailboxPath_ = layout_.MailboxPath(name);
    indexPath_ = layout_.IndexPath(name);
    SwitchPaths sp = MakeSwitchPaths(layout_, name);
    readOnlyWhy_.Clear();
    if (rw) {
        // Nothing outside the home directory is written through a link.
        const std::string home = ToFsName(layout_.Home());
        // A link leading out of the home directory does not fail the open but turns it into a
        // read-only one. The mailbox is tested first and is the one named when both lead outside.
        const StoreFile file = LinkLeaves(sp.mailbox, home) ? StoreFile::kMailbox
                               : LinkLeaves(sp.index, home) ? StoreFile::kIndex
                                                            : StoreFile::kNone;
        if (file != StoreFile::kNone) {
            rw = false;
            access = Access::ReadOnly;
            readOnlyWhy_ = StoreError{StoreCause::kLinkLeavesHome, file, name};
        }
    }
    if (rw) {
        MakeDirectory(layout_.FolderDir());
        MakeDirectory(layout_.IndexDir());
    }
    bool created = false;
    if (!OpenLockedMailbox(sp.mailbox, rw, &created)) {
        if (!readOnlyWhy_.Empty()) {
            // The user is told about the link, with the error number of the failed open carried
            // over.
            const int err = error_.err;
            error_ = readOnlyWhy_;
            error_.err = err;
        }
        return false;
    }
    // Releases the lock on each return below, failures included, unless the caller asked to keep
    // it.
    struct Unlock {
        FolderLock& lock;
        bool keep;
        ~Unlock() {
            if (!keep) {
                lock.Unlock();
            }
        }
    } unlock{lock_, keepLock};
    if (rw && !RecoverSwitch(sp)) {
        return Fail(SystemError(StoreCause::kWriteFailed, StoreFile::kJournal));
    }
    struct stat st;
    if (::fstat(mailbox_.Get(), &st) != 0) {
        return Fail(SystemError(StoreCause::kReadFailed, StoreFile::kMailbox, mailboxPath_));
    }
    mailboxSize_ = st.st_size;

    // A read-only open does not run the recovery, so it has to ask which index file is the current
    // one.
    std::string fsIndex = rw ? sp.index : CurrentIndexPath(sp);
    bool missing = false;
    bool notRegular = false;
    UniqueFd ifd;
    if (rw && created) {
        // A new mailbox: an index left from an earlier folder of that name is stale.
        ifd = OpenRegularFile(fsIndex, O_RDWR | O_CREAT | O_TRUNC, 0644, &notRegular);
    } else {
        ifd = OpenRegularFile(fsIndex, rw ? O_RDWR : O_RDONLY, 0644, &notRegular);
        if (!ifd.Valid() && errno == ENOENT) {
            missing = true;
            if (rw && rebuildMissingIndex) {
                ifd = OpenRegularFile(fsIndex, O_RDWR | O_CREAT | O_TRUNC, 0644, &notRegular);
            }
        }
    }
    if (notRegular) {
        return Fail(
            StoreError{StoreCause::kNotRegularFile, StoreFile::kIndex, FromFsName(fsIndex)});
    }
    // A missing index is a failure only when it should have been created just now. A read-only
    // open scans the mailbox in its place, and with `rebuildMissingIndex` false the folder goes
    // without one.
    if (!ifd.Valid() && !(missing && !(rw && rebuildMissingIndex))) {
        return Fail(SystemError(StoreCause::kOpenFailed, StoreFile::kIndex, FromFsName(fsIndex)));
    }
    if (ifd.Valid() && (created || missing)) {
        SyncDirectoryOf(fsIndex);  // a new index file keeps its name
    }
    index_ = std::move(ifd);
    reader_.Attach(mailbox_.Get());
    folder_ = name;
    access_ = access;
    hasIndexFile_ = index_.Valid();
    if (indexMissing) {
        *indexMissing = missing;
    }

    if (missing) {
        if (!rw || rebuildMissingIndex) {
            // With no old entries there are no flags to carry over, so after a lost index all
            // messages count as unread and not replied to.
            entries_.clear();
            if (!ScanEntries(entries_)) {
                return false;
            }
            if (rw && !WriteIndexFrom(0)) {
                return false;
            }
        }
        // The scanned entries in memory are enough for reading, and the tail repair would write.
        if (!rw) {
            return true;
        }
        return rebuildMissingIndex ? RepairTail() : RepairUnindexedTail();
    }
    if (!LoadIndex()) {
        return false;
    }
    if (created) {
        return true;
    }
    return CheckAndMend(0);
}

// Tests the entries from `first` on and takes the earlier ones as already tested. The first loop
// compares offsets only; the second reads the mailbox. False with `readError` set says nothing
// about the index, only that the mailbox could not be read.
bool MailStore::EntriesStartMessages(int32_t first, bool* readError) {
    *readError = false;
    int64_t prev = first > 0 ? EntryOffset(entries_[first - 1]) : -1;
    for (int32_t k = first; k < Count(); ++k) {
        const int64_t off = EntryOffset(entries_[k]);
        // The first entry must be 0 and the others must rise and lie inside the mailbox, so an
        // empty mailbox allows no entry. The window sizes below rely on the rising order.
        if ((k == 0 ? off != 0 : off <= prev) || off >= mailboxSize_) {
            return false;
        }
        prev = off;
    }
    // Every entry but the first of the file follows a "." line: "\n.\r\n" or
    // "\n.\n", or such a line at the start of the file. The bytes before the
    // entries are read in windows that hold as many of them as fit.
    constexpr int64_t kWindow = 4 << 20;
    std::string window;
    int32_t k = std::max(first, 1);
    while (k < Count()) {
        // Four bytes hold the longest terminator, "\n.\r\n". With entries at 1000, 5000 and
        // 5000000, `from` is 996 and the window may reach 4195300, so it stops at the entry 5000
        // and 4004 bytes are read. The next window begins at 4999996.
        const int64_t from = std::max<int64_t>(EntryOffset(entries_[k]) - 4, 0);
        int32_t last = k;
        while (last + 1 < Count() && EntryOffset(entries_[last + 1]) <= from + kWindow) {
            ++last;
        }
        const int64_t to = EntryOffset(entries_[last]);
        window.resize(static_cast<size_t>(to - from));
        if (!PreadAll(mailbox_.Get(), window.data(), window.size(), from)) {
            *readError = true;
            return false;
        }
        const std::string_view w(window);
        for (; k <= last; ++k) {
            const int64_t off = EntryOffset(entries_[k]);
            // An entry at 2 or 3 has fewer than four bytes before it. They must then be the whole
            // "." line, as no line end can precede it.
            const size_t n = static_cast<size_t>(std::min<int64_t>(off, 4));
            const std::string_view t = w.substr(static_cast<size_t>(off - from) - n, n);
            const bool ok = t.ends_with("\n.\r\n") || t.ends_with("\n.\n") ||
                            (off == 3 && t == ".\r\n") || (off == 2 && t == ".\n");
            if (!ok) {
                return false;
            }
        }
    }
    return true;
}

bool MailStore::ScanEntries(std::vector<IndexEntry>& next) {
    std::vector<int64_t> starts;
    int64_t end;
    if (!ScanMessages(mailbox_.Get(), 0, mailboxSize_, starts, end)) {
        return Fail(SystemError(StoreCause::kReadFailed, StoreFile::kMailbox));
    }
    // The flags are collected before `next` is cleared, because OpenFiles passes entries_ itself
    // as `next`. They are matched by offset: a read message at 1200 stays read when the scan finds
    // a message at 1200 again, and a start without an old entry gets no flags.
    std::unordered_map<uint32_t, uint32_t> flags;
    for (IndexEntry e : entries_) {
        flags.emplace(EntryOffset(e), EntryFlagBits(e));
    }
    next.clear();
    AppendEntries(next, starts);
    for (IndexEntry& e : next) {
        auto it = flags.find(EntryOffset(e));
        if (it != flags.end()) {
            e = MakeEntry(EntryOffset(e), it->second);
        }
    }
    return true;
}

bool MailStore::CheckAndMend(int32_t first) {
    bool readError = false;
    if (!EntriesStartMessages(first, &readError)) {
        // A mailbox that cannot be read does not prove the index wrong, so no rebuild is started
        // from it.
        if (readError) {
            return Fail(SystemError(StoreCause::kReadFailed, StoreFile::kMailbox));
        }
        if (access_ == Access::ReadWrite) {
            if (!RebuildIndexLocked()) {
                return false;
            }
        } else {
            // Without write access the corrected entries live in memory only and the index file
            // stays as it is.
            std::vector<IndexEntry> next;
            if (!ScanEntries(next)) {
                return false;
            }
            entries_ = std::move(next);
        }
        repair_.indexRebuilt = true;
    }
    return access_ == Access::ReadWrite ? RepairTail() : true;
}

// Messages whose text is complete after the last indexed one (an append cut
// off before its entries) get their entries; a last indexed message without
// its "." line gets one; unfinished text after the last message is saved in a
// recovery file and then cut off.
bool MailStore::RepairTail() {
    // Stays 0 when there are no entries, which makes the whole mailbox the tail to look through.
    int64_t end = 0;
    if (!entries_.empty()) {
        int64_t last = EntryOffset(entries_.back());
        if (last >= mailboxSize_) {
            return true;
        }
        bool err = false;
        end = FindMessageEnd(mailbox_.Get(), last, mailboxSize_, &err);
        if (err) {
            return Fail(SystemError(StoreCause::kReadFailed, StoreFile::kMailbox));
        }
        if (end < 0) {
            // The last message has no terminator: it gets one, so that text
            // appended later stays a message of its own.
            char c = 0;
            if (!PreadAll(mailbox_.Get(), &c, 1, mailboxSize_ - 1)) {
                return Fail(SystemError(StoreCause::kReadFailed, StoreFile::kMailbox));
            }
            // The "." has to begin a line. Text that stops in the middle of a line gets a line end
            // first; otherwise the dot would become part of that line.
            std::string add = c == '\n' ? std::string(kStoredTerminator)
                                        : "\r\n" + std::string(kStoredTerminator);
            if (!PwriteAll(mailbox_.Get(), add.data(), add.size(), mailboxSize_) ||
                !SyncDataFd(mailbox_.Get())) {
                return Fail(SystemError(StoreCause::kWriteFailed, StoreFile::kMailbox));
            }
            mailboxSize_ += static_cast<int64_t>(add.size());
            reader_.Invalidate();
            repair_.terminatorAdded = true;
            // The unterminated message reached to the end of the file, so there is no further tail
            // to look at.
            return true;
        }
    }
    if (end >= mailboxSize_) {
        return true;
    }
    std::vector<int64_t> starts;
    int64_t tailEnd;
    if (!ScanMessages(mailbox_.Get(), end, mailboxSize_, starts, tailEnd)) {
        return Fail(SystemError(StoreCause::kReadFailed, StoreFile::kMailbox));
    }
    int32_t old = Count();
    AppendEntries(entries_, starts);
    // Only the entries from `old` on are written. They are on the disk before CutTail shortens the
    // mailbox.
    if (Count() > old && (!WriteIndexFrom(old) || !SyncDataFd(index_.Get()))) {
        return Fail(SystemError(StoreCause::kWriteFailed, StoreFile::kMailbox));
    }
    return CutTail(tailEnd);
}

// A folder without index (a copy's target): only the unfinished text after
// the last terminator is taken care of.
bool MailStore::RepairUnindexedTail() {
    if (mailboxSize_ == 0) {
        return true;
    }
    // The last four bytes are enough to recognise a terminator, so a folder that ends properly is
    // accepted without scanning all of it.
    char b[4];
    size_t n = static_cast<size_t>(std::min<int64_t>(mailboxSize_, 4));
    if (!PreadAll(mailbox_.Get(), b, n, mailboxSize_ - static_cast<int64_t>(n))) {
        return Fail(SystemError(StoreCause::kReadFailed, StoreFile::kMailbox));
    }
    std::string_view t(b, n);
    if (t.ends_with("\n.\r\n") || t.ends_with("\n.\n") || (mailboxSize_ == 3 && t == ".\r\n") ||
        (mailboxSize_ == 2 && t == ".\n")) {
        return true;
    }
    std::vector<int64_t> starts;
    int64_t tailEnd;
    if (!ScanMessages(mailbox_.Get(), 0, mailboxSize_, starts, tailEnd)) {
        return Fail(SystemError(StoreCause::kReadFailed, StoreFile::kMailbox));
    }
    return CutTail(tailEnd);
}

// Removes everything from `tailEnd` on, the end of the last complete message. An end at or past
// the mailbox size means there is nothing to cut.
bool MailStore::CutTail(int64_t tailEnd) {
    if (tailEnd >= mailboxSize_) {
        return true;
    }
    // Blank lines alone are not worth a file.
    bool blank = true;
    if (!ForEachLineBlock(mailbox_.Get(), tailEnd, mailboxSize_,
                          [&](int64_t, std::string_view b, bool) {
                              blank = b.find_first_not_of(" \t\r\n") == std::string_view::npos;
                              return blank;
                          })) {
        return Fail(SystemError(StoreCause::kReadFailed, StoreFile::kMailbox));
    }
    if (!blank) {
        std::string path;
        StoreError why;
        // Saved before the cut: when the copy cannot be made, the text stays in the mailbox and
        // the repair fails.
        if (!SaveRecoveredBytes(layout_, folder_, mailbox_.Get(), tailEnd, mailboxSize_, path,
                                why)) {
            return Fail(why);
        }
        repair_.recoveryFile = path;
        repair_.recoveredBytes = mailboxSize_ - tailEnd;
    }
    if (::ftruncate(mailbox_.Get(), tailEnd) != 0) {
        return Fail(SystemError(StoreCause::kWriteFailed, StoreFile::kMailbox));
    }
    mailboxSize_ = tailEnd;
    // The reader may still hold bytes that are no longer in the file.
    reader_.Invalidate();
    if (!SyncDataFd(mailbox_.Get())) {
        return Fail(SystemError(StoreCause::kWriteFailed, StoreFile::kMailbox));
    }
    return true;
}

std::string MailStore::RepairText() const {
    return store::RepairText(repair_.indexRebuilt, repair_.terminatorAdded, repair_.recoveredBytes,
                             repair_.recoveryFile);
}

// Needs the lock held and the mailbox still being the file under its name. `messagesChanged` is
// set when message numbers known before may now mean other messages; messages only added at the
// end do not set it.
bool MailStore::TakeUpChanges(bool* messagesChanged) {
    *messagesChanged = false;
    SwitchPaths sp = MakeSwitchPaths(layout_, folder_);
    // An open descriptor stays with the old file after the name was given to a new one, and
    // entries written through it would be lost to everyone else.
    if (index_.Valid() && !SameFile(index_.Get(), sp.index)) {
        // Another process rebuilt the index.
        bool notRegular = false;
        UniqueFd x = OpenRegularFile(sp.index, O_RDWR, 0644, &notRegular);
        if (!x.Valid()) {
            return Fail(SystemError(StoreCause::kOpenFailed, StoreFile::kIndex, indexPath_));
        }
        index_ = std::move(x);
    }
    struct stat st;
    if (::fstat(mailbox_.Get(), &st) != 0) {
        return Fail(SystemError(StoreCause::kReadFailed, StoreFile::kMailbox));
    }
    // The old entries are kept for the comparison and put back if the index cannot be loaded.
    std::vector<IndexEntry> old = std::move(entries_);
    int64_t oldSize = mailboxSize_;
    mailboxSize_ = st.st_size;
    if (!LoadIndex()) {
        entries_ = std::move(old);
        return false;
    }
    // Old offsets 0 and 500 against new 0, 500 and 900 are a prefix, and only the third entry
    // needs checking. Against 0 and 700 they are not, so the check starts again at the first.
    bool prefix = entries_.size() >= old.size();
    for (size_t k = 0; prefix && k < old.size(); ++k) {
        prefix = EntryOffset(entries_[k]) == EntryOffset(old[k]);
    }
    // Flags another process set are already in the freshly loaded entries, and since no text
    // moved, the reader and the list keys stay valid.
    if (prefix && entries_.size() == old.size() && mailboxSize_ == oldSize) {
        return true;  // at most flags changed
    }
    *messagesChanged = !prefix;
    reader_.Invalidate();
    listKeys_.reset();
    ++changes_;
    return CheckAndMend(prefix ? static_cast<int32_t>(old.size()) : 0);
}

// On true the exclusive lock is held and the caller must release it, as Clear does with its Scope;
// on false it is not held. `sameMessages` is for callers whose operation is meant for the messages
// known so far: it refuses when those were changed by another process.
bool MailStore::BeginWrite(bool sameMessages) {
    if (!CheckWritable()) {
        return false;
    }
    repair_ = {};
    error_.Clear();
    if (!lock_.Lock(mailbox_.Get(), FolderLock::Mode::Exclusive)) {
        return Fail(StoreError{StoreCause::kInUse});
    }
    bool changed = false;
    if (!SameFile(mailbox_.Get(), ToFsName(mailboxPath_))) {
        // Another process replaced the files (a delete): take up the new ones.
        std::string name = folder_;
        // Close empties folder_, hence the copy of the name. It also gives up the lock on the
        // replaced file, and OpenFiles returns holding the lock on the new one.
        Close();
        const bool opened = OpenFiles(name, Access::ReadWrite, true, nullptr, true);
        AnnounceRepair();
        // The new files may be reached through a link out of the home directory. The open then
        // succeeds but is read-only, and the write is refused with that reason.
        if (!opened || access_ != Access::ReadWrite) {
            StoreError why = opened ? readOnlyWhy_ : error_;
            Close();
            return Fail(why);
        }
        // After a replacement the entries are not compared; the message numbers simply count as
        // changed.
        changed = true;
    } else {
        const bool takenUp = TakeUpChanges(&changed);
        AnnounceRepair();
        if (!takenUp) {
            lock_.Unlock();
            return false;
        }
    }
    if (changed && sameMessages) {
        lock_.Unlock();
        return Fail(StoreError{StoreCause::kChangedByOther});
    }
    return true;
}

bool MailStore::Close() {
    lock_.Unlock();
    bool ok = mailbox_.Reset();
    // Reset stands before `ok` so that the index is closed even when closing the mailbox failed.
    ok = index_.Reset() && ok;
    reader_.Attach(-1);
    folder_.clear();
    mailboxPath_.clear();
    indexPath_.clear();
    entries_.clear();
    mailboxSize_ = 0;
    hasIndexFile_ = false;
    listKeys_.reset();
    ++changes_;
    if (!ok) {
        return Fail(SystemError(StoreCause::kWriteFailed, StoreFile::kMailbox));
    }
    return true;
}

bool MailStore::Clear() {
    if (!IsOpen()) {
        return true;
    }
    // Refuses when the known messages were changed by another process. Messages merely added at
    // the end since then do not stop it and are removed with the rest.
    if (!BeginWrite(true)) {
        return false;
    }
    FolderLock::Scope unlock(lock_);
    // The index goes first and is on the disk before the mailbox is cut: cut
    // off between the two, the mail is still there and the next Open indexes
    // it again. While the mail is still there, a failure puts its entries back.
    if (index_.Valid()) {
        if (::ftruncate(index_.Get(), 0) != 0) {
            return Fail(SystemError(StoreCause::kWriteFailed, StoreFile::kMailbox));
        }
        if (!SyncDataFd(index_.Get())) {
            // Taken before the entries are written back, since those calls can change errno.
            const int err = errno;
            WriteIndexFrom(0);
            return Fail(StoreError{StoreCause::kWriteFailed, StoreFile::kMailbox, {}, err});
        }
    }
    if (::ftruncate(mailbox_.Get(), 0) != 0) {
        const int err = errno;
        if (index_.Valid()) {
            WriteIndexFrom(0);
        }
        return Fail(StoreError{StoreCause::kWriteFailed, StoreFile::kMailbox, {}, err});
    }
    // Forgotten only now: until the mailbox was cut, these entries were what a failure would have
    // written back.
    entries_.clear();
    mailboxSize_ = 0;
    reader_.Invalidate();
    listKeys_.reset();
    ++changes_;
    if (!SyncDataFd(mailbox_.Get())) {
        return Fail(SystemError(StoreCause::kWriteFailed, StoreFile::kMailbox));
    }
    return true;
}

uint32_t MailStore::Offset(int32_t i) const {
    // An index out of range gives 0, the same as the first message, so a caller that has to tell
    // them apart must check the number itself.
    return (i >= 0 && i < Count()) ? EntryOffset(entries_[i]) : 0;
}

IndexEntry MailStore::Entry(int32_t i) const {
    return (i >= 0 && i < Count()) ? entries_[i] : 0;
}

uint32_t MailStore::RawFlags(int32_t i) const {
    return (i >= 0 && i < Count()) ? EntryFlagBits(entries_[i]) : 0;
}

// Moves the shared reader to the first header line and returns the flags as 0 to 3, for example 3
// for read and replied. As 0 is an ordinary result, only -1 means that there is no such message.
int MailStore::GoToMessage(int32_t i) {
    if (i < 0 || i >= Count()) {
        return -1;
    }
    reader_.Seek(EntryOffset(entries_[i]));
    return EntryFlags(entries_[i]);
}

// Leaves the reader at the first line of the body by reading past the header up to its empty line.
bool MailStore::GoToBody(int32_t i) {
    if (GoToMessage(i) < 0) {
        return false;
    }
    int64_t start = reader_.Tell();
    std::string line;
    while (true) {
        int64_t at = reader_.Tell();
        // Only "\n" and ".\n" have to be recognised, so a small bound is enough and long header
        // lines are not collected whole.
        if (!reader_.ReadLineCapped(line, 16)) {
            if (reader_.Error()) {
                reader_.ClearError();
                return Fail(SystemError(StoreCause::kReadFailed, StoreFile::kMailbox));
            }
            reader_.Seek(start);  // no empty line before the end
            return true;
        }
        if (line == "\n") {
            return true;
        }
        if (line == ".\n") {
            reader_.Seek(at);  // a message without body: the body is empty
            return true;
        }
    }
}

bool MailStore::Seek(int64_t offset) {
    if (!IsOpen() || offset < 0) {
        return false;
    }
    reader_.Seek(offset);
    return true;
}

bool MailStore::ReadLine(std::string& line, size_t max) {
    if (!IsOpen()) {
        line.clear();
        return false;
    }
    if (max == kWholeLine ? reader_.ReadLine(line) : reader_.ReadLineCapped(line, max)) {
        return true;
    }
    // False from here means either the end of the mailbox or a read error, and only the error sets
    // error_. CopyBody relies on this to tell the two apart. The reader's own error is cleared so
    // that later reads start afresh.
    if (reader_.Error()) {
        reader_.ClearError();
        Fail(SystemError(StoreCause::kReadFailed, StoreFile::kMailbox));
    }
    return false;
}

// Joins continuation lines to the line they belong to. "Subject: abc" followed by a line of a tab
// and "def" gives "Subject: abcdef": the leading blanks go and nothing is put in their place.
bool MailStore::ReadHeaderLine(std::string& line, size_t max) {
    if (!ReadLine(line, max)) {
        return false;
    }
    // The empty line ends the header. It is returned alone, so a body line that begins with a
    // blank is not joined to it.
    if (line == "\n") {
        return true;
    }
    std::string next;
    while (true) {
        // Whether a line continues is known only after reading the next one, so the position is
        // kept and the reader goes back when that line stands on its own.
        int64_t mark = reader_.Tell();
        if (!ReadLine(next, max)) {
            reader_.Seek(mark);
            return true;
        }
        if (next[0] != ' ' && next[0] != '\t') {
            reader_.Seek(mark);
            return true;
        }
        size_t skip = next.find_first_not_of(" \t");
        line.pop_back();
        line.append(next, skip == std::string::npos ? next.size() : skip, std::string::npos);
        // Later continuation lines are still read and cut off again, so the next call begins at
        // the next field.
        if (line.size() > max) {
            // A joined line past the bound keeps its first `max` bytes.
            line.resize(max);
            line += '\n';
        }
    }
}

// Gives the offset just after the message's "." line, or the mailbox size when that line is
// missing. -1 stands for a wrong number, which leaves error_ alone, and for a read failure, which
// sets it.
int64_t MailStore::MessageEnd(int32_t i) {
    if (i < 0 || i >= Count()) {
        return -1;
    }
    bool err = false;
    int64_t from = EntryOffset(entries_[i]);
    if (from >= mailboxSize_) {
        return mailboxSize_;
    }
    int64_t end = FindMessageEnd(mailbox_.Get(), from, mailboxSize_, &err);
    if (err) {
        Fail(SystemError(StoreCause::kReadFailed, StoreFile::kMailbox));
        return -1;
    }
    return end < 0 ? mailboxSize_ : end;
}

// Gives the stored bytes as they are, with header, doubled dots and the closing "." line, and does
// not move the reader.
bool MailStore::MessageText(int32_t i, std::string& text) {
    text.clear();
    int64_t end = MessageEnd(i);
    if (end < 0) {
        // For a valid number MessageEnd has already recorded the read failure; only a wrong number
        // still needs its reason.
        return i >= 0 && i < Count() ? false : Fail(StoreError{StoreCause::kNoSuchMessage});
    }
    int64_t from = Offset(i);
    if (end <= from) {
        return true;
    }
    text.resize(static_cast<size_t>(end - from));
    if (!PreadAll(mailbox_.Get(), text.data(), text.size(), from)) {
        text.clear();
        return Fail(SystemError(StoreCause::kReadFailed, StoreFile::kMailbox));
    }
    return true;
}

bool MailStore::CopyBody(int32_t i, LineSink& sink, bool quote, std::string_view quotePrefix) {
    if (!IsOpen()) {
        return Fail(StoreError{StoreCause::kNoFolderOpen});
    }
    if (!GoToBody(i)) {
        return Fail(StoreError{StoreCause::kNoSuchMessage});
    }
    // Cleared here so that anything in error_ after the loop comes from a failed read and not from
    // an earlier call.
    error_.Clear();
    bool prefix = quote && !quotePrefix.empty();
    std::string line;
    std::string out;
    while (ReadLine(line)) {
        if (line == ".\n") {
            break;
        }
        std::string_view text = line;
        // A stored body line "..abc" stands for ".abc". Only the first dot goes, and it goes
        // before the quote prefix is put in front.
        if (text.size() >= 2 && text[0] == '.' && text[1] == '.') {
            text.remove_prefix(1);
        }
        bool ok;
        if (prefix) {
            out.assign(quotePrefix);
            out.append(text);
            ok = sink.Append(out);
        } else {
            ok = sink.Append(text);
        }
        if (!ok) {
            // The sink is told that the text ends on this path too. Its answer does not matter, as
            // the copy has failed already.
            sink.Finish();
            return Fail(StoreError{StoreCause::kWriteFailed, StoreFile::kBody});
        }
    }
    // ReadLine also returns false at the end of the mailbox, so a last message without its "."
    // line passes here as complete.
    if (!error_.Empty()) {
        sink.Finish();
        return false;
    }
    if (!sink.Finish()) {
        return Fail(StoreError{StoreCause::kWriteFailed, StoreFile::kBody});
    }
    return true;
}

}  // namespace mavo::store
