#include "mavo3/store/mail_store.h"

#include <errno.h>
#include <fcntl.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <unordered_map>

#include "mavo3/store/folder_tree.h"
#include "mavo3/store/mailbox_scan.h"
#include "mavo3/store/switch_journal.h"
#include "mavo3/store/text_case.h"
#include "platform/encoding.h"
#include "platform/file.h"

namespace mavo::store {

namespace {

bool PwriteAll(int fd, const char* p, size_t n, int64_t off) {
    while (n > 0) {
        ssize_t w = ::pwrite(fd, p, n, off);
        if (w < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        if (w == 0) {
            errno = EIO;
            return false;
        }
        p += w;
        n -= static_cast<size_t>(w);
        off += w;
    }
    return true;
}

bool PreadAll(int fd, char* p, size_t n, int64_t off) {
    while (n > 0) {
        ssize_t r = ::pread(fd, p, n, off);
        if (r < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        if (r == 0) {
            errno = EIO;  // shorter than the index said
            return false;
        }
        p += r;
        n -= static_cast<size_t>(r);
        off += r;
    }
    return true;
}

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
        ssize_t r = ::pread(in, buf.data(), want, inPos);
        if (r < 0 && errno == EINTR) {
            continue;
        }
        if (r <= 0) {
            if (r == 0) {
                errno = EIO;
            }
            return false;
        }
        if (!PwriteAll(out, buf.data(), static_cast<size_t>(r), outPos)) {
            return false;
        }
        inPos += r;
        outPos += r;
        n -= r;
    }
    return true;
}

std::string ErrnoText() {
    return strerror(errno);
}

bool SyncDirOf(const std::string& fsFile) {
    size_t slash = fsFile.rfind('/');
    std::string dir = slash == std::string::npos ? std::string(".") : fsFile.substr(0, slash);
    int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

std::string ByteLower(std::string_view s) {
    std::string out(s);
    for (char& c : out) {
        c = LowerAscii(c);
    }
    return out;
}

}  // namespace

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

void MailStore::ResetShown() {
    shown_ = kNoMessage;
    ClearAttachments();
}

void MailStore::AddAttachmentTag(std::string_view tag) {
    attachmentTags_.append(tag);
    ++attachmentCount_;
}

void MailStore::ClearAttachments() {
    attachmentCount_ = 0;
    attachmentTags_.clear();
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
            for (int64_t s : starts) {
                if (s >= kMaxMailboxSize) {
                    break;
                }
                entries_.push_back(MakeEntry(static_cast<uint32_t>(s)));
            }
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

bool MailStore::LoadIndex() {
    struct stat st;
    if (::fstat(index_.Get(), &st) != 0) {
        return Fail("cannot read the index: " + ErrnoText());
    }
    size_t n = static_cast<size_t>(st.st_size / kIndexEntrySize);
    std::string raw(n * kIndexEntrySize, '\0');
    if (n > 0 && !PreadAll(index_.Get(), raw.data(), raw.size(), 0)) {
        return Fail("cannot read the index: " + ErrnoText());
    }
    entries_.resize(n);
    const auto* p = reinterpret_cast<const unsigned char*>(raw.data());
    for (size_t k = 0; k < n; ++k) {
        entries_[k] = DecodeEntry(p + k * kIndexEntrySize);
    }
    return true;
}

// Writes entries [first, count) to the index file and cuts it after them (a
// trailing piece of an entry is dropped, never appended after).
bool MailStore::WriteIndexFrom(int32_t first) {
    size_t n = entries_.size() - static_cast<size_t>(first);
    std::string raw(n * kIndexEntrySize, '\0');
    auto* p = reinterpret_cast<unsigned char*>(raw.data());
    for (size_t k = 0; k < n; ++k) {
        EncodeEntry(entries_[first + k], p + k * kIndexEntrySize);
    }
    int64_t at = int64_t{first} * kIndexEntrySize;
    if (!PwriteAll(index_.Get(), raw.data(), raw.size(), at) ||
        ::ftruncate(index_.Get(), at + static_cast<int64_t>(raw.size())) != 0) {
        return Fail("cannot write the index: " + ErrnoText());
    }
    return true;
}

// Messages whose text is complete after the last indexed one (an append cut
// off before its entries) get their entries; an unfinished message text at
// the end is cut off. An index that points past the end is kept as it is.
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
    for (int64_t s : starts) {
        if (s >= kMaxMailboxSize) {
            break;
        }
        entries_.push_back(MakeEntry(static_cast<uint32_t>(s)));
    }
    if (Count() > old && !WriteIndexFrom(old)) {
        return false;
    }
    if (tailEnd < mailboxSize_) {
        if (::ftruncate(mailbox_.Get(), tailEnd) != 0) {
            return Fail("cannot cut the unfinished message: " + ErrnoText());
        }
        mailboxSize_ = tailEnd;
    }
    ::fdatasync(mailbox_.Get());
    ::fdatasync(index_.Get());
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
    ResetShown();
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
    // The index goes first: cut off between the two, the mail is still there
    // and the next Open indexes it again.
    if ((index_.Valid() && ::ftruncate(index_.Get(), 0) != 0) ||
        ::ftruncate(mailbox_.Get(), 0) != 0) {
        return Fail("cannot clear the folder: " + ErrnoText());
    }
    if (index_.Valid()) {
        ::fdatasync(index_.Get());
    }
    ::fdatasync(mailbox_.Get());
    entries_.clear();
    mailboxSize_ = 0;
    reader_.Invalidate();
    listKeys_.reset();
    ResetShown();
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

MailStore::FlagUpdate MailStore::SetFlag(int32_t i, int flag) {
    FlagUpdate u;
    if (!IsOpen() || i < 0 || i >= Count() || (flag != kFlagRead && flag != kFlagReplied)) {
        Fail("no such message or flag");
        return u;
    }
    u.position = PositionOf(i);
    uint32_t bit = flag == kFlagRead ? ReadFlag : RepliedFlag;
    if (entries_[i] & bit) {
        u.ok = true;
        return u;
    }
    if (!CheckWritable()) {
        return u;
    }
    unsigned char raw[kIndexEntrySize];
    EncodeEntry(entries_[i] | bit, raw);
    if (!PwriteAll(index_.Get(), reinterpret_cast<const char*>(raw), sizeof raw,
                   int64_t{i} * kIndexEntrySize)) {
        Fail("cannot write the index: " + ErrnoText());
        return u;
    }
    entries_[i] |= bit;
    u.ok = true;
    u.changed = true;
    u.line = ListLine(u.position);
    return u;
}

bool MailStore::AppendBytes(std::string_view text, const std::vector<uint32_t>& starts,
                            const std::vector<uint32_t>& flags, bool writeEntries) {
    int64_t base = mailboxSize_;
    if (base + static_cast<int64_t>(text.size()) > kMaxMailboxSize) {
        return Fail("the folder would pass 1 GiB");
    }
    if (!PwriteAll(mailbox_.Get(), text.data(), text.size(), base) ||
        ::fdatasync(mailbox_.Get()) != 0) {
        std::string why = ErrnoText();
        if (::ftruncate(mailbox_.Get(), base) == 0) {
            ::fdatasync(mailbox_.Get());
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
        if (!WriteIndexFrom(old) || ::fdatasync(index_.Get()) != 0) {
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
    ResetShown();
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
        ResetShown();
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
bool MailStore::ReplaceFiles(int32_t i) {
    int64_t off = EntryOffset(entries_[i]);
    int64_t next = EntryOffset(entries_[i + 1]);
    if (next <= off || next > mailboxSize_) {
        return Fail("the index does not match the mailbox; rebuild it first");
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

    std::vector<IndexEntry> out;
    out.reserve(entries_.size() - 1);
    out.insert(out.end(), entries_.begin(), entries_.begin() + i);
    for (size_t k = static_cast<size_t>(i) + 1; k < entries_.size(); ++k) {
        IndexEntry e = entries_[k];
        out.push_back(MakeEntry(EntryOffset(e) - gap, EntryFlagBits(e)));
    }
    std::string raw(out.size() * kIndexEntrySize, '\0');
    for (size_t k = 0; k < out.size(); ++k) {
        EncodeEntry(out[k], reinterpret_cast<unsigned char*>(raw.data()) + k * kIndexEntrySize);
    }
    bool ok = CopyRange(mailbox_.Get(), 0, nm.Get(), 0, off) &&
              CopyRange(mailbox_.Get(), next, nm.Get(), off, mailboxSize_ - next) &&
              PwriteAll(ni.Get(), raw.data(), raw.size(), 0) && ::fsync(nm.Get()) == 0 &&
              ::fsync(ni.Get()) == 0;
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
        RecoverSwitch(sp);  // undoes: the old pair stays
        return Fail("cannot replace the mailbox: " + why);
    }
    SyncDirOf(sp.mailbox);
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
    mailbox_ = std::move(m);
    index_ = std::move(x);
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
    if (i == Count() - 1) {
        // The last message: cut both files, the index first (cut off between
        // the two, the message is indexed again at the next Open).
        int64_t off = EntryOffset(entries_[i]);
        if (::ftruncate(index_.Get(), int64_t{i} * kIndexEntrySize) != 0 ||
            ::fdatasync(index_.Get()) != 0) {
            return Fail("cannot write the index: " + ErrnoText());
        }
        entries_.pop_back();
        if (off < mailboxSize_) {
            if (::ftruncate(mailbox_.Get(), off) != 0 || ::fdatasync(mailbox_.Get()) != 0) {
                return Fail("cannot cut the mailbox: " + ErrnoText());
            }
            mailboxSize_ = off;
        }
        reader_.Invalidate();
    } else if (!ReplaceFiles(i)) {
        return false;
    }
    RemoveListKey(i);
    ResetShown();
    return true;
}

int32_t MailStore::Search(int32_t first, std::string_view text, bool matchCase) {
    if (!IsOpen() || first < 0 || first >= Count()) {
        return -1;
    }
    if (text.empty()) {
        return first;
    }
    if (text.find_first_of("\r\n") != std::string_view::npos) {
        // Line by line, as the lines read (a text with a line end can only
        // match at the end of a line).
        std::string needle = matchCase ? std::string(text) : SjisLower(text);
        GoToMessage(first);
        int32_t current = first;
        std::string line;
        while (ReadLine(line)) {
            if (line == ".\n" && ++current >= Count()) {
                return -1;
            }
            std::string hay = matchCase ? line : SjisLower(line);
            if (hay.find(needle) != std::string::npos) {
                return current;
            }
        }
        return -1;
    }

    int64_t from = Offset(first);
    int64_t to = MessageEnd(Count() - 1);
    if (to <= from) {
        return -1;
    }
    std::string needle = matchCase ? std::string(text) : ByteLower(text);
    std::string exact = matchCase ? std::string() : SjisLower(text);
    std::string lowered;
    int32_t result = -1;
    bool ok = ForEachLineBlock(mailbox_.Get(), from, to, [&](int64_t off, std::string_view block) {
        std::string_view hay = block;
        if (!matchCase) {
            lowered.assign(block);
            for (char& c : lowered) {
                c = LowerAscii(c);
            }
            hay = lowered;
        }
        size_t at = 0;
        while (at < hay.size()) {
            const void* hit =
                memmem(hay.data() + at, hay.size() - at, needle.data(), needle.size());
            if (!hit) {
                return true;
            }
            size_t pos = static_cast<size_t>(static_cast<const char*>(hit) - hay.data());
            const void* nl = pos ? memrchr(block.data(), '\n', pos) : nullptr;
            size_t ls =
                nl ? static_cast<size_t>(static_cast<const char*>(nl) - block.data()) + 1 : 0;
            if (!matchCase) {
                // A letter that is the second byte of a double-byte character
                // keeps its case: check the candidate on the line itself.
                const void* le = memchr(block.data() + pos, '\n', block.size() - pos);
                size_t lineEnd =
                    le ? static_cast<size_t>(static_cast<const char*>(le) - block.data())
                       : block.size();
                std::string lineLower = SjisLower(block.substr(ls, lineEnd - ls));
                if (lineLower.compare(pos - ls, exact.size(), exact) != 0) {
                    at = pos + 1;
                    continue;
                }
            }
            int64_t abs = off + static_cast<int64_t>(pos);
            auto it = std::upper_bound(entries_.begin() + first, entries_.end(), abs,
                                       [](int64_t v, IndexEntry e) { return v < EntryOffset(e); });
            int32_t m = static_cast<int32_t>(it - entries_.begin()) - 1;
            if (m < first) {
                m = first;
            }
            bool atEnd = off + static_cast<int64_t>(block.size()) >= mailboxSize_;
            if (TerminatorEndAt(block, ls, atEnd)) {
                ++m;  // a terminator line is read as a line of the next message
            }
            result = m < Count() ? m : -1;
            return false;
        }
        return true;
    });
    if (!ok) {
        Fail("cannot read the mailbox: " + ErrnoText());
        return -1;
    }
    return result;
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

bool MailStore::RebuildIndex() {
    if (!CheckWritable()) {
        return false;
    }
    std::vector<int64_t> starts;
    int64_t end;
    if (!ScanMessages(mailbox_.Get(), 0, mailboxSize_, starts, end)) {
        return Fail("cannot read the mailbox: " + ErrnoText());
    }
    std::unordered_map<uint32_t, uint32_t> flags;
    for (IndexEntry e : entries_) {
        flags.emplace(EntryOffset(e), EntryFlagBits(e));
    }
    std::vector<IndexEntry> next;
    for (int64_t s : starts) {
        if (s >= kMaxMailboxSize) {
            break;
        }
        auto it = flags.find(static_cast<uint32_t>(s));
        next.push_back(MakeEntry(static_cast<uint32_t>(s), it == flags.end() ? 0 : it->second));
    }
    // The new index is written beside the old one and renamed over it, so a
    // crash leaves one or the other.
    std::string raw(next.size() * kIndexEntrySize, '\0');
    for (size_t k = 0; k < next.size(); ++k) {
        EncodeEntry(next[k], reinterpret_cast<unsigned char*>(raw.data()) + k * kIndexEntrySize);
    }
    SwitchPaths sp = MakeSwitchPaths(layout_, folder_);
    UniqueFd t(::open(sp.newIndex.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
    bool ok = t.Valid() && PwriteAll(t.Get(), raw.data(), raw.size(), 0) && ::fsync(t.Get()) == 0;
    ok = t.Reset() && ok;
    if (!ok || ::rename(sp.newIndex.c_str(), sp.index.c_str()) != 0) {
        std::string why = ErrnoText();
        ::unlink(sp.newIndex.c_str());
        return Fail("cannot write the index: " + why);
    }
    SyncDirOf(sp.index);
    UniqueFd x(::open(sp.index.c_str(), O_RDWR | O_CLOEXEC));
    if (!x.Valid()) {
        std::string why = ErrnoText();
        std::string name = folder_;
        Close();
        return Fail("the index of " + name + " was rebuilt but cannot be reopened: " + why);
    }
    index_ = std::move(x);
    entries_ = std::move(next);
    hasIndexFile_ = true;
    listKeys_.reset();
    ResetShown();
    return true;
}

}  // namespace mavo::store
