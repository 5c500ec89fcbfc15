// One TCP connection's socket, owned: the only place where MAILNET's bytes
// go out to and come in from the network. The line reader, the reply reader
// and the protocols reach the wire through Receive() and Send() alone, so a
// layer such as TLS can sit in here without their knowing.
#pragma once

#include <netinet/in.h>
#include <sys/socket.h>

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "mailnet/cause.h"
#include "mailnet/tls_channel.h"

namespace mailnet {

class StreamSocket {
  public:
    StreamSocket() = default;
    // Takes over an open descriptor (or -1 for none).
    explicit StreamSocket(int fd) noexcept : fd_(fd) {}
    ~StreamSocket() { Close(); }
    StreamSocket(StreamSocket&& other) noexcept
        : fd_(other.Release()), tls_(std::move(other.tls_)) {}
    StreamSocket& operator=(StreamSocket&& other) noexcept;
    StreamSocket(const StreamSocket&) = delete;
    StreamSocket& operator=(const StreamSocket&) = delete;

    // A new unconnected stream socket of the address family (IPv4 by
    // default), closed on exec; not Valid() when none can be had.
    static StreamSocket Open(int family = AF_INET);

    bool Valid() const { return fd_ >= 0; }
    // The descriptor, for address queries, bind, listen and waits. It stays
    // owned by this object.
    int Fd() const { return fd_; }
    void Close();

    // Connects within the time-out: kNone or kConnectFailed.
    Cause Connect(const sockaddr* address, socklen_t length, int timeoutMs);
    Cause Connect(const sockaddr_in& address, int timeoutMs) {
        return Connect(reinterpret_cast<const sockaddr*>(&address), sizeof address, timeoutMs);
    }
    // Gives sends and receives the time-out, and sends small writes at once
    // (every line is followed by a wait for the answer).
    void ApplyOptions(int timeoutMs);

    struct Received {
        size_t count;  // bytes received; 0 on a failure
        Cause cause;   // kNone, kConnectionClosed, kConnectionLost or kTimedOut
    };
    // At most `size` bytes, as many as have arrived, waiting for the first
    // at most `waitMs` (below 0: the time-out of ApplyOptions).
    Received Receive(char* buffer, size_t size, int waitMs = -1);
    // All of the bytes: kNone, or kSendFailed on an error or time-out.
    Cause Send(std::string_view bytes);

    // Starts TLS on the connected socket for `host` within the time-out; from
    // then on every byte goes through it. kNone or kTlsHandshake.
    Cause StartTls(const std::string& host);
    // The session once StartTls succeeded, else nullptr.
    const TlsChannel* Tls() const { return tls_.get(); }

  private:
    int Release() noexcept {
        int fd = fd_;
        fd_ = -1;
        return fd;
    }

    int fd_ = -1;
    int timeoutMs_ = 60000;
    std::unique_ptr<TlsChannel> tls_;
};

}  // namespace mailnet
