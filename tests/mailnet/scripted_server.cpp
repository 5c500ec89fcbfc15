/*
 * Plays the server's side of a conversation on a background thread. The constructor binds and
 * listens before it starts that thread, so clients can connect as soon as it returns. The thread
 * takes connections one at a time, runs the script on each and then copies the lines it read to a
 * list guarded by a mutex. Received bytes, clear or decrypted, gather in a buffer from which whole
 * lines are cut. Join waits for the scripts, so a client that a script expects to close should do
 * so first.
 */
#include "scripted_server.h"

#include <arpa/inet.h>
#include <errno.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <openssl/ssl.h>

#include <chrono>

namespace mailnet::testing {

ScriptedConnection::~ScriptedConnection() {
    Close();
}

bool ScriptedConnection::StartTls(const std::string& certFile, const std::string& keyFile) {
    // A client that gives up mid-write must not end the test process.
    signal(SIGPIPE, SIG_IGN);
    // Clear text read ahead before the handshake must not later pass for lines that came through
    // TLS.
    pending_.clear();
    ctx_ = SSL_CTX_new(TLS_server_method());
    if (!ctx_ || SSL_CTX_use_certificate_chain_file(ctx_, certFile.c_str()) != 1 ||
        SSL_CTX_use_PrivateKey_file(ctx_, keyFile.c_str(), SSL_FILETYPE_PEM) != 1)
        return false;
    ssl_ = SSL_new(ctx_);
    // Keeps SSL_accept from waiting forever on a silent client; the limit stays on the socket
    // afterwards.
    timeval tv{10, 0};
    setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    return ssl_ && SSL_set_fd(ssl_, fd_) == 1 && SSL_accept(ssl_) == 1;
}

void ScriptedConnection::Send(const std::string& bytes) {
    if (fd_ < 0)
        return;
    if (ssl_) {
        size_t put = 0;
        SSL_write_ex(ssl_, bytes.data(), bytes.size(), &put);
        return;
    }
    size_t off = 0;
    while (off < bytes.size()) {
        // send may take part of the bytes, so the loop goes on from `off`. MSG_NOSIGNAL turns a
        // vanished client into an error instead of SIGPIPE.
        ssize_t w = ::send(fd_, bytes.data() + off, bytes.size() - off, MSG_NOSIGNAL);
        if (w < 0 && errno == EINTR)
            continue;
        if (w <= 0)
            return;
        off += static_cast<size_t>(w);
    }
}

// True means the bytes were handed over for sending, not that the client read them; a send just
// after the client closes can still succeed.
bool ScriptedConnection::TrySend(const std::string& bytes) {
    if (fd_ < 0)
        return false;
    if (ssl_) {
        size_t put = 0;
        return SSL_write_ex(ssl_, bytes.data(), bytes.size(), &put) == 1;
    }
    size_t off = 0;
    while (off < bytes.size()) {
        ssize_t w = ::send(fd_, bytes.data() + off, bytes.size() - off, MSG_NOSIGNAL);
        if (w < 0 && errno == EINTR)
            continue;
        if (w <= 0)
            return false;
        off += static_cast<size_t>(w);
    }
    return true;
}

void ScriptedConnection::Reset() {
    if (fd_ < 0)
        return;
    // Lingering for zero seconds makes close drop unsent data and send the RST.
    linger hard{1, 0};
    ::setsockopt(fd_, SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
    Close();
}

std::optional<std::string> ScriptedConnection::ReadLine(int timeoutMs) {
    // One deadline covers the whole call, so a client trickling bytes without a line end cannot
    // stretch it.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        size_t lf = pending_.find('\n');
        if (lf != std::string::npos) {
            std::string line = pending_.substr(0, lf);
            pending_.erase(0, lf + 1);
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            lines_.push_back(line);
            return line;
        }
        if (fd_ < 0)
            return std::nullopt;
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                        deadline - std::chrono::steady_clock::now())
                        .count();
        if (left <= 0)
            return std::nullopt;
        pollfd p{fd_, POLLIN, 0};
        // Bytes that OpenSSL has already decrypted no longer show on the socket, so poll could
        // wait while a line is ready.
        if ((!ssl_ || SSL_pending(ssl_) == 0) && ::poll(&p, 1, static_cast<int>(left)) <= 0)
            return std::nullopt;
        char buf[4096];
        ssize_t r;
        if (ssl_) {
            size_t got = 0;
            r = SSL_read_ex(ssl_, buf, sizeof buf, &got) == 1 ? static_cast<ssize_t>(got) : -1;
            // No whole record has arrived yet, so poll again within the deadline. The 0 is what
            // SSL_read_ex returned on failure, not the -1 in `r`.
            if (r < 0 && SSL_get_error(ssl_, 0) == SSL_ERROR_WANT_READ)
                continue;
        } else {
            r = ::recv(fd_, buf, sizeof buf, 0);
        }
        if (r <= 0)
            return std::nullopt;
        pending_.append(buf, static_cast<size_t>(r));
    }
}

