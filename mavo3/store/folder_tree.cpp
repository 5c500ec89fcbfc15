/*
 * Keeps an ordered list of folder names built from the directory and does the file work behind the
 * folder commands. Reload fills the list with the fixed four names first and the user folders
 * sorted after them, so a place in the list doubles as the link to the send menu ids. The create,
 * rename, delete and clear functions check names, then work on the disk without changing the list,
 * which stays as it was until the next Reload. Names stay in Shift_JIS and pass through ToFsName
 * or MakeSwitchPaths before the system calls here.
 */
#include "mavo3/store/folder_tree.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include "mavo3/store/mail_store.h"
#include "mavo3/store/switch_journal.h"
#include "platform/encoding.h"
#include "platform/file.h"

namespace mavo::store {

namespace {

// Indexed by SystemFolder, so the order here must match that enum and the places Reload assigns.
const std::string kSystemNames[kSystemFolderCount] = {
    "\x8E\xF3\x90M\xC4\xDA\xB2",     // 受信ﾄﾚｲ
    "\x82\xB2\x82\xDD\x94\xA0",      // ごみ箱
    "\x95\xDB\x8A\xC7\xC4\xDA\xB2",  // 保管ﾄﾚｲ
    "\x91\x97\x90M\xC4\xDA\xB2",     // 送信ﾄﾚｲ
};

// The names of the ordinary files in a directory (no directories, links or
// hidden files), converted to Shift_JIS.
bool ListFiles(const std::string& fsDir, std::vector<std::string>& names) {
    DIR* d = ::opendir(fsDir.c_str());
    if (!d) {
        return false;
    }
    while (dirent* e = ::readdir(d)) {
        if (e->d_name[0] == '.') {
            continue;
        }
        struct stat st;
        // Not following links makes a link report itself rather than its target, so the
        // regular-file test drops it. An entry that vanished since readdir is skipped in the same
        // way.
        if (::fstatat(::dirfd(d), e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 ||
            !S_ISREG(st.st_mode)) {
            continue;
        }
        names.push_back(FromFsName(e->d_name));
    }
    ::closedir(d);
    return true;
}

// The byte comparison breaks ties between names that differ only in case, which gives them a fixed
// order whatever order readdir returned.
bool SortsBefore(const std::string& a, const std::string& b) {
    int c = SjisCompareNoCase(a, b);
    return c != 0 ? c < 0 : a < b;
}

// Uses lstat, so a link whose target is gone still counts as an existing entry.
bool Exists(const std::string& fs) {
    struct stat st;
    return ::lstat(fs.c_str(), &st) == 0;
}

// True when a folder of that name is on disk (any case).
bool FolderOnDisk(const HomeLayout& layout, std::string_view name) {
    return Exists(ToFsName(layout.MailboxPath(ResolveFolderName(layout, name))));
}

}  // namespace

const std::string& SystemFolderName(int position) {
    static const std::string kNone;
    return position >= 0 && position < kSystemFolderCount ? kSystemNames[position] : kNone;
}

bool IsSystemFolder(std::string_view name) {
    return std::find(std::begin(kSystemNames), std::end(kSystemNames), name) !=
           std::end(kSystemNames);
}

// The MakeDirectory result is not looked at because ListFiles decides success: an existing
// directory that can be listed is enough. If listing fails, `files` stays empty and no system
// folder is created, yet the four names are still put in the list.
bool FolderList::Reload(const HomeLayout& layout) {
    names_.clear();
    bool ok = !layout.Empty();
    std::vector<std::string> files;
    if (ok) {
        MakeDirectory(layout.FolderDir());
        ok = ListFiles(ToFsName(layout.FolderDir()), files);
    }
    for (int k = 0; k < kSystemFolderCount; ++k) {
        const std::string& sys = kSystemNames[k];
        auto it = std::find_if(files.begin(), files.end(),
                               [&](const std::string& f) { return SjisEqualNoCase(f, sys); });
        if (it != files.end()) {
            // Taken out here so that the folder is not listed a second time among the user
            // folders.
            files.erase(it);
        } else if (ok) {
            MailStore s(layout.Home());
            s.Open(sys);  // creates both files
        }
    }
    std::sort(files.begin(), files.end(), SortsBefore);
    // After this, places 0 to 3 are filled whatever happened above. Before the first Reload the
    // list is empty, so the readers below check the range against Count().
    names_.assign(std::begin(kSystemNames), std::end(kSystemNames));
    names_.insert(names_.end(), files.begin(), files.end());
    return ok;
}

std::string FolderList::FolderAt(int position) const {
    return position >= 0 && position < Count() ? names_[position] : std::string();
}

FolderInfo FolderList::At(int position) const {
    FolderInfo info;
    if (position >= 0 && position < Count()) {
        info.name = names_[position];
        info.position = position;
        info.system = position < kSystemFolderCount;
    }
    return info;
}

// Gives the lowest matching place, so a system folder wins over a user folder, and of two names
// differing only in case the one sorted first wins.
int FolderList::Find(std::string_view name) const {
    for (int k = 0; k < Count(); ++k) {
        if (SjisEqualNoCase(names_[k], name)) {
            return k;
        }
    }
    return -1;
}

std::vector<std::string> FolderList::FolderBoxNames() const {
    std::vector<std::string> out;
    for (const std::string& n : names_) {
        // The inbox and storage names are sorted in among the user folders, so an index into this
        // result is not a place in the pane; Find turns a name back into its place.
        if (n != kSystemNames[kTrash] && n != kSystemNames[kOutbox]) {
            out.push_back(n);
        }
    }
    std::sort(out.begin(), out.end(), SortsBefore);
    return out;
}

std::vector<FolderList::SendMenuItem> FolderList::SendMenuItems() const {
    std::vector<SendMenuItem> out;
    // Before the first Reload the bound is 0 - 4, so the loop does not run. With six folders it
    // runs twice: i = 0 pairs id 32805 with names_[4], and i = 1 pairs 32806 with names_[5].
    for (int i = 0; i < Count() - kSystemFolderCount && i < kSendMenuMax; ++i) {
        out.push_back(
            {static_cast<int>(cmd::kSendToUserFirst) + i, names_[kSystemFolderCount + i]});
    }
    return out;
}

// The inverse of the numbering in SendMenuItems, so both must change together. Id 32807 gives 4 +
// 2 = 6. The place is not checked against a list and may lie past its end; FolderAt answers ""
// then.
int FolderSendPosition(int id) {
    const int userFirst = static_cast<int>(cmd::kSendToUserFirst);
    if (id == static_cast<int>(cmd::kSendToFirst)) {
        return kInbox;
    }
    if (id == static_cast<int>(cmd::kSendToStorage)) {
        return kStorage;
    }
    if (id >= userFirst && id < userFirst + kSendMenuMax) {
        return kSystemFolderCount + (id - userFirst);
    }
    return -1;
}

bool IsUsableFolderName(std::string_view name) {
    // Searching single bytes is enough, since neither "/" nor NUL can be the second byte of a
    // Shift_JIS character. A NUL would also cut the path short at c_str().
    return !name.empty() && name[0] != '.' && name.find('/') == std::string_view::npos &&
           name.find('\0') == std::string_view::npos;
}

// The order decides which result a name with several faults gets: length is reported before bad
// characters. The limit counts bytes, so eight half-width or four two-byte characters fit.
FolderResult CheckFolderName(std::string_view name) {
    if (name.empty()) {
        return FolderResult::Empty;
    }
    if (name.size() > kMaxFolderNameBytes) {
        return FolderResult::TooLong;
    }
    if (!IsUsableFolderName(name)) {
        return FolderResult::BadName;
    }
    for (size_t i = 0; i < name.size(); ++i) {
        auto c = static_cast<unsigned char>(name[i]);
        if (IsSjisLead(c) && i + 1 < name.size()) {
            // For example, the katakana "ソ" is 83 5C; without this skip its second byte would be
            // taken for a backslash and the name refused.
            ++i;  // the second byte may be any value, "\" included
        } else if (c < 0x20 || c == 0x7F || c == '\\') {
            return FolderResult::BadName;
        }
    }
    return FolderResult::Ok;
}

std::string ResolveFolderName(const HomeLayout& layout, std::string_view name) {
    // An unusable name comes back untouched, so callers that build a path must run
    // IsUsableFolderName themselves.
    if (!IsUsableFolderName(name) || layout.Empty()) {
        return std::string(name);
    }
    std::string fsDir = ToFsName(layout.FolderDir());
    if (Exists(fsDir + "/" + ToFsName(name))) {
        return std::string(name);
    }
    std::vector<std::string> files;
    ListFiles(fsDir, files);
    // readdir order is arbitrary; sorting by bytes makes the choice repeatable when several files
    // differ from `name` only in case.
    std::sort(files.begin(), files.end());
    for (const std::string& f : files) {
        if (SjisEqualNoCase(f, name)) {
            return f;
        }
    }
    return std::string(name);
}

FolderResult CreateFolder(const HomeLayout& layout, const FolderList& list, std::string_view name) {
    FolderResult r = CheckFolderName(name);
    if (r != FolderResult::Ok) {
        return r;
    }
    // The list may be older than the directory, so the disk is asked as well.
    if (list.Contains(name) || FolderOnDisk(layout, name)) {
        return FolderResult::Exists;
    }
    MailStore s(layout.Home());
    if (!s.Open(name)) {
        return FolderResult::Failed;
    }
    return s.Close() ? FolderResult::Ok : FolderResult::Failed;
}

FolderResult RenameFolder(const HomeLayout& layout, const FolderList& list,
                          std::string_view oldName, std::string_view newName) {
    if (IsSystemFolder(oldName)) {
        return FolderResult::SystemFolder;
    }
    FolderResult r = CheckFolderName(newName);
    if (r != FolderResult::Ok) {
        return r;
    }
    // Must come before the Exists test: a change of case only would otherwise find the folder
    // itself and be reported as a clash.
    if (SjisEqualNoCase(oldName, newName)) {
        return FolderResult::Unchanged;
    }
    if (list.Contains(newName) || FolderOnDisk(layout, newName)) {
        return FolderResult::Exists;
    }
    if (!IsUsableFolderName(oldName)) {
        return FolderResult::BadName;
    }
    // The paths must use the spelling on disk, which may differ in case from `oldName`.
    std::string from = ResolveFolderName(layout, oldName);
    SwitchPaths old = MakeSwitchPaths(layout, from);
    SwitchPaths next = MakeSwitchPaths(layout, newName);
    RecoverSwitch(old);  // an interrupted delete is finished first
    // The kernel refuses an existing target in the same step as the rename, which covers a file
    // that appeared after the Exists test. The mailbox goes first, so a failure here leaves the
    // index where it was.
    if (::renameat2(AT_FDCWD, old.mailbox.c_str(), AT_FDCWD, next.mailbox.c_str(),
                    RENAME_NOREPLACE) != 0) {
        return FolderResult::Failed;
    }
    // The index can be rebuilt from the mailbox, so trouble with it does not turn the finished
    // rename into a failure.
    if (Exists(old.index)) {
        if (::rename(old.index.c_str(), next.index.c_str()) != 0) {
            ::unlink(next.index.c_str());  // rebuilt at the next Open
        }
    } else {
        ::unlink(next.index.c_str());  // a stale index must not be taken up
    }
    return FolderResult::Ok;
}

FolderResult DeleteFolder(const HomeLayout& layout, std::string_view name) {
    if (IsSystemFolder(name)) {
        return FolderResult::SystemFolder;
    }
    if (!IsUsableFolderName(name)) {
        return FolderResult::BadName;
    }
    SwitchPaths p = MakeSwitchPaths(layout, ResolveFolderName(layout, name));
    // Only the mailbox decides the result, and one already gone counts as deleted. The remaining
    // files are removed even when this fails, including those of an unfinished switch, which must
    // not be left for a later folder of the same name.
    bool ok = ::unlink(p.mailbox.c_str()) == 0 || errno == ENOENT;
    ::unlink(p.index.c_str());
    ::unlink(p.newMailbox.c_str());
    ::unlink(p.newIndex.c_str());
    ::unlink(p.journal.c_str());
    return ok ? FolderResult::Ok : FolderResult::Failed;
}

FolderResult ClearFolder(const HomeLayout& layout, std::string_view name) {
    // Only the basic file name rule applies: a folder already on disk may have a name longer than
    // CheckFolderName would allow.
    if (!IsUsableFolderName(name)) {
        return FolderResult::BadName;
    }
    MailStore s(layout.Home());
    if (!s.Open(name) || !s.Clear()) {
        return FolderResult::Failed;
    }
    return s.Close() ? FolderResult::Ok : FolderResult::Failed;
}

}  // namespace mavo::store
