// Opening connections: greetings, failures and their messages.
#include <gtest/gtest.h>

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

// A server that greets, then answers QUIT and waits for the close. One
// whose greeting is no reply at all closes at once, as a web server would.
ScriptedServer::Script Greets(std::string greeting) {
    // The greeting is captured by copy because the script runs after this function has returned
    // and its parameter is gone.
    return [greeting](ScriptedConnection& c) {
        c.Send(greeting);
        // Searching backwards from position 0 can match only at the very start, so this is a
        // prefix test.
        if (greeting.rfind("HTTP", 0) == 0)
            return c.Close();
        // The goodbye is sent only if a line came; a client that just drops the connection after a
        // bad greeting gets none.
        if (c.ReadLine())
            c.Send("221 bye\r\n");
        c.Close();
    };
}

// A multi-line greeting must be read through to its last line, the one with a space after the
// code. "1a" checks that a leading digit is not enough to make a reply code.
TEST(Connect, GreetingsAcceptedAndRefused) {
    struct Row {
        const char* name;
        std::string greeting;
        bool ok;
    } rows[] = {
        {"plain", "220 mail ready\r\n", true},
        {"multi-line", "220-mail\r\n220-more text\r\n220 ready\r\n", true},
        {"refusing", "554 no service for you\r\n", false},
        {"garbage that looks like a code", "1a garbage\r\n", false},
        {"no mail server at all", "HTTP/1.0 400 Bad Request\r\n\r\n", false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        ScriptedServer server(Greets(r.greeting));
        // Each row has a server on its own port, so the port must be set again before the login.
        SETSERVICEPORT("smtp", server.Port());
        ScriptedMessageBox boxes;
        // A box is scripted for the failing rows only; in the others, none may appear.
        if (!r.ok)
            boxes.Expect(Msg("smtpｻｰﾊﾞｰ(127.0.0.1)に接続できませんでした。"));
        Slot slot("u", "");
        EXPECT_EQ(SMTPLOGIN(*slot, TestOwner()), r.ok ? 0 : -1);
        // Logging out sends the line the script is waiting for, so the server can finish.
        if (r.ok)
            SMTPLOGOUT(*slot);
        if (!r.ok) {
            ASSERT_EQ(boxes.History().size(), 1u);
            EXPECT_EQ(boxes.History()[0].owner, TestOwner());
            EXPECT_EQ(boxes.History()[0].caption, "");
            EXPECT_EQ(boxes.History()[0].type, mavo::MB_OK | mavo::MB_ICONEXCLAMATION);
        }
    }
}

// Both a proper refusal and a text with no status sign must fail, so it is not enough to look for
// a minus.
TEST(Connect, Pop3GreetingMustBeginWithPlus) {
    for (const char* greeting : {"-ERR go away\r\n", "OK\r\n"}) {
        ScriptedServer server(Greets(greeting));
        SETSERVICEPORT("pop3", server.Port());
        ScriptedMessageBox boxes;
        boxes.Expect(Msg("pop3ｻｰﾊﾞｰ(127.0.0.1)に接続できませんでした。"));
        Slot slot("u", "p");
        EXPECT_EQ(POPREAD(*slot, TestOwner(), nullptr, 0, 0, nullptr), -1);
    }
}

TEST(Connect, RefusedConnectionAndMissingHost) {
    SETSERVICEPORT("pop3", mavo::testing::FreeLoopbackPort());  // nobody listens
    {
        ScriptedMessageBox boxes;
        boxes.Expect(Msg("pop3ｻｰﾊﾞｰ(127.0.0.1)に接続できませんでした。"));
        Slot slot("u", "p");
        EXPECT_EQ(POPREAD(*slot, TestOwner(), nullptr, 0, 0, nullptr), -1);
    }
    {
        ScriptedMessageBox boxes;
        // The parentheses are empty because the host text is put into the message unchanged. The
        // lookup fails first, so the port set above plays no part.
        boxes.Expect(Msg("pop3ｻｰﾊﾞｰ()が見つかりません。"));
        Slot slot("u", "p", "");
        EXPECT_EQ(POPREAD(*slot, TestOwner(), nullptr, 0, 0, nullptr), -1);
    }
}

TEST(Connect, NoOwnerNoMessage) {
    // Three failures follow with no owner: nobody listening, no host, and a refusing greeting.
    ScriptedMessageBox boxes;  // any box fails the test
    SETSERVICEPORT("smtp", mavo::testing::FreeLoopbackPort());
    Slot slot("u", "");
    EXPECT_EQ(SMTPLOGIN(*slot, nullptr), -1);
    Slot noHost("u", "", "");
    EXPECT_EQ(SMTPLOGIN(*noHost, nullptr), -1);
    ScriptedServer server(Greets("554 no\r\n"));
    SETSERVICEPORT("smtp", server.Port());
    // The first slot is used again here: a failed login must leave it fit for another try.
    EXPECT_EQ(SMTPLOGIN(*slot, nullptr), -1);
    EXPECT_TRUE(boxes.History().empty());
}

TEST(Connect, HostByNameOrDottedAddress) {
    for (const char* host : {"localhost", "127.0.0.1"}) {
        ScriptedServer server(Greets("220 ok\r\n"));
        SETSERVICEPORT("smtp", server.Port());
        Slot slot("u", "", host);
        EXPECT_EQ(SMTPLOGIN(*slot, nullptr), 0) << host;
        SMTPLOGOUT(*slot);
        // QUIT being the first line the server reads shows that the login itself only waits for
        // the greeting and sends nothing.
        auto lines = server.Join();
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0], "QUIT");
    }
}

TEST(Connect, ServerThatNeverGreetsTimesOut) {
    mailnet::testing::TimeoutScope timeout(300);
    // The server holds the connection open without sending a byte, so only the timeout can end
    // this login.
    ScriptedServer server([](ScriptedConnection& c) { c.WaitForClose(); });
    SETSERVICEPORT("smtp", server.Port());
    ScriptedMessageBox boxes;
    boxes.Expect(Msg("smtpｻｰﾊﾞｰ(127.0.0.1)に接続できませんでした。"));
    Slot slot("u", "");
    EXPECT_EQ(SMTPLOGIN(*slot, TestOwner()), -1);
}

}  // namespace
