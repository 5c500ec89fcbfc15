// SendAll through MAILNET against a scripted SMTP server whose verdict on a
// message's final dot is a reply, a close, a reset or silence: only a reply
// decides; without one the message is kept, reported and held back.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "mavo3/compose/send_engine.h"
#include "mavo3/store/header_reader.h"
#include "platform/testing/scripted_ui.h"
#include "scripted_server.h"
#include "send_fixture.h"
#include "test_support.h"

namespace mavo::compose {
namespace {

using mailnet::testing::ScriptedConnection;
using mailnet::testing::ScriptedServer;
using testing::Home;
using testing::QueueMessage;
using testing::Text;

// Answers every command with 250 (354 to DATA) and the final dot of the
// n-th message, counted over all connections, with verdicts[n]: a reply,
// "" to close without one, "RESET" to reset the connection, "HANG" to stay
// silent until the client leaves. Messages past the list are taken.
struct VerdictPlay {
    std::vector<std::string> verdicts;
    std::shared_ptr<size_t> messages = std::make_shared<size_t>(0);

    void operator()(ScriptedConnection& c) const {
        c.Send("220 ready\r\n");
        while (auto line = c.ReadLine()) {
            const std::string word = line->substr(0, line->find(' '));
            if (word == "QUIT") {
                c.Send("221 bye\r\n");
                return c.Close();
            }
            if (word != "DATA") {
                c.Send("250 ok\r\n");
                continue;
            }
            c.Send("354 go on\r\n");
            while (auto data = c.ReadLine())
                if (*data == ".")
                    break;
            const size_t n = (*messages)++;
            const std::string v = n < verdicts.size() ? verdicts[n] : "250 queued\r\n";
            if (v.empty())
                return c.Close();
            if (v == "RESET")
                return c.Reset();
            if (v == "HANG")
                return c.WaitForClose();
            c.Send(v);
        }
    }
};

std::vector<std::string> Subjects(const std::vector<std::string>& lines) {
    std::vector<std::string> out;
    for (const std::string& l : lines)
        if (l.starts_with("Subject: "))
            out.push_back(l.substr(9));
    return out;
}
std::vector<std::string> MessageIds(const std::vector<std::string>& lines) {
    std::vector<std::string> out;
    for (const std::string& l : lines)
        if (l.starts_with("Message-ID: "))
            out.push_back(l.substr(12));
    return out;
}

class SendUnknownTest : public ::testing::Test {
  protected:
    void SetUp() override { Fill(); }
    // A new home whose outbox holds m0, m1 and m2, each asking for a copy.
    void Fill() {
        home_ = std::make_unique<Home>();
        for (const char* s : {"m0", "m1", "m2"})
            ASSERT_TRUE(QueueMessage(*home_, Text(s, std::string(s) + "@example.jp"), s, true));
    }
    // One SendAll against `server`, on a slot of its own.
    SendAllResult Run(ScriptedServer& server, const SendAllHooks& hooks = {}) {
        SETSERVICEPORT("smtp", server.Port());
        int16_t slot = INITSOCKCTRL("", "", "127.0.0.1");
        EXPECT_GE(slot, 0);
        MailnetSmtp smtp(slot, nullptr);
        SendAllOptions o;
        o.home = home_->Path();
        o.fromAddress = "me@example.jp";
        SendAllResult r = SendAll(smtp, o, hooks);
        ENDSOCKCTRL(slot);
        return r;
    }
    std::vector<std::string> Outbox() {
        std::vector<std::string> out;
        store::MailStore box(home_->Path());
        box.Open(testing::Outbox());
        for (int32_t i = 0; i < box.Count(); ++i)
            out.push_back(store::SubjectText(box, i));
        return out;
    }

