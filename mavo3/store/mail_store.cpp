#include "mavo3/store/mail_store.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "mavo3/store/folder_tree.h"
#include "mavo3/store/mailbox_scan.h"
#include "mavo3/store/switch_journal.h"
#include "platform/fd_io.h"
#include "platform/file.h"

namespace mavo::store {

MailStore::MailStore(std::string_view home) : layout_(home) {}

MailStore::~MailStore() {
    Close();
}

void MailStore::SetHome(std::string_view home) {
    HomeLayout next(home);
    if (next.Home() != layout_.Home()) {
        Close();
        layout_ = next;
    }
}

bool MailStore::Fail(std::string why) {
    error_ = std::move(why);
    return false;
}

bool MailStore::CheckWritable() {
    if (!IsOpen()) {
        return Fail("no folder is open");
    }
    if (access_ == Access::ReadOnly) {
        return Fail("the folder is open for reading only");
    }
    return true;
}

bool MailStore::Open(std::string_view folder, Access access) {
    if (IsOpen() && (access_ == access || access == Access::ReadOnly)) {
        if (folder == folder_ || ResolveFolderName(layout_, folder) == folder_) {
            return true;
        }
    }
    Close();
    error_.clear();
    if (layout_.Empty()) {
        return Fail("no home directory is set");
    }
    if (folder.empty()) {
        return Fail("no folder name");
    }
    bool missing = false;
    if (!OpenFiles(folder, access, true, &missing)) {
        std::string why = error_;
        Close();
        error_ = why;
        return false;
    }
    return true;
}

bool MailStore::OpenFiles(std::string_view folder, Access access, bool rebuildMissingIndex,
                          bool* indexMissing) {
    bool rw = access == Access::ReadWrite;
    if (!IsUsableFolderName(folder)) {
        return Fail("not a folder name");
    }
    std::string name = ResolveFolderName(layout_, folder);
    mailboxPath_ = layout_.MailboxPath(name);
    indexPath_ = layout_.IndexPath(name);
    SwitchPaths sp = MakeSwitchPaths(layout_, name);
    if (rw) {
        MakeDirectory(layout_.FolderDir());
        MakeDirectory(layout_.IndexDir());
        if (!RecoverSwitch(sp)) {
            return Fail("cannot finish an interrupted delete: " + ErrnoText());
        }
    }

    bool created = false;
    int fd = ::open(sp.mailbox.c_str(), (rw ? O_RDWR : O_RDONLY) | O_CLOEXEC);
    if (fd < 0 && errno == ENOENT && rw) {
        fd = ::open(sp.mailbox.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        created = fd >= 0;
    }
    if (fd < 0) {
        return Fail("cannot open the mailbox " + sp.mailbox + ": " + ErrnoText());
    }
    mailbox_.Reset(fd);
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        return Fail("the mailbox " + sp.mailbox + " is not a file");
    }
    mailboxSize_ = st.st_size;

    std::string fsIndex = rw ? sp.index : CurrentIndexPath(sp);
    bool missing = false;
    int ifd;
    if (rw && created) {
        // A new mailbox: an index left from an earlier folder of that name is stale.
        ifd = ::open(fsIndex.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    } else {
        ifd = ::open(fsIndex.c_str(), (rw ? O_RDWR : O_RDONLY) | O_CLOEXEC);
        if (ifd < 0 && errno == ENOENT) {
            missing = true;
            if (rw && rebuildMissingIndex) {
                ifd = ::open(fsIndex.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
            }
        }
    }
    if (ifd < 0 && !(missing && !(rw && rebuildMissingIndex))) {
        return Fail("cannot open the index " + fsIndex + ": " + ErrnoText());
    }
    index_.Reset(ifd);
    reader_.Attach(mailbox_.Get());
    folder_ = name;
    access_ = access;
    hasIndexFile_ = index_.Valid();
    if (indexMissing) {
        *indexMissing = missing;
    }

    if (missing) {
        if (!rw || rebuildMissingIndex) {
            std::vector<int64_t> starts;
            int64_t end;
            if (!ScanMessages(mailbox_.Get(), 0, mailboxSize_, starts, end)) {
                return Fail("cannot read the mailbox: " + ErrnoText());
            }
            entries_.clear();
            AppendEntries(entries_, starts);
            if (rw && !WriteIndexFrom(0)) {
                return false;
            }
        }
        return true;
    }
    if (!LoadIndex()) {
        return false;
    }
    if (rw && !created) {
        return RepairTail();
    }
    return true;
}

bool MailStore::RepairTail() {
    int64_t end = 0;
    if (!entries_.empty()) {
        int64_t last = EntryOffset(entries_.back());
        if (last >= mailboxSize_) {
            return true;
        }
        bool err = false;
        end = FindMessageEnd(mailbox_.Get(), last, mailboxSize_, &err);
        if (err) {
            return Fail("cannot read the mailbox: " + ErrnoText());
        }
        if (end < 0) {
            return true;  // the last message has no terminator: nothing follows it
        }
    }
    if (end >= mailboxSize_) {
        return true;
    }
    std::vector<int64_t> starts;
    int64_t tailEnd;
    if (!ScanMessages(mailbox_.Get(), end, mailboxSize_, starts, tailEnd)) {
        return Fail("cannot read the mailbox: " + ErrnoText());
    }
    int32_t old = Count();
    AppendEntries(entries_, starts);
    if (Count() > old && !WriteIndexFrom(old)) {
        return false;
    }
    if (tailEnd < mailboxSize_) {
        if (::ftruncate(mailbox_.Get(), tailEnd) != 0) {
            return Fail("cannot cut the unfinished message: " + ErrnoText());
        }
        mailboxSize_ = tailEnd;
    }
    if (!SyncDataFd(mailbox_.Get()) || !SyncDataFd(index_.Get())) {
        return Fail("cannot write the repaired folder: " + ErrnoText());
    }
    return true;
}

bool MailStore::Close() {
    bool ok = mailbox_.Reset();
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
        return Fail("closing the folder failed: " + ErrnoText());
    }
    return true;
}

bool MailStore::Clear() {
    if (!IsOpen()) {
        return true;
    }
    if (!CheckWritable()) {
        return false;
    }
    // The index goes first and is on the disk before the mailbox is cut: cut
    // off between the two, the mail is still there and the next Open indexes
    // it again. While the mail is still there, a failure puts its entries back.
    if (index_.Valid()) {
        if (::ftruncate(index_.Get(), 0) != 0) {
            return Fail("cannot clear the folder: " + ErrnoText());
        }
        if (!SyncDataFd(index_.Get())) {
            std::string why = ErrnoText();
            WriteIndexFrom(0);
            return Fail("cannot clear the folder: " + why);
        }
    }
    if (::ftruncate(mailbox_.Get(), 0) != 0) {
        std::string why = ErrnoText();
        if (index_.Valid()) {
            WriteIndexFrom(0);
        }
        return Fail("cannot clear the folder: " + why);
    }
    entries_.clear();
    mailboxSize_ = 0;
    reader_.Invalidate();
    listKeys_.reset();
    ++changes_;
    if (!SyncDataFd(mailbox_.Get())) {
        return Fail("cannot clear the folder: " + ErrnoText());
    }
    return true;
}

uint32_t MailStore::Offset(int32_t i) const {
    return (i >= 0 && i < Count()) ? EntryOffset(entries_[i]) : 0;
}

IndexEntry MailStore::Entry(int32_t i) const {
    return (i >= 0 && i < Count()) ? entries_[i] : 0;
}

uint32_t MailStore::RawFlags(int32_t i) const {
    return (i >= 0 && i < Count()) ? EntryFlagBits(entries_[i]) : 0;
}

int MailStore::GoToMessage(int32_t i) {
    if (i < 0 || i >= Count()) {
        return -1;
    }
    reader_.Seek(EntryOffset(entries_[i]));
    return EntryFlags(entries_[i]);
}

bool MailStore::GoToBody(int32_t i) {
    if (GoToMessage(i) < 0) {
        return false;
    }
    int64_t start = reader_.Tell();
    std::string line;
    while (true) {
        int64_t at = reader_.Tell();
        if (!reader_.ReadLine(line)) {
            if (reader_.Error()) {
                reader_.ClearError();
                return Fail("cannot read the mailbox: " + ErrnoText());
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

bool MailStore::ReadLine(std::string& line) {
    if (!IsOpen()) {
        line.clear();
        return false;
    }
    if (reader_.ReadLine(line)) {
        return true;
    }
    if (reader_.Error()) {
        reader_.ClearError();
        Fail("cannot read the mailbox: " + ErrnoText());
    }
    return false;
}

bool MailStore::ReadHeaderLine(std::string& line) {
    if (!ReadLine(line)) {
        return false;
    }
    if (line == "\n") {
        return true;
    }
    std::string next;
    while (true) {
        int64_t mark = reader_.Tell();
        if (!ReadLine(next)) {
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
    }
}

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
        Fail("cannot read the mailbox: " + ErrnoText());
        return -1;
    }
    return end < 0 ? mailboxSize_ : end;
}

bool MailStore::MessageText(int32_t i, std::string& text) {
    text.clear();
    int64_t end = MessageEnd(i);
    if (end < 0) {
        return i >= 0 && i < Count() ? false : Fail("no such message");
    }
    int64_t from = Offset(i);
    if (end <= from) {
        return true;
    }
    text.resize(static_cast<size_t>(end - from));
    if (!PreadAll(mailbox_.Get(), text.data(), text.size(), from)) {
        text.clear();
        return Fail("cannot read the mailbox: " + ErrnoText());
    }
    return true;
}

bool MailStore::CopyBody(int32_t i, LineSink& sink, bool quote, std::string_view quotePrefix) {
    if (!IsOpen()) {
        return Fail("no folder is open");
    }
    if (!GoToBody(i)) {
        return Fail("no such message");
    }
    error_.clear();
    bool prefix = quote && !quotePrefix.empty();
    std::string line;
    std::string out;
    while (ReadLine(line)) {
        if (line == ".\n") {
            break;
        }
        std::string_view text = line;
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
            sink.Finish();
            return Fail("the body could not be written");
        }
    }
    if (!error_.empty()) {
        sink.Finish();
        return false;
    }
    if (!sink.Finish()) {
        return Fail("the body could not be written");
    }
    return true;
}

}  // namespace mavo::store
