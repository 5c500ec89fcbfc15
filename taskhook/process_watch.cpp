/*
 * Reports the end of one process from a thread of its own. Start sorts out how the end will be
 * learnt and hands that choice to Run as its arguments; Run then waits on the process and on the
 * eventfd together. Stop writes to that eventfd and joins the thread, so the eventfd must exist
 * before the thread starts and stay open until it has been joined.
 */
#include "taskhook/process_watch.h"

#include <errno.h>
#include <poll.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>

namespace taskhook {
namespace {

int PidfdOpen(pid_t pid) {
#ifdef SYS_pidfd_open
    return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
#else
    (void)pid;
    errno = ENOSYS;
    return -1;
#endif
}

// Without pidfds: the process has ended when /proc no longer lists it or
// lists it as a zombie (ended, not yet reaped by its parent).
bool HasEnded(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    if (!stat)
        return true;
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    // The name in parentheses may itself hold spaces or ")", so the last ")" counts: in "12 (a) b)
    // S 1" the state S is two places after it.
    size_t paren = text.rfind(')');
    if (paren == std::string::npos || paren + 2 >= text.size())
        return true;
    char state = text[paren + 2];
    return state == 'Z' || state == 'X';
}

}  // namespace

bool ProcessWatch::Start(pid_t pid, std::function<void()> ended, bool poll) {
    Stop();
    if (pid <= 0)
        return false;
    mavo::UniqueFd pidfd;
    int err = 0;
    if (!poll) {
        pidfd.Reset(PidfdOpen(pid));
        // ENOSYS leads to the /proc loop and ESRCH to an immediate report; other errors make Start
        // fail.
        err = pidfd.Valid() ? 0 : errno;
    } else if (kill(pid, 0) != 0 && errno == ESRCH) {
        err = ESRCH;
    } else {
        err = ENOSYS;
    }
    if (!pidfd.Valid() && err != ENOSYS && err != ESRCH)
        return false;
    // ESRCH: the process has already gone; the thread reports that at once.
    bool gone = err == ESRCH;
    wakeFd_.Reset(eventfd(0, EFD_CLOEXEC));
    if (!wakeFd_.Valid())
        return false;
    try {
        // Pid 0 can stand for "already gone" because Start has refused it as input.
        thread_ = std::thread(&ProcessWatch::Run, this, gone ? 0 : pid, std::move(pidfd),
                              std::move(ended));
    } catch (...) {
        wakeFd_.Reset();
        return false;
    }
    return true;
}

void ProcessWatch::Stop() {
    if (thread_.joinable()) {
        uint64_t one = 1;
        ssize_t w = ::write(wakeFd_.Get(), &one, sizeof one);
        (void)w;
        // A thread cannot join itself, so a Stop from within `ended` detaches it.
        if (thread_.get_id() == std::this_thread::get_id())
            thread_.detach();
        else
            thread_.join();
    }
    wakeFd_.Reset();
}

void ProcessWatch::Run(pid_t pid, mavo::UniqueFd pidfd, std::function<void()> ended) {
    int wake = wakeFd_.Get();
    bool fire = false;
    if (pid == 0) {
        fire = true;  // gone before the watch began
    } else if (pidfd.Valid()) {
        pollfd p[2] = {{pidfd.Get(), POLLIN, 0}, {wake, POLLIN, 0}};
        for (;;) {
            int n = ::poll(p, 2, -1);
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0)
                break;
            if (p[1].revents)
                break;
            if (p[0].revents) {
                fire = true;
                break;
            }
        }
        pidfd.Reset();
    } else {
        pollfd p{wake, POLLIN, 0};
        for (;;) {
            if (HasEnded(pid)) {
                fire = true;
                break;
            }
            // The timeout paces the /proc looks, while a stop still wakes the thread at once.
            int n = ::poll(&p, 1, 50);
            if (n > 0)
                break;
        }
    }
    // A stop that raced with the end wins: nothing is reported after Stop.
    pollfd p{wake, POLLIN, 0};
    // Run never reads the eventfd, so a stop written earlier still shows here.
    if (fire && ::poll(&p, 1, 0) == 0)
        ended();
}

}  // namespace taskhook
