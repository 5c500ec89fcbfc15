#include "mailnet/line_io.h"

#include <errno.h>
#include <sys/socket.h>

#include <cstring>

namespace mailnet {
namespace {

// Refills the empty receive buffer. The count, 0 when the peer closed, -1 on
// an error (a receive time-out shows as EAGAIN).
int Fill(SockControl& s) {
    s.ResetReceive();
    if (s.controlSocket < 0)
        return -1;
    ssize_t r;
    do {
        r = ::recv(s.controlSocket, s.received.data(), s.received.size(), 0);
    } while (r < 0 && errno == EINTR);
    if (r > 0)
        s.endPos = static_cast<size_t>(r);
    return r > 0 ? static_cast<int>(r) : (r == 0 ? 0 : -1);
}

}  // namespace

int RecvChar(SockControl& s, char& c) {
    if (s.readPos >= s.endPos) {
        int r = Fill(s);
        if (r <= 0)
            return r;
    }
    c = s.received[s.readPos++];
    return 1;
}

int RecvLine(SockControl& s, std::string& line, size_t n, bool* ended) {
    line.clear();
    if (ended)
        *ended = false;
    for (size_t taken = 0; taken < n; ++taken) {
        char c;
        if (RecvChar(s, c) <= 0)
            return -1;
        if (c == '\r')
            continue;
        if (c == '\n') {
            if (ended)
                *ended = true;
            return 0;
        }
        line.push_back(c);
    }
    return 0;
}

int RecvRawLine(SockControl& s, std::string& unit, size_t n) {
    unit.clear();
    while (unit.size() < n) {
        if (s.readPos >= s.endPos && Fill(s) <= 0)
            return -1;
        // Take up to the LF (or the limit) from the buffer in one step.
        const char* p = s.received.data() + s.readPos;
        size_t avail = s.endPos - s.readPos;
        size_t want = n - unit.size();
        size_t span = avail < want ? avail : want;
        const void* lf = std::memchr(p, '\n', span);
        size_t take = lf ? static_cast<size_t>(static_cast<const char*>(lf) - p) + 1 : span;
        unit.append(p, take);
        s.readPos += take;
        if (lf)
            break;
    }
    return 0;
}

int RecvReplyLine(SockControl& s, std::string& line) {
    bool ended = false;
    if (RecvLine(s, line, 256, &ended) != 0)
        return -1;
    if (line.size() > 255)
        line.resize(255);
    std::string rest;
    while (!ended)
        if (RecvLine(s, rest, 256, &ended) != 0)
            return -1;
    return 0;
}

void Drain(SockControl& s) {
    s.ResetReceive();
    while (Fill(s) > 0) {
    }
    s.ResetReceive();
}

int SendText(int socket, std::string_view text) {
    if (socket < 0)
        return -1;
    const char* p = text.data();
    size_t left = text.size();
    while (left > 0) {
        ssize_t w = ::send(socket, p, left, MSG_NOSIGNAL);
        if (w < 0) {
            if (errno == EINTR)
                continue;
            return -1;
        }
        p += w;
        left -= static_cast<size_t>(w);
    }
    return 0;
}

int SendLine(int socket, std::string_view text) {
    std::string line;
    line.reserve(text.size() + 2);
    line.append(text);
    line.append("\r\n");
    return SendText(socket, line);
}

}  // namespace mailnet
