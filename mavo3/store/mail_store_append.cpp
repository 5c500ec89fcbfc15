// Appending to a MailStore: spool files and messages copied from another
// folder.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "mavo3/store/folder_tree.h"
#include "mavo3/store/mail_store.h"
#include "mavo3/store/mailbox_scan.h"
#include "platform/encoding.h"
#include "platform/fd_io.h"
#include "platform/unique_fd.h"

namespace mavo::store {

bool MailStore::AppendBytes(std::string_view text, const std::vector<uint32_t>& starts,
                            const std::vector<uint32_t>& flags, bool writeEntries) {
    int64_t base = mailboxSize_;
    if (base + static_cast<int64_t>(text.size()) > kMaxMailboxSize) {
        return Fail("the folder would pass 1 GiB");
    }
    if (!PwriteAll(mailbox_.Get(), text.data(), text.size(), base) || !SyncDataFd(mailbox_.Get())) {
        std::string why = ErrnoText();
        if (::ftruncate(mailbox_.Get(), base) == 0) {
            SyncDataFd(mailbox_.Get());
        }
        return Fail("cannot write the mailbox: " + why);
    }
    mailboxSize_ = base + static_cast<int64_t>(text.size());
    reader_.Invalidate();
    if (writeEntries && index_.Valid()) {
        int32_t old = Count();
        for (size_t k = 0; k < starts.size(); ++k) {
            entries_.push_back(MakeEntry(static_cast<uint32_t>(base + starts[k]),
                                         k < flags.size() ? flags[k] : 0));
        }
        if (!WriteIndexFrom(old) || !SyncDataFd(index_.Get())) {
            std::string why = error_.empty() ? ErrnoText() : error_;
            entries_.resize(static_cast<size_t>(old));
            if (::ftruncate(index_.Get(), int64_t{old} * kIndexEntrySize) == 0 &&
                ::ftruncate(mailbox_.Get(), base) == 0) {
                mailboxSize_ = base;
            }
            return Fail("cannot write the index: " + why);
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
    UniqueFd spool(::open(ToFsName(spoolPath).c_str(), O_RDONLY | O_CLOEXEC));
    if (!spool.Valid()) {
        return Fail("cannot open the spool file: " + ErrnoText());
    }
    struct stat st;
    if (::fstat(spool.Get(), &st) != 0 || !S_ISREG(st.st_mode)) {
        return Fail("the spool is not a file");
    }
    if (mailboxSize_ + st.st_size > kMaxMailboxSize) {
        return Fail("the folder would pass 1 GiB");
    }
    // The spool's lines go in as CR LF lines; each "." line ends a message.
    MailboxReader in;
    in.Attach(spool.Get());
    std::string text;
    text.reserve(static_cast<size_t>(st.st_size) + static_cast<size_t>(st.st_size) / 16);
    std::vector<uint32_t> starts;
    size_t msgStart = 0;
    bool onlyBlank = true;
    std::string line;
    while (in.ReadLine(line)) {
        text.append(line, 0, line.size() - 1);
        text += "\r\n";
        if (line == ".\n") {
            starts.push_back(static_cast<uint32_t>(msgStart));
            msgStart = text.size();
            onlyBlank = true;
        } else if (line.find_first_not_of(" \t\r\n") != std::string::npos) {
            onlyBlank = false;
        }
        if (static_cast<int64_t>(text.size()) + mailboxSize_ > kMaxMailboxSize) {
            return Fail("the folder would pass 1 GiB");
        }
    }
    if (in.Error()) {
        return Fail("cannot read the spool file: " + ErrnoText());
    }
    if (msgStart < text.size()) {
        if (onlyBlank) {
            text.resize(msgStart);  // blank lines after the last message
        } else {
            text += ".\r\n";  // a last message without its terminator
            starts.push_back(static_cast<uint32_t>(msgStart));
        }
    }
    if (text.empty()) {
        ++changes_;
        return true;
    }
    return AppendBytes(text, starts, {}, true);
}

bool MailStore::CopyTo(int32_t i, std::string_view folder) {
    if (!IsOpen()) {
        return Fail("no folder is open");
    }
    if (i < 0 || i >= Count()) {
        return Fail("no such message");
    }
    if (folder.empty()) {
        return Fail("no folder name");
    }
    int64_t from = Offset(i);
    bool err = false;
    int64_t end = from < mailboxSize_ ? FindMessageEnd(mailbox_.Get(), from, mailboxSize_, &err)
                                      : mailboxSize_;
    if (err) {
        return Fail("cannot read the mailbox: " + ErrnoText());
    }
    std::string text;
    if (!MessageText(i, text)) {
        return false;
    }
    if (end < 0) {
        // The last message of a file that ends without its terminator.
        if (!text.empty() && text.back() != '\n') {
            text += "\r\n";
        }
        text += ".\r\n";
    }
    std::string dest = ResolveFolderName(layout_, folder);
    if (dest == folder_) {
        return Fail("a message is not copied into its own folder");
    }
    MailStore d(layout_.Home());
    bool indexMissing = false;
    if (!d.OpenFiles(dest, Access::ReadWrite, false, &indexMissing)) {
        return Fail(d.LastError());
    }
    if (!d.AppendBytes(text, {0}, {RawFlags(i)}, !indexMissing)) {
        return Fail(d.LastError());
    }
    if (!d.Close()) {
        return Fail(d.LastError());
    }
    return true;
}

// Delete of a message before the last: the new pair of files is written and
// flushed beside the old one, then switched in (see switch_journal.h).
}  // namespace mavo::store
