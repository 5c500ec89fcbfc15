/*
 * Takes one server response off the connection as text plus a list of literals, interpreting no
 * more than it needs to find where the response ends. ReadImapResponse waits for the first byte;
 * ResponseReader then reads a line and the literal it announces, in turn, until a line announces
 * none. Reads are bounded by size limits and by a deadline worked out anew from the bytes received
 * so far. Message bodies go to the sink in chunks and leave an empty entry among the literals, so
 * that indexes still follow the order in the text.
 */
#include "mailnet/imap_reader.h"

#include <algorithm>

#include "mailnet/line_io.h"

namespace mailnet {
namespace {

using Clock = std::chrono::steady_clock;

// The deadline of `bytes` received since `start`: one time-out, and one
// more per kBodyBytesPerTimeout bytes.
Clock::time_point Credit(Clock::time_point start, uint64_t bytes) {
    const int64_t timeout = TimeoutMs();
    // The cap keeps the multiplication below from overflowing on a huge byte count.
    const int64_t whole =
        static_cast<int64_t>(std::min<uint64_t>(bytes / kBodyBytesPerTimeout, uint64_t{1} << 20));
    // Part steps count in proportion. With 2.5 steps' worth of bytes, whole is 2 and rest is half
    // a time-out, so the deadline lies 3.5 time-outs after the start.
    const int64_t rest = timeout * static_cast<int64_t>(bytes % kBodyBytesPerTimeout) /
                         static_cast<int64_t>(kBodyBytesPerTimeout);
    return start + std::chrono::milliseconds(timeout * (1 + whole) + rest);
}

// The literal a line announces at its end: "{n}" or "{n+}".
struct Announced {
    bool present = false;
    bool tooLarge = false;  // more digits than any size this side keeps
    uint64_t size = 0;
    size_t open = 0;  // where the "{" stands
};

// Only the end of the line counts. For "BODY[] {12}" open is 7 and size is 12; "{}" and "{1a}"
// announce nothing, so such a line ends the response.
Announced LiteralAt(std::string_view line) {
    Announced a;
    if (line.empty() || line.back() != '}')
        return a;
    size_t open = line.rfind('{');
    if (open == std::string_view::npos)
        return a;
    std::string_view digits = line.substr(open + 1, line.size() - open - 2);
    if (!digits.empty() && digits.back() == '+')
        digits.remove_suffix(1);
    if (digits.empty() ||
        !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return a;
    a.present = true;
    a.open = open;
    // Eighteen digits fit in 64 bits, so the sum below cannot wrap. A longer number still counts
    // as present, so that the caller refuses it instead of ending the response here.
    if (digits.size() > 18) {
        a.tooLarge = true;
        return a;
    }
    for (char c : digits)
        a.size = a.size * 10 + static_cast<uint64_t>(c - '0');
    return a;
}

bool StartsFetch(std::string_view text) {
    // "* <number> FETCH "
    if (!text.starts_with("* "))
        return false;
    size_t i = 2;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9')
        ++i;
    if (i == 2 || i + 6 > text.size())
        return false;
    return ImapEqualNoCase(text.substr(i, 7), " FETCH ");
}

// Whether the literal at the end of `line` (whose "{" stands at `open`) is
// a whole message: "BODY[] {n}", "BODY[]<0> {n}", "BINARY[] {n}", "RFC822 {n}".
bool IsBodyLiteral(std::string_view line, size_t open) {
    // Cuts out the last item name before the brace and drops a partial suffix: "(UID 7 BODY[]<0>
    // {12}" gives "BODY[]<0>", then "BODY[]". "BODY[HEADER]" does not match and stays a small
    // literal.
    std::string_view before = line.substr(0, open);
    while (!before.empty() && before.back() == ' ')
        before.remove_suffix(1);
    size_t sp = before.find_last_of(" (");
    std::string_view item = before.substr(sp == std::string_view::npos ? 0 : sp + 1);
    if (ImapEqualNoCase(item, "RFC822"))
        return true;
    size_t lt = item.find('<');
    if (lt != std::string_view::npos)
        item = item.substr(0, lt);
    return ImapEqualNoCase(item, "BODY[]") || ImapEqualNoCase(item, "BINARY[]");
}

class ResponseReader {
  public:
    ResponseReader(SockControl& s, ImapRawResponse& out, ImapBodySink* sink, ImapDeadline& command)
        : s_(s), out_(out), sink_(sink), command_(command) {}

    ImapReadResult Run() {
        start_ = Clock::now();
        for (;;) {
            std::string line;
            if (Cause why = Line(line); why != Cause::kNone)
                return {why, sinkFailed_};
            Announced lit = LiteralAt(line);
            // Taken before the append, because lit.open counts from the start of this line, not of
            // the whole text.
            const size_t lineStart = out_.text.size();
            if (out_.text.size() + line.size() > kImapMaxResponseText)
                return {Cause::kReplyTooLong, sinkFailed_};
            out_.text.append(line);
            if (!lit.present)
                return {Cause::kNone, sinkFailed_};
            if (out_.literals.size() >= kImapMaxLiterals)
                return {Cause::kReplyTooLong, sinkFailed_};
            // The FETCH test needs the whole text, since the body item may stand on a line that
            // follows an earlier literal.
            const bool body =
                sink_ && StartsFetch(out_.text) &&
                IsBodyLiteral(std::string_view(out_.text).substr(lineStart), lit.open);
            if (Cause why = Literal(lit, body); why != Cause::kNone)
                return {why, sinkFailed_};
            // Marks the literal's place: the parser requires this break right after the closing
            // brace.
            out_.text.push_back('\n');
        }
    }

  private:
    // Sets the deadline of the next read: the response's own (from its
    // first byte), and the command's.
    void Arm() {
        // Done before each read, because the bytes received since the last one have moved the
        // deadlines. The earlier of the two wins.
        s_.replyOpen = true;
        std::optional<Clock::time_point> at = command_.At();
        Clock::time_point own = Credit(start_, out_.bytes);
        s_.replyDeadline = at ? std::min(*at, own) : own;
    }

    void Count(size_t n) {
        out_.bytes += n;
        command_.Received(n);
    }

    // One line without its CR LF; longer than the text limit: kReplyTooLong.
    Cause Line(std::string& line) {
        // The min keeps the subtraction from wrapping when the break added after a literal took
        // the text one byte past the limit. The 2 is room for CR LF.
        const size_t room = kImapMaxResponseText - std::min(kImapMaxResponseText, out_.text.size());
        Arm();
        if (Cause why = RecvRawLine(s_, line, room + 2); why != Cause::kNone)
            return why;
        Count(line.size());
        if (line.empty() || line.back() != '\n')
            return Cause::kReplyTooLong;
        line.pop_back();
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        return Cause::kNone;
    }

    Cause Literal(const Announced& lit, bool body) {
        const uint64_t limit = body ? kImapMaxMessage : kImapMaxSmallLiteral;
        if (lit.tooLarge || lit.size > limit)
            return Cause::kLiteralTooLarge;
        // The sink is asked only once the size has passed the general limit; its refusal leaves
        // the literal unread on the connection.
        if (body && !sink_->Begin(lit.size))
            return Cause::kLiteralTooLarge;
        std::string kept;
        if (!body)
            kept.reserve(static_cast<size_t>(lit.size));
        uint64_t left = lit.size;
        std::string chunk;
        while (left > 0) {
            Arm();
            const size_t want = static_cast<size_t>(std::min<uint64_t>(left, kReceiveBufferSize));
            if (Cause why = RecvSome(s_, chunk, want); why != Cause::kNone)
                return why;
            Count(chunk.size());
            left -= chunk.size();
            // After a refused write the loop reads on without calling Write again, also for later
            // bodies of the same response.
            if (!body)
                kept.append(chunk);
            else if (!sinkFailed_ && !sink_->Write(chunk))
                sinkFailed_ = true;
        }
        // Must come before the push, while the size of the list still equals the index this entry
        // will get.
        if (body)
            out_.streamed.push_back(out_.literals.size());
        out_.literals.push_back(std::move(kept));
        return Cause::kNone;
    }

    SockControl& s_;
    ImapRawResponse& out_;
    ImapBodySink* sink_;
    ImapDeadline& command_;
    Clock::time_point start_;
    bool sinkFailed_ = false;
};

}  // namespace

ImapDeadline ImapDeadline::FromNow() {
    ImapDeadline d;
    d.start_ = Clock::now();
    return d;
}

void ImapDeadline::Received(size_t bytes) {
    bytes_ += bytes;
}

std::optional<Clock::time_point> ImapDeadline::At() const {
    if (!start_)
        return std::nullopt;
    return Credit(*start_, bytes_);
}

ImapReadResult ReadImapResponse(SockControl& s, ImapRawResponse& out, ImapBodySink* sink,
                                ImapDeadline& command, std::optional<int> waitMs) {
    out = ImapRawResponse{};
    // The first byte: within the command's deadline, or the wait asked for.
    if (s.readPos >= s.endPos) {
        int wait = TimeoutMs();
        if (waitMs)
            wait = *waitMs;
        if (std::optional<Clock::time_point> at = command.At()) {
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(*at - Clock::now());
            if (left.count() <= 0)
                return {Cause::kReplyDeadline, false};
            // Notes which limit is shorter, so that a time-out is reported as the right cause. The
            // cast drops fractions, hence the added millisecond: 2.7 ms left becomes 2, then a
            // wait of 3.
            const bool byDeadline = left.count() < wait;
            if (byDeadline)
                wait = static_cast<int>(left.count()) + 1;
            if (Cause why = WaitForInput(s, wait); why != Cause::kNone)
                return {why == Cause::kTimedOut && byDeadline ? Cause::kReplyDeadline : why, false};
        } else if (Cause why = WaitForInput(s, wait); why != Cause::kNone) {
            return {why, false};
        }
    }
    // The reader overwrites both fields, so they are put back on success and failure alike; a
    // later read must not inherit this response's deadline.
    const bool wasOpen = s.replyOpen;
    const auto wasDeadline = s.replyDeadline;
    ImapReadResult r = ResponseReader(s, out, sink, command).Run();
    s.replyOpen = wasOpen;
    s.replyDeadline = wasDeadline;
    return r;
}

}  // namespace mailnet
