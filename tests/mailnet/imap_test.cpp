// The IMAP session against a real server (dovecot), with Python's imaplib
// as a second device on the same mailbox.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

#include "corpus.h"  // the mail text library's corpus of today's mail
#include "imap_device.h"
#include "japanese.h"
#include "mailnet/imap.h"
#include "platform/file.h"
#include "platform/testing/scripted_ui.h"
#include "platform/testing/server_fixture.h"
#include "pop3_fixture.h"
#include "test_certs.h"
#include "test_support.h"

namespace {

using mailnet::Cause;
using mailnet::Step;
using mailnet::testing::Crlf;
using mailnet::testing::ImapDevice;
using mailnet::testing::Msg;
using mailnet::testing::Pop3Server;
using mailnet::testing::Slot;
using mailnet::testing::TestOwner;
using mavo::testing::ScriptedMessageBox;
namespace imap = mailnet::imap;

constexpr const char* kUser = "taro";

std::string ReadAll(const std::string& path) {
    std::string data;
    mavo::ReadFile(path, data);
    return data;
}

class ImapTest : public ::testing::Test {
  protected:
    // Seeds the mailbox and starts dovecot with IMAP (announcing
    // `capabilities` instead of its own when given).
    void Serve(const std::vector<std::string>& messages, const std::string& capabilities = {}) {
        server_.Seed(kUser, messages);
        server_.AlsoImap(capabilities);
        ASSERT_TRUE(server_.Start()) << server_.Log();
        options_.port = server_.ImapPort();
        options_.auth = 2;  // the test server speaks in the clear
    }
    ImapDevice Device() const { return ImapDevice(server_.ImapPort(), kUser, Pop3Server::kPassword); }

    // A logged-in session with INBOX selected.
    void OpenInbox(imap::Session& s, imap::FolderState& state) {
        ASSERT_EQ(s.Open(*slot_, options_, TestOwner()).cause, Cause::kNone) << server_.Log();
        ASSERT_EQ(s.Select("INBOX", state).cause, Cause::kNone) << s.ServerText();
    }

    Pop3Server server_;
    Slot slot_{kUser, Pop3Server::kPassword};
    imap::Options options_;
    mavo::testing::TempDir dir_{"mavoimap"};
    ScriptedMessageBox boxes_;
};

TEST_F(ImapTest, MessagesReachTheSpoolAsPopWouldWriteThem) {
    namespace corpus = mailtext::corpus;
    const std::vector<std::string> messages = {
        Crlf("Subject: jis\n\n" + mailnet::testing::Jis("日本語の本文です。") + "\n"),
        Crlf("Subject: euc\n\n" + mailnet::testing::Euc("ｶﾀｶﾅと漢字") + "\n"),
        Crlf("Subject: dots\n\n.leading dot\n..two\n.\nend\n"),
        Crlf(corpus::kUtf8Base64Plain),
        Crlf(corpus::kJisKana),
        "Subject: no final line end\r\n\r\nlast",
    };
    Serve(messages);
    imap::Session s;
    imap::FolderState state;
    OpenInbox(s, state);
    EXPECT_EQ(state.exists, messages.size());
    EXPECT_NE(state.uidValidity, 0u);

    const std::string spool = dir_.File("imap.spool");
    std::vector<uint32_t> taken;
    mailnet::Failure f = s.FetchToSpool("1:*", spool, [&](const imap::MessageInfo& m) {
        taken.push_back(m.uid);
        EXPECT_EQ(m.flags & imap::kSeen, 0u);
        return true;
    });
    ASSERT_EQ(f.cause, Cause::kNone) << s.ServerText();
    EXPECT_EQ(taken, (std::vector<uint32_t>{1, 2, 3, 4, 5, 6}));

    // Fetching did not mark anything read.
    for (const auto& [uid, flags] : Device().Uids())
        EXPECT_EQ(flags.find("\\Seen"), std::string::npos) << uid;

    // The same mail by POP3, from the same maildir, into a spool of its own.
    const std::string popSpool = dir_.File("pop.spool");
    SETSERVICEPORT("pop3", server_.Port());
    EXPECT_EQ(POPREAD(*slot_, nullptr, popSpool.c_str(), 0, 1, nullptr), 6);
    SETSERVICEPORT("pop3", 110);
    EXPECT_EQ(ReadAll(spool), ReadAll(popSpool));
    EXPECT_TRUE(boxes_.History().empty());
}

}  // namespace
