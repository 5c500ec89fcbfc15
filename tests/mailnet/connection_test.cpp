// Opening a slot's connection: the parts the exports do not reach.
#include <gtest/gtest.h>

#include "mailnet/connection.h"
#include "mailnet/slot_table.h"
#include "platform/testing/scripted_ui.h"
#include "scripted_server.h"
#include "test_support.h"

namespace {

using mailnet::testing::Msg;
using mailnet::testing::ScriptedConnection;
using mailnet::testing::ScriptedServer;
using mailnet::testing::TestOwner;
using mavo::testing::ScriptedMessageBox;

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
    ASSERT_GE(slot, 0);
    EXPECT_EQ(mailnet::Connect(*mailnet::Slots().InUse(slot), TestOwner(), "imap"), -1);
    mailnet::Slots().Free(slot);
}

TEST(Connection, FtpGetsASecondSocket) {
    ScriptedServer server(Greets("220 ftp ready\r\n"));
    mailnet::SetServicePort("ftp", server.Port());
    int slot = mailnet::Slots().Allocate("u", "p", "127.0.0.1");
    mailnet::SockControl& s = *mailnet::Slots().InUse(slot);
    ASSERT_EQ(mailnet::Connect(s, nullptr, "ftp"), 0);
    EXPECT_TRUE(s.control.Valid());
    EXPECT_TRUE(s.data.Valid());
    EXPECT_NE(s.data.Fd(), s.control.Fd());
    mailnet::CloseSockets(s);
    EXPECT_FALSE(s.control.Valid());
    EXPECT_FALSE(s.data.Valid());
    mailnet::Slots().Free(slot);
}

}  // namespace
