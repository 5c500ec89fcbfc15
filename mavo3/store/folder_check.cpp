/*
 * Compares a folder's index with the message starts found by scanning its mailbox, and reports the
 * differences as lines of text. The mailbox is opened, locked and scanned first, because its
 * starts are the measure for the index; entry k is then held against start k. A failure that
 * leaves nothing to compare returns early with the fields filled so far, while differences between
 * the two files are gathered through to the end.
 */
#include "mavo3/store/folder_check.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include "mavo3/store/folder_lock.h"
#include "mavo3/store/folder_tree.h"
#include "mavo3/store/index_entry.h"
#include "mavo3/store/mailbox_scan.h"
#include "mavo3/store/regular_file.h"
#include "mavo3/store/switch_journal.h"
#include "platform/fd_io.h"
#include "platform/unique_fd.h"

namespace mavo::store {

namespace {

constexpr size_t kMaxListed = 10;

// Once ten lines are listed, further findings are only counted, so one shifted index cannot give a
// line per entry. Lines pushed directly, such as the pending delete, use up places too.
void Problem(FolderCheck& c, std::string text, size_t& hidden) {
    if (c.problems.size() < kMaxListed) {
        c.problems.push_back(std::move(text));
    } else {
        ++hidden;
    }
}

}  // namespace

FolderCheck CheckFolder(const HomeLayout& layout, std::string_view folder) {
    FolderCheck c;
    if (layout.Empty() || !IsUsableFolderName(folder)) {
        c.problems.push_back("not a folder name");
        return c;
    }
    SwitchPaths p = MakeSwitchPaths(layout, ResolveFolderName(layout, folder));
    // Shared lock: no writer is half-way through a change while we look.
    UniqueFd m;
    // Declared after the descriptor, so it is destroyed first and unlocks while the descriptor is
    // still open.
    FolderLock lock;
    bool notRegular = false;
    for (int tries = 0; tries < 100; ++tries) {
        m = OpenRegularFile(p.mailbox, O_RDONLY, 0, &notRegular);
        if (!m.Valid()) {
            break;
        }
        if (!lock.Lock(m.Get(), FolderLock::Mode::Shared)) {
            c.problems.push_back("the folder is in use by another program");
            return c;
        }
        if (SameFile(m.Get(), p.mailbox)) {
            break;
        }
        // Must come before the next turn replaces `m`: that closes this descriptor, and the lock
        // would be left holding a dead number.
        lock.Unlock();
    }
    struct stat st;
    if (!m.Valid() || ::fstat(m.Get(), &st) != 0) {
        c.problems.push_back(notRegular ? "the mailbox is not a regular file"
                                        : "the mailbox cannot be read");
        return c;
    }
    c.pendingSwitch = InspectSwitch(p) != SwitchState::None;
    c.mailboxSize = st.st_size;
    std::vector<int64_t> starts;
    int64_t end = 0;
    if (!ScanMessages(m.Get(), 0, c.mailboxSize, starts, end)) {
        c.problems.push_back("the mailbox cannot be read");
        return c;
    }
    c.readable = true;
    c.messages = static_cast<int32_t>(starts.size());
    if (c.pendingSwitch) {
        c.problems.push_back("an interrupted delete is waiting to be finished");
    }

    std::string indexPath = CurrentIndexPath(p);
    UniqueFd x = OpenRegularFile(indexPath, O_RDONLY, 0, &notRegular);
    if (!x.Valid() || ::fstat(x.Get(), &st) != 0) {
        c.problems.push_back(notRegular ? "the index is not a regular file"
                                        : "the index file is missing");
        return c;
    }
    c.indexPresent = true;
    c.indexSize = st.st_size;
    // Rounds down to whole entries: with 4-byte entries, 10 bytes give 2 entries, and the 2 bytes
    // left over are reported below.
    c.entries = static_cast<int32_t>(c.indexSize / kIndexEntrySize);
    std::string raw(static_cast<size_t>(c.entries) * kIndexEntrySize, '\0');
    if (!raw.empty() && !PreadAll(x.Get(), raw.data(), raw.size(), 0)) {
        c.problems.push_back("the index cannot be read");
        return c;
    }
    size_t hidden = 0;
    if (c.indexSize % kIndexEntrySize != 0) {
        Problem(c, "the index size " + std::to_string(c.indexSize) + " is not a multiple of 4",
                hidden);
    }
    if (c.entries != c.messages) {
        Problem(c,
                "the index has " + std::to_string(c.entries) + " entries for " +
                    std::to_string(c.messages) + " messages",
                hidden);
    }
    const auto* e = reinterpret_cast<const unsigned char*>(raw.data());
    for (int32_t k = 0; k < c.entries && k < c.messages; ++k) {
        uint32_t off = EntryOffset(DecodeEntry(e + size_t(k) * kIndexEntrySize));
        if (off != starts[k]) {
            // Tells a shifted index from a damaged one. With starts 0, 100, 250 and the entry for
            // 100 lost, entry 1 points at 250, which is a start, just not its own.
            bool atStart = std::binary_search(starts.begin(), starts.end(), int64_t{off});
            Problem(c,
                    "entry " + std::to_string(k) + " points at " + std::to_string(off) +
                        (atStart ? " (a later message)" : " (not the start of a message)") +
                        ", message " + std::to_string(k) + " starts at " +
                        std::to_string(starts[k]),
                    hidden);
        }
    }
    // Entries without a message to compare with: 5 entries for 3 messages list entries 3 and 4
    // here. Messages without an entry show only in the count line above.
    for (int32_t k = c.messages; k < c.entries; ++k) {
        uint32_t off = EntryOffset(DecodeEntry(e + size_t(k) * kIndexEntrySize));
        Problem(c,
                "entry " + std::to_string(k) + " points at " + std::to_string(off) +
                    ", past the last message",
                hidden);
    }
    if (end < c.mailboxSize) {
        Problem(c,
                "an unterminated tail: " + std::to_string(c.mailboxSize - end) +
                    " bytes after the last message's terminator",
                hidden);
    }
    // Pushed past the cap on purpose: 13 findings give ten lines and "and 3 more".
    if (hidden > 0) {
        c.problems.push_back("and " + std::to_string(hidden) + " more");
    }
    return c;
}

}  // namespace mavo::store
