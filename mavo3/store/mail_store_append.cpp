// Appending to a MailStore: spool files and messages copied from another
// folder. The text goes to the end of the mailbox and is on the disk before
// its index entries are written; a failure cuts it off again.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include "mavo3/store/folder_tree.h"
#include "mavo3/store/mail_store.h"
#include "mavo3/store/mailbox_scan.h"
#include "mavo3/store/regular_file.h"
#include "mavo3/store/stored_line.h"
#include "platform/encoding.h"
#include "platform/fd_io.h"
#include "platform/unique_fd.h"

namespace mavo::store {

namespace {

// Adds text to the mailbox in two layers: AppendSpool and CopyTo each build a callback that puts
// bytes at a given base offset, and AppendWith runs it, syncs the result and then adds the index
// entries. The callback reports a length and AppendWith trusts only that many bytes, so text and
// entries are committed or rolled back as a unit. The mailbox must be locked for the whole append,
// because base is taken from mailboxSize_ at its start. CopyTo runs the append on a second
// MailStore opened on the target folder. ForEachTextPiece only reads, handing a message out in
// chunks.
constexpr size_t kWriteChunk = 1 << 20;
constexpr size_t kSpoolPiece = 64 * 1024;

}  // namespace

// The offsets in starts count from base, not from the start of the file, and may be filled in by
// write itself, since they are read only after it returns. A message without a matching element in
// flags gets 0.
bool MailStore::AppendWith(const std::function<bool(int64_t base, int64_t& length)>& write,
                           const std::vector<int64_t>& starts, const std::vector<uint32_t>& flags,
                           bool writeEntries) {
    int64_t base = mailboxSize_;
    int64_t length = 0;
    // Runs only before mailboxSize_ is moved, so that field needs no reset; the reader is
    // invalidated because it may have buffered bytes that are now cut off.
    auto undo = [&] {
        if (::ftruncate(mailbox_.Get(), base) == 0) {
            SyncDataFd(mailbox_.Get());
        }
        reader_.Invalidate();
    };
    // Cleared so that an error found after write returns false was set by write; if there is none,
    // errno supplies the cause.
    error_.Clear();
    if (!write(base, length)) {
        StoreError why =
            error_.Empty() ? SystemError(StoreCause::kWriteFailed, StoreFile::kMailbox) : error_;
        undo();
        return Fail(why);
    }
    // A write may leave bytes it decided not to keep after `length`.
    if (::ftruncate(mailbox_.Get(), base + length) != 0 || !SyncDataFd(mailbox_.Get())) {
        // Saved first, because the system calls in undo can overwrite errno.
        const int err = errno;
        undo();
        return Fail(StoreError{StoreCause::kWriteFailed, StoreFile::kMailbox, {}, err});
    }
    mailboxSize_ = base + length;
    reader_.Invalidate();
    if (writeEntries && index_.Valid()) {
        // The number of the first new entry, and the count to return to on failure. With 3
        // messages stored and 2 appended, entries 3 and 4 are written, and a failure cuts the
        // index back to 3 entries.
        int32_t old = Count();
        for (size_t k = 0; k < starts.size(); ++k) {
            entries_.push_back(MakeEntry(static_cast<uint32_t>(base + starts[k]),
                                         k < flags.size() ? flags[k] : 0));
        }
        if (!WriteIndexFrom(old) || !SyncDataFd(index_.Get())) {
            StoreError why =
                error_.Empty() ? SystemError(StoreCause::kWriteFailed, StoreFile::kIndex) : error_;
            entries_.resize(static_cast<size_t>(old));
            // The index is cut before the mailbox: stopping between the two leaves text without
            // entries, not entries that point past the end of the text.
            if (::ftruncate(index_.Get(), int64_t{old} * kIndexEntrySize) == 0 &&
                ::ftruncate(mailbox_.Get(), base) == 0) {
                mailboxSize_ = base;
            }
            return Fail(why);
        }
    }
    listKeys_.reset();
    ++changes_;
    return true;
}

bool MailStore::AppendSpool(std::string_view spoolPath) {
    if (!CheckWritable()) {
        return false;
    }
    bool notRegular = false;
    UniqueFd spool = OpenRegularFile(ToFsName(spoolPath), O_RDONLY, 0, &notRegular);
    if (notRegular) {
        return Fail(
            StoreError{StoreCause::kNotRegularFile, StoreFile::kSpool, std::string(spoolPath)});
    }
    if (!spool.Valid()) {
        return Fail(SystemError(StoreCause::kOpenFailed, StoreFile::kSpool));
    }
    // An append refers to no existing message number, so it passes false where CopyTo, which
    // relies on one, passes true.
    if (!BeginWrite(false)) {
        return false;
    }
    FolderLock::Scope unlock(lock_);
    // The spool's lines go in as CR LF lines, read and written in pieces of
    // bounded size however long a line is; each "." line ends a message.
    std::vector<int64_t> starts;
    // Offsets here count stored bytes, not spool bytes, as each line feed grows to CR LF: "Hi\n"
    // takes 3 bytes in the spool and 4 in the mailbox.
    auto write = [&](int64_t base, int64_t& length) {
        MailboxReader in;
        in.Attach(spool.Get());
        std::string buf;
        int64_t written = 0;
        int64_t msgStart = 0;
        bool onlyBlank = true;
        bool lineStart = true;
        auto flush = [&] {
            if (!PwriteAll(mailbox_.Get(), buf.data(), buf.size(), base + written)) {
                return false;
            }
            written += static_cast<int64_t>(buf.size());
            buf.clear();
            return true;
        };
        std::string piece;
        bool complete = false;
        while (in.ReadLinePiece(piece, kSpoolPiece, complete)) {
            // The lineStart test keeps the tail of a long line from ending a message: 65536
            // characters followed by "." can arrive as one full piece and then ".\n", which is
            // still text.
            if (lineStart && complete && piece == ".\n") {
                buf.append(kStoredTerminator);
                starts.push_back(msgStart);
                // The next message begins after everything flushed plus everything still in buf.
                // With a 3-byte terminator, a first message "Hi" puts the second at 4 + 3 = 7.
                msgStart = written + static_cast<int64_t>(buf.size());
                onlyBlank = true;
            } else {
                if (onlyBlank && piece.find_first_not_of(" \t\r\n") != std::string::npos) {
                    onlyBlank = false;
                }
                if (complete) {
                    buf.append(piece, 0, piece.size() - 1);
                    buf += "\r\n";
                } else {
                    buf.append(piece);
                }
            }
            lineStart = complete;
            // Checked before the flush and counting the existing mailbox, so an oversized spool
            // stops early; AppendWith then cuts off the pieces already written.
            if (base + written + static_cast<int64_t>(buf.size()) > kMaxMailboxSize) {
                return Fail(StoreError{StoreCause::kTooLarge});
            }
            if (buf.size() >= kWriteChunk && !flush()) {
                return false;
            }
        }
        if (in.Error()) {
            return Fail(SystemError(StoreCause::kReadFailed, StoreFile::kSpool));
        }
        int64_t total = written + static_cast<int64_t>(buf.size());
        // Only an unterminated tail is tested for blankness; a blank message closed by its own "."
        // line has already been recorded.
        if (msgStart < total && !onlyBlank) {
            buf.append(kStoredTerminator);  // a last message without its terminator
            starts.push_back(msgStart);
            msgStart = total + static_cast<int64_t>(kStoredTerminator.size());
        }
        if (!flush()) {
            return false;
        }
        // If a 7-byte message is followed by two blank lines, 11 bytes are written but length is
        // 7, and AppendWith cuts the other 4. An empty spool gives length 0 and no entries.
        length = msgStart;  // blank lines after the last message are dropped
        return true;
    };
    return AppendWith(write, starts, {}, true);
}

// Pieces break at fixed sizes, not at line ends: a message of 2.5 MiB arrives as 1, 1 and 0.5 MiB.
// The view passed to out points into buf, which the next round overwrites, so out must use or copy
// it before returning. Returning false stops the loop and is reported as a failed write of the
// body.
bool MailStore::ForEachTextPiece(int32_t i, const std::function<bool(std::string_view)>& out) {
    int64_t end = MessageEnd(i);
    if (end < 0) {
        return i >= 0 && i < Count() ? false : Fail(StoreError{StoreCause::kNoSuchMessage});
    }
    std::string buf;
    for (int64_t at = Offset(i); at < end;) {
        size_t want = static_cast<size_t>(std::min<int64_t>(end - at, kWriteChunk));
        buf.resize(want);
        if (!PreadAll(mailbox_.Get(), buf.data(), want, at)) {
            return Fail(SystemError(StoreCause::kReadFailed, StoreFile::kMailbox));
        }
        if (!out(buf)) {
            return Fail(StoreError{StoreCause::kWriteFailed, StoreFile::kBody});
        }
        at += static_cast<int64_t>(want);
    }
    return true;
}

bool MailStore::CopyTo(int32_t i, std::string_view folder) {
    if (!IsOpen()) {
        return Fail(StoreError{StoreCause::kNoFolderOpen});
    }
    if (i < 0 || i >= Count()) {
        return Fail(StoreError{StoreCause::kNoSuchMessage});
    }
    if (folder.empty()) {
        return Fail(StoreError{StoreCause::kBadFolderName});
    }
    std::string dest = ResolveFolderName(layout_, folder);
    if (dest == folder_) {
        return Fail(StoreError{StoreCause::kOwnFolder});
    }
    // Message i as this store knows it must still be that message.
    if (access_ == Access::ReadWrite) {
        if (!BeginWrite(true)) {
            return false;
        }
        // Released before the target is opened, so two programs copying in opposite directions
        // cannot each hold the lock the other needs.
        lock_.Unlock();
    }
    int64_t from = Offset(i);
    bool err = false;
    int64_t end = from < mailboxSize_ ? FindMessageEnd(mailbox_.Get(), from, mailboxSize_, &err)
                                      : mailboxSize_;
    if (err) {
        return Fail(SystemError(StoreCause::kReadFailed, StoreFile::kMailbox));
    }
    // The last message of a file that ends without its terminator gets one.
    std::string extra;
    if (end < 0) {
        end = mailboxSize_;
        char c = '\n';
        if (end > from && !PreadAll(mailbox_.Get(), &c, 1, end - 1)) {
            return Fail(SystemError(StoreCause::kReadFailed, StoreFile::kMailbox));
        }
        // The terminator has to stand on a line of its own, so text ending in "bye" first gets a
        // CR LF.
        extra = (c == '\n' ? "" : "\r\n") + std::string(kStoredTerminator);
    }
    // Refuses a message too large even for an empty mailbox before the target is touched; the
    // check against the target's actual size has to wait until it is open and locked.
    if ((end - from) + static_cast<int64_t>(extra.size()) > kMaxMailboxSize) {
        return Fail(StoreError{StoreCause::kTooLarge});
    }
    MailStore d(layout_.Home());
    bool indexMissing = false;
    // The target stays locked from its check to the end of the append.
    const bool opened = d.OpenFiles(dest, Access::ReadWrite, false, &indexMissing, true);
    d.AnnounceRepair();
    // Taken over before the result is tested, so a repair made to the target is reported even when
    // opening it fails.
    repair_ = d.LastRepair();
    if (!opened) {
        return Fail(d.LastFailure());
    }
    if (d.IsReadOnly()) {
        return Fail(d.readOnlyWhy_);
    }
    if (d.mailboxSize_ + (end - from) + static_cast<int64_t>(extra.size()) > kMaxMailboxSize) {
        return Fail(StoreError{StoreCause::kTooLarge});
    }
    const int src = mailbox_.Get();
    auto write = [&](int64_t base, int64_t& length) {
        std::string buf;
        for (int64_t at = from; at < end;) {
            size_t want = static_cast<size_t>(std::min<int64_t>(end - at, kWriteChunk));
            buf.resize(want);
            // The source position is shifted to the target's base: with from 5000 and base 300,
            // byte 5000 lands at 300.
            if (!PreadAll(src, buf.data(), want, at) ||
                !PwriteAll(d.mailbox_.Get(), buf.data(), want, base + (at - from))) {
                return false;
            }
            at += static_cast<int64_t>(want);
        }
        length = end - from;
        if (!extra.empty() &&
            !PwriteAll(d.mailbox_.Get(), extra.data(), extra.size(), base + length)) {
            return false;
        }
        length += static_cast<int64_t>(extra.size());
        return true;
    };
    // One message starting right at base, carrying its flags along. When the target's index is
    // missing, only the text is appended and no entry is written.
    if (!d.AppendWith(write, {0}, {RawFlags(i)}, !indexMissing)) {
        return Fail(d.LastFailure());
    }
    if (!d.Close()) {
        return Fail(d.LastFailure());
    }
    return true;
}

}  // namespace mavo::store
