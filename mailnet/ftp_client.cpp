#include "mailnet/ftp_client.h"

#include <arpa/inet.h>
#include <errno.h>
#include <netinet/in.h>
#include <poll.h>
#include <string.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <string_view>

#include "mailnet/connection.h"
#include "mailnet/kanji.h"
#include "mailnet/line_io.h"
#include "mailnet/notice.h"
#include "mailnet/replies.h"
#include "mailnet/texts.h"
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
    Retrieval(SockControl& s, MAVO_HWND owner, BusyCursor& cursor)
        : s_(s), owner_(owner), cursor_(cursor) {}

    int Run(const char* remote, const char* local) {
        if (!Command("USER " + s_.user))
            return Fail(text::FtpConnectionLost());
        if (ExpectReply(s_, 331) != 0)
            return Fail(text::FtpLoginFailed());
        std::string pass = "PASS " + s_.password;
        bool sent = Command(pass);
        explicit_bzero(pass.data(), pass.size());
        if (!sent)
            return Fail(text::FtpConnectionLost());
        if (ExpectReply(s_, 230) != 0)
            return Fail(text::FtpLoginFailed());

        // The data connection listens on the address the control connection
        // uses, which the server can always reach.
        sockaddr_in local4{};
        socklen_t len = sizeof local4;
        if (getsockname(s_.controlSocket, reinterpret_cast<sockaddr*>(&local4), &len) != 0 ||
            local4.sin_family != AF_INET)
            return Fail(text::LocalAddressFailed());
        local4.sin_port = 0;
        if (bind(s_.dataSocket, reinterpret_cast<sockaddr*>(&local4), sizeof local4) != 0)
            return Fail(text::BindFailed());
        len = sizeof local4;
        if (getsockname(s_.dataSocket, reinterpret_cast<sockaddr*>(&local4), &len) != 0)
            return Fail(text::PortFailed());
        if (listen(s_.dataSocket, 5) != 0)
            return Fail(text::FtpDataFailed());

        const auto* a = reinterpret_cast<const unsigned char*>(&local4.sin_addr.s_addr);
        unsigned port = ntohs(local4.sin_port);
        std::string portLine = "PORT " + std::to_string(a[0]) + "," + std::to_string(a[1]) + "," +
                               std::to_string(a[2]) + "," + std::to_string(a[3]) + "," +
                               std::to_string(port >> 8) + "," + std::to_string(port & 0xFF);
        if (!Command(portLine))
            return Fail(text::FtpConnectionLost());
        if (ExpectReply(s_, 200) != 0)
            return Fail(text::FtpDataFailed());

        if (!remote || HasLineBreak(remote))
            return Fail(text::FtpDataFailed());
        if (!Command("RETR " + std::string(remote)))
            return Fail(text::FtpConnectionLost());
        bool answered = s_.readPos < s_.endPos || PollIn(s_.controlSocket, kRetrWaitMs) > 0;
        // 150, or 125 when the server already holds the data connection.
        if (!answered || ExpectReplyOf(s_, {150, 125}) < 0)
            return Fail(text::FtpDataFailed());
        if (!AcceptData())
            return Fail(text::FtpDataFailed());

        mavo::TempFile temp("ftp");
        if (!temp.Valid())
            return Fail(text::TempCreateFailed());
        if (!ReceiveData(temp.Path()))
            return Fail(text::DataReadFailed());
        if (ExpectReply(s_, 226) != 0)
            return Fail(text::DataReadFailed());

        std::string converted;
        if (!Convert(temp.Path(), converted))
            return Fail(text::TempOpenFailed());
        if (!local || !mavo::WriteFileAtomic(local, converted))
            return Fail(text::FileCreateFailed());
        return 0;
    }

  private:
    int Fail(const std::string& text) {
        cursor_.End();
        Warn(owner_, text);
        return -1;
    }

    bool Command(const std::string& line) {
        return !HasLineBreak(line) && SendLine(s_.controlSocket, line) == 0;
    }

    // Takes the server's data connection; connections from any other address
    // are turned away.
    bool AcceptData() {
        sockaddr_in server{};
        socklen_t len = sizeof server;
        if (getpeername(s_.controlSocket, reinterpret_cast<sockaddr*>(&server), &len) != 0)
            return false;
        auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(TimeoutMs());
        for (;;) {
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                            deadline - std::chrono::steady_clock::now())
                            .count();
            if (left <= 0 || PollIn(s_.dataSocket, static_cast<int>(left)) <= 0)
                return false;
            sockaddr_in peer{};
            len = sizeof peer;
            int conn =
                accept4(s_.dataSocket, reinterpret_cast<sockaddr*>(&peer), &len, SOCK_CLOEXEC);
            if (conn < 0) {
                if (errno == EINTR || errno == ECONNABORTED)
                    continue;
                return false;
            }
            if (peer.sin_addr.s_addr != server.sin_addr.s_addr) {
                ::close(conn);
                continue;
            }
            ::close(s_.dataSocket);
            s_.dataSocket = conn;
            ApplySocketOptions(conn);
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
            ssize_t r = ::recv(s_.dataSocket, buf, sizeof buf, 0);
            if (r < 0 && errno == EINTR)
                continue;
            if (r <= 0)
                break;
            if (!out.Write(buf, static_cast<size_t>(r)))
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
    MAVO_HWND owner_;
    BusyCursor& cursor_;
};

}  // namespace

int16_t FtpTextFile(int16_t slot, MAVO_HWND owner, const char* remote, const char* local) {
    SockControl* s = Slots().InUse(slot);
    if (!s)
        return -1;
    if (Connect(*s, owner, "ftp") != 0)
        return -1;
    BusyCursor cursor;
    Retrieval retrieval(*s, owner, cursor);
    int result = retrieval.Run(remote, local);
    cursor.End();
    // The data socket goes first: a server that has already opened the data
    // connection would otherwise hold back its answer to QUIT for it.
    if (s->dataSocket >= 0 && s->dataSocket != s->controlSocket)
        ::close(s->dataSocket);
    s->dataSocket = -1;
    SendLine(s->controlSocket, "QUIT");
    Drain(*s);
    CloseSockets(*s);
    return static_cast<int16_t>(result);
}

}  // namespace mailnet