    std::unique_ptr<Home> home_;
    mailnet::testing::TimeoutScope timeout_{400};
};

TEST_F(SendUnknownTest, OnlyAReplyToTheFinalDotDecides) {
    struct Row {
        const char* name;
        const char* verdict;
        int connections;  // a new one after a message of unknown delivery
        int sent, refused, unknown;
        std::vector<std::string> left;
    } rows[] = {
        {"taken", "250 queued\r\n", 1, 3, 0, 0, {}},
        {"refused", "554 no\r\n", 1, 2, 1, 0, {"m1"}},
        {"closed without a reply", "", 2, 2, 0, 1, {"m1"}},
        {"reset", "RESET", 2, 2, 0, 1, {"m1"}},
        {"silent past the time-out", "HANG", 2, 2, 0, 1, {"m1"}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        Fill();
        mavo::testing::ScriptedMessageBox boxes;
        boxes.AllowAny();
        ScriptedServer server(VerdictPlay{{"250 queued\r\n", r.verdict}}, r.connections);
        SendAllResult res = Run(server);
        std::vector<std::string> lines = server.Join();
        EXPECT_EQ(res.status, SendAllResult::Status::kDone);
        EXPECT_EQ(res.sent, r.sent);
        EXPECT_EQ(res.refused, r.refused);
        EXPECT_EQ(res.unknown, r.unknown);
        EXPECT_EQ(Subjects(lines), (std::vector<std::string>{"m0", "m1", "m2"}));
        EXPECT_EQ(Outbox(), r.left);
        EXPECT_EQ(home_->Count(testing::Storage()), 3);  // a copy after every attempt
        EXPECT_EQ(boxes.History().size(), r.sent == 3 ? 0u : 1u);
    }
}

TEST_F(SendUnknownTest, HeldUntilTheUserSaysSoThenSentOnceUnderItsOldId) {
    mavo::testing::ScriptedMessageBox boxes;
    boxes.AllowAny();
    std::string firstId;
    {
        ScriptedServer server(VerdictPlay{{"250 queued\r\n", ""}}, 2);
        SendAllResult r = Run(server);
        EXPECT_EQ(r.unknown, 1);
        std::vector<std::string> ids = MessageIds(server.Join());
        ASSERT_EQ(ids.size(), 3u);
        firstId = ids[1];
    }
    ASSERT_EQ(Outbox(), std::vector<std::string>{"m1"});

    std::vector<HeldMessage> asked;
    SendAllHooks hooks;
    hooks.resendHeld = [&asked](const HeldMessage& m) {
        asked.push_back(m);
        return false;
    };
    {
        // Declined, and without a hook at all: nothing goes.
        ScriptedServer server(VerdictPlay{}, 2);
        EXPECT_EQ(Run(server, hooks).heldBack, 1);
        EXPECT_EQ(Run(server).heldBack, 1);
        EXPECT_TRUE(Subjects(server.Join()).empty());
    }
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].subject, "m1");
    EXPECT_EQ(asked[0].to, "m1@example.jp");
    EXPECT_EQ(asked[0].messageId, firstId);
    EXPECT_EQ(Outbox(), std::vector<std::string>{"m1"});

    hooks.resendHeld = [](const HeldMessage&) { return true; };
    ScriptedServer server(VerdictPlay{}, 1);
    SendAllResult r = Run(server, hooks);
    EXPECT_EQ(r.sent, 1);
    EXPECT_EQ(MessageIds(server.Join()), std::vector<std::string>{firstId});
    EXPECT_TRUE(Outbox().empty());
}

TEST_F(SendUnknownTest, AServerGoneAfterAnUnknownDeliveryStopsTheRunAndKeepsTheRest) {
    mavo::testing::ScriptedMessageBox boxes;
    boxes.AllowAny();
    SendAllResult r;
    {
        ScriptedServer server(VerdictPlay{{""}}, 1);
        SETSERVICEPORT("smtp", server.Port());
        int16_t slot = INITSOCKCTRL("", "", "127.0.0.1");
        ASSERT_GE(slot, 0);
        MailnetSmtp smtp(slot, nullptr);
        SendAllOptions o;
        o.home = home_->Path();
        o.fromAddress = "me@example.jp";
        SendAllHooks hooks;
        // The server goes away once the first message is out.
        hooks.progress = [&server](const SendProgress& p) {
            if (p.done == 1)
                server.Join();
        };
        r = SendAll(smtp, o, hooks);
        ENDSOCKCTRL(slot);
    }
    EXPECT_EQ(r.status, SendAllResult::Status::kConnectionLost);
    EXPECT_EQ(r.unknown, 1);
    EXPECT_EQ(Outbox(), (std::vector<std::string>{"m0", "m1", "m2"}));
}

}  // namespace
}  // namespace mavo::compose
