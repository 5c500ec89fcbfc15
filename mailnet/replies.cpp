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

int ExpectReplyOf(SockControl& s, std::initializer_list<int> codes) {
    int reply = -1;  // the code of the reply's first line
    bool ok = true;
    std::string line;
    for (;;) {
        if (RecvReplyLine(s, line) != 0)
            return -1;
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
            ok = std::find(codes.begin(), codes.end(), reply) != codes.end();
        } else if (value != reply) {
            ok = false;
        }
        if (i == line.size() || line[i] == ' ')
            return ok ? reply : -1;
        // Only a proper continuation line of an unwanted reply is followed to
        // its end; anything else fails at once.
        if (!ok && line[i] != '-')
            return -1;
    }
}

int ExpectReply(SockControl& s, int code) {
    return ExpectReplyOf(s, {code}) >= 0 ? 0 : -1;
}

int ExpectOk(SockControl& s) {
    std::string line;
    if (RecvReplyLine(s, line) != 0)
        return -1;
    return !line.empty() && line[0] == '+' ? 0 : -1;
}

}  // namespace mailnet
