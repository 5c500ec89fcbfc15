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
#include "platform/fd_io.h"
#include "platform/file.h"
#include "platform/unique_fd.h"

namespace mavo::store {

namespace {

struct Span {
    int64_t from;
    int64_t to;
};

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
    const std::string raw = EncodeEntries(entries);
    bool ok = true;
    int64_t outPos = 0;
    for (const Span& s : keep) {
        if (!(ok = CopyFdRange(in.Get(), s.from, nm.Get(), outPos, s.to - s.from))) {
            break;
        }
        outPos += s.to - s.from;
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
    SyncDirectoryOf(sp.mailbox);
    RecoverSwitch(sp);  // puts the new index in place
    if (!store.Open(folder)) {
        return Fail(why, "the folder " + folder +
                             " was changed but cannot be reopened: " + store.LastError());
    }
    return true;
}

}  // namespace mavo::store
