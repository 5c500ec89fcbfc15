// Reading IMAP responses from a connection, within bounds: the text of one
// response (outside its literals) is at most kImapMaxResponseText bytes, a
// literal kept in memory at most kImapMaxSmallLiteral, a message body at most
// kImapMaxMessage (the size a mailbox can hold), and a response has at most
// kImapMaxLiterals literals. A literal beyond its limit is refused when it is
// announced, before a byte of it is read or stored (kLiteralTooLarge); the
// connection is then out of step and must be closed.
//
// Time: once its first byte has arrived, a response must end within the
// time-out, plus one more time-out for every kBodyBytesPerTimeout bytes it
// carries (kReplyDeadline); a command's whole answer keeps to the same rule
// counted from the moment it was sent (see ImapDeadline).
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "mailnet/cause.h"
#include "mailnet/imap_response.h"
#include "mailnet/slot_table.h"

namespace mailnet {

inline constexpr size_t kImapMaxResponseText = 1 << 20;
inline constexpr size_t kImapMaxSmallLiteral = 64 * 1024;
inline constexpr uint64_t kImapMaxMessage = uint64_t{1} << 30;
inline constexpr size_t kImapMaxLiterals = 4096;

// Where the bytes of a message body literal ("BODY[] {n}") go.
class ImapBodySink {
  public:
    virtual ~ImapBodySink() = default;
    // A body of `size` bytes follows; false refuses it (as too large).
    virtual bool Begin(uint64_t size) = 0;
    // The next bytes; false when they could not be kept (the rest is still
    // read, so that the connection stays in step).
    virtual bool Write(std::string_view bytes) = 0;
};

// The time a command's answer may take: a time-out from the start, and one
// more for every kBodyBytesPerTimeout bytes received.
class ImapDeadline {
  public:
    // No limit (waiting in IDLE).
    ImapDeadline() = default;
    static ImapDeadline FromNow();
    void Received(size_t bytes);
    std::optional<std::chrono::steady_clock::time_point> At() const;

  private:
    std::optional<std::chrono::steady_clock::time_point> start_;
    uint64_t bytes_ = 0;
};

struct ImapReadResult {
    Cause cause = Cause::kNone;
    bool sinkFailed = false;  // a body went to the sink and the sink refused bytes
};

// Reads one whole response. Body literals go to `sink` when one is given
// (else they count as small literals). `waitMs` (when set) bounds the wait
// for the response's first byte instead of the time-out; a wait that ends
// before any byte arrived gives kTimedOut with nothing consumed.
ImapReadResult ReadImapResponse(SockControl& s, ImapRawResponse& out, ImapBodySink* sink,
                                ImapDeadline& command, std::optional<int> waitMs = std::nullopt);

}  // namespace mailnet
