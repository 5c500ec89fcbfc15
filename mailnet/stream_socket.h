// One TCP connection's socket, owned: the only place where MAILNET's bytes
// go out to and come in from the network. The line reader, the reply reader
// and the protocols reach the wire through Receive() and Send() alone, so a
// layer such as TLS can sit in here without their knowing.
#pragma once

#include <netinet/in.h>

#include <cstddef>
#include <string_view>

#include "mailnet/cause.h"

namespace mailnet {

class StreamSocket {
  public:
    StreamSocket() = default;
    // Takes over an open descriptor (or -1 for none).
    explicit StreamSocket(int fd) noexcept : fd_(fd) {}
    ~StreamSocket() { Close(); }
    StreamSocket(StreamSocket&& other) noexcept : fd_(other.Release()) {}
    StreamSocket& operator=(StreamSocket&& other) noexcept;
    StreamSocket(const StreamSocket&) = delete;
    StreamSocket& operator=(const StreamSocket&) = delete;

    // A new unconnected stream socket of the Internet family, closed on
    // exec; not Valid() when none can be had.
    static StreamSocket Open();

    bool Valid() const { return fd_ >= 0; }
    // The descriptor, for address queries, bind, listen and waits. It stays
    // owned by this object.
    int Fd() const { return fd_; }
    void Close();

    // Connects within the time-out: kNone or kConnectFailed.
    Cause Connect(const sockaddr_in& address, int timeoutMs);
    // Gives sends and receives the time-out, and sends small writes at once
    // (every line is followed by a wait for the answer).
    void ApplyOptions(int timeoutMs);

    struct Received {
        size_t count;  // bytes received; 0 on a failure
        Cause cause;   // kNone, kConnectionClosed, kConnectionLost or kTimedOut
    };
    // At most `size` bytes, as many as have arrived (waiting for the first).
    Received Receive(char* buffer, size_t size);
    // All of the bytes: kNone, or kSendFailed on an error or time-out.
    Cause Send(std::string_view bytes);

  private:
    int Release() noexcept {
        int fd = fd_;
        fd_ = -1;
        return fd;
    }

    int fd_ = -1;
};

}  // namespace mailnet
