/*
 * Serves protocol reads from the slot's receive buffer and sends text and lines on a socket.
 * Readers consume bytes between readPos and endPos and call Fill only when none are left, since
 * Fill discards the buffer before receiving. ReplyScope and BodyScope set replyOpen and
 * replyDeadline in the slot, and Fill turns these into the wait for each receive. Bytes beyond the
 * current line stay buffered for whichever reader comes next.
 */
#include "mailnet/line_io.h"

#include <algorithm>
#include <chrono>
#include <cstring>

namespace mailnet {
namespace {

using Clock = std::chrono::steady_clock;

Clock::time_point DeadlineFromNow() {
    return Clock::now() + std::chrono::milliseconds(TimeoutMs());
}

// Refills the empty receive buffer from the control connection, within the
// deadline of the reply being read.
Cause Fill(SockControl& s) {
    s.ResetReceive();
    int wait = -1;
    bool untilDeadline = false;  // the wait ends at the reply's deadline
    if (s.replyDeadline) {
        // The cast drops fractions of a millisecond, so 1500.7 ms left gives 1500; the + 1 below
        // makes the wait 1501, which does not end ahead of the deadline.
        auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(*s.replyDeadline - Clock::now());
        if (left.count() <= 0)
            return Cause::kReplyDeadline;
        untilDeadline = left.count() < TimeoutMs();
        wait = static_cast<int>(std::min<long long>(left.count() + 1, TimeoutMs()));
    }
    StreamSocket::Received r = s.control.Receive(s.received.data(), s.received.size(), wait);
    s.endPos = r.count;
    // A receive cut short by the deadline reports kReplyDeadline; one that ran the full time-out
    // stays kTimedOut, meaning a silent server.
    if (r.cause == Cause::kTimedOut && untilDeadline)
        return Cause::kReplyDeadline;
    // The first bytes of an open reply start its clock; later refills find the deadline set and do
    // not extend it.
    if (r.cause == Cause::kNone && s.replyOpen && !s.replyDeadline)
        s.replyDeadline = DeadlineFromNow();
    return r.cause;
}

// The next byte, refilling the buffer when it is used up.
Cause Take(SockControl& s, char& c) {
    if (s.readPos >= s.endPos) {
        Cause why = Fill(s);
        if (why != Cause::kNone)
            return why;
    }
    c = s.received[s.readPos++];
    return Cause::kNone;
}

}  // namespace

ReplyScope::ReplyScope(SockControl& s) : s_(s), owner_(!s.replyOpen) {
    if (!owner_)
        return;
    s_.replyOpen = true;
    s_.replyDeadline.reset();
    // Bytes already buffered may satisfy the reply without a Fill, so the clock has to start here.
    if (s_.readPos < s_.endPos)
        s_.replyDeadline = DeadlineFromNow();
}

ReplyScope::~ReplyScope() {
    if (!owner_)
        return;
    s_.replyOpen = false;
    s_.replyDeadline.reset();
}

// Unlike a reply, the body's clock runs from construction, before any byte arrives; the enclosing
// scope's state is saved for the destructor to put back.
BodyScope::BodyScope(SockControl& s)
    : s_(s), start_(Clock::now()), wasOpen_(s.replyOpen), outer_(s.replyDeadline) {
    s_.replyOpen = true;
    Received(0);
}

BodyScope::~BodyScope() {
    s_.replyOpen = wasOpen_;
    s_.replyDeadline = outer_;
}

void BodyScope::Received(size_t bytes) {
    bytes_ += bytes;
    const int64_t timeout = TimeoutMs();
    // With a time-out of 60000 ms and 40960 bytes, credit is 2 and rest 30000, so the deadline
    // lies 210000 ms after the start. The cap on credit keeps the product within 64 bits.
    const int64_t credit =
        static_cast<int64_t>(std::min<uint64_t>(bytes_ / kBodyBytesPerTimeout, uint64_t{1} << 20));
    const int64_t rest = timeout * static_cast<int64_t>(bytes_ % kBodyBytesPerTimeout) /
                         static_cast<int64_t>(kBodyBytesPerTimeout);
    s_.replyDeadline = start_ + std::chrono::milliseconds(timeout * (1 + credit) + rest);
}

int RecvChar(SockControl& s, char& c) {
    switch (Take(s, c)) {
        case Cause::kNone:
            return 1;
        case Cause::kConnectionClosed:
            return 0;
        default:
            return -1;
    }
}

Cause RecvLine(SockControl& s, std::string& line, size_t n, bool* ended) {
    line.clear();
    if (ended)
        *ended = false;
    // Dropped CRs count towards n too, so a piece can be shorter than n without its line having
    // ended; only `ended` tells.
    for (size_t taken = 0; taken < n; ++taken) {
        char c;
        if (Cause why = Take(s, c); why != Cause::kNone)
            return why;
        if (c == '\r')
            continue;
        if (c == '\n') {
            if (ended)
                *ended = true;
            return Cause::kNone;
        }
        line.push_back(c);
    }
    return Cause::kNone;
}

Cause RecvRawLine(SockControl& s, std::string& unit, size_t n) {
    unit.clear();
    while (unit.size() < n) {
        if (s.readPos >= s.endPos)
            if (Cause why = Fill(s); why != Cause::kNone)
                return why;
        // Take up to the LF (or the limit) from the buffer in one step.
        const char* p = s.received.data() + s.readPos;
        size_t avail = s.endPos - s.readPos;
        size_t want = n - unit.size();
        size_t span = avail < want ? avail : want;
        const void* lf = std::memchr(p, '\n', span);
        // The + 1 takes the LF along; without an LF the whole span is taken, and the loop refills
        // until the LF or n bytes.
        size_t take = lf ? static_cast<size_t>(static_cast<const char*>(lf) - p) + 1 : span;
        unit.append(p, take);
        s.readPos += take;
        if (lf)
            break;
    }
    return Cause::kNone;
}

Cause RecvReplyLine(SockControl& s, std::string& line) {
    ReplyScope reply(s);
    bool ended = false;
    if (Cause why = RecvLine(s, line, 256, &ended); why != Cause::kNone)
        return why;
    if (line.size() > 255)
        line.resize(255);
    std::string rest;
    // Reads on in pieces until the LF; a tail left in the buffer would be taken for the next
    // reply.
    while (!ended)
        if (Cause why = RecvLine(s, rest, 256, &ended); why != Cause::kNone)
            return why;
    return Cause::kNone;
}

Cause RecvSome(SockControl& s, std::string& out, size_t n) {
    out.clear();
    if (n == 0)
        return Cause::kNone;
    if (s.readPos >= s.endPos)
        if (Cause why = Fill(s); why != Cause::kNone)
            return why;
    size_t take = std::min(n, s.endPos - s.readPos);
    out.assign(s.received.data() + s.readPos, take);
    s.readPos += take;
    return Cause::kNone;
}

// Neither checks nor starts the reply deadline; bytes that arrive stay buffered, and a ReplyScope
// opened afterwards starts its clock at once.
Cause WaitForInput(SockControl& s, int waitMs) {
    if (s.readPos < s.endPos)
        return Cause::kNone;
    s.ResetReceive();
    StreamSocket::Received r = s.control.Receive(s.received.data(), s.received.size(), waitMs);
    s.endPos = r.count;
    return r.cause;
}

void Drain(SockControl& s) {
    bool open = s.replyOpen;
    auto deadline = s.replyDeadline;
    s.replyOpen = true;
    // A deadline fixed beforehand bounds the whole loop, so a peer that keeps sending cannot
    // prolong it; each Fill drops what the previous one received.
    s.replyDeadline = DeadlineFromNow();
    while (Fill(s) == Cause::kNone) {
    }
    s.ResetReceive();
    s.replyOpen = open;
    s.replyDeadline = deadline;
}

Cause SendText(StreamSocket& socket, std::string_view text) {
    return socket.Send(text);
}

Cause SendLine(StreamSocket& socket, std::string_view text) {
    std::string line;
    line.reserve(text.size() + 2);
    line.append(text);
    line.append("\r\n");
    return socket.Send(line);
}

}  // namespace mailnet
