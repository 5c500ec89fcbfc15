// POPREAD against a scripted POP3 server: faults and replies that real
// servers do not produce on demand.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/file.h"
#include "platform/testing/scripted_ui.h"
#include "platform/testing/server_fixture.h"
#include "pop3_play.h"
#include "scripted_server.h"
#include "test_support.h"

namespace {

using mailnet::testing::Msg;
using mailnet::testing::Pop3Play;
using mailnet::testing::ScriptedConnection;
using mailnet::testing::ScriptedServer;
using mailnet::testing::Slot;
using mailnet::testing::TestOwner;
using mavo::testing::ScriptedMessageBox;

std::string Wire(int i) {
    return "Subject: " + std::to_string(i) + "\r\n\r\nbody\r\n.\r\n";
}

std::string ReadSpool(const std::string& path) {
    std::string data;
    mavo::ReadFile(path, data);
    return data;
}

class Pop3FaultTest : public ::testing::Test {
  protected:
    std::string Spool() const { return home_.File("hostmail.$$$"); }
    mavo::testing::TempDir home_{"mavohome"};
};

// A message that does not arrive whole fails the fetch: the whole messages
// before it stay in the spool, the result says the fetch failed, and no
// QUIT can make the deletions final.
TEST_F(Pop3FaultTest, CutConnectionFailsTheFetchAndDeletesNothing) {
    struct Row {
        const char* name;
        std::string sent;  // the answer to RETR 3 before the connection ends
        bool reset;        // a reset (RST) instead of a close
    } rows[] = {
        {"closed inside a body line", "+OK\r\nSubject: 3\r\n\r\nhalf of the bo", false},
        {"reset inside the header", "+OK\r\nSubject: 3\r\n", true},
        {"closed after the RETR reply", "+OK\r\n", false},
        {"closed before the terminator", "+OK\r\nSubject: 3\r\n\r\nbody\r\n", false},
        {"closed inside the terminator", "+OK\r\nSubject: 3\r\n\r\nbody\r\n.", false},
        {"reset before the terminator", "+OK\r\nSubject: 3\r\n\r\nbody\r\n", true},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        Pop3Play play;
        play.messages = {Wire(1), Wire(2), Wire(3), Wire(4), Wire(5)};
        play.retr = [&](int i, ScriptedConnection& c) {
            if (i < 3) {
                c.Send("+OK\r\n" + Wire(i));
                return true;
            }
            c.Send(r.sent);
            if (r.reset)
                c.Reset();
            return false;
        };
        ScriptedServer server(play);
        SETSERVICEPORT("pop3", server.Port());
        ScriptedMessageBox boxes;
        boxes.Expect(Msg("ﾒｰﾙの読み出しに失敗しました。"));
        Slot slot("u", "p");
        int16_t count = -1;
        EXPECT_EQ(POPREAD(*slot, TestOwner(), Spool().c_str(), 1, 0, &count), -2);
        EXPECT_EQ(count, 0) << "no STAT answer after the loss";
        EXPECT_EQ(ReadSpool(Spool()), Wire(1) + Wire(2));
        auto lines = server.Join();
        EXPECT_EQ(lines, (std::vector<std::string>{"USER u", "PASS p", "STAT", "RETR 1", "DELE 1",
                                                   "RETR 2", "DELE 2", "RETR 3"}));
    }
}

// A spool that cannot be created or written fails the fetch before the
// first message is deleted, and the session ends without QUIT.
TEST_F(Pop3FaultTest, SpoolThatCannotBeWrittenFailsBeforeAnyDeletion) {
    std::string readOnly = home_.Write("readonly.$$$", "");
    chmod(readOnly.c_str(), 0444);
    bool root = geteuid() == 0;  // root writes into a read-only file: no case
    struct Row {
        const char* name;
        std::string spool;
        bool retrSent;  // the failure shows only once a message is written
    } rows[] = {
        {"missing directory", home_.File("missing/hostmail.$$$"), false},
        {"a directory", home_.Path(), false},
        {"read-only file", readOnly, false},
        {"full disk", "/dev/full", true},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        if (root && std::string(r.name) == "read-only file")
            continue;
        Pop3Play play;
        play.messages = {Wire(1), Wire(2), Wire(3), Wire(4), Wire(5)};
        ScriptedServer server(play);
        SETSERVICEPORT("pop3", server.Port());
        ScriptedMessageBox boxes;
        boxes.Expect(Msg("ﾒｰﾙの読み出しに失敗しました。"));
        Slot slot("u", "p");
        int16_t count = -1;
        EXPECT_EQ(POPREAD(*slot, TestOwner(), r.spool.c_str(), 1, 0, &count), -2);
        EXPECT_EQ(count, 5) << "the count after RSET";
        auto lines = server.Join();
        std::vector<std::string> expected = {"USER u", "PASS p", "STAT"};
        if (r.retrSent)
            expected.push_back("RETR 1");
        expected.insert(expected.end(), {"RSET", "STAT"});
        EXPECT_EQ(lines, expected);
    }
}

// STAT counts of any size: the 16-bit result saturates; a count that is no
// 32-bit decimal number fails like a refused STAT, with a box.
TEST_F(Pop3FaultTest, StatCountsSaturateOrFailCleanly) {
    struct Row {
        const char* reply;
        int16_t result;
    } rows[] = {
        {"+OK 0 0", 0},           {"+OK  7   100", 7},
        {"+OK 32767 9", 32767},   {"+OK 32768 9", 32767},
        {"+OK 65536 9", 32767},   {"+OK 2147483647 9", 32767},
        {"+OK 2147483648 9", -1}, {"+OK 99999999999999999999 9", -1},
        {"+OK -1 9", -1},         {"+OK 12abc 9", -1},
        {"+OK many", -1},         {"+OK", -1},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.reply);
        Pop3Play play;
        play.statReply = std::string(r.reply) + "\r\n";
        ScriptedServer server(play);
        SETSERVICEPORT("pop3", server.Port());
        ScriptedMessageBox boxes;
        if (r.result < 0)
            boxes.Expect(Msg("ﾒｰﾙの読み出しに失敗しました。"));
        Slot slot("u", "p");
        int16_t count = -1;
        EXPECT_EQ(POPREAD(*slot, TestOwner(), nullptr, 1, 0, &count), r.result);
        EXPECT_EQ(count, r.result < 0 ? 0 : r.result);
        auto lines = server.Join();
        EXPECT_EQ(lines, (std::vector<std::string>{"USER u", "PASS p", "STAT", "QUIT"}));
    }
}

