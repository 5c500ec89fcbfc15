/*
 * Owns one TCP descriptor and carries bytes over it, either directly with recv and send or through
 * a TlsChannel once StartTls has succeeded. The expected order is Open, Connect, ApplyOptions,
 * then optionally StartTls, with Receive and Send afterwards. Both transfer calls test tls_ first,
 * so callers see the same Cause values in either mode. The TlsChannel only borrows the descriptor;
 * closing it stays the job of this class.
 */
#include "mailnet/stream_socket.h"

#include <errno.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

namespace mailnet {
namespace {

// >0 when the descriptor is readable within `waitMs`, 0 on a time-out.
int PollIn(int fd, int waitMs) {
    pollfd p{fd, POLLIN, 0};
    int n;
    do {
        n = ::poll(&p, 1, waitMs);
    } while (n < 0 && errno == EINTR);
    return n;
}

}  // namespace

StreamSocket& StreamSocket::operator=(StreamSocket&& other) noexcept {
    if (this != &other) {
        // The old connection is closed before its members are overwritten, or its descriptor would
        // leak. The self-move test above keeps this from closing the socket being moved.
        Close();
        timeoutMs_ = other.timeoutMs_;
        tls_ = std::move(other.tls_);
        fd_ = other.Release();
    }
    return *this;
}

StreamSocket StreamSocket::Open(int family) {
    return StreamSocket(::socket(family, SOCK_STREAM | SOCK_CLOEXEC, 0));
}

void StreamSocket::Close() {
    // TLS ends first because its closure alert still needs the open descriptor. Release() then
    // leaves -1 behind, so a second Close() does nothing.
    if (tls_) {
        tls_->Shutdown();
        tls_.reset();
    }
    if (fd_ >= 0)
        ::close(Release());
}

Cause StreamSocket::Connect(const sockaddr* address, socklen_t length, int timeoutMs) {
    // Non-blocking mode lets poll() bound the connect. The saved flags are put back on success, so
    // clear-text calls block again under the socket time-outs.
    int flags = fcntl(fd_, F_GETFL, 0);
    if (flags < 0 || fcntl(fd_, F_SETFL, flags | O_NONBLOCK) < 0)
        return Cause::kConnectFailed;
    int rc = ::connect(fd_, address, length);
    if (rc != 0) {
        if (errno != EINPROGRESS)
            return Cause::kConnectFailed;
        pollfd p{fd_, POLLOUT, 0};
        int n;
        do {
            n = ::poll(&p, 1, timeoutMs);
        } while (n < 0 && errno == EINTR);
        if (n <= 0)
            return Cause::kConnectFailed;
        // Writable only means that the attempt has finished. SO_ERROR tells whether it succeeded.
        int err = 0;
        socklen_t len = sizeof err;
        if (getsockopt(fd_, SOL_SOCKET, SO_ERROR, &err, &len) != 0 || err != 0)
            return Cause::kConnectFailed;
    }
    return fcntl(fd_, F_SETFL, flags) == 0 ? Cause::kNone : Cause::kConnectFailed;
}

void StreamSocket::ApplyOptions(int timeoutMs) {
    int ms = timeoutMs;
    timeoutMs_ = timeoutMs;
    // Splits milliseconds into seconds and microseconds: 1500 becomes 1 s and 500000 us.
    timeval tv{ms / 1000, (ms % 1000) * 1000};
    setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    setsockopt(fd_, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
    int one = 1;
    setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
}

StreamSocket::Received StreamSocket::Receive(char* buffer, size_t size, int waitMs) {
    if (fd_ < 0)
        return {0, Cause::kConnectionLost};
    int wait = waitMs < 0 ? timeoutMs_ : waitMs;
    if (tls_) {
        TlsChannel::Received r = tls_->Read(buffer, size, wait);
        return {r.count, r.cause};
    }
    // A shorter wait than the socket's own time-out is kept by poll().
    if (waitMs >= 0 && waitMs < timeoutMs_) {
        int n = PollIn(fd_, wait);
        if (n == 0)
            return {0, Cause::kTimedOut};
        if (n < 0)
            return {0, Cause::kConnectionLost};
    }
    ssize_t r;
    do {
        r = ::recv(fd_, buffer, size, 0);
    } while (r < 0 && errno == EINTR);
    if (r > 0)
        return {static_cast<size_t>(r), Cause::kNone};
    if (r == 0)
        return {0, Cause::kConnectionClosed};
    // The receive time-out shows as EAGAIN.
    bool silent = errno == EAGAIN || errno == EWOULDBLOCK;
    return {0, silent ? Cause::kTimedOut : Cause::kConnectionLost};
}

Cause StreamSocket::Send(std::string_view bytes) {
    if (fd_ < 0)
        return Cause::kSendFailed;
    if (tls_)
        return tls_->Write(bytes, timeoutMs_);
    const char* p = bytes.data();
    size_t left = bytes.size();
    while (left > 0) {
        // MSG_NOSIGNAL turns a vanished peer into an error return instead of SIGPIPE. A send may
        // take only part: if 4 of 10 bytes go, p moves by 4 and 6 are left.
        ssize_t w = ::send(fd_, p, left, MSG_NOSIGNAL);
        if (w < 0) {
            if (errno == EINTR)
                continue;
            return Cause::kSendFailed;
        }
        p += w;
        left -= static_cast<size_t>(w);
    }
    return Cause::kNone;
}

Cause StreamSocket::StartTls(const std::string& host) {
    if (fd_ < 0 || tls_)
        return Cause::kTlsHandshake;
    Cause why = Cause::kNone;
    // A failed handshake leaves tls_ null but the descriptor open, so the caller still has to
    // close the connection.
    tls_ = TlsChannel::Handshake(fd_, host, timeoutMs_, why);
    return tls_ ? Cause::kNone : why;
}

}  // namespace mailnet
