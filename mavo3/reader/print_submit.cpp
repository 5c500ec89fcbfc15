#include "mavo3/reader/print_submit.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QCoreApplication>
#include <cerrno>

extern char** environ;

namespace mavo {

std::vector<std::string> SubmitCommand(const std::string& printer, const std::string& title,
                                       int copies, const std::string& file) {
    std::vector<std::string> argv{"lp"};
    if (!printer.empty()) {
        argv.push_back("-d");
        argv.push_back(printer);
    }
    if (!title.empty()) {
        argv.push_back("-t");
        argv.push_back(title);
    }
    if (copies > 1) {
        argv.push_back("-n");
        argv.push_back(std::to_string(copies));
    }
    argv.push_back(file);
    return argv;
}

bool RunSubmit(const std::vector<std::string>& argv) {
    if (argv.empty())
        return false;
    std::vector<char*> args;
    for (const std::string& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    const int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0)
        return false;
    int status = 0;
    for (;;) {
        const pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == pid)
            break;
        if (done < 0 && errno != EINTR)
            return false;
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        usleep(5000);
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace mavo
