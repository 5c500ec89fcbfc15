// A child process for the tests that runs until the test ends it.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

namespace taskhook::testing {

// /bin/cat reading a pipe: closing the pipe ends it.
class Child {
  public:
    Child() {
        int fds[2];
        if (pipe2(fds, O_CLOEXEC) != 0)
            return;
        posix_spawn_file_actions_t fa;
        posix_spawn_file_actions_init(&fa);
        posix_spawn_file_actions_adddup2(&fa, fds[0], 0);
        posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
        char arg0[] = "cat";
        char* argv[] = {arg0, nullptr};
        char* envp[] = {nullptr};
        if (posix_spawn(&pid_, "/bin/cat", &fa, nullptr, argv, envp) != 0)
            pid_ = -1;
        posix_spawn_file_actions_destroy(&fa);
        close(fds[0]);
        pipe_ = fds[1];
    }
    ~Child() {
        End();
        Reap();
    }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    pid_t Pid() const { return pid_; }
    // Lets the process end (it is not reaped yet).
    void End() {
        if (pipe_ >= 0)
            close(pipe_);
        pipe_ = -1;
    }
    void Reap() {
        if (pid_ > 0)
            waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }

  private:
    pid_t pid_ = -1;
    int pipe_ = -1;
};

}  // namespace taskhook::testing
