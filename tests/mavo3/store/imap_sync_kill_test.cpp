// A child process synchronises an IMAP inbox (dovecot) and is killed with
// SIGKILL at random moments, 100 times over, while the other device reads,
// adds and deletes mail and the user reads mail here. After every kill the
// inbox holds no message twice and each one byte for byte as a clean
// synchronisation stores it, and its index agrees with its mailbox; after a
// last synchronisation every server message is there once and the read
// flags agree with \Seen on the server.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "imap_device.h"
#include "japanese.h"
#include "mailnet/imap.h"
#include "mailnet/mailnet.h"
#include "mavo3/store/folder_check.h"
#include "mavo3/store/imap_sync.h"
#include "mavo3/store/index_entry.h"
#include "mavo3/store/mail_store.h"
#include "platform/encoding.h"
#include "platform/file.h"
#include "platform/testing/server_fixture.h"
#include "pop3_fixture.h"

namespace {

using mailnet::testing::Crlf;
using mailnet::testing::ImapDevice;
using mailnet::testing::Pop3Server;
using mavo::store::MailStore;
namespace imap = mailnet::imap;

constexpr const char* kUser = "kiri";
const std::string kInbox = mavo::Utf8ToSjis("受信ﾄﾚｲ");

std::string Mail(int k) {
    const std::string line = "同期の途中で止められても、どのメールも一度だけ届きます。\n";
    std::string body;
    for (int n = 0; n < 20 + 25 * (k % 6); ++n)
        body += line;
    body += ".dot line\n";
    std::string encoded = k % 4 == 0   ? mailnet::testing::Jis(body)
                          : k % 4 == 1 ? mailnet::testing::Euc(body)
                          : k % 4 == 2 ? mailnet::testing::Sjis(body)
                                       : body;
    std::string header = "From: s" + std::to_string(k) + "@example.jp\nSubject: kill " +
                         std::to_string(k) + "\nMessage-ID: <" + std::to_string(k) +
                         "@kill.example>\n";
    if (k % 4 == 3)
        header += "Content-Type: text/plain; charset=UTF-8\n";
    return Crlf(header + "\n") + Crlf(encoded);
}

std::string IdOf(const std::string& text) {
    size_t a = text.find("Message-ID: <");
    size_t b = text.find('>', a);
    return a == std::string::npos ? "" : text.substr(a + 13, b - a - 13);
}

// One synchronisation of the inbox of `home`, in this process: 0 when it
// ran whole.
int SyncOnce(const std::string& home, uint16_t port) {
    int16_t slot = INITSOCKCTRL(kUser, Pop3Server::kPassword, "127.0.0.1");
    imap::Options options;
    options.port = port;
    options.auth = 2;
    imap::Session session;
    int rc = 2;
    if (session.Open(slot, options, nullptr).cause == mailnet::Cause::kNone) {
        mavo::store::ImapSync sync(home, std::string(kUser) + "@127.0.0.1", {{kInbox, "INBOX"}});
        mavo::store::ImapSyncOutcome o = sync.Run(session);
        rc = o.Ok() ? 0 : 3;
        if (!o.Ok())
            std::fprintf(stderr, "synchronisation failed: %s (cause %d step %d)\n",
                         o.localError.c_str(), static_cast<int>(o.failure.cause),
                         static_cast<int>(o.failure.step));
        session.Logout();
    }
    ENDSOCKCTRL(slot);
    return rc;
}

struct Inbox {
    std::vector<std::string> texts;
    std::vector<int> read;
    bool consistent = false;
    std::string problem;
};

// The inbox as the next program sees it: opening it takes up what an append
// cut off left (text whose index entries were not written yet).
Inbox Read(const std::string& home) {
    Inbox in;
    MailStore m(home);
    if (!m.Open(kInbox))
        return in;
    mavo::store::FolderCheck c = mavo::store::CheckFolder(mavo::store::HomeLayout(home), kInbox);
    in.consistent = c.Consistent();
    if (!c.problems.empty())
        in.problem = c.problems[0];
    for (int32_t i = 0; i < m.Count(); ++i) {
        std::string t;
        m.MessageText(i, t);
        in.texts.push_back(t);
        in.read.push_back((m.RawFlags(i) & mavo::store::ReadFlag) ? 1 : 0);
    }
    return in;
}

TEST(ImapSyncKill, KilledAtRandomEveryMessageArrivesOnceAndFlagsConverge) {
    Pop3Server server;
    std::vector<std::string> seeded;
    for (int k = 0; k < 80; ++k)
        seeded.push_back(Mail(k));
    server.Seed(kUser, seeded);
    server.AlsoImap();
    ASSERT_TRUE(server.Start()) << server.Log();
    ImapDevice phone(server.ImapPort(), kUser, Pop3Server::kPassword);
    mavo::testing::TempDir dir("mavoimapkill");

    // The stored form of every message, from a clean synchronisation.
    std::map<std::string, std::string> stored;  // Message-ID -> text
    auto learn = [&] {
        const std::string home = dir.Path() + "/reference";
        mavo::MakeDirectory(home);
        mavo::MakeDirectory(home + "/FORDER");
        EXPECT_EQ(SyncOnce(home, server.ImapPort()), 0);
        Inbox ref = Read(home);
        for (const std::string& t : ref.texts)
            stored[IdOf(t)] = t;
        return ref;
    };

    // How long a whole first synchronisation takes, in a child.
    auto child = [&](const std::string& home) {
        pid_t pid = fork();
        if (pid == 0)
            _exit(SyncOnce(home, server.ImapPort()));
        return pid;
    };
    const std::string timing = dir.Path() + "/timing";
    mavo::MakeDirectory(timing);
    mavo::MakeDirectory(timing + "/FORDER");
    auto t0 = std::chrono::steady_clock::now();
    int status = 0;
    pid_t first = child(timing);
    ASSERT_GT(first, 0);
    waitpid(first, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    long runUs = static_cast<long>(
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - t0)
            .count());
    learn();

    std::mt19937 random(20240707);
    constexpr int kAccounts = 10, kRounds = 10;  // 100 kills in all
    int cut = 0, next = 80;
    for (int a = 0; a < kAccounts; ++a) {
        const std::string home = dir.Path() + "/account" + std::to_string(a);
        mavo::MakeDirectory(home);
        mavo::MakeDirectory(home + "/FORDER");
        for (int r = 0; r < kRounds; ++r) {
            SCOPED_TRACE("account " + std::to_string(a) + " round " + std::to_string(r));
            pid_t pid = child(home);
            ASSERT_GT(pid, 0);
            usleep(static_cast<useconds_t>(random() % static_cast<unsigned>(runUs + 1)));
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            const bool killed = WIFSIGNALED(status);
            cut += killed ? 1 : 0;
            runUs = killed ? runUs + runUs / 20 : std::max(runUs - runUs / 5, 2000L);

            Inbox in = Read(home);
            ASSERT_TRUE(in.consistent) << in.problem;
            std::set<std::string> ids;
            for (const std::string& t : in.texts) {
                const std::string id = IdOf(t);
                ASSERT_TRUE(ids.insert(id).second) << "twice: " << id;
                ASSERT_EQ(stored.count(id), 1u) << id;
                ASSERT_EQ(t, stored[id]) << id;
            }

            // Meanwhile, elsewhere and here.
            if (r % 3 == 1) {
                auto uids = phone.Uids();
                auto it = uids.begin();
                std::advance(it, static_cast<long>(random() % uids.size()));
                phone.Store(it->first, it->second.find("\\Seen") == std::string::npos, "\\Seen");
            }
            if (r % 5 == 2) {
                std::string m = Mail(next++);
                phone.Append("INBOX", m);
                learn();
            }
            if (r % 5 == 4) {
                auto uids = phone.Uids();
                phone.Delete(
                    std::next(uids.begin(), static_cast<long>(random() % uids.size()))->first);
            }
            if (r % 4 == 3 && !in.texts.empty()) {
                MailStore m(home);
                if (m.Open(kInbox))
                    m.SetFlag(static_cast<int32_t>(random() % in.texts.size()),
                              mavo::store::kFlagRead);
            }
        }
    }
    EXPECT_GE(cut, 30) << "the kills landed inside synchronisations";
    std::printf("kills inside a synchronisation: %d of %d\n", cut, kAccounts * kRounds);

    // A last synchronisation of each account completes what the kills cut
    // and sends what was read here; one more round brings every account
    // what the others sent.
    for (int a = 0; a < kAccounts; ++a)
        ASSERT_EQ(SyncOnce(dir.Path() + "/account" + std::to_string(a), server.ImapPort()), 0);
    const Inbox reference = learn();
    for (int a = 0; a < kAccounts; ++a) {
        SCOPED_TRACE("account " + std::to_string(a));
        const std::string home = dir.Path() + "/account" + std::to_string(a);
        ASSERT_EQ(SyncOnce(home, server.ImapPort()), 0);
        Inbox in = Read(home);
        ASSERT_TRUE(in.consistent) << in.problem;
        EXPECT_EQ(in.texts, reference.texts);
        EXPECT_FALSE(mavo::FileExists(home + "/imapmail.jnl"));
    }
    // The flags: what the server says, here too.
    std::vector<int> seen;
    for (const auto& [uid, flags] : phone.Uids())
        seen.push_back(flags.find("\\Seen") != std::string::npos ? 1 : 0);
    for (int a = 0; a < kAccounts; ++a) {
        const std::string home = dir.Path() + "/account" + std::to_string(a);
        EXPECT_EQ(Read(home).read, seen) << "account " << a;
    }
}

}  // namespace
