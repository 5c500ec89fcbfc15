// Reading and writing protocol lines on a slot's control connection.
//
// Received bytes are buffered per slot (kReceiveBufferSize at a time); every
// receive gives up after the slot time-out. A failed read tells why:
// kConnectionClosed, kConnectionLost or kTimedOut.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "mailnet/cause.h"
#include "mailnet/slot_table.h"
#include "mailnet/stream_socket.h"

namespace mailnet {

// No reply of any of the protocols runs to more lines than this.
inline constexpr int kMaxReplyLines = 1000;

// The scope of one server reply: once its first byte has arrived (or at
// once, when bytes are already waiting), the whole reply must be read within
// the time-out, and a read after that fails with kReplyDeadline. A scope
// inside another one adds nothing. A silent server still costs one time-out
// per receive.
class ReplyScope {
  public:
    explicit ReplyScope(SockControl& s);
    ~ReplyScope();
    ReplyScope(const ReplyScope&) = delete;
    ReplyScope& operator=(const ReplyScope&) = delete;

  private:
    SockControl& s_;
    bool owner_;
};

// The scope of a message read in one piece (a POP3 "RETR" answer): it must
// end within the time-out from the scope's start plus one more time-out for
// every kBodyBytesPerTimeout bytes received (Received() counts them), so a
// server that trickles bytes ends the read with kReplyDeadline while an
// honest slow download of a large message does not.
inline constexpr size_t kBodyBytesPerTimeout = 16 * 1024;

class BodyScope {
  public:
    explicit BodyScope(SockControl& s);
    ~BodyScope();
    BodyScope(const BodyScope&) = delete;
    BodyScope& operator=(const BodyScope&) = delete;

    void Received(size_t bytes);

  private:
    SockControl& s_;
    std::chrono::steady_clock::time_point start_;
    uint64_t bytes_ = 0;
    bool wasOpen_;
    std::optional<std::chrono::steady_clock::time_point> outer_;
};

// 1 and the next byte in `c`; 0 when the peer has closed; -1 on an error or
// time-out.
int RecvChar(SockControl& s, char& c);

// A line of at most n bytes taken from the connection (every byte counts, CR
// included): CR bytes are dropped, the LF ends the line and is not stored. A
// longer line comes in pieces; `ended` tells whether this piece ended the
// line. A close before the LF fails the read.
Cause RecvLine(SockControl& s, std::string& line, size_t n, bool* ended = nullptr);

// At most n bytes up to and including the LF, CR and LF kept.
Cause RecvRawLine(SockControl& s, std::string& unit, size_t n);

// A whole line of any length (CR dropped, LF not stored), of which the first
// 255 bytes are kept in `line`; the rest of the line is read and dropped, so
// the next read starts at the next line.
Cause RecvReplyLine(SockControl& s, std::string& line);

// Up to n bytes (at least one), those already received first; waits for
// more only when none are waiting, within the reply's deadline.
Cause RecvSome(SockControl& s, std::string& out, size_t n);

// Waits at most `waitMs` for bytes when none are waiting; they stay waiting
// for the next read. kNone, kTimedOut, or why the connection ended.
Cause WaitForInput(SockControl& s, int waitMs);

// Reads and drops bytes until the peer closes, an error or a time-out, for
// one time-out at most.
void Drain(SockControl& s);

// Sends the whole text: kNone, or kSendFailed on an error or time-out.
Cause SendText(StreamSocket& socket, std::string_view text);
// The text followed by CR LF, in one send. Lines of any length go out whole.
Cause SendLine(StreamSocket& socket, std::string_view text);

}  // namespace mailnet
