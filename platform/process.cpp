/*
 * Starts child programs with posix_spawn and sees to it that their ends are collected. Spawn
 * builds the optional pipe, the file actions and the signal attributes, and hands back an object
 * that owns the process number and the pipe's read end. That number is the state the other methods
 * share: it is positive while the child is ours to wait for or signal, and -1 once it was reaped
 * or let go, which turns later calls into no-ops or a -1 result. RunForOutput puts the pieces
 * together under one deadline: spawn, read, close the pipe, wait, and kill if time runs out.
 */
#include "platform/process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <system_error>
#include <thread>
#include <utility>

#include "platform/fd_io.h"

extern char** environ;

namespace mavo {
namespace {

using Clock = std::chrono::steady_clock;

// The set-up of one spawn, released with it.
class SpawnSetup {
  public:
    SpawnSetup() {
        posix_spawn_file_actions_init(&actions_);
        posix_spawnattr_init(&attr_);
    }
    ~SpawnSetup() {
        posix_spawn_file_actions_destroy(&actions_);
        posix_spawnattr_destroy(&attr_);
    }
    // A copy would destroy the same actions and attributes twice.
    SpawnSetup(const SpawnSetup&) = delete;
    SpawnSetup& operator=(const SpawnSetup&) = delete;

    posix_spawn_file_actions_t* Actions() { return &actions_; }
    posix_spawnattr_t* Attr() { return &attr_; }

