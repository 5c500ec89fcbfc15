#include "mailnet/ftp_client.h"

#include <arpa/inet.h>
#include <errno.h>
#include <netinet/in.h>
#include <poll.h>
#include <string.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <string>
#include <string_view>

#include "mailnet/cause_messages.h"
#include "mailnet/connection.h"
#include "mailnet/kanji.h"
#include "mailnet/line_io.h"
#include "mailnet/notice.h"
#include "mailnet/replies.h"
#include "mailnet/stream_socket.h"
#include "platform/file.h"
#include "platform/tempfile.h"

namespace mailnet {
namespace {

// How long the server has to answer RETR.
constexpr int kRetrWaitMs = 2000;
// Lines of the stored file are at most this many bytes.
constexpr size_t kLinePiece = 255;

bool HasLineBreak(std::string_view s) {
    return s.find_first_of("\r\n") != std::string_view::npos;
}

// PORT for an IPv4 data socket; EPRT (RFC 2428) for an IPv6 one.
std::string PortCommand(const sockaddr_storage& a) {
    if (a.ss_family == AF_INET6) {
        const auto& a6 = reinterpret_cast<const sockaddr_in6&>(a);
        char text[INET6_ADDRSTRLEN] = {};
        inet_ntop(AF_INET6, &a6.sin6_addr, text, sizeof text);
        return "EPRT |2|" + std::string(text) + "|" + std::to_string(ntohs(a6.sin6_port)) + "|";
    }
    const auto& a4 = reinterpret_cast<const sockaddr_in&>(a);
    const auto* b = reinterpret_cast<const unsigned char*>(&a4.sin_addr.s_addr);
    unsigned port = ntohs(a4.sin_port);
    return "PORT " + std::to_string(b[0]) + "," + std::to_string(b[1]) + "," +
           std::to_string(b[2]) + "," + std::to_string(b[3]) + "," + std::to_string(port >> 8) +
           "," + std::to_string(port & 0xFF);
}

// Whether two socket addresses name the same host (ports aside).
bool SameHost(const sockaddr_storage& a, const sockaddr_storage& b) {
    if (a.ss_family != b.ss_family)
        return false;
    if (a.ss_family == AF_INET)
        return reinterpret_cast<const sockaddr_in&>(a).sin_addr.s_addr ==
               reinterpret_cast<const sockaddr_in&>(b).sin_addr.s_addr;
    if (a.ss_family == AF_INET6)
        return std::memcmp(&reinterpret_cast<const sockaddr_in6&>(a).sin6_addr,
                           &reinterpret_cast<const sockaddr_in6&>(b).sin6_addr,
                           sizeof(in6_addr)) == 0;
    return false;
}

int PollIn(int fd, int timeoutMs) {
    pollfd p{fd, POLLIN, 0};
    int n;
    do {
        n = ::poll(&p, 1, timeoutMs);
    } while (n < 0 && errno == EINTR);
    return n;
}

class Retrieval {
  public:
    explicit Retrieval(SockControl& s) : s_(s) {}

    Failure Run(const char* remote, const char* local) {
        if (Cause why = Command("USER " + s_.user, 331); why != Cause::kNone)
            return {Step::kFtpUser, why};
        std::string pass = "PASS " + s_.password;
        Cause login = Command(pass, 230);
        explicit_bzero(pass.data(), pass.size());
        if (login != Cause::kNone)
            return {Step::kFtpPass, login};

        // The data connection listens on the address the control connection
        // uses, which the server can always reach.
        sockaddr_storage here{};
        socklen_t len = sizeof here;
        if (getsockname(s_.control.Fd(), reinterpret_cast<sockaddr*>(&here), &len) != 0 ||
            (here.ss_family != AF_INET && here.ss_family != AF_INET6))
            return {Step::kFtpLocalAddress, Cause::kLocalSocket};
        if (here.ss_family == AF_INET)
            reinterpret_cast<sockaddr_in*>(&here)->sin_port = 0;
        else
            reinterpret_cast<sockaddr_in6*>(&here)->sin6_port = 0;
        if (bind(s_.data.Fd(), reinterpret_cast<sockaddr*>(&here), len) != 0)
            return {Step::kFtpBind, Cause::kLocalSocket};
        len = sizeof here;
        if (getsockname(s_.data.Fd(), reinterpret_cast<sockaddr*>(&here), &len) != 0)
            return {Step::kFtpDataPort, Cause::kLocalSocket};
        if (listen(s_.data.Fd(), 5) != 0)
            return {Step::kFtpListen, Cause::kLocalSocket};

        std::string portLine = PortCommand(here);
        if (Cause why = Command(portLine, 200); why != Cause::kNone)
            return {Step::kFtpPortCommand, why};

        if (Cause why = Retr(remote); why != Cause::kNone)
            return {Step::kFtpRetr, why};

        mavo::TempFile temp("ftp");
        if (!temp.Valid())
            return {Step::kFtpTempFile, Cause::kLocalFile};
        if (!ReceiveData(temp.Path()))
            return {Step::kFtpTransfer, Cause::kLocalFile};
        if (Cause why = ExpectReply(s_, 226); why != Cause::kNone)
            return {Step::kFtpTransfer, why};

        std::string converted;
        if (!Convert(temp.Path(), converted))
            return {Step::kFtpConvert, Cause::kLocalFile};
        if (!local || !mavo::WriteFileAtomic(local, converted))
            return {Step::kFtpStore, Cause::kLocalFile};
        return {Step::kFtpStore, Cause::kNone};
    }

