// IMAP accounts kept in step with local folders, against dovecot, with
// Python's imaplib as the user's other device.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "imap_device.h"
#include "japanese.h"
#include "mailnet/imap.h"
#include "mailnet/mailnet.h"
#include "mavo3/store/imap_folder_names.h"
#include "mavo3/store/imap_sync.h"
#include "mavo3/store/index_entry.h"
#include "mavo3/store/mail_store.h"
#include "platform/encoding.h"
#include "platform/file.h"
#include "platform/testing/scripted_ui.h"
#include "platform/testing/server_fixture.h"
#include "pop3_fixture.h"
#include "test_support.h"

namespace {

using mailnet::Cause;
using mailnet::testing::Crlf;
using mailnet::testing::ImapDevice;
using mailnet::testing::Pop3Server;
using mailnet::testing::Slot;
using mavo::store::ImapFolderPair;
using mavo::store::ImapSync;
using mavo::store::ImapSyncOutcome;
using mavo::store::MailStore;
namespace imap = mailnet::imap;

// The one account of these tests: its name seeds the mailbox, logs the phone and the program in,
// and forms the account string passed to ImapSync.
constexpr const char* kUser = "hanako";

// Folder names reach MailStore in Shift_JIS, so literals written in UTF-8 are converted before
// use.
std::string S(const char* utf8) {
    return mavo::Utf8ToSjis(utf8);
}
const std::string kInbox = S("受信ﾄﾚｲ");
const std::string kTrash = S("ごみ箱");
const std::string kWork = S("仕事");

std::string Mail(int i, const std::string& bodyUtf8 = "本文です。") {
    std::string body = i % 2 ? mailnet::testing::Jis(bodyUtf8) : bodyUtf8;
    std::string header =
        "From: s" + std::to_string(i) + "@example.jp\nSubject: mail " + std::to_string(i) + "\n";
    if (i % 2 == 0)
        header += "Content-Type: text/plain; charset=UTF-8\n";
    return Crlf(header + "\n" + body + "\n.dot line " + std::to_string(i) + "\n");
}

// Numbering starts at 1. The tests count on a freshly seeded mailbox giving message i the UID i,
// while its position in the local folder is i - 1.
std::vector<std::string> Mails(int n) {
    std::vector<std::string> out;
    for (int i = 1; i <= n; ++i)
        out.push_back(Mail(i));
    return out;
}

// Each test runs against the server as it is, and announcing IMAP4rev1 alone
// (no UIDPLUS, MOVE, CONDSTORE or QRESYNC), for the plain forms.
class ImapSyncTest : public ::testing::TestWithParam<const char*> {
  protected:
    // Must come first in a test: the mailbox and the IMAP capabilities are settled before the
    // server starts, and the port can be read after that. The folder directory is made here
    // because the temporary home starts out empty.
    void Serve(const std::vector<std::string>& messages) {
        server_.Seed(kUser, messages);
        server_.AlsoImap(GetParam());
        ASSERT_TRUE(server_.Start()) << server_.Log();
        options_.port = server_.ImapPort();
        options_.auth = 2;
        mavo::MakeDirectory(home_.Path() + "/FORDER");
    }
    ImapDevice Phone() const {
        return ImapDevice(server_.ImapPort(), kUser, Pop3Server::kPassword);
    }
    std::string Home() const { return home_.Path(); }

    // One synchronisation of the folders over a new session.
    ImapSyncOutcome Sync(const std::vector<ImapFolderPair>& folders = {}) {
        // Session and ImapSync are new for each call, so what a later run knows of an earlier one
        // cannot come from these objects, just from the home directory or the server.
        imap::Session s;
        ImapSyncOutcome o;
        o.failure = s.Open(*slot_, options_, nullptr);
        // A failed login is handed back in the outcome before a local folder is touched, so that
        // the caller's check of Ok() reports it.
        if (o.failure.cause != Cause::kNone)
            return o;
        // Home and account string are the same here, in CountNew and in syncWithCopies, so that
        // the three speak of the same account.
        ImapSync sync(Home(), std::string(kUser) + "@127.0.0.1",
                      folders.empty() ? std::vector<ImapFolderPair>{{kInbox, "INBOX"}} : folders);
        o = sync.Run(s);
        s.Logout();
        return o;
    }

