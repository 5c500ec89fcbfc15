// The line and reply readers on a real socket, fed by a scripted server.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>

#include "mailnet/cause.h"
#include "mailnet/connection.h"
#include "mailnet/line_io.h"
#include "mailnet/replies.h"
#include "mailnet/slot_table.h"
#include "mailnet/stream_socket.h"
#include "scripted_server.h"

namespace {

using mailnet::Cause;
using mailnet::testing::ScriptedConnection;
using mailnet::testing::ScriptedServer;

// A slot connected straight to the scripted server (no greeting read).
class Connected {
  public:
    // Leaves the greeting unread, so the first byte a test sees is the first one its script sent.
    // A change to the time limit has to come before this, because the limit is applied to the
    // socket here.
    explicit Connected(uint16_t port) {
        slot_ = mailnet::Slots().Allocate("u", "p", "127.0.0.1");
        s_ = mailnet::Slots().InUse(slot_);
        mailnet::StreamSocket sock = mailnet::StreamSocket::Open();
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(port);
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        EXPECT_EQ(sock.Connect(a, 5000), Cause::kNone);
        sock.ApplyOptions(mailnet::TimeoutMs());
        s_->control = std::move(sock);
    }
    // Tests declare the server first, so the slot is freed before the server's destructor joins
    // its thread. In the other order a script in WaitForClose could hold up that join for its 10
    // s.
    ~Connected() { mailnet::Slots().Free(slot_); }
    mailnet::SockControl& operator*() { return *s_; }

