#include "mavo3/store/message_removal.h"

#include <errno.h>
#include <fcntl.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include "mavo3/store/index_entry.h"
#include "mavo3/store/mail_store.h"
#include "mavo3/store/switch_journal.h"
#include "mavo3/store/unique_fd.h"
#include "platform/file.h"

namespace mavo::store {

namespace {

struct Span {
    int64_t from;
    int64_t to;
};

// Copies [from, to) of `in` to the end of what `out` holds so far.
bool CopySpan(int in, const Span& s, int out, int64_t& outPos) {
    loff_t inPos = s.from;
    loff_t o = outPos;
    int64_t n = s.to - s.from;
    while (n > 0) {
        ssize_t c = ::copy_file_range(in, &inPos, out, &o, static_cast<size_t>(n), 0);
        if (c < 0 && errno == EINTR) {
            continue;
        }
        if (c <= 0) {
            break;
        }
        n -= c;
    }
    // Without copy_file_range (or after a short copy): read and write.
    std::string buf;
    while (n > 0) {
        buf.resize(static_cast<size_t>(std::min<int64_t>(n, 1 << 20)));
        ssize_t r = ::pread(in, buf.data(), buf.size(), inPos);
        if (r < 0 && errno == EINTR) {
            continue;
        }
        if (r <= 0) {
            if (r == 0) {
                errno = EIO;
            }
            return false;
        }
        if (::lseek(out, o, SEEK_SET) < 0 || !WriteAllFd(out, buf.data(), static_cast<size_t>(r))) {
            return false;
        }
        inPos += r;
        o += r;
        n -= r;
    }
    outPos = o;
    return true;
}

bool SyncDirOf(const std::string& fsFile) {
    size_t slash = fsFile.rfind('/');
    std::string dir = slash == std::string::npos ? std::string(".") : fsFile.substr(0, slash);
    UniqueFd fd(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    return fd.Valid() && ::fsync(fd.Get()) == 0;
}

bool Fail(std::string* why, std::string text) {
    if (why) {
        *why = std::move(text);
    }
    return false;
}

}  // namespace

bool CanRemoveMessages(const MailStore& store) {
    if (!store.IsOpen() || store.IsReadOnly()) {
        return false;
    }
    const int32_t count = store.Count();
    const int64_t size = store.MailboxSize();
    for (int32_t k = 0; k < count; ++k) {
        int64_t start = store.Offset(k);
        int64_t next = k + 1 < count ? store.Offset(k + 1) : size;
        if (start > next || next > size || (k + 1 < count && next == start)) {
            return false;
        }
    }
    return true;
}

bool RemoveMessages(MailStore& store, std::vector<int32_t> messages, std::string* why) {
    if (!store.IsOpen() || store.IsReadOnly()) {
        return Fail(why, "no folder is open for writing");
    }
    std::sort(messages.begin(), messages.end());
    messages.erase(std::unique(messages.begin(), messages.end()), messages.end());
    if (messages.empty()) {
        return true;
    }
    const int32_t count = store.Count();
    if (messages.front() < 0 || messages.back() >= count) {
        return Fail(why, "no such message");
    }
    if (!CanRemoveMessages(store)) {
        return Fail(why, "the index does not match the mailbox; rebuild it first");
    }
    const int64_t size = store.MailboxSize();

    // What stays: the mailbox without the chosen messages' spans, and the
    // other entries with their offsets moved down by what went before them.
    std::vector<Span> keep;
    std::vector<IndexEntry> entries;
    entries.reserve(static_cast<size_t>(count) - messages.size());
    int64_t at = 0;       // start of the next piece to keep
    int64_t removed = 0;  // bytes removed so far
    size_t r = 0;
    for (int32_t k = 0; k < count; ++k) {
        int64_t start = store.Offset(k);
        int64_t end = k + 1 < count ? store.Offset(k + 1) : size;
        if (r < messages.size() && messages[r] == k) {
            ++r;
            if (start > at) {
                keep.push_back({at, start});
            }
            removed += end - start;
            at = end;
        } else {
            entries.push_back(
                MakeEntry(static_cast<uint32_t>(start - removed), EntryFlagBits(store.Entry(k))));
        }
    }
    if (size > at) {
        keep.push_back({at, size});
    }

    const std::string folder = store.FolderName();
    SwitchPaths sp = MakeSwitchPaths(store.Layout(), folder);
    UniqueFd in(::open(sp.mailbox.c_str(), O_RDONLY | O_CLOEXEC));
    struct stat st;
    if (!in.Valid() || ::fstat(in.Get(), &st) != 0 || st.st_size != size) {
        return Fail(why, "the mailbox changed or cannot be read");
    }
    mode_t mode = st.st_mode & 07777;
    auto cleanup = [&] {
        ::unlink(sp.newMailbox.c_str());
        ::unlink(sp.newIndex.c_str());
    };
    UniqueFd nm(::open(sp.newMailbox.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, mode));
    UniqueFd ni(::open(sp.newIndex.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
    if (!nm.Valid() || !ni.Valid()) {
        std::string e = strerror(errno);
        cleanup();
        return Fail(why, "cannot create the new folder files: " + e);
    }
    ::fchmod(nm.Get(), mode);
    std::string raw(entries.size() * kIndexEntrySize, '\0');
    for (size_t k = 0; k < entries.size(); ++k) {
        EncodeEntry(entries[k], reinterpret_cast<unsigned char*>(raw.data()) + k * kIndexEntrySize);
    }
    bool ok = true;
    int64_t outPos = 0;
    for (const Span& s : keep) {
        if (!(ok = CopySpan(in.Get(), s, nm.Get(), outPos))) {
            break;
        }
    }
    ok = ok && WriteAllFd(ni.Get(), raw.data(), raw.size()) && ::fsync(nm.Get()) == 0 &&
         ::fsync(ni.Get()) == 0;
    ok = nm.Reset() && ok;
    ok = ni.Reset() && ok;
    if (!ok) {
        std::string e = strerror(errno);
        cleanup();
        return Fail(why, "cannot write the new folder files: " + e);
    }

    // The switch. The store lets go of the old files first; whatever happens
    // from here, its next Open finishes or undoes the switch.
    store.Close();
    if (!WriteJournal(sp)) {
        std::string e = strerror(errno);
        cleanup();
        store.Open(folder);
        return Fail(why, "cannot write the journal: " + e);
    }
    if (::rename(sp.newMailbox.c_str(), sp.mailbox.c_str()) != 0) {
        std::string e = strerror(errno);
        RecoverSwitch(sp);  // undoes: the old pair stays
        store.Open(folder);
        return Fail(why, "cannot replace the mailbox: " + e);
    }
    SyncDirOf(sp.mailbox);
    RecoverSwitch(sp);  // puts the new index in place
    if (!store.Open(folder)) {
        return Fail(why, "the folder " + folder +
                             " was changed but cannot be reopened: " + store.LastError());
    }
    return true;
}

}  // namespace mavo::store