  private:
    posix_spawn_file_actions_t actions_;
    posix_spawnattr_t attr_;
};

// Returns the raw wait status, or -1 when waitpid fails for another reason than an interrupting
// signal, for instance because the child was already collected.
int WaitBlocking(pid_t pid) {
    int status = 0;
    pid_t r;
    while ((r = ::waitpid(pid, &status, 0)) < 0 && errno == EINTR) {
    }
    return r == pid ? status : -1;
}

}  // namespace

ChildProcess::~ChildProcess() {
    if (pid_ > 0)
        Detach();
}

ChildProcess::ChildProcess(ChildProcess&& o) noexcept
    : pid_(std::exchange(o.pid_, -1)), out_(std::move(o.out_)) {}

ChildProcess& ChildProcess::operator=(ChildProcess&& o) noexcept {
    if (this != &o) {
        // The child held so far must be let go before its number is overwritten, or nobody could
        // reap it.
        if (pid_ > 0)
            Detach();
        pid_ = std::exchange(o.pid_, -1);
        out_ = std::move(o.out_);
    }
    return *this;
}

ChildProcess ChildProcess::Spawn(const std::vector<std::string>& argv, const SpawnOptions& options,
                                 int* error) {
    ChildProcess child;
    auto fail = [&](int err) {
        if (error)
            *error = err;
        return ChildProcess();
    };
    if (argv.empty() || argv[0].empty())
        return fail(ENOENT);

    int pipeFds[2] = {-1, -1};
    // Close-on-exec keeps both ends out of the child and out of programs spawned meanwhile by
    // other threads. The dup2 action below makes a copy without that flag, so the child holds the
    // pipe as its standard output alone.
    if (options.output == SpawnOptions::Output::Capture && ::pipe2(pipeFds, O_CLOEXEC) != 0)
        return fail(errno);
    UniqueFd readEnd(pipeFds[0]), writeEnd(pipeFds[1]);

    SpawnSetup setup;
    posix_spawn_file_actions_t* fa = setup.Actions();
    posix_spawn_file_actions_addopen(fa, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    switch (options.output) {
        case SpawnOptions::Output::Inherit:
            break;
        case SpawnOptions::Output::Discard:
            posix_spawn_file_actions_addopen(fa, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
            break;
        case SpawnOptions::Output::Capture:
            posix_spawn_file_actions_adddup2(fa, writeEnd.Get(), STDOUT_FILENO);
            break;
    }
    if (options.discardErrors)
        posix_spawn_file_actions_addopen(fa, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    // The change of directory happens in the child before the exec, so a relative argv[0] with a
    // "/" is resolved from workDir.
    if (!options.workDir.empty())
        posix_spawn_file_actions_addchdir_np(fa, options.workDir.c_str());

    // Whatever this program blocks or catches, the child starts clean.
    posix_spawnattr_t* attr = setup.Attr();
    // Blocked and ignored signals carry over an exec, so both sets are given explicitly; they take
    // effect only through the flags set below.
    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    posix_spawnattr_setsigmask(attr, &none);
    posix_spawnattr_setsigdefault(attr, &all);
    short flags = POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF;
    if (options.ownGroup) {
        // Group 0 means a new group numbered like the child itself.
        posix_spawnattr_setpgroup(attr, 0);
        flags |= POSIX_SPAWN_SETPGROUP;
    }
    posix_spawnattr_setflags(attr, flags);

    // The pointers refer to the strings in argv, which outlive the spawn call; the null pointer
    // ends the vector.
    std::vector<char*> args;
    args.reserve(argv.size() + 1);
    for (const std::string& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid = -1;
    const int rc = options.searchPath ? posix_spawnp(&pid, args[0], fa, attr, args.data(), environ)
                                      : posix_spawn(&pid, args[0], fa, attr, args.data(), environ);
    // posix_spawn returns the error number itself, so errno is not read here.
    if (rc != 0)
        return fail(rc);
    // Our copy of the write end closes when this function returns. If it stayed open, a reader
    // would never see the end of the output.
    child.pid_ = pid;
    child.out_ = std::move(readEnd);
    return child;
}

// Once reaped, the number may be given to an unrelated process, so it must not be waited for or
// signalled again.
int ChildProcess::Reaped(int status) {
    pid_ = -1;
    return status;
}

int ChildProcess::Wait() {
    if (pid_ <= 0)
        return -1;
    return Reaped(WaitBlocking(pid_));
}

// Without a child the result is a status of -1, not nullopt, so that WaitFor stops at once instead
// of napping until its deadline.
std::optional<int> ChildProcess::TryWait() {
    if (pid_ <= 0)
        return -1;
    int status = 0;
    pid_t r;
    while ((r = ::waitpid(pid_, &status, WNOHANG)) < 0 && errno == EINTR) {
    }
    if (r == 0)
        return std::nullopt;
    return Reaped(r == pid_ ? status : -1);
}

std::optional<int> ChildProcess::WaitFor(int timeoutMs) {
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    // Short naps at first, so that a quick child costs little time.
    std::chrono::microseconds nap{200};
    // The child is tried before the clock, so a timeout of 0 still collects one that has ended.
    // Naps run 200, 400, 800 up to 6400 microseconds, then stay at 10000, and the last is cut to
    // the time left.
    for (;;) {
        if (std::optional<int> status = TryWait())
            return status;
        const Clock::time_point now = Clock::now();
        if (now >= deadline)
            return std::nullopt;
        std::this_thread::sleep_for(std::min<Clock::duration>(nap, deadline - now));
        nap = std::min(nap * 2, std::chrono::microseconds(10000));
    }
}

void ChildProcess::Kill(int signal) {
    // The guard matters: kill with -1 would signal every process we may signal.
    if (pid_ > 0)
        ::kill(pid_, signal);
}

void ChildProcess::Detach(std::function<void(int)> ended) {
    if (pid_ <= 0)
        return;
    // The number is given up first, so this object can no longer wait for a child that the thread
    // is about to reap.
    const pid_t pid = std::exchange(pid_, -1);
    out_.Reset();
    try {
        std::thread([pid, ended = std::move(ended)] {
            const int status = WaitBlocking(pid);
            if (ended)
                ended(status);
        }).detach();
    } catch (const std::system_error&) {
        // No thread to spare: the child is collected here if it has ended
        // already; otherwise it stays until this program ends.
        int status = 0;
        if (::waitpid(pid, &status, WNOHANG) == pid && ended)
            ended(status);
    }
}

bool ExitedCleanly(int status) {
    // The -1 of a failed wait is ruled out before the macros look at the status.
    return status >= 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

bool StartDetached(const std::vector<std::string>& argv, const SpawnOptions& options) {
    ChildProcess child = ChildProcess::Spawn(argv, options);
    if (!child.Started())
        return false;
    child.Detach();
    return true;
}

std::optional<std::string> RunForOutput(const std::vector<std::string>& argv, int timeoutMs,
                                        size_t limit) {
    SpawnOptions options;
    options.searchPath = true;
    options.output = SpawnOptions::Output::Capture;
    options.discardErrors = true;
    ChildProcess child = ChildProcess::Spawn(argv, options);
    if (!child.Started())
        return std::nullopt;
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    auto msLeft = [&] {
        return std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now())
            .count();
    };
    std::string out;
    bool timedOut = false;
    for (;;) {
        const auto left = msLeft();
        // Stopping at 0 also keeps a negative timeout from poll, which would wait without end. The
        // count is cut to whole milliseconds, so 0.9 ms left counts as none.
        if (left <= 0) {
            timedOut = true;
            break;
        }
        // Polling first keeps a silent child from blocking the read past the deadline.
        pollfd p{child.OutputFd(), POLLIN, 0};
        const int n = ::poll(&p, 1, static_cast<int>(left));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            timedOut = n == 0;
            break;
        }
        char buf[4096];
        const ssize_t got = ReadSomeFd(child.OutputFd(), buf, sizeof buf);
        if (got <= 0)
            break;
        out.append(buf, static_cast<size_t>(got));
        if (out.size() > limit)
            break;
    }
    // A child that writes on after the limit meets a closed pipe.
    child.CloseOutput();
    std::optional<int> status;
    // The wait gets what remains of the same deadline: with 1000 ms and output ending after 700,
    // the child has 300 ms to exit.
    if (!timedOut)
        status = child.WaitFor(static_cast<int>(std::max<long long>(msLeft(), 0)));
    // SIGKILL cannot be caught or ignored, so the blocking Wait that reaps the child does not
    // depend on its cooperation.
    if (!status) {
        child.Kill(SIGKILL);
        child.Wait();
        return std::nullopt;
    }
    if (!ExitedCleanly(*status))
        return std::nullopt;
    return out;
}

}  // namespace mavo
