#include "mavo3/store/switch_journal.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/encoding.h"

namespace mavo::store {

namespace {

bool Exists(const std::string& fs) {
    struct stat st;
    return ::lstat(fs.c_str(), &st) == 0;
}

std::string Dir(const std::string& fs) {
    size_t slash = fs.rfind('/');
    return slash == std::string::npos ? std::string(".") : fs.substr(0, slash);
}

bool SyncDir(const std::string& fsFile) {
    int fd = ::open(Dir(fsFile).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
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
            SyncDir(p.newMailbox);
            break;
        case SwitchState::Done:
            if (Exists(p.newIndex)) {
                if (::rename(p.newIndex.c_str(), p.index.c_str()) != 0) {
                    return false;
                }
                SyncDir(p.index);
            }
            break;
    }
    ::unlink(p.journal.c_str());
    SyncDir(p.journal);
    return true;
}

bool WriteJournal(const SwitchPaths& p) {
    int fd = ::open(p.journal.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) {
        return false;
    }
    static const char kText[] = "mavo3 folder switch\n";
    bool ok = ::write(fd, kText, sizeof kText - 1) == static_cast<ssize_t>(sizeof kText - 1);
    ok = ::fsync(fd) == 0 && ok;
    ok = ::close(fd) == 0 && ok;
    if (ok) {
        ok = SyncDir(p.journal);
    }
    if (!ok) {
        ::unlink(p.journal.c_str());
    }
    return ok;
}

}  // namespace mavo::store
