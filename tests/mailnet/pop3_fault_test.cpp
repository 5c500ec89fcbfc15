// POPREAD against a scripted POP3 server: faults and replies that real
// servers do not produce on demand.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/file.h"
#include "platform/testing/scripted_ui.h"
#include "platform/testing/server_fixture.h"
#include "scripted_server.h"
#include "test_support.h"

namespace {

using mailnet::testing::Msg;
using mailnet::testing::ScriptedConnection;
using mailnet::testing::ScriptedServer;
using mailnet::testing::Slot;
using mailnet::testing::TestOwner;
using mavo::testing::ScriptedMessageBox;

// A small POP3 server: messages are given in their wire form (stuffed, with
// the terminating line). `retr` may take over the answer to "RETR i"
// (returning false ends the conversation there).
struct Pop3Play {
    std::string greeting = "+OK ready\r\n";
    std::string userReply = "+OK\r\n";
    std::string passReply = "+OK logged in\r\n";
    std::string statReply;  // empty: "+OK <count> 1000"
    std::vector<std::string> messages;
    std::function<bool(int, ScriptedConnection&)> retr;

    void operator()(ScriptedConnection& c) const {
        c.Send(greeting);
        while (auto line = c.ReadLine()) {
            const std::string& cmd = *line;
            if (cmd.rfind("USER", 0) == 0) {
                c.Send(userReply);
            } else if (cmd.rfind("PASS", 0) == 0) {
                c.Send(passReply);
            } else if (cmd == "STAT") {
                c.Send(statReply.empty() ? "+OK " + std::to_string(messages.size()) + " 1000\r\n"
                                         : statReply);
            } else if (cmd.rfind("RETR ", 0) == 0) {
                int i = std::stoi(cmd.substr(5));
                if (retr && !retr(i, c))
                    return c.Close();
                if (!retr)
                    c.Send("+OK\r\n" + messages.at(i - 1));
            } else if (cmd == "QUIT") {
                c.Send("+OK bye\r\n");
                return c.Close();
            } else {
                c.Send("+OK\r\n");  // DELE, RSET
            }
        }
    }
};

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

TEST_F(Pop3FaultTest, ConnectionLostInTheMiddleOfTheThirdMessage) {
    Pop3Play play;
    play.messages = {Wire(1), Wire(2), Wire(3), Wire(4), Wire(5)};
    play.retr = [&](int i, ScriptedConnection& c) {
        if (i < 3) {
            c.Send("+OK\r\n" + Wire(i));
            return true;
        }
        c.Send("+OK\r\nSubject: 3\r\n\r\nhalf of the bo");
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
