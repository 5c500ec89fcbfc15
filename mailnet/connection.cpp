#include "mailnet/connection.h"

#include <errno.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <string>

#include "mailnet/notice.h"
#include "mailnet/replies.h"
#include "mailnet/texts.h"

namespace mailnet {
namespace {

// The first IPv4 address of the host, by name or dotted address.
bool Resolve(const std::string& host, sockaddr_in& out) {
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* list = nullptr;
    if (host.empty() || getaddrinfo(host.c_str(), nullptr, &hints, &list) != 0 || !list)
        return false;
    out = *reinterpret_cast<const sockaddr_in*>(list->ai_addr);
    freeaddrinfo(list);
    return true;
}

// connect() that gives up after the time-out.
bool ConnectWithin(int sock, const sockaddr_in& addr, int timeoutMs) {
    int flags = fcntl(sock, F_GETFL, 0);
    if (flags < 0 || fcntl(sock, F_SETFL, flags | O_NONBLOCK) < 0)
        return false;
    int rc = ::connect(sock, reinterpret_cast<const sockaddr*>(&addr), sizeof addr);
    if (rc != 0) {
        if (errno != EINPROGRESS)
            return false;
        pollfd p{sock, POLLOUT, 0};
        int n;
        do {
            n = ::poll(&p, 1, timeoutMs);
        } while (n < 0 && errno == EINTR);
        if (n <= 0)
            return false;
        int err = 0;
        socklen_t len = sizeof err;
        if (getsockopt(sock, SOL_SOCKET, SO_ERROR, &err, &len) != 0 || err != 0)
            return false;
    }
    return fcntl(sock, F_SETFL, flags) == 0;
}

}  // namespace

int NewStreamSocket() {
    return ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
}

void ApplySocketOptions(int socket) {
    int ms = TimeoutMs();
    timeval tv{ms / 1000, (ms % 1000) * 1000};
    setsockopt(socket, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    setsockopt(socket, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
    int one = 1;
    setsockopt(socket, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
}

int Connect(SockControl& s, MAVO_HWND owner, std::string_view service) {
    if (!s.inUse)
        return -1;
    BusyCursor cursor;
    // A connection left open by an earlier call is not carried over.
    CloseSockets(s);
    s.ResetReceive();
    auto fail = [&](const std::string& text) {
        cursor.End();
        Warn(owner, text);
        return -1;
    };

    auto svc = FindService(service);
    if (!svc)
        return fail(text::NoPortForProtocol());
    sockaddr_in addr{};
    if (!Resolve(s.host, addr))
        return fail(text::Format(text::ServerNotFound(), {service, s.host}));
    addr.sin_port = htons(svc->port);
    int sock = NewStreamSocket();
    if (sock < 0)
        return fail(text::SocketCreateFailed());
    if (!ConnectWithin(sock, addr, TimeoutMs())) {
        ::close(sock);
        return fail(text::Format(text::ConnectFailed(), {service, s.host}));
    }
    ApplySocketOptions(sock);
    s.controlSocket = sock;
    s.dataSocket = sock;

    int greeting = svc->greeting == Greeting::kPlus ? ExpectOk(s) : ExpectReply(s, 220);
    if (greeting != 0) {
        CloseSockets(s);
        return fail(text::Format(text::ConnectFailed(), {service, s.host}));
    }
    if (service == "ftp") {
        int data = NewStreamSocket();
        if (data < 0) {
            CloseSockets(s);
            return fail(text::SocketCreateFailed());
        }
        s.dataSocket = data;
    }
    return 0;
}

void CloseSockets(SockControl& s) {
    if (s.controlSocket >= 0)
        ::close(s.controlSocket);
    if (s.dataSocket >= 0 && s.dataSocket != s.controlSocket)
        ::close(s.dataSocket);
    s.controlSocket = -1;
    s.dataSocket = -1;
}

}  // namespace mailnet
