// Crash injection: the program (a real process, headless) is killed with
// SIGKILL at random moments of a receive, many times over, against a dovecot
// holding mixed Japanese mail. Afterwards every message is in the inbox
// exactly once, byte for byte as a clean receive stores it, the index agrees
// with the mailbox, and a receive after the kills completes what they cut.
#include <gtest/gtest.h>

#include <QProcess>
#include <QThread>
#include <cstdio>
#include <random>

#include "japanese.h"
#include "mavo3/store/mail_store.h"
#include "platform/encoding.h"
#include "platform/file.h"
#include "platform/testing/server_fixture.h"
#include "pop3_fixture.h"

namespace {

using mailnet::testing::Crlf;
using mailnet::testing::Pop3Server;

std::vector<std::string> MixedMail() {
    std::vector<std::string> out;
    const std::string text = "日本語のメールです。受信の途中で止められても一度だけ届きます。\n";
    for (int k = 0; k < 60; ++k) {
        std::string body;
        for (int line = 0; line < 40 + 30 * (k % 5); ++line)
            body += text;
        std::string enc = k % 3 == 0   ? mailnet::testing::Jis(body)
                          : k % 3 == 1 ? mailnet::testing::Euc(body)
                                       : mailnet::testing::Sjis(body);
        out.push_back(Crlf("From: s" + std::to_string(k) + "@example.com\nSubject: mail " +
                           std::to_string(k) + "\n\n") +
                      Crlf(enc + ".dot line\n"));
    }
    return out;
}

class Account {
  public:
    Account(mavo::testing::TempDir& dir, const std::string& user, uint16_t port, bool mailDel)
        : dir_(dir), user_(user) {
        dir_.Write(user + "/home/.keep", "");
        dir_.Write(user + "/cfg/MAVO3.INI",
                   "[Host]\r\nServer=127.0.0.1\r\nUserName=" + user +
                       "\r\nPop3Port=" + std::to_string(port) +
                       "\r\nTimeout=10\r\n[User]\r\nHomeDir=" + dir_.File(user + "/home") +
                       "\r\nMailDel=" + (mailDel ? "1" : "0") + "\r\n");
    }
    // Runs the program; kills it after `killMs` (never when negative).
    // True when it ran to its end with success.
    bool Run(int killMs) {
        QProcess p;
        p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p.setStandardOutputFile(QProcess::nullDevice());
        p.start(QString(MAVO_RECEIVE_CHILD),
                {QString::fromStdString(dir_.File(user_ + "/cfg/MAVO3.INI")),
                 QString::fromStdString(dir_.File(user_ + "/instance")), Pop3Server::kPassword});
        if (!p.waitForStarted(5000))
            return false;
        if (killMs >= 0 && !p.waitForFinished(killMs)) {
            p.kill();
            p.waitForFinished(5000);
            return false;
        }
        p.waitForFinished(60000);
        return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    }
    std::string Mailbox() const {
        std::string data;
        mavo::ReadFile(mavo::Utf8ToSjis(dir_.File(user_ + "/home/FORDER/受信ﾄﾚｲ")), data);
        return data;
    }
    std::vector<uint32_t> Offsets() const {
        mavo::store::MailStore s(mavo::Utf8ToSjis(dir_.File(user_ + "/home")));
        std::vector<uint32_t> out;
        if (s.Open(mavo::Utf8ToSjis("受信ﾄﾚｲ")))
            for (int32_t i = 0; i < s.Count(); ++i)
                out.push_back(s.Offset(i));
        return out;
    }
    const std::string& User() const { return user_; }

  private:
    mavo::testing::TempDir& dir_;
    std::string user_;
};

TEST(ReceiveCrash, KilledAtRandomEveryMessageArrivesExactlyOnce) {
    const std::vector<std::string> mail = MixedMail();
    constexpr int kAccounts = 8;
    constexpr int kRounds = 25;  // per account: 200 kills in all
    Pop3Server server;
    server.Seed("reference", mail);
    for (int a = 0; a < kAccounts; ++a)
        server.Seed("user" + std::to_string(a), mail);
    ASSERT_TRUE(server.Start()) << server.Log();
    mavo::testing::TempDir dir{"mavocrash"};

    Account reference(dir, "reference", server.Port(), true);
    ASSERT_TRUE(reference.Run(-1));
    const std::string expected = reference.Mailbox();
    const std::vector<uint32_t> offsets = reference.Offsets();
    ASSERT_EQ(offsets.size(), mail.size());

    std::mt19937 random(20240601);
    std::uniform_int_distribution<int> when(20, 500);
    int cutMidReceive = 0;  // kills that left a receive unfinished
    for (int a = 0; a < kAccounts; ++a) {
        const bool mailDel = a % 2 == 0;
        Account account(dir, "user" + std::to_string(a), server.Port(), mailDel);
        SCOPED_TRACE(account.User());
        for (int r = 0; r < kRounds; ++r) {
            account.Run(when(random));
            if (mavo::FileExists(dir.File(account.User() + "/home/hostmail.jnl")))
                ++cutMidReceive;
        }
        ASSERT_TRUE(account.Run(-1));
        EXPECT_EQ(account.Mailbox(), expected);
        EXPECT_EQ(account.Offsets(), offsets);
        // Nothing of the receive is left, and one more takes nothing.
        ASSERT_TRUE(account.Run(-1));
        EXPECT_EQ(account.Mailbox().size(), expected.size());
        EXPECT_FALSE(mavo::FileExists(dir.File(account.User() + "/home/hostmail.jnl")));
        EXPECT_EQ(server.Remaining(account.User()).size(), mailDel ? 0u : mail.size());
    }
    // The kills did land inside receives.
    EXPECT_GE(cutMidReceive, 10);
    std::printf("kills inside a receive: %d of %d\n", cutMidReceive, kAccounts * kRounds);
}

}  // namespace
