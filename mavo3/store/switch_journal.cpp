/*
 * Works out the file names used to replace a folder's mailbox and index, and tells from which of
 * them exist how far a cut-off replacement got. No state is kept in memory: InspectSwitch looks at
 * the disk on each call. CurrentIndexPath and RecoverSwitch both decide by its answer, the first
 * only to pick a name, the second to change files.
 */
#include "mavo3/store/switch_journal.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/encoding.h"
#include "platform/fd_io.h"
#include "platform/unique_fd.h"

namespace mavo::store {

namespace {

bool Exists(const std::string& fs) {
    struct stat st;
    // lstat looks at the name itself, so a symbolic link with a missing target counts as existing.
    return ::lstat(fs.c_str(), &st) == 0;
}

}  // namespace

SwitchPaths MakeSwitchPaths(const HomeLayout& layout, std::string_view folder) {
    SwitchPaths p;
    std::string fsFolder = ToFsName(folder);
    p.mailbox = ToFsName(layout.MailboxPath(folder));
    p.index = ToFsName(layout.IndexPath(folder));
    p.newMailbox = ToFsName(layout.FolderDir()) + "/." + fsFolder + ".mavo-new";
    p.newIndex = p.index + ".mavo-new";
    p.journal = p.index + ".mavo-jnl";
    return p;
}

SwitchState InspectSwitch(const SwitchPaths& p) {
    if (!Exists(p.journal)) {
        return SwitchState::None;
    }
    return Exists(p.newMailbox) ? SwitchState::NotDone : SwitchState::Done;
}

std::string CurrentIndexPath(const SwitchPaths& p) {
    if (InspectSwitch(p) == SwitchState::Done && Exists(p.newIndex)) {
        return p.newIndex;
    }
    return p.index;
}

bool RecoverSwitch(const SwitchPaths& p) {
    switch (InspectSwitch(p)) {
        case SwitchState::None:
            ::unlink(p.newMailbox.c_str());
            ::unlink(p.newIndex.c_str());
            return true;
        case SwitchState::NotDone:
            ::unlink(p.newMailbox.c_str());
            ::unlink(p.newIndex.c_str());
            SyncDirectoryOf(p.newMailbox);
            break;
        case SwitchState::Done:
            if (Exists(p.newIndex)) {
                if (::rename(p.newIndex.c_str(), p.index.c_str()) != 0) {
                    return false;
                }
                // The rename has to be on disk before the journal goes. Without a journal, a new
                // index still under its temporary name would be taken for a leftover and deleted.
                SyncDirectoryOf(p.index);
            }
            break;
    }
    ::unlink(p.journal.c_str());
    SyncDirectoryOf(p.journal);
    return true;
}

bool WriteJournal(const SwitchPaths& p) {
    UniqueFd fd(::open(p.journal.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600));
    if (!fd.Valid()) {
        return false;
    }
    static const char kText[] = "mavo3 folder switch\n";
    // InspectSwitch tests only that the journal exists, so its text carries no state; the - 1
    // leaves out the closing NUL.
    bool ok = WriteAllFd(fd.Get(), kText, sizeof kText - 1) && SyncFd(fd.Get());
    ok = fd.Reset() && ok;
    if (ok) {
        ok = SyncDirectoryOf(p.journal);
    }
    if (!ok) {
        ::unlink(p.journal.c_str());
    }
    return ok;
}

}  // namespace mavo::store
