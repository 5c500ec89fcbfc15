// Opening a slot's connection: the parts the exports do not reach.
#include <gtest/gtest.h>

#include <optional>

#include "mailnet/connection.h"
#include "mailnet/slot_table.h"
#include "platform/testing/scripted_ui.h"
#include "platform/testing/server_fixture.h"
#include "scripted_server.h"
#include "test_support.h"

namespace {

using mailnet::Cause;
using mailnet::Step;
using mailnet::testing::Msg;
using mailnet::testing::ScriptedConnection;
using mailnet::testing::ScriptedServer;
using mailnet::testing::TestOwner;
using mavo::testing::ScriptedMessageBox;

// This server answers no QUIT: the tests here drop their sockets without logging out, and the
// script just waits for that.
ScriptedServer::Script Greets(std::string greeting) {
    return [greeting](ScriptedConnection& c) {
        c.Send(greeting);
        c.WaitForClose();
    };
}

TEST(Connection, UnknownServiceHasNoPort) {
    ScriptedMessageBox boxes;
    boxes.Expect(Msg("ﾌﾟﾛﾄｺﾙに対応するﾎﾟｰﾄがありません。"));
    int slot = mailnet::Slots().Allocate("u", "p", "127.0.0.1");
    // A negative index means no slot was free. It must stop the test before the slot is looked up
    // and dereferenced.
    ASSERT_GE(slot, 0);
    EXPECT_EQ(mailnet::Connect(*mailnet::Slots().InUse(slot), TestOwner(), "nntp"), -1);
    mailnet::Slots().Free(slot);
}

// FTP needs one socket for commands and another for file data. Connecting must prepare both, and
// they must be different descriptors.
TEST(Connection, FtpGetsASecondSocket) {
    ScriptedServer server(Greets("220 ftp ready\r\n"));
    mailnet::SetServicePort("ftp", server.Port());
    int slot = mailnet::Slots().Allocate("u", "p", "127.0.0.1");
    mailnet::SockControl& s = *mailnet::Slots().InUse(slot);
    ASSERT_EQ(mailnet::Connect(s, nullptr, "ftp"), 0);
    EXPECT_TRUE(s.control.Valid());
    EXPECT_TRUE(s.data.Valid());
    EXPECT_NE(s.data.Fd(), s.control.Fd());
    // Closing the sockets does not give the slot back. The checks on s come before Free, while the
    // slot still belongs to this test.
    mailnet::CloseSockets(s);
    EXPECT_FALSE(s.control.Valid());
    EXPECT_FALSE(s.data.Valid());
    mailnet::Slots().Free(slot);
}

// Each failure of opening a connection comes back as its step and cause,
// and leaves no socket open.
TEST(Connection, OpenTellsTheStepAndCause) {
    struct Row {
        const char* name;
        const char* service;
        ScriptedServer::Script script;  // nullptr: nobody listens
        Step step;
        Cause cause;
    };
    // A successful open reports the greeting as its step too, so the cause, not the step, tells
    // success from failure.
    const Row rows[] = {
        {"greeted", "smtp", Greets("220 ok\r\n"), Step::kGreeting, Cause::kNone},
        {"unknown service", "nntp", nullptr, Step::kConnect, Cause::kUnknownService},
        {"nobody listens", "smtp", nullptr, Step::kConnect, Cause::kConnectFailed},
        {"refusing greeting", "smtp", Greets("554 no\r\n"), Step::kGreeting, Cause::kServerRefused},
        {"negative pop3 greeting", "pop3", Greets("-ERR busy\r\n"), Step::kGreeting,
         Cause::kServerRefused},
        {"closed before greeting", "smtp", [](ScriptedConnection& c) { c.Close(); },
         Step::kGreeting, Cause::kConnectionClosed},
        {"silent server", "smtp", [](ScriptedConnection& c) { c.WaitForClose(); }, Step::kGreeting,
         Cause::kTimedOut},
    };
    // The silent server row lasts as long as the timeout, so it is cut to 300 ms. The setting is
    // shared by all connections and is set to 60000 at the end.
    mailnet::SetTimeoutMs(300);
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        // Optional, so that a server exists only for rows with a script. It is destroyed at the
        // end of each row.
        std::optional<ScriptedServer> server;
        // Rows without a script keep this port, on which nobody listens.
        uint16_t port = mavo::testing::FreeLoopbackPort();
        if (r.script) {
            server.emplace(r.script);
            port = server->Port();
        }
        // For "nntp" this must not create a service: Open still has to report it as unknown.
        mailnet::SetServicePort(r.service, port);
        int slot = mailnet::Slots().Allocate("u", "p", "127.0.0.1");
        mailnet::SockControl& s = *mailnet::Slots().InUse(slot);
        mailnet::Failure f = mailnet::Open(s, r.service);
        EXPECT_EQ(f.step, r.step);
        EXPECT_EQ(f.cause, r.cause);
        // A usable control socket must remain after success and after nothing else.
        EXPECT_EQ(s.control.Valid(), r.cause == Cause::kNone);
        // The checks above do not leave the loop body on a mismatch, so the slot is freed either
        // way and the table does not fill up.
        mailnet::Slots().Free(slot);
    }
    mailnet::SetTimeoutMs(60000);
}

}  // namespace
