#include "mavo3/app/program_launch.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <thread>

#include "mavo3/compose/desktop_entry.h"

extern char** environ;

namespace mavo {
namespace {

constexpr int kQueryTimeoutMs = 5000;

std::string Trimmed(std::string s) {
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r' || s.back() == ' '))
        s.pop_back();
    return s;
}

}  // namespace

bool StartProgram(const std::vector<std::string>& argv, const std::string& workDir) {
    if (argv.empty() || argv[0].empty())
        return false;
    std::vector<char*> args;
    for (const std::string& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    posix_spawn_file_actions_t fa;
    posix_spawnattr_t attr;
    posix_spawn_file_actions_init(&fa);
    posix_spawnattr_init(&attr);
    posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
    if (!workDir.empty())
        posix_spawn_file_actions_addchdir_np(&fa, workDir.c_str());
    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setsigdefault(&attr, &all);
    posix_spawnattr_setpgroup(&attr, 0);
    posix_spawnattr_setflags(
        &attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETPGROUP);
    pid_t pid = -1;
    const bool searched = argv[0].find('/') == std::string::npos;
    const int rc = searched ? posix_spawnp(&pid, args[0], &fa, &attr, args.data(), environ)
                            : posix_spawn(&pid, args[0], &fa, &attr, args.data(), environ);
    posix_spawn_file_actions_destroy(&fa);
    posix_spawnattr_destroy(&attr);
    if (rc != 0)
        return false;
    // The program runs on its own; its exit is collected so that it leaves
    // no zombie behind.
    std::thread([pid] {
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
    return true;
}

std::vector<std::string> BrowserCommand(const std::string& browserPath, const std::string& url) {
    return {browserPath.empty() ? std::string("xdg-open") : browserPath, url};
}

std::optional<std::vector<std::string>> AssociatedCommand(const std::string& fsPath) {
    const std::optional<std::string> type =
        compose::RunForOutput({"xdg-mime", "query", "filetype", fsPath}, kQueryTimeoutMs);
    if (!type || Trimmed(*type).empty())
        return std::nullopt;
    const std::optional<std::string> id =
        compose::RunForOutput({"xdg-mime", "query", "default", Trimmed(*type)}, kQueryTimeoutMs);
    if (!id || Trimmed(*id).empty())
        return std::nullopt;
    const std::optional<std::string> file = compose::FindDesktopFile(Trimmed(*id));
    if (!file)
        return std::nullopt;
    const std::optional<compose::DesktopEntry> entry = compose::ReadDesktopEntry(*file);
    if (!entry)
        return std::nullopt;
    return compose::ExecArguments(*entry, fsPath);
}

}  // namespace mavo
