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

std::string Plain(int i) {
    return Crlf("From: a@example.jp\nSubject: m" + std::to_string(i) + "\n\nbody " +
                std::to_string(i) + "\n");
}

// Numbered from 1, so in a freshly seeded mailbox message `i` also gets UID `i`. The tests below
// count on this when they name UIDs.
std::vector<std::string> PlainMessages(int n) {
    std::vector<std::string> out;
    for (int i = 1; i <= n; ++i)
        out.push_back(Plain(i));
    return out;
}

std::vector<uint32_t> UidsOf(const std::vector<imap::MessageInfo>& infos) {
    std::vector<uint32_t> out;
    for (const imap::MessageInfo& m : infos)
        out.push_back(m.uid);
    return out;
}

uint32_t FlagsOf(const std::vector<imap::MessageInfo>& infos, uint32_t uid) {
    for (const imap::MessageInfo& m : infos)
        if (m.uid == uid)
            return m.flags;
    // All bits set, so a message that is missing can't be mistaken for one without flags, which
    // gives 0.
    return ~0u;
}

std::string ReadAll(const std::string& path) {
    std::string data;
    mavo::ReadFile(path, data);
    return data;
}

// Serve has to come first in a test: it starts the server and fills in the port that the sessions
// then use. The helpers with ASSERT_ return void because those macros need it.
class ImapTest : public ::testing::Test {
  protected:
    // Seeds the mailbox and starts dovecot with IMAP (announcing
    // `capabilities` instead of its own when given).
    void Serve(const std::vector<std::string>& messages, const std::string& capabilities = {}) {
        // The mailbox and the IMAP service are set up before Start, and the port is asked for
        // after it.
        server_.Seed(kUser, messages);
        server_.AlsoImap(capabilities);
        ASSERT_TRUE(server_.Start()) << server_.Log();
        options_.port = server_.ImapPort();
        options_.auth = 2;  // the test server speaks in the clear
    }
    ImapDevice Device() const {
        // Builds a new device on each call. Tests that follow one device through several steps
        // keep it in a variable.
        return ImapDevice(server_.ImapPort(), kUser, Pop3Server::kPassword);
    }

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

// What the POP3 path writes for the same mailbox serves as the expected result, so the test needs
// no spool bytes written out by hand.
TEST_F(ImapTest, MessagesReachTheSpoolAsPopWouldWriteThem) {
    namespace corpus = mailtext::corpus;
    // Chosen for what a spool can get wrong: escape sequences and 8-bit bytes, lines that start
    // with dots, a line that is a lone dot, and a last line without CRLF.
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
        // No message may already be marked as read in what the session itself is told.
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
    // This setting has no session to belong to and would stay in force for later tests, so the
    // standard port 110 is put back right after the call.
    SETSERVICEPORT("pop3", server_.Port());
    // Returns the number of messages read, here all six.
    EXPECT_EQ(POPREAD(*slot_, nullptr, popSpool.c_str(), 0, 1, nullptr), 6);
    SETSERVICEPORT("pop3", 110);
    EXPECT_EQ(ReadAll(spool), ReadAll(popSpool));
    // Neither of the two ways may have shown a message box.
    EXPECT_TRUE(boxes_.History().empty());
}

TEST_F(ImapTest, FlagsTravelBothWaysBetweenTheDevices) {
    Serve(PlainMessages(3));
    imap::Session s;
    imap::FolderState state;
    OpenInbox(s, state);
    ImapDevice phone = Device();

    // The flag is set after INBOX was selected, so the session has to learn of it from the server.
    phone.Store(2, true, "\\Seen");
    std::vector<imap::MessageInfo> infos;
    // The 0 stands where a later test passes a modification sequence. With 0 every message is
    // listed, not just those changed since.
    ASSERT_EQ(s.FetchInfo("1:*", infos, 0, true).cause, Cause::kNone);
    EXPECT_EQ(UidsOf(infos), (std::vector<uint32_t>{1, 2, 3}));
    EXPECT_EQ(FlagsOf(infos, 1), 0u);
    EXPECT_EQ(FlagsOf(infos, 2), imap::kSeen);
    EXPECT_EQ(infos[0].size, Plain(1).size());

    // Flags are added when the second argument is true and taken off when it is false, so the next
    // call undoes what the phone set on message 2.
    ASSERT_EQ(s.Store("1,3", true, imap::kSeen | imap::kAnswered).cause, Cause::kNone);
    ASSERT_EQ(s.Store("2", false, imap::kSeen).cause, Cause::kNone);
    auto seen = phone.Uids();
    EXPECT_NE(seen[1].find("\\Seen"), std::string::npos);
    EXPECT_NE(seen[1].find("\\Answered"), std::string::npos);
    EXPECT_EQ(seen[2].find("\\Seen"), std::string::npos);
    EXPECT_NE(seen[3].find("\\Seen"), std::string::npos);
}

TEST_F(ImapTest, MoveExpungeAppendAndTheFolderList) {
    Serve(PlainMessages(4));
    imap::Session s;
    imap::FolderState state;
    OpenInbox(s, state);
    ImapDevice phone = Device();

    std::vector<imap::Folder> folders;
    ASSERT_EQ(s.List(folders).cause, Cause::kNone);
    // Start at 0, so a folder that the list leaves out fails its check below.
    uint32_t trash = 0, sent = 0, inbox = 0;
    for (const imap::Folder& f : folders) {
        if (f.name == "Trash")
            trash = f.attrs;
        if (f.name == "Sent")
            sent = f.attrs;
        // INBOX may well have no attributes, and a 0 would look like a folder not found. The
        // complement of 0 is not 0, so it can serve as the sign that INBOX was listed.
        if (f.name == "INBOX")
            inbox = ~f.attrs;
        EXPECT_EQ(f.delimiter, '/');
    }
    EXPECT_TRUE(trash & imap::kTrash);
    EXPECT_TRUE(sent & imap::kSent);
    EXPECT_NE(inbox, 0u);

    std::vector<imap::CopiedUid> copied;
    uint32_t validity = 0;
    // Gives back pairs of old and new UIDs. The numbers in Trash are the server's choice, so the
    // test takes them from the pairs and does not assume them.
    ASSERT_EQ(s.Move("2:3", "Trash", &copied, &validity).cause, Cause::kNone);
    ASSERT_EQ(copied.size(), 2u);
    EXPECT_EQ(copied[0].from, 2u);
    EXPECT_EQ(copied[1].from, 3u);
    EXPECT_NE(validity, 0u);
    // The session's own count has to follow the move: 4 less 2.
    EXPECT_EQ(s.Exists(), 2u);
    auto trashed = phone.Uids("Trash");
    EXPECT_EQ(trashed.size(), 2u);
    EXPECT_EQ(trashed.count(copied[0].to), 1u);
    // Comparing the text shows that the pairs are matched correctly and not just complete: the
    // second one must lead to message 3.
    EXPECT_EQ(phone.Fetch(copied[1].to, "Trash"), Plain(3));

    // An expunge removes only messages marked \Deleted, so the mark has to be set first. After it
    // just message 1 is left.
    ASSERT_EQ(s.Store("4", true, imap::kDeleted).cause, Cause::kNone);
    ASSERT_EQ(s.Expunge("4").cause, Cause::kNone);
    EXPECT_EQ(phone.Uids().size(), 1u);

    uint32_t uid = 0, appendedValidity = 0;
    // 8-bit text and a line with a leading dot: IMAP takes the message as a counted literal, so it
    // must come back byte for byte, with no dot doubled.
    const std::string sentCopy = Crlf("Subject: sent\n\n送信した本文\n.dot\n");
    // The new UID is what finds the copy again in the checks that follow.
    ASSERT_EQ(s.Append("Sent", sentCopy, imap::kSeen, &uid, &appendedValidity).cause, Cause::kNone);
    EXPECT_NE(uid, 0u);
    EXPECT_EQ(phone.Fetch(uid, "Sent"), sentCopy);
    EXPECT_NE(phone.Uids("Sent")[uid].find("\\Seen"), std::string::npos);

    imap::FolderState missing;
    // The server's refusal is told apart from a lost connection: the cause is kServerRefused and
    // the session can still be used.
    mailnet::Failure f = s.Select("NoSuchFolder", missing);
    EXPECT_EQ(f.step, Step::kImapSelect);
    EXPECT_EQ(f.cause, Cause::kServerRefused);
    EXPECT_TRUE(s.IsOpen()) << "a refused command leaves the session open";
    // The server's own words are part of the notice, so Report must come before another command
    // could replace them.
    boxes_.Expect(Msg("imapｻｰﾊﾞｰ(127.0.0.1)のﾌｫﾙﾀﾞ(ﾃｽﾄ)を開けませんでした。\n") + s.ServerText());
    s.Report(f, Msg("ﾃｽﾄ"));
}

TEST_F(ImapTest, QuickResynchronisationTellsWhatChangedSince) {
    Serve(PlainMessages(5));
    imap::Session s;
    imap::FolderState first;
    OpenInbox(s, first);
    // The rest of the test has no meaning without the extension, so it stops here if the server
    // lacks it.
    ASSERT_TRUE(s.Has("QRESYNC"));
    ASSERT_NE(first.highestModseq, 0u);
    // Logged out before the phone makes its changes, so the next session can learn of them only by
    // comparing with the state saved in `first`.
    s.Logout();

    ImapDevice phone = Device();
    phone.Store(2, true, "\\Seen");
    phone.Delete(4);

    imap::Session again;
    ASSERT_EQ(again.Open(*slot_, options_, TestOwner()).cause, Cause::kNone);
    // What a client remembers between sessions: the folder's UIDVALIDITY, the last modification
    // sequence and the UIDs it knows. The server answers with the difference: 4 is gone, 2 has new
    // flags, and 1, 3 and 5 are not mentioned.
    imap::Resync resync{first.uidValidity, first.highestModseq, "1:5"};
    imap::FolderState state;
    ASSERT_EQ(again.Select("INBOX", state, &resync).cause, Cause::kNone);
    EXPECT_EQ(state.uidValidity, first.uidValidity);
    EXPECT_EQ(state.vanished, (std::vector<uint32_t>{4}));
    ASSERT_EQ(UidsOf(state.changed), (std::vector<uint32_t>{2}));
    EXPECT_EQ(state.changed[0].flags, imap::kSeen);
    EXPECT_GT(state.highestModseq, first.highestModseq);

    // Nothing changed since: nothing told.
    imap::Resync now{state.uidValidity, state.highestModseq, "1:3,5"};
    imap::FolderState quiet;
    ASSERT_EQ(again.Select("INBOX", quiet, &now).cause, Cause::kNone);
    EXPECT_TRUE(quiet.vanished.empty());
    EXPECT_TRUE(quiet.changed.empty());
    EXPECT_EQ(quiet.highestModseq, state.highestModseq);

    std::vector<imap::MessageInfo> changed;
    std::vector<uint32_t> vanished;
    phone.Store(5, true, "\\Flagged");
    // The same question asked inside an open folder: with the last sequence given, "1:*" lists
    // just message 5, which changed after it.
    ASSERT_EQ(again.FetchInfo("1:*", changed, state.highestModseq, false, &vanished).cause,
              Cause::kNone);
    EXPECT_EQ(UidsOf(changed), (std::vector<uint32_t>{5}));
    EXPECT_EQ(changed[0].flags, imap::kFlagged);
}

TEST_F(ImapTest, AServerWithoutExtensionsGetsTheirPlainForms) {
    // Announces neither MOVE, UIDPLUS nor QRESYNC. The server itself is the same, so what is
    // tested is that the session goes by the list.
    Serve(PlainMessages(3), "IMAP4rev1 LITERAL+ IDLE");
    imap::Session s;
    imap::FolderState state;
    OpenInbox(s, state);
    EXPECT_FALSE(s.Has("MOVE"));
    EXPECT_FALSE(s.Has("UIDPLUS"));
    EXPECT_EQ(state.highestModseq, 0u);
    // A resync is asked for all the same. Select has to succeed without the extension and simply
    // has nothing to tell about vanished messages.
    imap::Resync resync{state.uidValidity, 1, "1:3"};
    imap::FolderState again;
    ASSERT_EQ(s.Select("INBOX", again, &resync).cause, Cause::kNone);
    EXPECT_TRUE(again.vanished.empty());

    std::vector<imap::CopiedUid> copied;
    // Without MOVE the session must get there by other commands, so the result is checked from the
    // second device: one message in Trash, two left. The UID pairs depend on UIDPLUS and are not
    // compared.
    ASSERT_EQ(s.Move("1", "Trash", &copied).cause, Cause::kNone);
    EXPECT_EQ(Device().Uids("Trash").size(), 1u);
    EXPECT_EQ(Device().Uids().size(), 2u);
}

TEST_F(ImapTest, IdleTellsOfMailTheOtherDeviceAdds) {
    Serve(PlainMessages(2));
    std::mutex m;
    std::condition_variable cv;
    std::vector<uint32_t> counts;
    // Declared after the mutex, the condition and the counts, so it is destroyed before them if an
    // ASSERT_ ends the test early; the callback uses all three.
    imap::IdleWatch watch;
    // The callback gets the folder's count of messages. The lock is needed because it runs while
    // the test waits in another thread.
    watch.Start(*slot_, options_, "INBOX", [&](uint32_t n) {
        std::lock_guard lock(m);
        counts.push_back(n);
        cv.notify_all();
    });
    // The watch is in IDLE once it answers; mail added before that is its
    // starting count.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    const auto start = std::chrono::steady_clock::now();
    Device().Append("INBOX", Plain(3));
    {
        // The block ends the lock before Stop is called. A callback still waiting for the mutex
        // could otherwise hold up the watch while the test waits for it to end.
        std::unique_lock lock(m);
        // The predicate covers news that came before the wait began, and wake-ups without news.
        ASSERT_TRUE(cv.wait_for(lock, std::chrono::seconds(5), [&] { return !counts.empty(); }));
        // The total, 2 seeded and 1 added, and not the number of new messages.
        EXPECT_EQ(counts.back(), 3u);
    }
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    const auto stopping = std::chrono::steady_clock::now();
    // Idling can last for as long as no mail comes, so Stop has to break it off and not wait for
    // the server to speak.
    watch.Stop();
    EXPECT_LT(std::chrono::steady_clock::now() - stopping, std::chrono::seconds(3));
}

TEST_F(ImapTest, TheLoginKeepsThePasswordOffClearConnections) {
    Serve(PlainMessages(1));
    imap::Session s;
    // With 1 the login needs a method that this unencrypted connection does not offer. It ends
    // with kAuthUnavailable at the login step, which is after the connection was made.
    options_.auth = 1;
    mailnet::Failure f = s.Open(*slot_, options_, TestOwner());
    EXPECT_EQ(f.step, Step::kImapLogin);
    EXPECT_EQ(f.cause, Cause::kAuthUnavailable);
    EXPECT_FALSE(s.IsOpen());
    boxes_.Expect(
        Msg("imapｻｰﾊﾞｰ(127.0.0.1)では、暗号化された接続で使える認証方式がないため、"
            "ﾛｸﾞｲﾝできません。"));
    s.Report(f);

    // Now the password is sent and turned down by the server: another cause and another notice
    // than having no method at all. The same session object is opened again after its failure.
    Slot wrong(kUser, "not-the-password");
    options_.auth = 2;
    f = s.Open(*wrong, options_, TestOwner());
    EXPECT_EQ(f.cause, Cause::kAuthRefused);
    boxes_.Expect(Msg("ﾛｸﾞｲﾝ名、又はﾊﾟｽﾜｰﾄﾞが不正です。"));
    s.Report(f);
}

// Four rounds, two addresses by two kinds of encryption, have to pass without a question to the
// user. `options.auth` keeps its default, as the connection is encrypted.
TEST(ImapTlsTest, StartTlsAndImapsWithVerificationAndIpv6) {
    const auto& certs = mailnet::testing::TestCertificates::Get();
    ASSERT_TRUE(certs.ok);
    // Set outside the session, so it holds for all the rounds; it is taken back with nullptr
    // before the last part.
    SETTRUSTANCHORFILE(certs.caFile.c_str());
    ScriptedMessageBox boxes;
    Pop3Server server;
    server.UseTls(certs.good.cert, certs.good.key);
    server.AlsoIpv6();
    server.AlsoImap();
    server.Seed(kUser, {Plain(1)});
    ASSERT_TRUE(server.Start()) << server.Log();
    mavo::testing::TempDir dir("mavoimaptls");
    for (const char* host : {"127.0.0.1", "::1"}) {
        for (int security : {1, 2}) {
            SCOPED_TRACE(std::string(host) + " security " + std::to_string(security));
            Slot slot(kUser, Pop3Server::kPassword, host);
            imap::Options options;
            options.security = security;
            // 1 starts on the ordinary port and switches to TLS with STARTTLS; 2 speaks TLS from
            // the first byte and so has a port of its own.
            options.port = security == 2 ? server.ImapTlsPort() : server.ImapPort();
            imap::Session s;
            ASSERT_EQ(s.Open(*slot, options, TestOwner()).cause, Cause::kNone) << server.Log();
            imap::FolderState state;
            ASSERT_EQ(s.Select("INBOX", state).cause, Cause::kNone);
            const std::string spool = dir.File("spool");
            // All rounds use the same file name, and each has to end with exactly one message in
            // it.
            mavo::RemoveFile(spool);
            ASSERT_EQ(
                s.FetchToSpool("1:*", spool, [](const imap::MessageInfo&) { return true; }).cause,
                Cause::kNone);
            EXPECT_EQ(ReadAll(spool), Plain(1) + ".\r\n");
            s.Logout();
        }
    }
    // A certificate for another host is put to the user; No ends it.
    Slot slot(kUser, Pop3Server::kPassword, "localhost");
    SETTRUSTANCHORFILE(nullptr);
    imap::Options options;
    options.security = 2;
    options.port = server.ImapTlsPort();
    imap::Session s;
    // Lets the question come up without a scripted answer; the refusal below shows how it was
    // taken.
    boxes.AllowAny();
    mailnet::Failure f = s.Open(*slot, options, TestOwner());
    EXPECT_EQ(f.cause, Cause::kCertRefused);
    // `boxes` has been there since the start of the test, so a count of 1 also proves that none of
    // the four rounds asked anything.
    ASSERT_EQ(boxes.History().size(), 1u);
    EXPECT_NE(boxes.History()[0].text.find("imap"), std::string::npos);
}

}  // namespace
