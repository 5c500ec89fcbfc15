// A TCP server on loopback that plays the server's side of a conversation
// from a test's script, for faults that real servers do not produce on
// demand (garbage, a close in the middle of a message, silence, odd replies).
#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

typedef struct ssl_st SSL;
typedef struct ssl_ctx_st SSL_CTX;

namespace mailnet::testing {

// One accepted connection, as the script sees it.
class ScriptedConnection {
  public:
    explicit ScriptedConnection(int fd) : fd_(fd) {}
    ~ScriptedConnection();
    ScriptedConnection(const ScriptedConnection&) = delete;
    ScriptedConnection& operator=(const ScriptedConnection&) = delete;

    void Send(const std::string& bytes);
    // Send() that tells whether the client took the bytes (false once it has
    // gone), for servers that send until it stops them.
    bool TrySend(const std::string& bytes);
    // Plays a TLS server from here on with the certificate and key (PEM
    // files); false when the handshake fails. Bytes read but not yet taken
    // as lines are dropped.
    bool StartTls(const std::string& certFile, const std::string& keyFile);
    // The next line the client sent, without CR LF; nullopt when the client
    // closed or nothing came within `timeoutMs`.
    std::optional<std::string> ReadLine(int timeoutMs = 10000);
    // Reads until the client closes (or `timeoutMs` passes).
    void WaitForClose(int timeoutMs = 10000);
    void Close();
    // Closes with a reset (RST) instead of an orderly close.
    void Reset();
    // Every line read so far.
    const std::vector<std::string>& Lines() const { return lines_; }

  private:
    int fd_;
    SSL_CTX* ctx_ = nullptr;
    SSL* ssl_ = nullptr;
    std::string pending_;
    std::vector<std::string> lines_;
};

class ScriptedServer {
  public:
    using Script = std::function<void(ScriptedConnection&)>;

    // Listens on a free port of `address` (IPv4 or IPv6) and runs `script` for each of the
    // next `connections` connections, one after another, on a thread.
    explicit ScriptedServer(Script script, int connections = 1,
                            const std::string& address = "127.0.0.1");
    ~ScriptedServer();
    ScriptedServer(const ScriptedServer&) = delete;
    ScriptedServer& operator=(const ScriptedServer&) = delete;

    uint16_t Port() const { return port_; }
    // Waits for the scripts to finish; then returns every line the client
    // sent, over all connections, in order.
    std::vector<std::string> Join();

  private:
    void Run(Script script, int connections);

    int listenFd_ = -1;
    uint16_t port_ = 0;
    std::thread thread_;
    std::mutex mutex_;
    std::vector<std::string> received_;
};

}  // namespace mailnet::testing
