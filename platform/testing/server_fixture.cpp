/*
 * Creates scratch directories and runs server programs for tests. A test typically takes a port
 * from FreeLoopbackPort, passes it in the server's arguments and to ServerProcess::Start, and
 * Start returns once WaitForPort can connect or the child has died or run out of time. The child's
 * pid, which is also its process group id, is what Stop signals and reaps; Start and the
 * destructor both go through Stop, so one object holds at most one server. Output goes to a log
 * file that Log can still read after the process has ended.
 */
#include "platform/testing/server_fixture.h"

#include <arpa/inet.h>
#include <errno.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "platform/tempfile.h"

extern char** environ;

namespace mavo::testing {

TempDir::TempDir(const std::string& prefix) {
    std::string templ = TempDirectory() + "/" + prefix + "XXXXXX";
    // mkdtemp replaces the six X characters in place, so it needs a writable, NUL-terminated copy
    // rather than the string itself.
    std::vector<char> buf(templ.begin(), templ.end());
    buf.push_back('\0');
    if (mkdtemp(buf.data()))
        path_ = buf.data();
}

TempDir::~TempDir() {
    // An empty path_ means mkdtemp failed, so there is no directory to remove.
    if (path_.empty())
        return;
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

std::string TempDir::File(const std::string& name) const {
    return path_ + "/" + name;
}

std::string TempDir::Write(const std::string& name, const std::string& data) const {
    std::string p = File(name);
    std::error_code ec;
    // The name may hold folders: "a/b.txt" first creates "a" below the directory, since ofstream
    // creates no folders itself.
    std::filesystem::create_directories(std::filesystem::path(p).parent_path(), ec);
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(data.data(), static_cast<std::streamsize>(data.size()));
    return p;
}

namespace {

// Whether `port` can be bound on ::1 at this moment (true where the machine
// has no IPv6 loopback: nothing there can take the port either).
bool FreeOnIpv6Loopback(uint16_t port) {
    int s = socket(AF_INET6, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (s < 0)
        return true;
    int one = 1;
    // Restricts the probe to IPv6, so that its result does not depend on who holds the same port
    // number on IPv4.
    setsockopt(s, IPPROTO_IPV6, IPV6_V6ONLY, &one, sizeof one);
    sockaddr_in6 a{};
    a.sin6_family = AF_INET6;
    a.sin6_addr = in6addr_loopback;
    a.sin6_port = htons(port);
    // EADDRNOTAVAIL means the machine has no ::1 address, which counts as free. errno has to be
    // read before close, which may change it.
    bool ok = bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 || errno == EADDRNOTAVAIL;
    close(s);
    return ok;
}

}  // namespace

uint16_t FreeLoopbackPort() {
    // A port free on 127.0.0.1 and on ::1, so that a server listening on
    // both finds neither taken by another test's server.
    for (int attempt = 0; attempt < 50; ++attempt) {
        int s = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (s < 0)
            return 0;
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // Port 0 lets the kernel pick an unused port; getsockname then reads back which one it
        // was.
        a.sin_port = 0;
        socklen_t len = sizeof a;
        uint16_t port = 0;
        if (bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
            getsockname(s, reinterpret_cast<sockaddr*>(&a), &len) == 0)
            port = ntohs(a.sin_port);
        close(s);
        // A port still 0 means bind or getsockname failed, and that 0 is returned at once as the
        // failure value. Only a port taken on ::1 leads to another attempt.
        if (port == 0 || FreeOnIpv6Loopback(port))
            return port;
    }
    return 0;
}

bool WaitForPort(uint16_t port, int timeoutMs) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (std::chrono::steady_clock::now() < deadline) {
        // Each attempt uses a new socket, because the state of a socket after a failed connect is
        // unspecified.
        int s = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (s < 0)
            return false;
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = htons(port);
        bool ok = connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
        close(s);
        if (ok)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

bool ServerProcess::Start(const std::vector<std::string>& argv, uint16_t port,
                          const std::map<std::string, std::string>& env, int timeoutMs,
                          const std::string& logPath) {
    Stop();
    if (argv.empty())
        return false;
    port_ = port;
    logPath_ = logPath;
    if (logPath_.empty()) {
        // The temporary log is created once per object and reused by later starts.
        if (ownLog_.empty())
            ownLog_ = CreateTempFileName("srvlog");
        logPath_ = ownLog_;
    }
    std::vector<std::string> envStrings;
    for (char** e = environ; *e; ++e) {
        std::string kv = *e;
        std::string key = kv.substr(0, kv.find('='));
        // Inherited variables that env also names are left out, so the child sees a single value
        // for each key, the one from env.
        if (!env.count(key))
            envStrings.push_back(kv);
    }
    for (const auto& [k, v] : env)
        envStrings.push_back(k + "=" + v);
    // The pointers are taken only after envStrings is complete: another push_back could reallocate
    // the vector and leave them dangling. Both arrays end in a null pointer, as posix_spawnp
    // requires.
    std::vector<char*> envp, args;
    for (auto& s : envStrings)
        envp.push_back(s.data());
    envp.push_back(nullptr);
    std::vector<std::string> argCopy = argv;
    for (auto& s : argCopy)
        args.push_back(s.data());
    args.push_back(nullptr);

    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
    // O_APPEND keeps the output of earlier starts in the same log. Descriptor 2 is then duplicated
    // from 1, so errors and normal output land in one file in order.
    posix_spawn_file_actions_addopen(&fa, 1, logPath_.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    posix_spawn_file_actions_adddup2(&fa, 1, 2);
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    // Its own process group, so that Stop() also reaches its children.
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP);
    // Group 0 makes the child leader of a new group whose id equals its pid; kill(-pid_) in Stop
    // relies on that.
    posix_spawnattr_setpgroup(&attr, 0);
    pid_t pid = -1;
    int rc = posix_spawnp(&pid, args[0], &fa, &attr, args.data(), envp.data());
    posix_spawn_file_actions_destroy(&fa);
    posix_spawnattr_destroy(&attr);
    if (rc != 0)
        return false;
    pid_ = pid;

    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (std::chrono::steady_clock::now() < deadline) {
        int status;
        // Notices a server that exits early instead of waiting out the timeout. The child is
        // reaped here, so pid_ is cleared to keep Stop from signalling a number the system may
        // reuse.
        if (waitpid(pid_, &status, WNOHANG) == pid_) {
            pid_ = -1;
            return false;
        }
        // Port 0 means there is nothing to wait for. Otherwise the wait runs in slices of 50 ms,
        // so that the exit check above is repeated between them.
        if (port == 0 || WaitForPort(port, 50))
            return true;
    }
    Stop();
    return false;
}

void ServerProcess::Stop() {
    if (pid_ > 0) {
        kill(-pid_, SIGTERM);
        kill(pid_, SIGTERM);
        int status;
        bool gone = false;
        // Polls up to 100 times, 20 ms apart, which gives the server about two seconds to end
        // after SIGTERM.
        for (int i = 0; i < 100 && !gone; ++i) {
            if (waitpid(pid_, &status, WNOHANG) == pid_)
                gone = true;
            else
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        if (!gone) {
            kill(-pid_, SIGKILL);
            kill(pid_, SIGKILL);
            waitpid(pid_, &status, 0);
        }
        // Children that outlived the leader.
        kill(-pid_, SIGKILL);
        pid_ = -1;
    }
}

ServerProcess::~ServerProcess() {
    Stop();
    // Only the log created here is deleted; a file named by the caller's logPath stays.
    if (!ownLog_.empty())
        unlink(ownLog_.c_str());
}

std::string ServerProcess::Log() const {
    std::ifstream in(logPath_, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

std::string SystemPython() {
    if (access("/usr/bin/python3", X_OK) == 0)
        return "/usr/bin/python3";
    return "python3";
}

}  // namespace mavo::testing