// More messages than a 16-bit count holds are all fetched, and the fetch
// succeeds: the result and the count are the saturated count, never a
// negative number.
TEST_F(Pop3FaultTest, FetchBeyondSixteenBitsSucceeds) {
    constexpr int kMessages = 32768;
    const std::string tiny = "Subject: t\r\n\r\nx\r\n.\r\n";
    int retrieved = 0;
    ScriptedServer server([&](ScriptedConnection& c) {
        c.Send("+OK ready\r\n");
        while (auto line = c.ReadLine()) {
            if (line->rfind("RETR ", 0) == 0) {
                ++retrieved;
                c.Send("+OK\r\n" + tiny);
            } else if (*line == "STAT") {
                c.Send("+OK " + std::to_string(kMessages) + " 1\r\n");
            } else if (*line == "QUIT") {
                c.Send("+OK\r\n");
                return c.Close();
            } else {
                c.Send("+OK\r\n");
            }
        }
    });
    SETSERVICEPORT("pop3", server.Port());
    ScriptedMessageBox boxes;
    Slot slot("u", "p");
    int16_t count = -1;
    EXPECT_EQ(POPREAD(*slot, TestOwner(), Spool().c_str(), 0, 1, &count), 32767);
    auto lines = server.Join();
    EXPECT_EQ(retrieved, kMessages);
    EXPECT_EQ(count, 32767);
    EXPECT_EQ(lines.back(), "QUIT");
    EXPECT_EQ(mavo::FileSize(Spool()), static_cast<int64_t>(tiny.size()) * kMessages);
}

TEST_F(Pop3FaultTest, RefusedRetrSendsRsetCountsAgainAndNeverQuits) {
    Pop3Play play;
    play.messages = {Wire(1), Wire(2), Wire(3), Wire(4), Wire(5)};
    play.retr = [&](int i, ScriptedConnection& c) {
        c.Send(i < 3 ? "+OK\r\n" + Wire(i) : "-ERR cannot\r\n");
        return true;
    };
    ScriptedServer server(play);
    SETSERVICEPORT("pop3", server.Port());
    ScriptedMessageBox boxes;
    boxes.Expect(Msg("ﾒｰﾙの読み出しに失敗しました。"));
    Slot slot("u", "p");
    int16_t count = -1;
    EXPECT_EQ(POPREAD(*slot, TestOwner(), Spool().c_str(), 1, 0, &count), -2);
    EXPECT_EQ(count, 5);
    EXPECT_EQ(ReadSpool(Spool()), Wire(1) + Wire(2));
    auto lines = server.Join();
    EXPECT_EQ(lines, (std::vector<std::string>{"USER u", "PASS p", "STAT", "RETR 1", "DELE 1",
                                               "RETR 2", "DELE 2", "RETR 3", "RSET", "STAT"}))
        << "no QUIT after a failed fetch";
}