// The limit applies to each line, so a client that keeps sending can hold this for longer.
void ScriptedConnection::WaitForClose(int timeoutMs) {
    while (ReadLine(timeoutMs)) {
    }
}

void ScriptedConnection::Close() {
    if (ssl_) {
        // Comes before the socket is closed, because it sends the closing alert. SSL_free leaves a
        // descriptor set with SSL_set_fd open, hence the separate close.
        SSL_shutdown(ssl_);
        SSL_free(ssl_);
        ssl_ = nullptr;
    }
    if (ctx_) {
        SSL_CTX_free(ctx_);
        ctx_ = nullptr;
    }
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
}

ScriptedServer::ScriptedServer(Script script, int connections, const std::string& address) {
    const bool v6 = address.find(':') != std::string::npos;
    listenFd_ = ::socket(v6 ? AF_INET6 : AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    int one = 1;
    setsockopt(listenFd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    // The zeroed port asks the system for a free one, which getsockname reads back below; port_
    // stays 0 if a step fails.
    sockaddr_storage a{};
    socklen_t len;
    if (v6) {
        auto& a6 = reinterpret_cast<sockaddr_in6&>(a);
        a6.sin6_family = AF_INET6;
        inet_pton(AF_INET6, address.c_str(), &a6.sin6_addr);
        len = sizeof a6;
    } else {
        auto& a4 = reinterpret_cast<sockaddr_in&>(a);
        a4.sin_family = AF_INET;
        inet_pton(AF_INET, address.c_str(), &a4.sin_addr);
        len = sizeof a4;
    }
    if (bind(listenFd_, reinterpret_cast<sockaddr*>(&a), len) == 0 && listen(listenFd_, 8) == 0 &&
        getsockname(listenFd_, reinterpret_cast<sockaddr*>(&a), &len) == 0)
        port_ = ntohs(v6 ? reinterpret_cast<sockaddr_in6&>(a).sin6_port
                         : reinterpret_cast<sockaddr_in&>(a).sin_port);
    // Started last, since Run uses the listening socket, the mutex and the list.
    thread_ = std::thread(&ScriptedServer::Run, this, std::move(script), connections);
}

ScriptedServer::~ScriptedServer() {
    // Run may still be using the listening socket, so the thread has to end before the socket is
    // closed.
    Join();
    if (listenFd_ >= 0)
        ::close(listenFd_);
}

void ScriptedServer::Run(Script script, int connections) {
    for (int i = 0; i < connections; ++i) {
        pollfd p{listenFd_, POLLIN, 0};
        // If no client connects, the run ends after 15 s instead of blocking Join for good.
        if (::poll(&p, 1, 15000) <= 0)
            return;
        int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0)
            return;
        ScriptedConnection conn(fd);
        script(conn);
        std::lock_guard lock(mutex_);
        for (const std::string& l : conn.Lines())
            received_.push_back(l);
    }
}

// May be called again: the thread is joined once, and later calls, the destructor's among them,
// just return the list.
std::vector<std::string> ScriptedServer::Join() {
    if (thread_.joinable())
        thread_.join();
    std::lock_guard lock(mutex_);
    return received_;
}

}  // namespace mailnet::testing
