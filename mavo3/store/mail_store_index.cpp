// The index side of MailStore: reading and writing the index file, flags,
// and rebuilding the index from the mailbox.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <span>

#include "mavo3/store/mail_store.h"
#include "mavo3/store/mailbox_scan.h"
#include "mavo3/store/switch_journal.h"
#include "platform/fd_io.h"
#include "platform/unique_fd.h"

namespace mavo::store {

bool MailStore::LoadIndex() {
    struct stat st;
    if (::fstat(index_.Get(), &st) != 0) {
        return Fail(SystemError(StoreCause::kReadFailed, StoreFile::kIndex));
    }
    size_t n = static_cast<size_t>(st.st_size / kIndexEntrySize);
    std::string raw(n * kIndexEntrySize, '\0');
    if (n > 0 && !PreadAll(index_.Get(), raw.data(), raw.size(), 0)) {
        return Fail(SystemError(StoreCause::kReadFailed, StoreFile::kIndex));
    }
    entries_ = DecodeEntries(raw);
    return true;
}

// Writes entries [first, count) to the index file and cuts it after them (a
// trailing piece of an entry is dropped, never appended after).
bool MailStore::WriteIndexFrom(int32_t first) {
    std::string raw = EncodeEntries(std::span(entries_).subspan(static_cast<size_t>(first)));
    int64_t at = int64_t{first} * kIndexEntrySize;
    if (!PwriteAll(index_.Get(), raw.data(), raw.size(), at) ||
        ::ftruncate(index_.Get(), at + static_cast<int64_t>(raw.size())) != 0) {
        return Fail(SystemError(StoreCause::kWriteFailed, StoreFile::kIndex));
    }
    return true;
}

// Messages whose text is complete after the last indexed one (an append cut
// off before its entries) get their entries; an unfinished message text at
// the end is cut off. An index that points past the end is kept as it is.
MailStore::FlagUpdate MailStore::SetFlag(int32_t i, int flag) {
    FlagUpdate u;
    if (!IsOpen() || i < 0 || i >= Count() || (flag != kFlagRead && flag != kFlagReplied)) {
        Fail(StoreError{StoreCause::kNoSuchMessage});
        return u;
    }
    u.position = PositionOf(i);
    uint32_t bit = flag == kFlagRead ? ReadFlag : RepliedFlag;
    if (entries_[i] & bit) {
        u.ok = true;
        return u;
    }
    if (!BeginWrite(true)) {
        return u;
    }
    FolderLock::Scope unlock(lock_);
    unsigned char raw[kIndexEntrySize];
    EncodeEntry(entries_[i] | bit, raw);
    if (!PwriteAll(index_.Get(), raw, sizeof raw, int64_t{i} * kIndexEntrySize)) {
        Fail(SystemError(StoreCause::kWriteFailed, StoreFile::kIndex));
        return u;
    }
    entries_[i] |= bit;
    u.ok = true;
    u.changed = true;
    u.line = ListLine(u.position);
    return u;
}

bool MailStore::SetFlagBits(const std::vector<std::pair<int32_t, uint32_t>>& changes) {
    if (!IsOpen()) {
        return Fail(StoreError{StoreCause::kNoFolderOpen});
    }
    for (const auto& [i, bits] : changes) {
        if (i < 0 || i >= Count()) {
            return Fail(StoreError{StoreCause::kNoSuchMessage});
        }
    }
    if (changes.empty()) {
        return true;
    }
    if (!BeginWrite(true)) {
        return false;
    }
    FolderLock::Scope unlock(lock_);
    std::vector<IndexEntry> next = entries_;
    int32_t low = Count(), high = -1;
    for (const auto& [i, bits] : changes) {
        IndexEntry e = (next[i] & ~kFlagMask) | (bits & kFlagMask);
        if (e != next[i]) {
            next[i] = e;
            low = std::min(low, i);
            high = std::max(high, i);
        }
    }
    if (high < 0) {
        return true;
    }
    // The changed run is written in one piece; a crash leaves each entry old
    // or new, never a torn offset (the offsets do not change).
    std::string raw = EncodeEntries(
        std::span(next).subspan(static_cast<size_t>(low), static_cast<size_t>(high - low + 1)));
    if (!PwriteAll(index_.Get(), raw.data(), raw.size(), int64_t{low} * kIndexEntrySize) ||
        !SyncDataFd(index_.Get())) {
        return Fail(SystemError(StoreCause::kWriteFailed, StoreFile::kIndex));
    }
    entries_ = std::move(next);
    listKeys_.reset();
    return true;
}

bool MailStore::RebuildIndex() {
    if (!BeginWrite(false)) {
        return false;
    }
    FolderLock::Scope unlock(lock_);
    return RebuildIndexLocked();
}

bool MailStore::RebuildIndexLocked() {
    std::vector<IndexEntry> next;
    if (!ScanEntries(next)) {
        return false;
    }
    // The new index is written beside the old one and renamed over it, so a
    // crash leaves one or the other.
    std::string raw = EncodeEntries(next);
    SwitchPaths sp = MakeSwitchPaths(layout_, folder_);
    UniqueFd t(::open(sp.newIndex.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
    bool ok = t.Valid() && PwriteAll(t.Get(), raw.data(), raw.size(), 0) && SyncFd(t.Get());
    ok = t.Reset() && ok;
    if (!ok || ::rename(sp.newIndex.c_str(), sp.index.c_str()) != 0) {
        const int err = errno;
        ::unlink(sp.newIndex.c_str());
        return Fail(StoreError{StoreCause::kWriteFailed, StoreFile::kIndex, {}, err});
    }
    SyncDirectoryOf(sp.index);
    UniqueFd x(::open(sp.index.c_str(), O_RDWR | O_CLOEXEC));
    if (!x.Valid()) {
        const int err = errno;
        std::string name = folder_;
        Close();
        return Fail(StoreError{StoreCause::kReopenFailed, StoreFile::kIndex, name, err});
    }
    index_ = std::move(x);
    entries_ = std::move(next);
    hasIndexFile_ = true;
    listKeys_.reset();
    ++changes_;
    return true;
}

}  // namespace mavo::store
