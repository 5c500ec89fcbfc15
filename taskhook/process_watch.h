// Watching one process until it ends, on a thread of its own.
#pragma once

#include <sys/types.h>

#include <functional>
#include <thread>

#include "platform/unique_fd.h"

namespace taskhook {

class ProcessWatch {
  public:
    ProcessWatch() = default;
    ~ProcessWatch() { Stop(); }
    ProcessWatch(const ProcessWatch&) = delete;
    ProcessWatch& operator=(const ProcessWatch&) = delete;

    // Starts watching `pid`; `ended` runs once, on the watch thread, when the
    // process has ended (at once when it has already gone). False when the
    // watch cannot be set up. A watch already running is stopped first.
    // The process is watched through a pidfd where the kernel has them, else
    // (or with `poll`) by looking at /proc every 50 ms.
    bool Start(pid_t pid, std::function<void()> ended, bool poll = false);
    // Stops the watch; `ended` is not called after Stop returns (unless Stop
    // runs on the watch thread itself, from within `ended`).
    void Stop();

  private:
    void Run(pid_t pid, mavo::UniqueFd pidfd, std::function<void()> ended);

    std::thread thread_;
    mavo::UniqueFd wakeFd_;  // eventfd that tells the thread to stop
};

}  // namespace taskhook