    // Returns the number of messages waiting in INBOX without fetching them into the folder. A
    // session that cannot be opened gives -2, which no test expects as a count.
    int CountNew() {
        imap::Session s;
        if (s.Open(*slot_, options_, nullptr).cause != Cause::kNone)
            return -2;
        ImapSync sync(Home(), std::string(kUser) + "@127.0.0.1", {{kInbox, "INBOX"}});
        return sync.CountNew(s);
    }

    // The messages of a local folder, as stored.
    std::vector<std::string> Texts(const std::string& folder) const {
        // Opens the folder afresh, so the texts are what a synchronisation left on disk. A folder
        // that cannot be opened gives an empty list.
        MailStore m(Home());
        std::vector<std::string> out;
        if (!m.Open(folder))
            return out;
        for (int32_t i = 0; i < m.Count(); ++i) {
            std::string t;
            m.MessageText(i, t);
            out.push_back(t);
        }
        return out;
    }
    // One entry per message in stored order, 1 where the read bit is set. Other bits are masked
    // out, so a message that was replied to but not read counts as 0.
    std::vector<int> ReadFlags(const std::string& folder) const {
        MailStore m(Home());
        std::vector<int> out;
        if (m.Open(folder))
            for (int32_t i = 0; i < m.Count(); ++i)
                out.push_back((m.RawFlags(i) & mavo::store::ReadFlag) ? 1 : 0);
        return out;
    }
    // What a POP3 receive of the same messages stores, message by message.
    std::vector<std::string> AsPopStoresThem() {
        // A home of its own, so that the reference copy does not mix with the folders under test.
        mavo::testing::TempDir other("mavopophome");
        mavo::MakeDirectory(other.Path() + "/FORDER");
        const std::string spool = other.File("spool");
        SETSERVICEPORT("pop3", server_.Port());
        // EXPECT rather than ASSERT, because gtest's ASSERT macros return without a value and
        // cannot stand in a function that returns one. A failed receive gives a negative result.
        EXPECT_GE(POPREAD(*slot_, nullptr, spool.c_str(), 0, 1, nullptr), 0);
        // The port is set outside the slot and the call, so the usual POP3 port is put back for
        // whatever receives next.
        SETSERVICEPORT("pop3", 110);
        MailStore m(other.Path());
        std::vector<std::string> out;
        // An early return yields an empty list, which cannot equal the folder of five messages it
        // is compared with.
        if (!m.Open(kInbox) || !m.AppendSpool(spool))
            return out;
        for (int32_t i = 0; i < m.Count(); ++i) {
            std::string t;
            m.MessageText(i, t);
            out.push_back(t);
        }
        return out;
    }
    // Where the phone sees a message with this subject: its UID in INBOX, or 0.
    uint32_t UidOf(const ImapDevice& phone, const std::string& subject,
                   const std::string& folder = "INBOX") const {
        // Fetches message after message until one matches. The subject is compared up to its line
        // end, so "mail 1" does not match "mail 10".
        for (const auto& [uid, flags] : phone.Uids(folder))
            if (phone.Fetch(uid, folder).find("Subject: " + subject + "\r\n") != std::string::npos)
                return uid;
        // IMAP UIDs are never zero, so 0 is free to mean "not found".
        return 0;
    }

