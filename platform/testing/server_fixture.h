// Real servers for integration tests: start a program on a free loopback
// port, wait until it accepts connections, and stop it (by its own process id)
// when the object goes, also when the test fails.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace mavo::testing {

// A temporary directory removed with everything in it when the object goes.
class TempDir {
  public:
    explicit TempDir(const std::string& prefix = "mavotest");
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& Path() const { return path_; }
    // Path() + "/" + name
    std::string File(const std::string& name) const;
    // Writes a file below the directory (creating folders); returns its path.
    std::string Write(const std::string& name, const std::string& data) const;

  private:
    std::string path_;
};

// A TCP port on 127.0.0.1 that was free a moment ago.
uint16_t FreeLoopbackPort();
// True once something accepts connections on 127.0.0.1:port.
bool WaitForPort(uint16_t port, int timeoutMs);

class ServerProcess {
  public:
    ServerProcess() = default;
    ~ServerProcess();
    ServerProcess(const ServerProcess&) = delete;
    ServerProcess& operator=(const ServerProcess&) = delete;

    // Runs argv (argv[0] searched on PATH) with the extra environment, output
    // to `logPath` (or discarded), and waits up to `timeoutMs` for `port` to
    // accept. False when it could not start or never listened; Log() then
    // holds what it printed.
    bool Start(const std::vector<std::string>& argv, uint16_t port,
               const std::map<std::string, std::string>& env = {}, int timeoutMs = 15000,
               const std::string& logPath = "");
    // SIGTERM, then SIGKILL after a grace period; waits for the process.
    void Stop();
    bool Running() const { return pid_ > 0; }
    pid_t Pid() const { return pid_; }
    uint16_t Port() const { return port_; }
    std::string Log() const;

  private:
    pid_t pid_ = -1;
    uint16_t port_ = 0;
    std::string logPath_;
    std::string ownLog_;
};

// The Debian system Python (the test judges and servers come from Debian's
// python3-* packages, which a PATH python may not see).
std::string SystemPython();

}  // namespace mavo::testing
