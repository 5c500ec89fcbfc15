// Starting other programs and collecting their ends. A program is started
// directly with an argument vector (posix_spawn), never through a shell, so
// that no text in an argument can change what runs; its standard input is
// /dev/null, its signals are at their defaults and none is blocked. Every
// started child is reaped: by Wait, or by a reaper thread once it is let go.
#pragma once

#include <sys/types.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/unique_fd.h"

namespace mavo {

struct SpawnOptions {
    // argv[0] without a "/" is looked up in PATH; otherwise it is a path.
    bool searchPath = false;
    // The child's working directory ("" : ours).
    std::string workDir;
    // A process group of its own: an interrupt from our terminal does not
    // reach it.
    bool ownGroup = false;
    // Standard output: ours, /dev/null, or a pipe read through OutputFd().
    enum class Output { Inherit, Discard, Capture };
    Output output = Output::Inherit;
    // Standard error to /dev/null rather than ours.
    bool discardErrors = false;
};

class ChildProcess {
  public:
    ChildProcess() = default;
    // A child still running is let go (Detach): it never stays a zombie.
    ~ChildProcess();
    ChildProcess(ChildProcess&& o) noexcept;
    ChildProcess& operator=(ChildProcess&& o) noexcept;
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // Starts argv. On failure the result is not Started() and `error` (when
    // given) holds the errno value why (ENOENT for an empty argv).
    static ChildProcess Spawn(const std::vector<std::string>& argv, const SpawnOptions& options,
                              int* error = nullptr);

    bool Started() const { return pid_ > 0; }
    // The process number until it has been waited for or let go; -1 after.
    pid_t Pid() const { return pid_; }
    // The read end of the captured standard output (-1 without Capture).
    int OutputFd() const { return out_.Get(); }
    void CloseOutput() { out_.Reset(); }

    // Waits for the end and returns the wait status (-1 when it cannot be
    // waited for).
    int Wait();
    // The wait status once the child has ended, without blocking; nullopt
    // while it runs.
    std::optional<int> TryWait();
    // Waits at most `timeoutMs`; nullopt when it still runs then.
    std::optional<int> WaitFor(int timeoutMs);
    // Sends `signal` to the child (not after it was waited for or let go).
    void Kill(int signal);
    // Lets the child run on its own: a thread waits for its end and calls
    // `ended` there with the wait status (-1 when it could not be waited
    // for).
    void Detach(std::function<void(int status)> ended = {});

  private:
    // The child is gone: its number is forgotten. Returns `status`.
    int Reaped(int status);

    pid_t pid_ = -1;
    UniqueFd out_;
};

// True for the wait status of a child that exited with status 0.
bool ExitedCleanly(int status);

// Starts argv and does not wait for it; its end is collected by a reaper.
// False when it could not be started.
bool StartDetached(const std::vector<std::string>& argv, const SpawnOptions& options);

// Runs argv (argv[0] searched in PATH) with standard error discarded and
// returns what it printed on standard output (at most `limit` bytes are
// read); nullopt when it could not be started, did not exit with 0, or took
// longer than `timeoutMs` (it is then killed).
std::optional<std::string> RunForOutput(const std::vector<std::string>& argv, int timeoutMs,
                                        size_t limit = 65536);

}  // namespace mavo
