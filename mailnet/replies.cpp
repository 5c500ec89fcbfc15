#include "mailnet/replies.h"

#include <algorithm>
#include <climits>
#include <string>

#include "mailnet/line_io.h"

namespace mailnet {
namespace {

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

}  // namespace

Reply ExpectReplyOf(SockControl& s, std::initializer_list<int> codes,
                    std::vector<std::string>* text) {
    ReplyScope scope(s);
    int reply = -1;  // the code of the reply's first line
    bool wanted = true;
    bool sameCode = true;
    std::string line;
    if (text)
        text->clear();
    for (int lines = 0;; ++lines) {
        if (lines >= kMaxReplyLines)
            return {Cause::kReplyTooLong, -1};
        if (Cause why = RecvReplyLine(s, line); why != Cause::kNone)
            return {why, -1};
        if (line.empty() || !IsDigit(line[0]))
            continue;
        // The number at the start of the line, as a decimal conversion reads it.
        long value = 0;
        size_t i = 0;
        for (; i < line.size() && IsDigit(line[i]); ++i)
            if (value < INT_MAX)
                value = value * 10 + (line[i] - '0');
        if (reply < 0) {
            reply = static_cast<int>(value);
            wanted = std::find(codes.begin(), codes.end(), reply) != codes.end();
        } else if (value != reply) {
            sameCode = false;
        }
        if (text)
            text->push_back(i < line.size() ? line.substr(i + 1) : std::string());
        if (i == line.size() || line[i] == ' ') {
            if (!sameCode)
                return {Cause::kBadReply, -1};
            return wanted ? Reply{Cause::kNone, reply} : Reply{Cause::kServerRefused, -1};
        }
        // Only a proper continuation line of an unwanted reply is followed to
        // its end; anything else fails at once.
        if ((!wanted || !sameCode) && line[i] != '-')
            return {Cause::kBadReply, -1};
    }
}

Cause ExpectReply(SockControl& s, int code) {
    return ExpectReplyOf(s, {code}).cause;
}

Cause ExpectOk(SockControl& s) {
    ReplyScope scope(s);
    std::string line;
    if (Cause why = RecvReplyLine(s, line); why != Cause::kNone)
        return why;
    return !line.empty() && line[0] == '+' ? Cause::kNone : Cause::kServerRefused;
}

}  // namespace mailnet
