// A receive driven without a window or a server: the test writes the spool
// where the session says, as a fetch does.
#include "mavo3/store/receive_session.h"

#include <gtest/gtest.h>

#include <set>

#include "mavo3/store/folder_tree.h"
#include "mavo3/store/mail_store.h"
#include "mavo3/store/receive_journal.h"
#include "platform/file.h"
#include "store_fixture.h"

namespace mavo::store {
namespace {

using testing::Home;
using testing::Simple;

const std::string& Inbox() {
    return SystemFolderName(kInbox);
}

std::string Spool(int n, const std::string& tag) {
    std::string s;
    for (int k = 0; k < n; ++k)
        s += Simple(tag + std::to_string(k));
    return s;
}

int InboxCount(const Home& h) {
    MailStore s(h.Path());
    return s.Open(Inbox(), MailStore::Access::ReadOnly) ? s.Count() : -1;
}

TEST(ReceiveSession, FilesTheSpoolAndTellsTheWindowWhatToSelect) {
    struct Case {
        const char* what;
        bool inboxShown;
        int arrive;  // messages in the spool and the fetch's result
        int caret;
        bool sorted;
        int select;
    };
    const Case cases[] = {
        {"new mail in the shown inbox: the first new one", true, 3, 0, false, 2},
        {"nothing new: the caret line stays", true, 0, 1, false, 1},
        {"nothing new, no caret: the first line", true, 0, -1, false, 0},
        {"a sorted list: its last line", true, 3, 0, true, -1},
        {"another folder shown: the last line", false, 3, 0, false, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Home h;
        h.Folder(Inbox(), Spool(2, "old"));
        h.Folder("work", Spool(1, "w"));
        MailStore shown(h.Path());
        ASSERT_TRUE(shown.Open(c.inboxShown ? Inbox() : std::string("work")));

        ReceiveSession session(h.Path(), h.File("known.txt"), false);
        ASSERT_EQ(session.Begin(shown), ReceiveSession::Start::kReady);
        ASSERT_TRUE(WriteFileAtomic(session.SpoolPath(), Spool(c.arrive, "new")));
        const ReceiveSession::Where where = session.Finish(shown, c.arrive, c.caret, c.sorted);

        EXPECT_TRUE(session.Filed()) << session.Why();
        EXPECT_EQ(session.Appended(), c.arrive);
        EXPECT_EQ(where.select, c.select);
        EXPECT_EQ(where.shownChanged, c.inboxShown);
        // The shown store took its own append.
        if (c.inboxShown) {
            EXPECT_EQ(shown.Count(), 2 + c.arrive);
        }
        EXPECT_EQ(InboxCount(h), 2 + c.arrive);
        EXPECT_FALSE(FileExists(session.SpoolPath()));
    }
}

TEST(ReceiveSession, AReceiveCutOffBeforeItsAppendIsFiledFirstAndOnce) {
    Home h;
    h.Folder(Inbox(), Spool(2, "old"));
    MailStore shown(h.Path());
    {
        // Killed after the fetch: spool and journal left behind. With the
        // delete flag the server may no longer have the mail.
        ReceiveSession cut(h.Path(), h.File("known.txt"), true);
        ASSERT_EQ(cut.Begin(shown), ReceiveSession::Start::kReady);
        ASSERT_TRUE(WriteFileAtomic(cut.SpoolPath(), Spool(2, "cut")));
    }
    // At start-up, with no folder shown yet.
    EXPECT_TRUE(FinishPendingReceive(h.Path(), shown));
    EXPECT_EQ(InboxCount(h), 4);

    // Cut again; the next receive brings it in before its own fetch.
    {
        ReceiveSession cut(h.Path(), h.File("known.txt"), true);
        ASSERT_EQ(cut.Begin(shown), ReceiveSession::Start::kReady);
        ASSERT_TRUE(WriteFileAtomic(cut.SpoolPath(), Spool(1, "cut")));
    }
    ASSERT_TRUE(shown.Open(Inbox()));
    ReceiveSession next(h.Path(), h.File("known.txt"), true);
    ASSERT_EQ(next.Begin(shown), ReceiveSession::Start::kReady);
    EXPECT_EQ(shown.Count(), 5);
    ASSERT_TRUE(WriteFileAtomic(next.SpoolPath(), Spool(1, "new")));
    const ReceiveSession::Where where = next.Finish(shown, 1, 0, false);
    EXPECT_EQ(where.select, 5);
    EXPECT_EQ(InboxCount(h), 6);
}

// Killed while the files of a filed receive were being removed: what is
// left is finished without a second append, and the ids just taken stay
// known, so the next receive does not bring their mail again.
TEST(ReceiveSession, AReceiveCutOffWhileItsFilesGoIsNotFiledTwice) {
    struct Case {
        const char* what;
        bool spool, taken;  // still there
        bool knownWritten;  // the new ids reached the known file
    } cases[] = {
        {"before the known ids", true, true, false},
        {"after the known ids", true, true, true},
        {"after the spool went", false, true, true},
        {"after the taken ids went", false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Home h;
        h.Folder(Inbox(), Spool(2, "old") + Spool(2, "new"));
        const HomeLayout layout(h.Path());
        ReceiveJournal journal(layout);
        const std::string known = h.File("known.txt");
        ASSERT_TRUE(WriteFileAtomic(known, c.knownWritten ? "a\nn0\nn1\n" : "a\n"));
        // The state as the filing receive wrote it before its append.
        ASSERT_TRUE(WriteFileAtomic(journal.JournalPath(), "MAVO-RECEIVE 1\nknown " + known +
                                                               "\ndelete 0\nstage append\n"
                                                               "count 2\n"));
        if (c.spool) {
            ASSERT_TRUE(WriteFileAtomic(journal.SpoolPath(), Spool(2, "new")));
        }
        if (c.taken) {
            ASSERT_TRUE(WriteFileAtomic(journal.TakenPath(), "UIDL\nK a\nT n0\nT n1\n.\n"));
        }
        MailStore inbox(h.Path());
        ASSERT_TRUE(inbox.Open(Inbox()));
        EXPECT_TRUE(journal.Finish(inbox, false)) << journal.LastError();
        EXPECT_EQ(inbox.Count(), 4);
        EXPECT_EQ(ReadKnownIds(known), (std::set<std::string>{"a", "n0", "n1"}));
        EXPECT_FALSE(journal.Pending());
        EXPECT_FALSE(FileExists(journal.SpoolPath()));
        EXPECT_FALSE(FileExists(journal.TakenPath()));
    }
}

TEST(ReceiveSession, RefusesToStartWithoutAHomeDirectory) {
    Home h;
    MailStore shown(h.Path() + "/gone");
    ReceiveSession session(h.Path() + "/gone", h.File("known.txt"), false);
    EXPECT_EQ(session.Begin(shown), ReceiveSession::Start::kNoHome);
    ReceiveSession none("", h.File("known.txt"), false);
    EXPECT_EQ(none.Begin(shown), ReceiveSession::Start::kNoHome);
}

}  // namespace
}  // namespace mavo::store
