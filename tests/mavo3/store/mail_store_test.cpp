/*
 * Runs MailStore on fixture folders and compares what it reports with the bytes left on disk. A
 * folder is a mailbox under FORDER, whose messages end in a "." line, plus an index under IDX with
 * one 32-bit word per message that holds its start offset and flag bits together. Tests write one
 * or both files through Home, open the store, run an operation, then read the files back. Open for
 * writing already repairs, finishes or cuts what it finds, so expectations after it describe the
 * mended folder, while a read-only open has to leave the disk alone.
 */
#include "mavo3/store/mail_store.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include "mavo3/store/folder_check.h"
#include "mavo3/store/switch_journal.h"
#include "platform/file.h"
#include "store_fixture.h"

namespace mavo::store {
namespace {

using testing::Home;
using testing::Index;
using testing::Message;
using testing::ReadIndex;
using testing::Simple;

// The middle message has its own body text, so its length, and with it the third offset, has to be
// computed from the same two arguments.
std::string Three() {
    return Simple("one") + Simple("two", "second body") + Simple("three");
}

TEST(MailStoreOpen, MissingIndexIsRebuiltWithFlagsClear) {
    Home h;
    std::string box = Three();
    // The extra line has no "." line after it, so it makes no fourth message.
    h.Folder("F", box + "trailing line without terminator\r\n");
    MailStore s(h.Path());
    ASSERT_TRUE(s.Open("F")) << s.LastError();
    ASSERT_EQ(s.Count(), 3);
    uint32_t a = static_cast<uint32_t>(Simple("one").size());
    uint32_t b = a + static_cast<uint32_t>(Simple("two", "second body").size());
    // Offset and flags share one word, so comparing with bare offsets also proves that no flag bit
    // is set.
    EXPECT_EQ(ReadIndex(h.IndexBytes("F")), (std::vector<uint32_t>{0, a, b}));
    EXPECT_EQ(s.GoToMessage(1), 0);
    std::string line;
    // GoToMessage returned the flags and also set the read position, so this read starts at the
    // second message. The stored CRLF comes back as a single "\n".
    ASSERT_TRUE(s.ReadLine(line));
    EXPECT_EQ(line, "From: a@example.jp\n");
}

TEST(MailStoreOpen, PresentIndexIsUsedAndPartialEntryIgnored) {
    Home h;
    // Two whole entries and two stray bytes make 10 bytes, of which only the first 8 count as
    // entries.
    std::string idx =
        Index({0, ReadFlag | static_cast<uint32_t>(Simple("one").size())}) + "\x01\x02";
    h.Folder("F", Simple("one") + Simple("two"), &idx);
    MailStore s(h.Path());
    ASSERT_TRUE(s.Open("F"));
    EXPECT_EQ(s.Count(), 2);
    // RawFlags gives the bit as stored in the index word, GoToMessage the kFlag value for the same
    // state. An index out of range yields 0.
    EXPECT_EQ(s.RawFlags(1), ReadFlag);
    EXPECT_EQ(s.GoToMessage(1), kFlagRead);
    EXPECT_EQ(s.RawFlags(-1), 0u);
    // An append writes its entry in place of the partial one, aligned.
    h.Write("spool", Simple("three"));
    ASSERT_TRUE(s.AppendSpool(h.File("spool")));
    // Three entries of 4 bytes. Appending behind the stray bytes would give 14 and put the new
    // entry out of step.
    EXPECT_EQ(h.IndexBytes("F").size(), 12u);
    EXPECT_EQ(s.Count(), 3);
}

TEST(MailStoreOpen, SameFolderKeepsStateAndCaseVariantOpensExistingFile) {
    Home h;
    h.Folder("Work", Three());
    MailStore s(h.Path());
    ASSERT_TRUE(s.Open("Work"));
    // Opening the folder that is already open, even under another case, must not move this
    // counter. After a Close, the same folder counts as newly opened.
    const uint64_t opened = s.Changes();
    ASSERT_TRUE(s.Open("WORK"));
    EXPECT_EQ(s.Changes(), opened);
    s.Close();
    ASSERT_TRUE(s.Open("work"));
    EXPECT_EQ(s.FolderName(), "Work");
    EXPECT_NE(s.Changes(), opened);
}

TEST(MailStoreOpen, RefusesNamesThatLeaveTheFolderDirectory) {
    Home h;
    MailStore s(h.Path());
    for (const char* bad : {"../x", "a/b", ".hidden", ""}) {
        EXPECT_FALSE(s.Open(bad)) << bad;
        EXPECT_FALSE(s.IsOpen());
    }
    // "../x" taken from FORDER would land here, directly in the home, so a refusal that came after
    // creating the file would show.
    EXPECT_FALSE(mavo::FileExists(h.Path() + "/x"));
}

TEST(MailStoreOpen, ReadOnlyChangesNothing) {
    Home h;
    // The unfinished tail matters: an open for writing would cut it off, so an unchanged mailbox
    // proves that the read-only open did no repair.
    std::string box = Three() + "From: half";
    h.Folder("F", box);
    MailStore s(h.Path());
    ASSERT_TRUE(s.Open("F", MailStore::Access::ReadOnly));
    EXPECT_EQ(s.Count(), 3);  // index rebuilt in memory only
    EXPECT_FALSE(mavo::FileExists(h.File("IDX/F.IDX")));
    EXPECT_FALSE(s.Delete(0));
    EXPECT_FALSE(s.SetFlag(0, kFlagRead).ok);
    EXPECT_EQ(h.Mailbox("F"), box);
    // A read-only open fails on a folder that does not exist, whereas an open for writing creates
    // it.
    EXPECT_FALSE(s.Open("Missing", MailStore::Access::ReadOnly));
    EXPECT_FALSE(mavo::FileExists(h.File("FORDER/Missing")));
}

// One delete: the folder holds count messages and the one at zero-based position victim goes. The
// name becomes the suffix of the test name, so it must be unique and made of letters, digits or
// underscores.
struct DeleteCase {
    const char* name;
    int count;
    int victim;
};

class MailStoreDelete : public ::testing::TestWithParam<DeleteCase> {};

TEST_P(MailStoreDelete, RemovesOneMessageKeepingOthersAndTheirFlags) {
    const DeleteCase& c = GetParam();
    Home h;
    std::vector<std::string> msgs;
    std::vector<uint32_t> entries;
    std::string box;
    for (int k = 0; k < c.count; ++k) {
        std::string subject = "m";
        subject += std::to_string(k);
        // Body lengths run 1, 8, 15 and so on, so no two messages are equally long and shifting by
        // the wrong message's size cannot pass.
        msgs.push_back(Simple(subject, std::string(k * 7 + 1, 'x')));
        // The flags vary by position: message 0 is replied, 1 read, 2 neither, 3 both. An entry
        // that ends up with its neighbour's flags is therefore noticed.
        entries.push_back(static_cast<uint32_t>(box.size()) | (k % 2 ? ReadFlag : 0) |
                          (k % 3 ? 0 : RepliedFlag));
        box += msgs.back();
    }
    std::string idx = Index(entries);
    h.Folder("F", box, &idx);
    MailStore s(h.Path());
    ASSERT_TRUE(s.Open("F"));
    ASSERT_TRUE(s.Delete(c.victim)) << s.LastError();
    EXPECT_EQ(s.Count(), c.count - 1);

    std::string want;
    std::vector<uint32_t> wantEntries;
    uint32_t gap = static_cast<uint32_t>(msgs[c.victim].size());
    for (int k = 0; k < c.count; ++k) {
        if (k == c.victim) {
            continue;
        }
        want += msgs[k];
        // Entries behind the victim move down by its size. Their offsets are at least that large,
        // so the subtraction on the whole word never borrows from the flag bits.
        wantEntries.push_back(k < c.victim ? entries[k] : entries[k] - gap);
    }
    EXPECT_EQ(h.Mailbox("F"), want);
    EXPECT_EQ(ReadIndex(h.IndexBytes("F")), wantEntries);
    EXPECT_TRUE(CheckFolder(h.Layout(), "F").Consistent());
    // No file of the switch is left behind.
    EXPECT_FALSE(mavo::FileExists(h.File("FORDER/.F.mavo-new")));
    EXPECT_FALSE(mavo::FileExists(h.File("IDX/F.IDX.mavo-jnl")));
    // The store reads the new files.
    std::string text;
    // Deleting the only message leaves an empty folder, where even position 0 is out of range.
    if (c.count == 1) {
        EXPECT_FALSE(s.MessageText(0, text));
    } else {
        ASSERT_TRUE(s.MessageText(0, text)) << s.LastError();
        // The first and last survivors depend on the victim: with 4 messages and victim 3, the
        // last one is now message 2. Reading both ends shows that the store no longer uses the old
        // offsets.
        EXPECT_EQ(text, c.victim == 0 ? msgs[1] : msgs[0]);
        ASSERT_TRUE(s.MessageText(s.Count() - 1, text));
        EXPECT_EQ(text, c.victim == c.count - 1 ? msgs[c.count - 2] : msgs[c.count - 1]);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, MailStoreDelete,
                         ::testing::Values(DeleteCase{"only", 1, 0}, DeleteCase{"last", 4, 3},
                                           DeleteCase{"first", 4, 0}, DeleteCase{"middle", 6, 2}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(MailStoreDelete, AnIndexThatDoesNotMatchIsRebuiltBeforeTheDelete) {
    Home h;
    std::string idx = Index({0, 0});  // two entries at the same offset
    h.Folder("F", Three(), &idx);
    MailStore s(h.Path());
    ASSERT_TRUE(s.Open("F"));
    // Open has already done the repair, so Delete(0) works on three correct entries. With the two
    // given ones, both at 0, the first message would have had no length.
    EXPECT_TRUE(s.LastRepair().indexRebuilt);
    ASSERT_EQ(s.Count(), 3);
    EXPECT_TRUE(s.Delete(0));
    EXPECT_EQ(h.Mailbox("F"), Simple("two", "second body") + Simple("three"));
}

// Each row lays out the files as a delete of message "two" could leave them when interrupted, then
// checks which mailbox and index pair survives.
TEST(MailStoreSwitch, NextOpenFinishesOrUndoesACutOffDelete) {
    std::string oldBox = Three();
    const uint32_t one = static_cast<uint32_t>(Simple("one").size());
    std::string oldIdx =
        Index({0, one, one + static_cast<uint32_t>(Simple("two", "second body").size())});
    std::string newBox = Simple("one") + Simple("three");
    std::string newIdx = Index({0, static_cast<uint32_t>(Simple("one").size())});
    // The mailbox switch is the point of no return. While the new mailbox file is still waiting,
    // the delete is undone, journal or not. With a journal and no waiting mailbox, the switch has
    // happened and the index has to follow.
    struct Case {
        const char* name;
        bool journal, newMailbox, newIndex;
        bool switched;
    } cases[] = {
        {"written, no journal", false, true, true, false},
        {"journal before the switch", true, true, true, false},
        {"journal after the mailbox switch", true, false, true, true},
        {"journal after both", true, false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Home h;
        // In the third row the mailbox is already new while F.IDX is still the old one, and the
        // matching index waits under the mavo-new name. Only the last row starts with the new
        // index in place.
        h.Folder("F", c.switched ? newBox : oldBox, &(c.switched && !c.newIndex ? newIdx : oldIdx));
        if (c.newMailbox) {
            h.Write("FORDER/.F.mavo-new", newBox);
        }
        if (c.newIndex) {
            h.Write("IDX/F.IDX.mavo-new", newIdx);
        }
        if (c.journal) {
            // One arbitrary byte is enough here, because the outcome follows from which files
            // exist.
            h.Write("IDX/F.IDX.mavo-jnl", "x");
        }
        // A read-only look sees the pair that belongs together.
        MailStore r(h.Path());
        ASSERT_TRUE(r.Open("F", MailStore::Access::ReadOnly));
        // In the third row this is 2 although F.IDX still lists three messages.
        EXPECT_EQ(r.Count(), c.switched ? 2 : 3);
        r.Close();
        MailStore s(h.Path());
        ASSERT_TRUE(s.Open("F"));
        // The open for writing settles the state for good: one matching pair remains and the
        // leftovers are gone.
        EXPECT_EQ(h.Mailbox("F"), c.switched ? newBox : oldBox);
        EXPECT_EQ(h.IndexBytes("F"), c.switched ? newIdx : oldIdx);
        EXPECT_FALSE(mavo::FileExists(h.File("FORDER/.F.mavo-new")));
        EXPECT_FALSE(mavo::FileExists(h.File("IDX/F.IDX.mavo-new")));
        EXPECT_FALSE(mavo::FileExists(h.File("IDX/F.IDX.mavo-jnl")));
    }
}

TEST(MailStoreAppend, SpoolLinesDotsAndAMissingTerminator) {
    Home h;
    MailStore s(h.Path());
    ASSERT_TRUE(s.Open("F"));
    const uint64_t opened = s.Changes();
    // LF lines, a stuffed "." line and a stuffed ".." line, a line of 300
    // characters, and a last message without its "." line.
    std::string longLine(300, 'L');
    h.Write("spool", "Subject: a\n\n..\n...x\n" + longLine + "\n.\nSubject: b\r\n\r\nend");
    ASSERT_TRUE(s.AppendSpool(h.File("spool"))) << s.LastError();
    ASSERT_EQ(s.Count(), 2) << h.Mailbox("F");
    // Line ends become CRLF and the missing last terminator is added, but the stuffed dots are
    // stored as they came.
    std::string first = "Subject: a\r\n\r\n..\r\n...x\r\n" + longLine + "\r\n.\r\n";
    EXPECT_EQ(h.Mailbox("F"), first + "Subject: b\r\n\r\nend\r\n.\r\n");
    EXPECT_EQ(s.Offset(1), first.size());
    EXPECT_NE(s.Changes(), opened);

    StringLineSink body;
    ASSERT_TRUE(s.CopyBody(0, body, false));
    // CopyBody removes one leading dot per stuffed line, so ".." gives "." and "...x" gives "..x",
    // and it hands out "\n" line ends. The 300-character line has to come through in one piece.
    EXPECT_EQ(body.Text(), ".\n..x\n" + longLine + "\n");
    EXPECT_TRUE(body.Finished());
    StringLineSink quoted;
    // The last argument is put in front of the body line. With an empty prefix the same call gives
    // the plain text.
    ASSERT_TRUE(s.CopyBody(1, quoted, true, "> "));
    EXPECT_EQ(quoted.Text(), "> end\n");
    StringLineSink plain;
    ASSERT_TRUE(s.CopyBody(1, plain, true, ""));
    EXPECT_EQ(plain.Text(), "end\n");
}

TEST(MailStoreAppend, MissingSpoolFailsAndAddsNothing) {
    Home h;
    MailStore s(h.Path());
    EXPECT_FALSE(s.AppendSpool(h.File("none")));  // no folder open
    ASSERT_TRUE(s.Open("F"));
    EXPECT_FALSE(s.AppendSpool(h.File("none")));
    EXPECT_EQ(s.Count(), 0);
}

TEST(MailStoreAppend, RefusedWhenTheMailboxWouldPassOneGiB) {
    Home h;
    // A sparse mailbox whose only message starts 100 bytes before 1 GiB.
    std::string msg = Simple("edge");
    uint32_t at = static_cast<uint32_t>(kMaxMailboxSize - 100);
    std::string idx = Index({at});
    // The mailbox has to exist, even empty, because "r+b" below does not create a file.
    h.Folder("F", "", &idx);
    {
        FILE* f = fopen(h.File("FORDER/F").c_str(), "r+b");
        ASSERT_TRUE(f);
        // Seeking past the end and writing there leaves a hole, so the file reaches almost 1 GiB
        // in length without that much data being written.
        fseek(f, at, SEEK_SET);
        fwrite(msg.data(), 1, msg.size(), f);
        // Closing flushes the message to disk before the store opens the folder.
        fclose(f);
    }
    MailStore s(h.Path());
    ASSERT_TRUE(s.Open("F"));
    h.Write("spool", Simple("too much"));
    int64_t before = s.MailboxSize();
    EXPECT_FALSE(s.AppendSpool(h.File("spool")));
    EXPECT_EQ(s.MailboxSize(), before);
    EXPECT_EQ(s.Count(), 1);
    EXPECT_FALSE(s.LastError().empty());
}

// Writes that fail (here: past the file size limit) fail the operation and
// leave the folder as it was.
TEST(MailStoreAppend, WriteErrorFailsAndLeavesTheFolderUnchanged) {
    Home h;
    std::string box = Three();
    std::string idx =
        Index({0, static_cast<uint32_t>(Simple("one").size()),
               static_cast<uint32_t>(Simple("one").size() + Simple("two", "second body").size())});
    h.Folder("F", box, &idx);
    h.Write("spool", Simple("big", std::string(100000, 'b')));
    // The file size limit holds for a whole process and a lowered hard limit can't normally be
    // raised again, so it is set in a child, away from the other tests.
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        // By default this signal kills the process. Ignored, it lets the write return an error
        // that the store can report.
        signal(SIGXFSZ, SIG_IGN);
        MailStore s(h.Path());
        if (!s.Open("F")) {
            _exit(2);
        }
        // Set after Open, so only the append is limited. It leaves 1000 bytes of room for a body
        // of 100000, so the write can begin but not finish.
        rlimit lim{static_cast<rlim_t>(box.size() + 1000), static_cast<rlim_t>(box.size() + 1000)};
        setrlimit(RLIMIT_FSIZE, &lim);
        bool ok = s.AppendSpool(h.File("spool"));
        // The exit code carries the result to the parent: 0 for a failure with an error text, 1
        // for an append that succeeded, 2 for a failed open, 3 for a failure without text. _exit
        // skips the exit handlers and buffers inherited from the parent.
        _exit(ok ? 1 : (s.LastError().empty() ? 3 : 0));
    }
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(h.Mailbox("F"), box);
    EXPECT_EQ(h.IndexBytes("F"), idx);
}

TEST(MailStoreAppend, NextOpenIndexesCompleteTailAndCutsUnfinishedMessage) {
    Home h;
    // The index knows only the first message. Behind it the mailbox holds a complete second one
    // and the start of a third.
    std::string idx = Index({0});
    std::string box = Simple("one") + Simple("two");
    h.Folder("F", box + "From: half\r\nSubj", &idx);
    {
        MailStore r(h.Path());
        ASSERT_TRUE(r.Open("F", MailStore::Access::ReadOnly));
        // With an index present, the read-only open keeps to its entries and does not pick up the
        // complete message behind them.
        EXPECT_EQ(r.Count(), 1);
        EXPECT_FALSE(CheckFolder(h.Layout(), "F").Consistent());
    }
    MailStore s(h.Path());
    ASSERT_TRUE(s.Open("F"));
    // The open for writing gives "two" its entry and cuts the mailbox back to the end of its
    // terminator.
    EXPECT_EQ(s.Count(), 2);
    EXPECT_EQ(h.Mailbox("F"), box);
    EXPECT_TRUE(CheckFolder(h.Layout(), "F").Consistent());
}

TEST(MailStoreCopy, FlagsTravelWhenTheDestinationHasAnIndex) {
    Home h;
    std::string idx = Index({0, ReadFlag | RepliedFlag | uint32_t(Simple("one").size())});
    h.Folder("F", Simple("one") + Simple("two"), &idx);
    std::string destIdx = Index({0});
    h.Folder("Both", Simple("old"), &destIdx);
    h.Folder("NoIndex", Simple("old"));
    MailStore s(h.Path());
    ASSERT_TRUE(s.Open("F"));

    ASSERT_TRUE(s.CopyTo(1, "Both"));
    EXPECT_EQ(h.Mailbox("Both"), Simple("old") + Simple("two"));
    // The copied entry keeps both flag bits but gets a new offset, the size the destination
    // mailbox had before the copy.
    EXPECT_EQ(ReadIndex(h.IndexBytes("Both")),
              (std::vector<uint32_t>{0, ReadFlag | RepliedFlag | uint32_t(Simple("old").size())}));

    ASSERT_TRUE(s.CopyTo(1, "NoIndex"));
    EXPECT_EQ(h.Mailbox("NoIndex"), Simple("old") + Simple("two"));
    // A destination without an index stays without one, so the flags are not carried over there.
    EXPECT_FALSE(mavo::FileExists(h.File("IDX/NoIndex.IDX")));

    h.Write("IDX/New.IDX", Index({5, 6, 7}));  // stale, from an earlier folder
    ASSERT_TRUE(s.CopyTo(0, "New"));
    EXPECT_EQ(h.Mailbox("New"), Simple("one"));
    // The new mailbox makes the old entries meaningless, so they are replaced and not added to.
    EXPECT_EQ(ReadIndex(h.IndexBytes("New")), (std::vector<uint32_t>{0}));

    // Refused in turn: the folder itself as destination, a position past the end, and a name that
    // leaves the folder directory.
    EXPECT_FALSE(s.CopyTo(0, "F"));
    EXPECT_FALSE(s.CopyTo(5, "Both"));
    EXPECT_FALSE(s.CopyTo(0, "../out"));
}

TEST(MailStoreFlags, SetFlagWritesOnceAndHandsBackTheLine) {
    Home h;
    h.Folder("F", Three());
    MailStore s(h.Path());
    ASSERT_TRUE(s.Open("F"));
    MailStore::FlagUpdate u = s.SetFlag(2, kFlagRead);
    ASSERT_TRUE(u.ok);
    EXPECT_TRUE(u.changed);
    EXPECT_EQ(u.position, 2);
    EXPECT_EQ(u.line.substr(0, 3), "R  ");
    EXPECT_EQ(s.RawFlags(2), ReadFlag);
    u = s.SetFlag(2, kFlagReplied);
    // Flags add up: setting replied keeps read, so the line shows both marks.
    EXPECT_EQ(u.line.substr(0, 3), "RS ");

    // Already set: nothing is written. Writing the same bytes again would
    // leave them as they are, so the proof is the modification time, set
    // back to 2000 (any write sets it to now; that holds for root too).
    std::string before = h.IndexBytes("F");
    const std::string fsIndex = h.File("IDX/F.IDX");
    // The first value is the access time, the second the modification time.
    const timespec old[2] = {{946684800, 0}, {946684800, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, fsIndex.c_str(), old, 0), 0);
    u = s.SetFlag(2, kFlagRead);
    EXPECT_TRUE(u.ok);
    EXPECT_FALSE(u.changed);
    EXPECT_EQ(h.IndexBytes("F"), before);
    struct stat st;
    ASSERT_EQ(::stat(fsIndex.c_str(), &st), 0);
    EXPECT_EQ(st.st_mtim.tv_sec, 946684800);
    // The control: a flag that is not set yet is written, and moves the time.
    ASSERT_TRUE(s.SetFlag(1, kFlagRead).changed);
    ASSERT_EQ(::stat(fsIndex.c_str(), &st), 0);
    EXPECT_NE(st.st_mtim.tv_sec, 946684800);
    // Position 3 is one past the last message. The next call has a valid position but a flag value
    // that is refused.
    EXPECT_FALSE(s.SetFlag(3, kFlagRead).ok);
    EXPECT_FALSE(s.SetFlag(0, 3).ok);
}

TEST(MailStoreBody, GoToBodyOfMessageWithoutBodyStaysInTheMessage) {
    Home h;
    // The first message has no blank line, so its "." line must end the header too. A search for
    // the blank line that ran on would return the body of "next".
    h.Folder("F", "Subject: no body\r\n.\r\n" + Simple("next"));
    MailStore s(h.Path());
    ASSERT_TRUE(s.Open("F"));
    StringLineSink body;
    ASSERT_TRUE(s.CopyBody(0, body, false));
    EXPECT_EQ(body.Text(), "");
    std::vector<std::string> lines;
    ASSERT_TRUE(s.HeaderLines(0, lines));
    EXPECT_EQ(lines, (std::vector<std::string>{"Subject: no body"}));
}

TEST(MailStoreHeader, ReadHeaderLineJoinsContinuations) {
    Home h;
    h.Folder("F", Message({"Subject: one", " \t two", "\tthree", "To: x"}, {" body"}));
    MailStore s(h.Path());
    ASSERT_TRUE(s.Open("F"));
    s.GoToMessage(0);
    std::string l;
    ASSERT_TRUE(s.ReadHeaderLine(l));
    // The leading blanks and tabs of a continuation are dropped and nothing is put in their place,
    // so the words join directly.
    EXPECT_EQ(l, "Subject: onetwothree\n");
    ASSERT_TRUE(s.ReadHeaderLine(l));
    EXPECT_EQ(l, "To: x\n");
    ASSERT_TRUE(s.ReadHeaderLine(l));
    // The blank line ends the header and must not take in " body", although that line starts with
    // a space like a continuation.
    EXPECT_EQ(l, "\n");
    ASSERT_TRUE(s.ReadLine(l));
    EXPECT_EQ(l, " body\n");  // body lines are not joined
}

TEST(MailStoreSearch, FindsTheFirstMessageWithAMatchingLine) {
    Home h;
    // "\x83\x41" is a double-byte character whose second byte is "A"; that
    // byte is no letter of its own, in either case mode.
    std::string box = Message({"Subject: alpha"}, {"Needle here"}) +
                      Message({"Subject: beta"}, {"\x83\x41", "needle again"}) +
                      Message({"Subject: gamma"}, {"nothing"});
    h.Folder("F", box + "needle after the last message\r\n");
    MailStore s(h.Path());
    ASSERT_TRUE(s.Open("F"));
    struct Case {
        int first;
        const char* text;
        bool matchCase;
        int want;
    } cases[] = {
        {0, "needle", false, 0},     {0, "needle", true, 1},     {1, "NEEDLE", false, 1},
        {2, "needle", false, -1},    {0, "gamma", true, 2},      {3, "x", false, -1},
        {-1, "x", false, -1},        {0, "A", true, -1},         {0, "a", false, 0},
        {1, "a", false, 1},          {0, "\x83\x61", false, -1}, {0, "here\n", false, 0},
        {0, "e\nNeedle", false, -1}, {0, "", false, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(s.Search(c.first, c.text, c.matchCase), c.want)
            << c.first << " " << c.text << " " << c.matchCase;
    }
    // A terminator line is a line of the next message.
    EXPECT_EQ(s.Search(0, ".", true), 1);
}

TEST(MailStoreCount, CountsPastSixteenBits) {
    Home h;
    std::string box;
    // Each message is 11 bytes, so 40000 of them pass the signed 16-bit limit of 32767 in number
    // and reach offset 440000.
    const std::string m = "S: x\r\n\r\n.\r\n";
    for (int k = 0; k < 40000; ++k) {
        box += m;
    }
    box += "S: y\r\n\r\nlast one\r\n.\r\n";
    h.Folder("F", box);
    MailStore s(h.Path());
    ASSERT_TRUE(s.Open("F"));
    EXPECT_EQ(s.Count(), 40001);
    EXPECT_EQ(s.Search(0, "last one", false), 40000);
    EXPECT_EQ(s.Offset(40000), 40000 * m.size());
    ASSERT_TRUE(s.Delete(100));
    EXPECT_EQ(s.Count(), 40000);
    // The last message moved down by one position and by 11 bytes, to 439989.
    EXPECT_EQ(s.Offset(39999), 39999 * m.size());
}

TEST(MailStoreClear, EmptiesBothFiles) {
    Home h;
    h.Folder("F", Three());
    MailStore s(h.Path());
    EXPECT_TRUE(s.Clear());  // nothing open: nothing happens
    ASSERT_TRUE(s.Open("F"));
    ASSERT_TRUE(s.Clear());
    EXPECT_EQ(s.Count(), 0);
    EXPECT_EQ(h.Mailbox("F"), "");
    EXPECT_EQ(h.IndexBytes("F"), "");
}

TEST(MailStoreRebuild, KeepsFlagsOfEntriesThatStillMatch) {
    Home h;
    uint32_t one = static_cast<uint32_t>(Simple("one").size());
    // The first entry points to a real message start and keeps its flag. Offset 7 lies inside the
    // first message, so that entry and its replied flag are dropped and "two" gets a clear one.
    std::string idx = Index({ReadFlag, 7 | RepliedFlag});
    h.Folder("F", Simple("one") + Simple("two"), &idx);
    MailStore s(h.Path());
    ASSERT_TRUE(s.Open("F"));
    ASSERT_TRUE(s.RebuildIndex());
    EXPECT_EQ(ReadIndex(h.IndexBytes("F")), (std::vector<uint32_t>{ReadFlag, one}));
}

}  // namespace
}  // namespace mavo::store
