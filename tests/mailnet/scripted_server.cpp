#include "scripted_server.h"

#include <arpa/inet.h>
#include <errno.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>

namespace mailnet::testing {

ScriptedConnection::~ScriptedConnection() {
    Close();
}

void ScriptedConnection::Send(const std::string& bytes) {
    if (fd_ < 0)
        return;
    size_t off = 0;
    while (off < bytes.size()) {
        ssize_t w = ::send(fd_, bytes.data() + off, bytes.size() - off, MSG_NOSIGNAL);
        if (w < 0 && errno == EINTR)
            continue;
        if (w <= 0)
            return;
        off += static_cast<size_t>(w);
    }
}

void ScriptedConnection::Reset() {
    if (fd_ < 0)
        return;
    linger hard{1, 0};
    ::setsockopt(fd_, SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
    Close();
}

std::optional<std::string> ScriptedConnection::ReadLine(int timeoutMs) {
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
        if (::poll(&p, 1, static_cast<int>(left)) <= 0)
            return std::nullopt;
        char buf[4096];
        ssize_t r = ::recv(fd_, buf, sizeof buf, 0);
        if (r <= 0)
            return std::nullopt;
        pending_.append(buf, static_cast<size_t>(r));
    }
}

void ScriptedConnection::WaitForClose(int timeoutMs) {
    while (ReadLine(timeoutMs)) {
    }
}

void ScriptedConnection::Close() {
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
}

ScriptedServer::ScriptedServer(Script script, int connections, const std::string& address) {
    listenFd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    int one = 1;
    setsockopt(listenFd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    inet_pton(AF_INET, address.c_str(), &a.sin_addr);
    socklen_t len = sizeof a;
    if (bind(listenFd_, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
        listen(listenFd_, 8) == 0 &&
        getsockname(listenFd_, reinterpret_cast<sockaddr*>(&a), &len) == 0)
        port_ = ntohs(a.sin_port);
    thread_ = std::thread(&ScriptedServer::Run, this, std::move(script), connections);
}

ScriptedServer::~ScriptedServer() {
    Join();
    if (listenFd_ >= 0)
        ::close(listenFd_);
}

void ScriptedServer::Run(Script script, int connections) {
    for (int i = 0; i < connections; ++i) {
        pollfd p{listenFd_, POLLIN, 0};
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

std::vector<std::string> ScriptedServer::Join() {
    if (thread_.joinable())
        thread_.join();
    std::lock_guard lock(mutex_);
    return received_;
}

}  // namespace mailnet::testing