// A body line that reads "." only once converted (an escape sequence in
// front of it) must not end the message in the spool: what follows it would
// be stored as a second message with headers of the sender's choosing.
TEST_F(Pop3FaultTest, DotLinesAfterConversionNeverSplitAMessage) {
    const std::string iso = "Content-Type: text/plain; charset=ISO-2022-JP\r\n";
    const std::string euc = "Content-Type: text/plain; charset=EUC-JP\r\n";
    const std::string sjis = "Content-Type: text/plain; charset=Shift_JIS\r\n";
    const std::string utf8 = "Content-Type: text/plain; charset=UTF-8\r\n";
    struct Row {
        const char* name;
        std::string header;  // the charset field, if any
        std::string wire;    // the body line as sent (stuffed by the server)
        std::string stored;  // the line in the spool
    } rows[] = {
        {"ESC ( B .", "", "\x1b(B.", ".."},
        {"ESC ( J .", "", "\x1b(J.", ".."},
        {"ESC ( B ..", "", "\x1b(B..", "..."},
        {"ESC $ B ESC ( B .", "", "\x1b$B\x1b(B.", ".."},
        {"ESC $ @ ESC ( B .", "", "\x1b$@\x1b(B.", ".."},
        {"ESC ( I ESC ( B .", "", "\x1b(I\x1b(B.", ".."},
        {"declared JIS, ESC ( B .", iso, "\x1b(B.", ".."},
        {"declared JIS, ESC ( J ..", iso, "\x1b(J..", "..."},
        {"declared JIS, kanji then .", iso, "\x1b$BF|\x1b(B.", "\x93\xfa."},
        {"stuffed . in ASCII", "", "..", ".."},
        {"stuffed .. in ASCII", "", "...", "..."},
        {"stuffed . in EUC-JP", euc, "..", ".."},
        {"stuffed . in Shift_JIS", sjis, "..", ".."},
        {"stuffed . in UTF-8", utf8, "..", ".."},
        {"UTF-8 keeps the escape", utf8, "\x1b(B.", "\x1b(B."},
    };
    const std::string forged = "From: forged@example.com\r\nSubject: forged\r\n\r\nforged\r\n";
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        std::string head = "From: a@example.com\r\nSubject: dots\r\n" + r.header + "\r\nfirst\r\n";
        Pop3Play play;
        play.messages = {head + r.wire + "\r\n" + forged + ".\r\n", Wire(2)};
        ScriptedServer server(play);
        SETSERVICEPORT("pop3", server.Port());
        ScriptedMessageBox boxes;
        Slot slot("u", "p");
        EXPECT_EQ(POPREAD(*slot, TestOwner(), Spool().c_str(), 0, 1, nullptr), 2);
        server.Join();
        EXPECT_EQ(ReadSpool(Spool()), head + r.stored + "\r\n" + forged + ".\r\n" + Wire(2));
    }
}

TEST_F(Pop3FaultTest, LoginAndStatFailures) {
    struct Row {
        const char* name;
        Pop3Play play;
        const char* message;  // nullptr: none
    } rows[] = {
        {"user refused",
         [] {
             Pop3Play p;
             p.userReply = "-ERR who\r\n";
             return p;
         }(),
         "ﾛｸﾞｲﾝ名が不正です。"},
        {"password refused",
         [] {
             Pop3Play p;
             p.passReply = "-ERR no\r\n";
             return p;
         }(),
         "ﾛｸﾞｲﾝ名、又はﾊﾟｽﾜｰﾄﾞが不正です。"},
        {"stat refused",
         [] {
             Pop3Play p;
             p.statReply = "-ERR busy\r\n";
             return p;
         }(),
         nullptr},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        ScriptedServer server(r.play);
        SETSERVICEPORT("pop3", server.Port());
        ScriptedMessageBox boxes;
        if (r.message)
            boxes.Expect(Msg(r.message));
        Slot slot("u", "p");
        int16_t count = -1;
        EXPECT_EQ(POPREAD(*slot, TestOwner(), Spool().c_str(), 0, 0, &count), -1);
        EXPECT_EQ(count, 0);
        auto lines = server.Join();
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines.back(), "QUIT") << "the conversation always ends with QUIT";
    }
}

TEST_F(Pop3FaultTest, SilentServerTimesOutAsAFailedLogin) {
    mailnet::testing::TimeoutScope timeout(300);
    ScriptedServer server([](ScriptedConnection& c) {
        c.Send("+OK ready\r\n");
        c.WaitForClose();
    });
    SETSERVICEPORT("pop3", server.Port());
    ScriptedMessageBox boxes;
    boxes.Expect(Msg("ﾛｸﾞｲﾝ名が不正です。"));
    Slot slot("u", "p");
    EXPECT_EQ(POPREAD(*slot, TestOwner(), Spool().c_str(), 0, 0, nullptr), -1);
}