  private:
    // Sends a command line and checks the reply's code. A line break would
    // start another command: such a line is never sent.
    Cause Command(const std::string& line, int code) {
        if (HasLineBreak(line))
            return Cause::kBadArgument;
        if (Cause why = SendLine(s_.control, line); why != Cause::kNone)
            return why;
        return ExpectReply(s_, code);
    }

    // RETR, its first reply within kRetrWaitMs, and the server's data
    // connection.
    Cause Retr(const char* remote) {
        if (!remote || HasLineBreak(remote))
            return Cause::kBadArgument;
        if (Cause why = SendLine(s_.control, "RETR " + std::string(remote)); why != Cause::kNone)
            return why;
        bool answered = s_.readPos < s_.endPos || PollIn(s_.control.Fd(), kRetrWaitMs) > 0;
        if (!answered)
            return Cause::kTimedOut;
        // 150, or 125 when the server already holds the data connection.
        if (Cause why = ExpectReplyOf(s_, {150, 125}).cause; why != Cause::kNone)
            return why;
        return AcceptData() ? Cause::kNone : Cause::kNoDataConnection;
    }

    // Takes the server's data connection in place of the listening socket;
    // connections from any other address are turned away.
    bool AcceptData() {
        sockaddr_storage server{};
        socklen_t len = sizeof server;
        if (getpeername(s_.control.Fd(), reinterpret_cast<sockaddr*>(&server), &len) != 0)
            return false;
        auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(TimeoutMs());
        for (;;) {
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                            deadline - std::chrono::steady_clock::now())
                            .count();
            if (left <= 0 || PollIn(s_.data.Fd(), static_cast<int>(left)) <= 0)
                return false;
            sockaddr_storage peer{};
            len = sizeof peer;
            StreamSocket conn(
                accept4(s_.data.Fd(), reinterpret_cast<sockaddr*>(&peer), &len, SOCK_CLOEXEC));
            if (!conn.Valid()) {
                if (errno == EINTR || errno == ECONNABORTED)
                    continue;
                return false;
            }
            if (!SameHost(peer, server))
                continue;
            conn.ApplyOptions(TimeoutMs());
            s_.data = std::move(conn);
            return true;
        }
    }

    // The raw bytes of the transfer, until the server closes the data
    // connection (a receive error ends it the same way).
    bool ReceiveData(const std::string& path) {
        mavo::File out;
        if (!out.OpenFs(path, mavo::File::kWriteBinary))
            return false;
        char buf[4096];
        for (;;) {
            StreamSocket::Received r = s_.data.Receive(buf, sizeof buf);
            if (r.cause != Cause::kNone)
                break;
            if (!out.Write(buf, r.count))
                return false;
        }
        return out.Close();
    }

    // The whole file converted to Shift_JIS: the kanji code is decided from
    // all lines first, then every line is converted the same way.
    static bool Convert(const std::string& path, std::string& out) {
        mavo::File in;
        if (!in.OpenFs(path, mavo::File::kReadText))
            return false;
        KanjiCode code = kEuc;
        std::string line;
        while (in.ReadLine(line)) {
            line.push_back('\n');
            code = DetectLine(line, code);
        }
        if (in.HasError() || !in.Seek(0))
            return false;
        in.ClearError();
        while (in.ReadLine(line)) {
            std::string sjis = ToSjis(line, code);
            std::string_view rest = sjis;
            do {
                size_t n = SjisPieceLength(rest, kLinePiece);
                out.append(rest.substr(0, n));
                out.append("\r\n");
                rest.remove_prefix(n);
            } while (!rest.empty());
        }
        return !in.HasError();
    }

    SockControl& s_;
};

}  // namespace

int16_t FtpTextFile(int16_t slot, MAVO_HWND owner, const char* remote, const char* local) {
    SockControl* s = Slots().InUse(slot);
    if (!s)
        return -1;
    if (Connect(*s, owner, "ftp") != 0)
        return -1;
    BusyCursor cursor;
    Failure f = Retrieval(*s).Run(remote, local);
    cursor.End();
    Report(owner, f, ContextOf(*s, "ftp"));
    // The data socket goes first: a server that has already opened the data
    // connection would otherwise hold back its answer to QUIT for it.
    s->data.Close();
    SendLine(s->control, "QUIT");
    Drain(*s);
    CloseSockets(*s);
    return f.cause == Cause::kNone ? 0 : -1;
}

}  // namespace mailnet
