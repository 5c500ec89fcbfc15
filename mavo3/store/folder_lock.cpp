/*
 * Takes flock without blocking and retries with growing naps, since flock itself has no timeout.
 * The lock object only remembers the descriptor and never closes it, so the caller must keep it
 * open until Unlock.
 */
#include "mavo3/store/folder_lock.h"

#include <errno.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <time.h>

namespace mavo::store {

namespace {

int64_t NowMs() {
    timespec ts;
    ::clock_gettime(CLOCK_MONOTONIC, &ts);
    return int64_t{ts.tv_sec} * 1000 + ts.tv_nsec / 1000000;
}

}  // namespace

bool FolderLock::Lock(int fd, Mode mode, int waitMs) {
    Unlock();
    int op = (mode == Mode::Exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB;
    const int64_t deadline = NowMs() + waitMs;
    // Short naps first, so that a holder doing one append is followed at once.
    long napUs = 200;
    while (true) {
        if (::flock(fd, op) == 0) {
            fd_ = fd;
            return true;
        }
        if (errno == EINTR) {
            continue;
        }
        // Tested after an attempt, so a wait of 0 still tries once.
        if (errno != EWOULDBLOCK || NowMs() >= deadline) {
            return false;
        }
        timespec nap{0, napUs * 1000};
        ::nanosleep(&nap, nullptr);
        // Doubles from 200 up to 25600, then stays at 20000 microseconds.
        napUs = napUs < 20000 ? napUs * 2 : 20000;
    }
}

void FolderLock::Unlock() {
    if (fd_ >= 0) {
        ::flock(fd_, LOCK_UN);
        fd_ = -1;
    }
}

bool SameFile(int fd, const std::string& fsPath) {
    struct stat a;
    struct stat b;
    // Inode numbers are unique only within one device, so both must agree.
    return ::fstat(fd, &a) == 0 && ::stat(fsPath.c_str(), &b) == 0 && a.st_dev == b.st_dev &&
           a.st_ino == b.st_ino;
}

}  // namespace mavo::store