  private:
    int slot_;
    mailnet::SockControl* s_;
};

// Sends `bytes` and keeps the connection until the client closes.
ScriptedServer::Script Sends(std::string bytes) {
    // The bytes are captured by value, since the script runs on the server's thread after this
    // function has returned.
    return [bytes](ScriptedConnection& c) {
        c.Send(bytes);
        // Returning at once would close the connection, and a reader that asked for too much would
        // see a close instead of silence.
        c.WaitForClose();
    };
}

// The limit counts text and not the line end: 300 x come as 256 and then 44, and `ended` is true
// for the piece that reaches the line end. A lone LF ends a line as CR LF does.
TEST(LineReader, LinesComeInPiecesOfAtMostNBytes) {
    std::string longLine(300, 'x');
    ScriptedServer server(Sends("abc\r\nlf only\n" + longLine + "\r\nend\r\n"));
    Connected s(server.Port());
    std::string line;
    bool ended = false;
    ASSERT_EQ(mailnet::RecvLine(*s, line, 256, &ended), Cause::kNone);
    EXPECT_EQ(line, "abc");
    EXPECT_TRUE(ended);
    ASSERT_EQ(mailnet::RecvLine(*s, line, 256, &ended), Cause::kNone);
    EXPECT_EQ(line, "lf only");
    ASSERT_EQ(mailnet::RecvLine(*s, line, 256, &ended), Cause::kNone);
    EXPECT_EQ(line, std::string(256, 'x'));
    EXPECT_FALSE(ended);
    ASSERT_EQ(mailnet::RecvLine(*s, line, 256, &ended), Cause::kNone);
    EXPECT_EQ(line, std::string(44, 'x'));
    EXPECT_TRUE(ended);
    ASSERT_EQ(mailnet::RecvLine(*s, line, 256), Cause::kNone);
    EXPECT_EQ(line, "end");
}

// 300 y and CR LF make 302 bytes, read as 256 and then 46. The lone dot is handed over like other
// text, so spotting the end of a message is left to the caller.
TEST(LineReader, RawUnitsKeepLineEndsAndJoinToTheLine) {
    std::string longLine(300, 'y');
    ScriptedServer server(Sends("Subject: a\r\n" + longLine + "\r\n.\r\n"));
    Connected s(server.Port());
    std::string unit;
    ASSERT_EQ(mailnet::RecvRawLine(*s, unit, 256), Cause::kNone);
    EXPECT_EQ(unit, "Subject: a\r\n");
    std::string joined;
    ASSERT_EQ(mailnet::RecvRawLine(*s, unit, 256), Cause::kNone);
    EXPECT_EQ(unit.size(), 256u);
    joined += unit;
    ASSERT_EQ(mailnet::RecvRawLine(*s, unit, 256), Cause::kNone);
    joined += unit;
    EXPECT_EQ(joined, longLine + "\r\n");
    ASSERT_EQ(mailnet::RecvRawLine(*s, unit, 256), Cause::kNone);
    EXPECT_EQ(unit, ".\r\n");
}

TEST(LineReader, CloseInTheMiddleOfALineFails) {
    ScriptedServer server([](ScriptedConnection& c) {
        c.Send("complete\r\nhalf a li");
        c.Close();
    });
    Connected s(server.Port());
    std::string line;
    EXPECT_EQ(mailnet::RecvLine(*s, line, 256), Cause::kNone);
    // The nine bytes "half a li" are not passed off as a line: the call reports the close, and so
    // does the next one.
    EXPECT_EQ(mailnet::RecvLine(*s, line, 256), Cause::kConnectionClosed);
    EXPECT_EQ(mailnet::RecvRawLine(*s, line, 256), Cause::kConnectionClosed);
    char c;
    EXPECT_EQ(mailnet::RecvChar(*s, c), 0) << "the peer has closed";
}

TEST(LineReader, SilentServerTimesOut) {
    // The limit is not tied to a slot and must be lowered before Connected applies it. The script
    // stays silent for up to 10 s, well past 200 ms, so the timeout is what ends the read.
    mailnet::SetTimeoutMs(200);
    ScriptedServer server([](ScriptedConnection& c) { c.WaitForClose(); });
    {
        Connected s(server.Port());
        std::string line;
        EXPECT_EQ(mailnet::RecvLine(*s, line, 256), Cause::kTimedOut);
    }
    // Later tests in this process would inherit the 200 ms.
    mailnet::SetTimeoutMs(60000);
}

// The first reply is 2004 bytes long. The reader keeps 255 and discards the rest up to the line
// end, so the next call starts at "+OK next" and not among the b's.
TEST(LineReader, ReplyLinesOfAnyLengthAreReadWhole) {
    ScriptedServer server(Sends("+OK " + std::string(2000, 'b') + "\r\n+OK next\r\n"));
    Connected s(server.Port());
    std::string line;
    ASSERT_EQ(mailnet::RecvReplyLine(*s, line), Cause::kNone);
    EXPECT_EQ(line.size(), 255u);
    ASSERT_EQ(mailnet::RecvReplyLine(*s, line), Cause::kNone);
    EXPECT_EQ(line, "+OK next");
}

// Each row: what the server sends, the code expected and the result. The
// server sends "NEXT" after it: the reader must stop right before it.
struct ReplyRow {
    const char* name;
    std::string text;
    int code;
    Cause result;
};

// A reply ends at a line whose number is followed by a blank or the line end; "250-" and "250x" go
// on. In the first long row "250 " and 252 x fill 256 bytes, so "123" starts what would be the
// next 256-byte piece and must not be read as a new code.
TEST(ReplyReader, NumericReplies) {
    const ReplyRow rows[] = {
        {"single line", "220 ready\r\n", 220, Cause::kNone},
        {"multi-line", "220-first\r\n220-second\r\n220 last\r\n", 220, Cause::kNone},
        {"other code", "554 no service\r\n", 220, Cause::kServerRefused},
        {"code alone ends the reply", "250\r\n", 250, Cause::kNone},
        {"code alone after continuation lines", "250-a\r\n250-b\r\n250\r\n", 250, Cause::kNone},
        {"lines without a digit are passed over", "hello\r\n* noise\r\n250 ok\r\n", 250,
         Cause::kNone},
        {"continuation with another code", "250-a\r\n251 b\r\n", 250, Cause::kBadReply},
        {"refusal read to its last line", "550-no\r\n550-such\r\n550 user\r\n", 250,
         Cause::kServerRefused},
        {"number longer than the code", "2500 ok\r\n", 250, Cause::kServerRefused},
        {"any other character continues", "250x\r\n250 ok\r\n", 250, Cause::kNone},
        {"long line with digits further on", "250 " + std::string(252, 'x') + "123 y\r\n", 250,
         Cause::kNone},
        {"long continuation line", "250-" + std::string(600, 'z') + "\r\n250 ok\r\n", 250,
         Cause::kNone},
    };
    for (const ReplyRow& r : rows) {
        SCOPED_TRACE(r.name);
        // Each row gets its own server and slot, so bytes left over by a failing row cannot upset
        // the next.
        ScriptedServer server(Sends(r.text + "NEXT\r\n"));
        Connected s(server.Port());
        EXPECT_EQ(mailnet::ExpectReply(*s, r.code), r.result);
        std::string line;
        ASSERT_EQ(mailnet::RecvReplyLine(*s, line), Cause::kNone);
        EXPECT_EQ(line, "NEXT");
    }
}

TEST(ReplyReader, GarbageThatLooksLikeACodeFailsAtOnce) {
    // A digit followed by text is no reply of the expected code and no
    // continuation line: no further line is awaited.
    mailnet::SetTimeoutMs(5000);
    ScriptedServer server([](ScriptedConnection& c) {
        c.Send("1a garbage\r\n");
        c.WaitForClose();
    });
    Connected s(server.Port());
    // A reader that waited for more would run into the 5 s limit before the script's 10 s wait
    // ends, giving another cause.
    EXPECT_EQ(mailnet::ExpectReply(*s, 220), Cause::kBadReply);
    mailnet::SetTimeoutMs(60000);
}

TEST(ReplyReader, AnyOfSeveralCodes) {
    ScriptedServer server(Sends("125 transfer starting\r\n150 opening\r\n226 done\r\n"));
    Connected s(server.Port());
    // Each call takes one reply, and the order of the accepted codes does not matter: 125 matches
    // though 150 is listed first.
    EXPECT_EQ(mailnet::ExpectReplyOf(*s, {150, 125}).code, 125);
    EXPECT_EQ(mailnet::ExpectReplyOf(*s, {150, 125}).code, 150);
    mailnet::Reply third = mailnet::ExpectReplyOf(*s, {150, 125});
    EXPECT_EQ(third.cause, Cause::kServerRefused);
    // 226 is well formed but not in the list; -1 says that no accepted code came.
    EXPECT_EQ(third.code, -1);
}

// An empty line is a refusal here, while the numeric reader passes over lines without a digit.
// `code` is not used in these rows.
TEST(ReplyReader, PlusReplies) {
    const ReplyRow rows[] = {
        {"ok", "+OK fine\r\n", 0, Cause::kNone},
        {"error", "-ERR no\r\n", 0, Cause::kServerRefused},
        {"empty line", "\r\n", 0, Cause::kServerRefused},
        {"overlong ok", "+OK " + std::string(1000, 'o') + "\r\n", 0, Cause::kNone},
    };
    for (const ReplyRow& r : rows) {
        SCOPED_TRACE(r.name);
        ScriptedServer server(Sends(r.text + "NEXT\r\n"));
        Connected s(server.Port());
        EXPECT_EQ(mailnet::ExpectOk(*s), r.result);
        std::string line;
        ASSERT_EQ(mailnet::RecvReplyLine(*s, line), Cause::kNone);
        EXPECT_EQ(line, "NEXT");
    }
}

TEST(LineWriter, LinesOfAnyLengthGoOutWhole) {
    std::string longLine(5000, 'L');
    ScriptedServer server([](ScriptedConnection& c) {
        c.ReadLine();
        c.ReadLine();
        c.WaitForClose();
    });
    {
        Connected s(server.Port());
        EXPECT_EQ(mailnet::SendLine((*s).control, "short"), Cause::kNone);
        EXPECT_EQ(mailnet::SendLine((*s).control, longLine), Cause::kNone);
    }
    // The inner scope has freed the slot by now; with the client still connected, the script's
    // WaitForClose would keep Join waiting.
    auto lines = server.Join();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "short");
    EXPECT_EQ(lines[1], longLine);
}

TEST(LineWriter, SendingToAClosedPeerFailsWithoutASignal) {
    ScriptedServer server([](ScriptedConnection& c) { c.Close(); });
    Connected s(server.Port());
    // Waits until the script has closed its end, so the sends below meet a closed peer and not one
    // about to close.
    server.Join();
    std::string big(1 << 20, 'x');
    Cause r = Cause::kNone;
    // The first send may still be buffered; later ones see the reset.
    for (int i = 0; i < 8 && r == Cause::kNone; ++i)
        r = mailnet::SendText((*s).control, big);
    // Reaching this line is part of the test: an unhandled SIGPIPE would have ended the process.
    EXPECT_EQ(r, Cause::kSendFailed);
}

}  // namespace