    Pop3Server server_;
    Slot slot_{kUser, Pop3Server::kPassword};
    imap::Options options_;
    // Lives as long as the test, so successive Sync calls meet the same folders. gtest builds a
    // new fixture for each test, which therefore starts with an empty home.
    mavo::testing::TempDir home_{"mavoimaphome"};
};

// UID 2 is marked seen before the first run, so the read flag has to come along with the message:
// it shows up at position 1 of the local folder.
TEST_P(ImapSyncTest, TheFirstSynchronisationStoresMailAsPopWould) {
    Serve(Mails(5));
    Phone().Store(2, true, "\\Seen");
    ImapSyncOutcome o = Sync();
    ASSERT_TRUE(o.Ok()) << o.localError << " " << static_cast<int>(o.failure.cause);
    EXPECT_EQ(o.arrived, 5);
    EXPECT_EQ(ReadFlags(kInbox), (std::vector<int>{0, 1, 0, 0, 0}));
    // Nothing was marked read on the server by fetching.
    EXPECT_EQ(Phone().Uids()[1].find("\\Seen"), std::string::npos);
    const std::vector<std::string> stored = Texts(kInbox);
    // Compares byte for byte with a POP3 receive of the same mailbox, so encoding, line ends and
    // the dot line must come out alike by either protocol.
    EXPECT_EQ(stored, AsPopStoresThem());

    // Again: nothing new, nothing changed, nothing doubled.
    o = Sync();
    ASSERT_TRUE(o.Ok()) << o.localError;
    EXPECT_EQ(o.arrived, 0);
    EXPECT_EQ(Texts(kInbox), stored);

    // Mail the phone adds is counted by the new-mail check, then arrives
    // once.
    EXPECT_EQ(CountNew(), 0);
    Phone().Append("INBOX", Mail(6));
    EXPECT_EQ(CountNew(), 1);
    o = Sync();
    // Counted again after the run: the synchronisation has to settle what counts as new, or the
    // check would go on announcing message 6.
    EXPECT_EQ(CountNew(), 0);
    EXPECT_EQ(o.arrived, 1);
    ASSERT_EQ(Texts(kInbox).size(), 6u);
    EXPECT_NE(Texts(kInbox)[5].find("Subject: mail 6"), std::string::npos);
}

// Changes one side at a time with a synchronisation after each, so that every check has a single
// possible source.
TEST_P(ImapSyncTest, TheReadFlagFollowsSeenBothWays) {
    Serve(Mails(4));
    ASSERT_TRUE(Sync().Ok());
    ImapDevice phone = Phone();

    // Read on the phone: read here after the next synchronisation.
    phone.Store(3, true, "\\Seen");
    ASSERT_TRUE(Sync().Ok());
    EXPECT_EQ(ReadFlags(kInbox), (std::vector<int>{0, 0, 1, 0}));

    // Read and replied here: seen and answered there.
    {
        // The inner block ends the life of this store before Sync works on the same folder.
        MailStore m(Home());
        ASSERT_TRUE(m.Open(kInbox));
        ASSERT_TRUE(m.SetFlag(0, mavo::store::kFlagRead).ok);
        ASSERT_TRUE(m.SetFlag(1, mavo::store::kFlagReplied).ok);
    }
    ASSERT_TRUE(Sync().Ok());
    // The phone's view is a map from UID to flag string, so flags[1] belongs to local position 0
    // and flags[2] to position 1.
    auto flags = phone.Uids();
    EXPECT_NE(flags[1].find("\\Seen"), std::string::npos);
    EXPECT_NE(flags[2].find("\\Answered"), std::string::npos);
    // Replied does not imply read: the second message gets \Answered alone.
    EXPECT_EQ(flags[2].find("\\Seen"), std::string::npos);

    // Unread on the phone: unread here.
    phone.Store(1, false, "\\Seen");
    ASSERT_TRUE(Sync().Ok());
    EXPECT_EQ(ReadFlags(kInbox), (std::vector<int>{0, 0, 1, 0}));
}

TEST_P(ImapSyncTest, DeletesGoBothWays) {
    Serve(Mails(4));
    ASSERT_TRUE(Sync().Ok());
    ImapDevice phone = Phone();

    // Deleted here (to the trash, as the delete command does): in the
    // server's Trash, gone from its INBOX.
    {
        MailStore m(Home());
        ASSERT_TRUE(m.Open(kInbox));
        // Copy before delete, as Delete takes the text away. The pair list names INBOX alone, yet
        // the message must still reach the server's Trash.
        ASSERT_TRUE(m.CopyTo(1, kTrash));
        ASSERT_TRUE(m.Delete(1));
    }
    ImapSyncOutcome o = Sync();
    ASSERT_TRUE(o.Ok()) << o.localError;
    EXPECT_EQ(UidOf(phone, "mail 2"), 0u);
    EXPECT_NE(UidOf(phone, "mail 2", "Trash"), 0u);
    EXPECT_EQ(phone.Uids().size(), 3u);

    // Deleted on the phone: gone here.
    phone.Delete(UidOf(phone, "mail 4"));
    o = Sync();
    ASSERT_TRUE(o.Ok()) << o.localError;
    // Counts the message taken out of the local folder because the phone deleted it. Of four
    // messages two remain: one went from here, one from there.
    EXPECT_EQ(o.removed, 1);
    std::vector<std::string> left = Texts(kInbox);
    ASSERT_EQ(left.size(), 2u);
    EXPECT_NE(left[0].find("Subject: mail 1"), std::string::npos);
    EXPECT_NE(left[1].find("Subject: mail 3"), std::string::npos);
    // The trash copy here is the user's and stays.
    EXPECT_EQ(Texts(kTrash).size(), 1u);
}

TEST_P(ImapSyncTest, MovesBetweenSynchronisedFoldersAndFilingFromElsewhere) {
    Serve(Mails(3));
    ImapDevice phone = Phone();
    // Made on the server before the first run, so that run records the work folder as empty on
    // both sides and later additions stand out as changes.
    phone.Create("Work");
    const std::vector<ImapFolderPair> folders = {{kInbox, "INBOX"}, {kWork, "Work"}};
    ASSERT_TRUE(Sync(folders).Ok());

    // Moved here into the synchronised folder: moved there.
    {
        MailStore m(Home());
        ASSERT_TRUE(m.Open(kInbox));
        // The same copy and delete as a delete to the trash. What makes it a move is that the
        // target is itself paired with a server folder.
        ASSERT_TRUE(m.CopyTo(0, kWork));
        ASSERT_TRUE(m.Delete(0));
    }
    // Filed here from a folder of this machine only: appended there.
    const std::string local = S("個人");
    {
        MailStore m(Home());
        // This folder does not exist yet in the fresh home. The test relies on Open succeeding all
        // the same.
        ASSERT_TRUE(m.Open(local));
        // A spool holds messages as POP3 sends them, ended by a line with a single dot. Without
        // that line AppendSpool would have no end of message to find.
        const std::string spool =
            home_.Write("filed.spool", Crlf("Subject: filed\nContent-Type: "
                                            "text/plain; charset=ISO-2022-JP"
                                            "\n\n") +
                                           mailnet::testing::Jis("日本語\n") + "\r\n.\r\n");
        ASSERT_TRUE(m.AppendSpool(spool));
        // Copied without a delete, so the original stays in the folder that has no counterpart on
        // the server.
        ASSERT_TRUE(m.CopyTo(0, kWork));
    }
    ImapSyncOutcome o = Sync(folders);
    ASSERT_TRUE(o.Ok()) << o.localError << " " << static_cast<int>(o.failure.cause);
    EXPECT_EQ(phone.Uids().size(), 2u);
    EXPECT_EQ(UidOf(phone, "mail 1"), 0u);
    EXPECT_NE(UidOf(phone, "mail 1", "Work"), 0u);
    EXPECT_EQ(phone.Uids("Trash").size(), 0u) << "a move is no delete";
    const uint32_t filed = UidOf(phone, "filed", "Work");
    ASSERT_NE(filed, 0u);
    // It travels as it arrived: in ISO-2022-JP again.
    EXPECT_NE(phone.Fetch(filed, "Work").find(mailnet::testing::Jis("日本語")), std::string::npos);

    // Nothing doubles afterwards, here or there.
    o = Sync(folders);
    ASSERT_TRUE(o.Ok()) << o.localError;
    // The two messages put into Work by this machine have UIDs of their own there now. They must
    // be known as already present and not fetched back as new mail.
    EXPECT_EQ(o.arrived, 0);
    EXPECT_EQ(Texts(kWork).size(), 2u);
    EXPECT_EQ(phone.Uids("Work").size(), 2u);
}

// With a new UIDVALIDITY the remembered UIDs mean nothing any more, so the messages have to be
// matched with the local ones in another way.
TEST_P(ImapSyncTest, AChangedUidValidityNeitherDoublesNorLoses) {
    Serve(Mails(4));
    ASSERT_TRUE(Sync().Ok());
    const std::vector<std::string> before = Texts(kInbox);
    // The mailbox is altered while the server is down. The port in options_ is not read again, so
    // the test counts on Restart using the same one.
    server_.Stop();
    server_.ChangeUidValidity(kUser);
    ASSERT_TRUE(server_.Restart()) << server_.Log();
    Phone().Append("INBOX", Mail(5));
    ImapSyncOutcome o = Sync();
    ASSERT_TRUE(o.Ok()) << o.localError;
    std::vector<std::string> after = Texts(kInbox);
    ASSERT_EQ(after.size(), 5u);
    // Reads as many entries of after as before holds, which the size check above makes sure exist.
    // The four old messages keep text and order, and the new one follows.
    EXPECT_TRUE(std::equal(before.begin(), before.end(), after.begin()));
    EXPECT_NE(after[4].find("Subject: mail 5"), std::string::npos);
    // And the UIDs are the new ones: a delete on the phone arrives.
    ImapDevice phone = Phone();
    // Looked up by subject, because the numbering from before the change can no longer be relied
    // on.
    phone.Delete(UidOf(phone, "mail 1"));
    o = Sync();
    ASSERT_TRUE(o.Ok()) << o.localError;
    EXPECT_EQ(Texts(kInbox).size(), 4u);
}

// Both sides act on message 2 between two runs: moved here, deleted there. The move has to win, as
// otherwise the user's filed copy would have no counterpart.
TEST_P(ImapSyncTest, WhatWasDoneOfflineIsDoneAtTheNextSynchronisation) {
    Serve(Mails(3));
    ImapDevice phone = Phone();
    phone.Create("Work");
    const std::vector<ImapFolderPair> folders = {{kInbox, "INBOX"}, {kWork, "Work"}};
    ASSERT_TRUE(Sync(folders).Ok());
    // Offline: message 1 read, message 2 moved to the work folder; meanwhile
    // the phone deletes message 2.
    {
        MailStore m(Home());
        ASSERT_TRUE(m.Open(kInbox));
        ASSERT_TRUE(m.SetFlag(0, mavo::store::kFlagRead).ok);
        ASSERT_TRUE(m.CopyTo(1, kWork));
        ASSERT_TRUE(m.Delete(1));
    }
    // INBOX no longer holds the message when the move is carried out, so it cannot be moved on the
    // server and its text has to come from the local copy.
    phone.Delete(UidOf(phone, "mail 2"));
    ImapSyncOutcome o = Sync(folders);
    ASSERT_TRUE(o.Ok()) << o.localError << " " << static_cast<int>(o.failure.cause);
    EXPECT_NE(phone.Uids()[1].find("\\Seen"), std::string::npos);
    // The moved message is not lost: it went to the work folder there too.
    EXPECT_NE(UidOf(phone, "mail 2", "Work"), 0u);
    ASSERT_EQ(Texts(kWork).size(), 1u);
    o = Sync(folders);
    EXPECT_EQ(o.arrived, 0);
    EXPECT_EQ(Texts(kWork).size(), 1u);
}

TEST_P(ImapSyncTest, TheFirstSynchronisationKnowsMailPopAlreadyBrought) {
    Serve(Mails(3));
    // The user received by POP3 before (mail left on the server).
    {
        const std::string spool = home_.File("pop.spool");
        SETSERVICEPORT("pop3", server_.Port());
        // POPREAD returns the number of messages received. None of them has a UID on record here,
        // so the later synchronisation must recognise them by what they contain.
        ASSERT_EQ(POPREAD(*slot_, nullptr, spool.c_str(), 0, 1, nullptr), 3);
        SETSERVICEPORT("pop3", 110);
        MailStore m(Home());
        ASSERT_TRUE(m.Open(kInbox));
        ASSERT_TRUE(m.AppendSpool(spool));
        // And an old message the server no longer has.
        ASSERT_TRUE(m.AppendSpool(home_.Write("old.spool", Crlf("Subject: old\n\nold\n.\n"))));
    }
    Phone().Append("INBOX", Mail(4));
    ImapSyncOutcome o = Sync();
    ASSERT_TRUE(o.Ok()) << o.localError;
    // Of the four messages on the server three are here already. The local folder then holds those
    // three, the old one and mail 4, five in all, with mail 4 last.
    EXPECT_EQ(o.arrived, 1);
    std::vector<std::string> texts = Texts(kInbox);
    ASSERT_EQ(texts.size(), 5u);
    EXPECT_NE(texts[4].find("Subject: mail 4"), std::string::npos);
    // The old message stays here and is not sent there.
    EXPECT_EQ(Phone().Uids().size(), 4u);
    o = Sync();
    EXPECT_EQ(o.arrived, 0);
    EXPECT_EQ(Phone().Uids().size(), 4u);
    EXPECT_EQ(Texts(kInbox).size(), 5u);
}

TEST_P(ImapSyncTest, NewSavedCopiesOfSentMailGoToTheServersSentFolderOnce) {
    Serve(Mails(1));
    const std::string storage = S("保管ﾄﾚｲ");
    // Stands in for sending with a saved copy: appends one message in ISO-2022-JP to the storage
    // folder.
    auto copy = [&](const std::string& subject) {
        MailStore m(Home());
        ASSERT_TRUE(m.Open(storage));
        ASSERT_TRUE(m.AppendSpool(
            home_.Write("copy.spool", Crlf("Subject: " + subject +
                                           "\nContent-Type: text/plain; "
                                           "charset=ISO-2022-JP\n\n") +
                                          mailnet::testing::Jis("送ったメール\n") + "\r\n.\r\n")));
    };
    auto syncWithCopies = [&] {
        imap::Session s;
        EXPECT_EQ(s.Open(*slot_, options_, nullptr).cause, Cause::kNone);
        ImapSync sync(Home(), std::string(kUser) + "@127.0.0.1", {{kInbox, "INBOX"}});
        // Set before Run, which then watches the storage folder for additions as well as
        // synchronising the pairs.
        sync.SetSentCopies(storage);
        ImapSyncOutcome o = sync.Run(s);
        s.Logout();
        return o;
    };
    copy("before");
    // The first run takes note of what the storage folder holds and sends none of it, so an old
    // archive is not uploaded when the account is set up.
    ASSERT_TRUE(syncWithCopies().Ok());
    ImapDevice phone = Phone();
    EXPECT_TRUE(phone.Uids("Sent").empty()) << "copies from before stay here";
    copy("sent now");
    ASSERT_TRUE(syncWithCopies().Ok());
    auto sent = phone.Uids("Sent");
    ASSERT_EQ(sent.size(), 1u);
    // A copy of one's own mail arrives as read, so it does not show as new on the other device.
    EXPECT_NE(sent.begin()->second.find("\\Seen"), std::string::npos);
    const std::string there = phone.Fetch(sent.begin()->first, "Sent");
    EXPECT_NE(there.find("Subject: sent now\r\n"), std::string::npos);
    EXPECT_NE(there.find(mailnet::testing::Jis("送ったメール")), std::string::npos);
    // A third run with nothing added must not upload the copy again.
    ASSERT_TRUE(syncWithCopies().Ok());
    EXPECT_EQ(phone.Uids("Sent").size(), 1u);
    EXPECT_EQ(Texts(storage).size(), 2u);
}

// Five server names give five pairs: INBOX comes first and absorbs "inbox" in whatever case, and
// the repeated "Work" gets a number to keep local names distinct. The server name stays in its
// modified UTF-7 form for the protocol, while the local one is decoded and has a full-width slash
// for each separator.
TEST(ImapFolderNames, ServerFoldersUnderTheAccountsName) {
    const std::vector<ImapFolderPair> pairs = mavo::store::FolderPairsFor(
        "mail.example.jp", {"Work", "inbox", "&ZeVnLIqe-/Lists", "bad/../../x", "Work"});
    ASSERT_EQ(pairs.size(), 5u);
    EXPECT_EQ(pairs[0].local, kInbox);
    EXPECT_EQ(pairs[0].server, "INBOX");
    EXPECT_EQ(pairs[1].local, S("mail.example.jp／Work"));
    EXPECT_EQ(pairs[2].local, S("mail.example.jp／日本語／Lists"));
    EXPECT_EQ(pairs[2].server, "&ZeVnLIqe-/Lists");
    // Nothing of a server's name leads out of the folder directory.
    EXPECT_EQ(pairs[3].local, S("mail.example.jp／bad／..／..／x"));
    // A byte search is enough, since the second byte of a Shift_JIS character is 0x40 or higher
    // and cannot be mistaken for a slash.
    EXPECT_EQ(pairs[3].local.find('/'), std::string::npos);
    EXPECT_EQ(pairs[4].local, S("mail.example.jp／Work (2)"));
}

INSTANTIATE_TEST_SUITE_P(Servers, ImapSyncTest, ::testing::Values("", "IMAP4rev1 LITERAL+ IDLE"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             // Looks at the first character: a capability list gives Plain, an
                             // empty string Extended. gtest needs these suffixes to be distinct
                             // and made of letters, digits or underscores.
                             return std::string(*info.param ? "Plain" : "Extended");
                         });

}  // namespace