// A message keeps to a deadline that grows with what arrives: a server that
// trickles a byte now and then (each well within the time-out) ends the
// fetch after about one time-out, while a large message arriving slowly but
// steadily, for longer than one time-out, is fetched whole.
TEST_F(Pop3FaultTest, MessageDeadlineEndsATrickleButNotASlowDownload) {
    using Clock = std::chrono::steady_clock;
    mailnet::testing::TimeoutScope timeout(1000);
    std::string big = "Subject: big\r\n\r\n";
    while (big.size() < 64 * 1024)
        big += std::string(78, 'x') + "\r\n";
    {
        SCOPED_TRACE("steady 40 KB/s for 1.6 s");
        Pop3Play play;
        play.messages = {big + ".\r\n"};
        play.retr = [&](int, ScriptedConnection& c) {
            std::string wire = "+OK\r\n" + big + ".\r\n";
            for (size_t at = 0; at < wire.size(); at += 4096) {
                c.Send(wire.substr(at, 4096));
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
            }
            return true;
        };
        ScriptedServer server(play);
        SETSERVICEPORT("pop3", server.Port());
        Slot slot("u", "p");
        const Clock::time_point start = Clock::now();
        EXPECT_EQ(POPREAD(*slot, TestOwner(), Spool().c_str(), 0, 0, nullptr), 1);
        EXPECT_GT(Clock::now() - start, std::chrono::milliseconds(1500));
        std::string expected = big + ".\r\n";
        EXPECT_EQ(ReadSpool(Spool()), expected);
    }
    {
        SCOPED_TRACE("a byte every 200 ms");
        std::atomic<bool> ended{false};
        Pop3Play play;
        play.messages = {Wire(1), Wire(2)};
        play.retr = [&](int i, ScriptedConnection& c) {
            if (i == 1) {
                c.Send("+OK\r\n" + Wire(1));
                return true;
            }
            c.Send("+OK\r\n");
            for (int k = 0; k < 50 && !ended; ++k) {
                c.Send("x");
                std::this_thread::sleep_for(std::chrono::milliseconds(200));
            }
            return false;
        };
        ScriptedServer server(play);
        SETSERVICEPORT("pop3", server.Port());
        ScriptedMessageBox boxes;
        boxes.Expect(Msg("ﾒｰﾙの読み出しに失敗しました。"));
        Slot slot("u", "p");
        const Clock::time_point start = Clock::now();
        EXPECT_EQ(POPREAD(*slot, TestOwner(), Spool().c_str(), 1, 0, nullptr), -2);
        ended = true;
        EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(3000))
            << "the trickle lasts 10 s";
        EXPECT_EQ(ReadSpool(Spool()), Wire(1));
        auto lines = server.Join();
        EXPECT_EQ(std::count(lines.begin(), lines.end(), "QUIT"), 0);
    }
}

TEST_F(Pop3FaultTest, OverlongLinesKeepTheirPlace) {
    // A greeting far longer than a reply line; a body line whose tail after
    // 256 bytes is "." (not the end of the message); a header line of 256
    // bytes followed by "Status: RO" (still in the header).
    std::string xs(256, 'x');
    std::string longHeader = "X-Long: " + std::string(248, 'h');
    Pop3Play play;
    play.greeting = "+OK " + std::string(3000, 'g') + "\r\n";
    play.messages = {"Subject: one\r\n\r\n" + xs + ".\r\ntail\r\n.\r\n",
                     longHeader + "\r\nStatus: RO\r\n\r\nread\r\n.\r\n",
                     "Subject: three\r\n\r\n" + xs + "\r\n.\r\n"};
    ScriptedServer server(play);
    SETSERVICEPORT("pop3", server.Port());
    ScriptedMessageBox boxes;
    Slot slot("u", "p");
    int16_t count = -1;
    EXPECT_EQ(POPREAD(*slot, TestOwner(), Spool().c_str(), 0, 0, &count), 3);
    EXPECT_EQ(ReadSpool(Spool()), play.messages[0] + play.messages[2]);
}

TEST_F(Pop3FaultTest, LineBreakInTheAccountIsNeverSent) {
    ScriptedServer server(Pop3Play{});
    SETSERVICEPORT("pop3", server.Port());
    ScriptedMessageBox boxes;
    boxes.Expect(Msg("ﾛｸﾞｲﾝ名、又はﾊﾟｽﾜｰﾄﾞが不正です。"));
    Slot slot("u", "p\r\nDELE 1");
    EXPECT_EQ(POPREAD(*slot, TestOwner(), Spool().c_str(), 0, 0, nullptr), -1);
    auto lines = server.Join();
    EXPECT_EQ(lines, (std::vector<std::string>{"USER u", "QUIT"}));
}

}  // namespace
