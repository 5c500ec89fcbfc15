// Operations on several messages of a MailStore at once: one append to the
// target folder for a copy, one switch to new files for a delete (see
// switch_journal.h), so that moving many messages costs one rewrite.
#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include "mavo3/store/folder_tree.h"
#include "mavo3/store/mail_store.h"
#include "mavo3/store/mailbox_scan.h"
#include "mavo3/store/switch_journal.h"
#include "platform/fd_io.h"
#include "platform/unique_fd.h"

namespace mavo::store {

namespace {

// Copies [from, from + n) of `in` to `out` at `outOff`.
bool CopySpan(int in, int64_t from, int out, int64_t outOff, int64_t n) {
    loff_t inPos = from;
    loff_t outPos = outOff;
    while (n > 0) {
        ssize_t c = ::copy_file_range(in, &inPos, out, &outPos,
                                      static_cast<size_t>(std::min<int64_t>(n, 64 << 20)), 0);
        if (c < 0 && errno == EINTR) {
            continue;
        }
        if (c <= 0) {
            break;
        }
        n -= c;
    }
    std::string buf;
    while (n > 0) {
        buf.resize(static_cast<size_t>(std::min<int64_t>(n, 1 << 20)));
        if (!PreadAll(in, buf.data(), buf.size(), inPos) ||
            !PwriteAll(out, buf.data(), buf.size(), outPos)) {
            return false;
        }
        inPos += static_cast<int64_t>(buf.size());
        outPos += static_cast<int64_t>(buf.size());
        n -= static_cast<int64_t>(buf.size());
    }
    return true;
}

}  // namespace

// Message i as CopyTo hands it on: a last message without its terminator
// line gets one.
bool MailStore::StoredText(int32_t i, std::string& text) {
    text.clear();
    const int64_t from = Offset(i);
    bool err = false;
    int64_t end = from < mailboxSize_ ? FindMessageEnd(mailbox_.Get(), from, mailboxSize_, &err)
                                      : mailboxSize_;
    if (err) {
        return Fail("cannot read the mailbox: " + ErrnoText());
    }
    const bool terminated = end >= 0;
    if (!terminated) {
        end = mailboxSize_;
    }
    if (end > from) {
        text.resize(static_cast<size_t>(end - from));
        if (!PreadAll(mailbox_.Get(), text.data(), text.size(), from)) {
            text.clear();
            return Fail("cannot read the mailbox: " + ErrnoText());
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
        return Fail("no folder is open");
    }
    if (folder.empty()) {
        return Fail("no folder name");
    }
    const std::string dest = ResolveFolderName(layout_, folder);
    if (dest == folder_) {
        return Fail("a message is not copied into its own folder");
    }
    std::string all;
    std::vector<uint32_t> starts;
    std::vector<uint32_t> flags;
    std::string one;
    for (int32_t i : messages) {
        if (i < 0 || i >= Count()) {
            return Fail("no such message");
        }
        if (!StoredText(i, one)) {
            return false;
        }
        if (all.size() + one.size() > static_cast<size_t>(kMaxMailboxSize)) {
            return Fail("the folder would pass 1 GiB");
        }
        starts.push_back(static_cast<uint32_t>(all.size()));
        flags.push_back(RawFlags(i));
        all += one;
    }
    if (messages.empty()) {
        return true;
    }
    MailStore d(layout_.Home());
    bool indexMissing = false;
    if (!d.OpenFiles(dest, Access::ReadWrite, false, &indexMissing)) {
        return Fail(d.LastError());
    }
    if (!d.AppendBytes(all, starts, flags, !indexMissing)) {
        return Fail(d.LastError());
    }
    if (!d.Close()) {
        return Fail(d.LastError());
    }
    return true;
}

bool MailStore::DeleteMany(std::vector<int32_t> messages) {
    if (!CheckWritable()) {
        return false;
    }
    std::sort(messages.begin(), messages.end());
    messages.erase(std::unique(messages.begin(), messages.end()), messages.end());
    if (messages.empty()) {
        return true;
    }
    if (messages.front() < 0 || messages.back() >= Count()) {
        return Fail("no such message");
    }
    if (messages.size() == 1) {
        return Delete(messages.front());
    }
    if (!ReplaceFilesWithout(messages)) {
        return false;
    }
    for (auto it = messages.rbegin(); it != messages.rend(); ++it) {
        RemoveListKey(*it);
    }
    ++changes_;
    return true;
}

// `sorted`: ascending, distinct, in range, at least two.
bool MailStore::ReplaceFilesWithout(const std::vector<int32_t>& sorted) {
    const int32_t n = Count();
    auto start = [&](int32_t k) -> int64_t {
        return k < n ? int64_t{EntryOffset(entries_[k])} : mailboxSize_;
    };
    for (int32_t k = 0; k < n; ++k) {
        if (start(k + 1) < start(k) || start(k) > mailboxSize_) {
            return Fail("the index does not match the mailbox; rebuild it first");
        }
    }
    SwitchPaths sp = MakeSwitchPaths(layout_, folder_);
    struct stat st;
    const mode_t mode = ::fstat(mailbox_.Get(), &st) == 0 ? (st.st_mode & 07777) : 0644;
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

    // Runs of kept messages are copied whole; each kept entry moves down by
    // the bytes removed before it.
    std::vector<IndexEntry> out;
    out.reserve(entries_.size() - sorted.size());
    bool ok = true;
    int64_t written = 0;
    size_t gone = 0;
    int32_t k = 0;
    while (ok && k < n) {
        if (gone < sorted.size() && sorted[gone] == k) {
            ++gone;
            ++k;
            continue;
        }
        const int32_t runStart = k;
        while (k < n && !(gone < sorted.size() && sorted[gone] == k)) {
            ++k;
        }
        const int64_t from = start(runStart);
        const int64_t shift = from - written;
        for (int32_t j = runStart; j < k; ++j) {
            out.push_back(
                MakeEntry(static_cast<uint32_t>(start(j) - shift), EntryFlagBits(entries_[j])));
        }
        const int64_t len = start(k) - from;
        ok = CopySpan(mailbox_.Get(), from, nm.Get(), written, len);
        written += len;
    }
    const std::string raw = EncodeEntries(out);
    ok = ok && PwriteAll(ni.Get(), raw.data(), raw.size(), 0) && SyncFd(nm.Get()) &&
         SyncFd(ni.Get());
    ok = nm.Reset() && ok;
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
        RecoverSwitch(sp);
        return Fail("cannot replace the mailbox: " + why);
    }
    SyncDirectoryOf(sp.mailbox);
    const bool finished = RecoverSwitch(sp);
    UniqueFd m(::open(sp.mailbox.c_str(), O_RDWR | O_CLOEXEC));
    UniqueFd x(::open(sp.index.c_str(), O_RDWR | O_CLOEXEC));
    if (!finished || !m.Valid() || !x.Valid()) {
        std::string why = ErrnoText();
        std::string name = folder_;
        Close();
        return Fail("the folder " + name + " was changed but could not be reopened: " + why);
    }
    mailbox_ = std::move(m);
    index_ = std::move(x);
    reader_.Attach(mailbox_.Get());
    entries_ = std::move(out);
    mailboxSize_ = written;
    return true;
}

}  // namespace mavo::store
