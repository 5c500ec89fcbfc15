// Damaged and odd folders: misplaced index entries, unfinished text at the
// end, files that are not regular files, huge lines and sparse mailboxes.
// Nothing of the mail may be lost, and nothing may hang.
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>

#include "mavo3/store/folder_check.h"
#include "mavo3/store/mail_store.h"
#include "mavo3/store/stored_line.h"
#include "platform/file.h"
#include "store_fixture.h"

namespace mavo::store {
namespace {

using testing::Home;
using testing::Index;
using testing::ReadIndex;
using testing::Simple;
using testing::Slurp;

// Writes mailbox and index bytes straight into a temporary home, opens them through the store, and
// compares the files afterwards with the messages they were built from. A store opened for writing
// mends the folder before the open returns, while one opened for reading corrects just its own
// view. Deletes, copies and appends follow the mending because a wrong offset shows once bytes are
// moved by it. The folder check then judges index and mailbox on its own, apart from what the
// store reports.
const std::string kOne = Simple("one");
const std::string kTwo = Simple("two", "second body");
const std::string kThree = Simple("three");
// Index entries are byte offsets, so message two starts where message one ends, and message three
// at the sum of the first two sizes.
const uint32_t kAt1 = static_cast<uint32_t>(kOne.size());
const uint32_t kAt2 = kAt1 + static_cast<uint32_t>(kTwo.size());

// The files in the home's RECOVER directory.
std::vector<std::string> Recovered(const Home& h) {
    std::vector<std::string> out;
    DIR* d = ::opendir(h.File("RECOVER").c_str());
    // No directory means that nothing was ever saved, which callers see as an empty list.
    if (!d) {
        return out;
    }
    while (dirent* e = ::readdir(d)) {
        if (e->d_name[0] != '.') {
            // The order is that of the directory, which is not defined, so callers look at the
            // first path after checking that there is just one.
            out.push_back(h.File("RECOVER/") + e->d_name);
        }
    }
    ::closedir(d);
    return out;
}

// A usable index has its entries ascending from 0, each at the start of a message inside the
// mailbox. Each case breaks this in one way, and the mailbox text alone must be enough to find the
// three messages again.
TEST(DamagedFolder, EntriesThatDoNotStartAMessageAreRebuiltBeforeAnyWrite) {
    struct Case {
        const char* name;
        std::vector<uint32_t> entries;
    } cases[] = {
        {"into the middle of a message", {0, kAt1 + 10, kAt2}},
        {"backwards", {0, kAt2, kAt1}},
        {"past the end", {0, kAt1, kAt2, kAt2 + static_cast<uint32_t>(kThree.size()) + 50}},
        {"first not at 0", {kAt1, kAt2}},
        {"twice the same", {0, kAt1, kAt1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint32_t> flagged = c.entries;
        // Flags share the 32-bit entry with the offset, so the damaged index also carries a flag,
        // as one in use would.
        flagged[0] |= ReadFlag;
        {
            // A reader sees the messages as they are, and changes nothing.
            Home h;
            std::string idx = Index(flagged);
            h.Folder("F", kOne + kTwo + kThree, &idx);
            MailStore r(h.Path());
            ASSERT_TRUE(r.Open("F", MailStore::Access::ReadOnly));
            EXPECT_EQ(r.Count(), 3);
            // The reader counted three messages, yet the file still has its damaged bytes, which
            // is why the folder check below must go on complaining.
            EXPECT_EQ(h.IndexBytes("F"), idx);
            EXPECT_FALSE(CheckFolder(h.Layout(), "F").Consistent());
        }
        {
            // Delete drops exactly the message asked for.
            Home h;
            std::string idx = Index(flagged);
            h.Folder("F", kOne + kTwo + kThree, &idx);
            MailStore s(h.Path());
            ASSERT_TRUE(s.Open("F"));
            EXPECT_TRUE(s.LastRepair().indexRebuilt);
            ASSERT_EQ(s.Count(), 3);
            EXPECT_EQ(s.Offset(1), kAt1);
            EXPECT_EQ(s.Offset(2), kAt2);
            // Message two runs from entry 1 to entry 2. With the first case's entry of kAt1 + 10,
            // a delete would have left its first ten bytes behind.
            ASSERT_TRUE(s.Delete(1));
            EXPECT_EQ(h.Mailbox("F"), kOne + kThree);
            EXPECT_TRUE(CheckFolder(h.Layout(), "F").Consistent());
        }
        {
            // A copy out adds one message to the target and nothing to the source.
            Home h;
            std::string idx = Index(flagged);
            h.Folder("F", kOne + kTwo + kThree, &idx);
            MailStore s(h.Path());
            ASSERT_TRUE(s.Open("F"));
            ASSERT_TRUE(s.CopyTo(2, "G"));
            EXPECT_EQ(h.Mailbox("G"), kThree);
            // The damaged index had four entries in one case and two in another, so three here
            // shows that the mended index is on disk and that the copy added nothing to it.
            EXPECT_EQ(ReadIndex(h.IndexBytes("F")).size(), 3u);
            EXPECT_EQ(h.Mailbox("F"), kOne + kTwo + kThree);
        }
    }
}

TEST(DamagedFolder, AnEntryThatSkipsAMessageNeverLetsDeleteTakeTwo) {
    Home h;
    std::string idx = Index({0, kAt2});  // message two is hidden inside entry 0
    h.Folder("F", kOne + kTwo + kThree, &idx);
    MailStore s(h.Path());
    ASSERT_TRUE(s.Open("F"));
    // Both entries start a message, so opening finds no fault; the hidden one shows up when the
    // text between them is looked at.
    ASSERT_EQ(s.Count(), 2);
    // Entry 0 reaches up to kAt2, so carrying this out would remove messages one and two together.
    // The refusal rebuilds the index, and the caller has to ask again with the new numbers.
    EXPECT_FALSE(s.Delete(0));
    EXPECT_EQ(h.Mailbox("F"), kOne + kTwo + kThree);
    ASSERT_EQ(s.Count(), 3);  // rebuilt
    ASSERT_TRUE(s.Delete(0));
    EXPECT_EQ(h.Mailbox("F"), kTwo + kThree);
}

TEST(DamagedFolder, UnfinishedTextIsSavedBeforeItIsCut) {
    // Knows messages one and two but not what follows. A complete message behind them is taken up,
    // so kThree counts and just "cut" is saved. The same index decides the last case: unterminated
    // text that has an entry is a message and gets its terminator, while text without an entry is
    // moved to a recovery file.
    const std::string idx2 = Index({0, kAt1});
    struct Case {
        const char* name;
        std::string box;
        const std::string* index;  // null: no index file
        std::string kept;          // the mailbox afterwards
        std::string saved;         // the recovery file ("" = none)
        int32_t count;
    } cases[] = {
        {"tail after the last entry", kOne + kTwo + "From: x\r\n\r\nhalf", &idx2, kOne + kTwo,
         "From: x\r\n\r\nhalf", 2},
        {"whole message and a tail", kOne + kTwo + kThree + "cut", &idx2, kOne + kTwo + kThree,
         "cut", 3},
        {"tail without index", kOne + "no end\r\n", nullptr, kOne, "no end\r\n", 1},
        {"blank lines only", kOne + kTwo + "\r\n\r\n", &idx2, kOne + kTwo, "", 2},
        {"last message without its terminator", kOne + "From: y\r\n\r\nbody", &idx2,
         kOne + "From: y\r\n\r\nbody\r\n.\r\n", "", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Home h;
        h.Folder("F", c.box, c.index);
        MailStore s(h.Path());
        ASSERT_TRUE(s.Open("F"));
        EXPECT_EQ(s.Count(), c.count);
        EXPECT_EQ(h.Mailbox("F"), c.kept);
        std::vector<std::string> files = Recovered(h);
        if (c.saved.empty()) {
            EXPECT_TRUE(files.empty());
        } else {
            ASSERT_EQ(files.size(), 1u);
            EXPECT_EQ(Slurp(files[0]), c.saved);
            EXPECT_EQ(s.LastRepair().recoveryFile, files[0]);
            // The text meant for the user has to name the file, or the saved mail could not be
            // found.
            EXPECT_NE(s.RepairText().find(files[0]), std::string::npos);
        }
        // What is appended next stays a message of its own.
        h.Write("spool", kThree);
        ASSERT_TRUE(s.AppendSpool(h.File("spool")));
        EXPECT_EQ(s.Count(), c.count + 1);
        std::string last;
        ASSERT_TRUE(s.MessageText(s.Count() - 1, last));
        // A tail left in the mailbox would now stand in front of this message and be read as part
        // of it.
        EXPECT_EQ(last, kThree);
        s.Close();
        EXPECT_TRUE(CheckFolder(h.Layout(), "F").Consistent());
    }
}

TEST(DamagedFolder, ACopyIntoAFolderWithAnUnfinishedTailKeepsBoth) {
    Home h;
    h.Folder("F", kOne);
    h.Folder("G", kTwo + "unfinished");  // no index
    MailStore s(h.Path());
    ASSERT_TRUE(s.Open("F"));
    ASSERT_TRUE(s.CopyTo(0, "G"));
    EXPECT_EQ(h.Mailbox("G"), kTwo + kOne);
    ASSERT_EQ(Recovered(h).size(), 1u);
    EXPECT_EQ(Slurp(Recovered(h)[0]), "unfinished");
    // The length of "unfinished". The repair was made in the target folder, but the store that did
    // the copying reports it.
    EXPECT_EQ(s.LastRepair().recoveredBytes, 10);
}

// Opening a FIFO for reading normally waits until a writer comes, so a plain open would hang here
// instead of failing. The type has to be found out without waiting, for mailbox, index and spool
// alike.
TEST(DamagedFolder, OnlyRegularFilesAreOpenedAndNothingWaits) {
    struct Case {
        const char* name;
        const char* fifo;  // relative to the home
        bool directory;
    } cases[] = {
        {"FIFO as mailbox", "FORDER/F", false},
        {"FIFO as index", "IDX/F.IDX", false},
        {"directory as mailbox", "FORDER/F", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Home h;
        // Brings the directory into being, since mkfifo and mkdir do not create missing parents.
        h.Write("FORDER/x", "");
        h.Write("IDX/x", "");
        // The index case needs a real mailbox beside it; in the others the name must stay free, or
        // creating the FIFO or directory would fail.
        if (std::string(c.fifo) != "FORDER/F") {
            h.Folder("F", kOne);
        }
        std::string p = h.File(c.fifo);
        ASSERT_EQ(c.directory ? ::mkdir(p.c_str(), 0755) : ::mkfifo(p.c_str(), 0644), 0);
        for (MailStore::Access a : {MailStore::Access::ReadOnly, MailStore::Access::ReadWrite}) {
            MailStore s(h.Path());
            EXPECT_FALSE(s.Open("F", a));
            EXPECT_EQ(s.LastFailure().cause, StoreCause::kNotRegularFile) << s.LastError();
        }
        EXPECT_FALSE(CheckFolder(h.Layout(), "F").Consistent());
    }
    Home h;
    h.Folder("F", kOne);
    std::string spool = h.File("spool");
    ASSERT_EQ(::mkfifo(spool.c_str(), 0644), 0);
    MailStore s(h.Path());
    ASSERT_TRUE(s.Open("F"));
    EXPECT_FALSE(s.AppendSpool(spool));
    EXPECT_EQ(s.LastFailure().cause, StoreCause::kNotRegularFile);
    // The folder itself is sound, so the failure must name the spool as the file at fault.
    EXPECT_EQ(s.LastFailure().file, StoreFile::kSpool);
    EXPECT_EQ(h.Mailbox("F"), kOne);
}

// A folder file that is a symbolic link out of the home is followed for
// reading only: no repair, append, delete or clear ever writes or cuts the
// file it leads to. A link that stays inside the home is followed.
TEST(DamagedFolder, LinksOutOfTheHomeAreOnlyRead) {
    // The unfinished end gives the store something to cut, so a link wrongly followed for writing
    // shows as a change outside.
    const std::string damaged = kOne + "Subject: x\r\n\r\nno end\r\n";
    mavo::testing::TempDir outside{"mavooutside"};
    struct Case {
        const char* name;
        const char* link;    // in the home, to outside/<target>
        const char* target;  // nullptr: the link leads nowhere
        bool inside;         // the link leads to the home's "keep/box" instead
    } cases[] = {
        {"mailbox out of the home", "FORDER/F", "box", false},
        {"index out of the home", "IDX/F.IDX", "idx", false},
        {"mailbox leading nowhere", "FORDER/F", nullptr, false},
        {"mailbox inside the home", "FORDER/F", "box", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Home h;
        h.Write("spool", kThree);
        h.Folder("G", kTwo);
        const std::string idx = Index({0});
        const bool mailboxLink = std::string(c.link) == "FORDER/F";
        if (!mailboxLink) {
            // Written without an index, which leaves the index name free for the link.
            h.Folder("F", damaged);
        }
        std::string target;
        if (c.inside) {
            target = h.Write("keep/box", damaged);
        } else if (c.target) {
            target = outside.Write(c.target, mailboxLink ? damaged : idx);
        } else {
            // A path that is never created. Writing through the link would create the file, and
            // the snapshot would show it.
            target = outside.File("missing");
        }
        h.Write("IDX/.keep", "");
        ASSERT_EQ(::symlink(target.c_str(), h.File(c.link).c_str()), 0);
        // Taken once the link's target is in place and before a store is opened, so any later
        // difference comes from the store.
        const auto outsideBefore = testing::Snapshot(outside.Path());

        MailStore s(h.Path());
        if (c.inside) {
            // The link is followed as the file it leads to: mended, written.
            ASSERT_TRUE(s.Open("F"));
            EXPECT_FALSE(s.IsReadOnly());
            EXPECT_TRUE(s.AppendSpool(h.File("spool")));
            // The unfinished end was cut and the spool appended in the target file itself.
            EXPECT_EQ(Slurp(target), kOne + kThree);
            continue;
        }
        if (!c.target) {
            EXPECT_FALSE(s.Open("F"));
            EXPECT_EQ(s.LastFailure().cause, StoreCause::kLinkLeavesHome) << s.LastError();
        } else {
            ASSERT_TRUE(s.Open("F"));
            // Write access was asked for; the store opens all the same but falls back to reading,
            // and keeps the cause for later refusals.
            EXPECT_TRUE(s.IsReadOnly());
            EXPECT_EQ(s.Count(), 1);
            EXPECT_EQ(s.ReadOnlyCause().cause, StoreCause::kLinkLeavesHome);
            EXPECT_FALSE(s.AppendSpool(h.File("spool")));
            EXPECT_EQ(s.LastFailure().cause, StoreCause::kLinkLeavesHome) << s.LastError();
            EXPECT_FALSE(s.Delete(0));
            EXPECT_FALSE(s.Clear());
            EXPECT_FALSE(s.SetFlag(0, kFlagRead).ok);
            EXPECT_TRUE(s.CopyTo(0, "H"));  // read from, it can be
            // Just the complete message is copied; the unfinished end is neither counted nor
            // passed on.
            EXPECT_EQ(h.Mailbox("H"), kOne);
            s.Close();
        }
        // Nor is anything written through the link from another folder.
        MailStore g(h.Path());
        ASSERT_TRUE(g.Open("G"));
        // Here the link is the target of a copy and was never opened as a folder, so this path
        // needs its own refusal, for one message and for many.
        EXPECT_FALSE(g.CopyTo(0, "F"));
        EXPECT_FALSE(g.CopyManyTo({0}, "F"));
        EXPECT_EQ(testing::Snapshot(outside.Path()), outsideBefore);
        // Nothing was cut, so there must be no recovery file in the home either.
        EXPECT_TRUE(Recovered(h).empty());
    }
}

TEST(DamagedFolder, HugeLinesAreReadInBoundedPieces) {
    Home h;
    // A header line and a body line of 20 MB each.
    std::string huge(20 << 20, 'x');
    std::string spool =
        "From: a@example.jp\r\nSubject: " + huge + "\r\n\r\n" + huge + "\r\n.\r\n" + kOne;
    h.Write("spool", spool);
    MailStore s(h.Path());
    ASSERT_TRUE(s.Open("F"));
    ASSERT_TRUE(s.AppendSpool(h.File("spool")));
    ASSERT_EQ(s.Count(), 2);
    // The bound holds for reading lines, not for storing them: all of the 40 MB arrive unchanged.
    EXPECT_EQ(h.Mailbox("F"), spool);
    std::vector<std::string> lines;
    ASSERT_TRUE(s.HeaderLines(0, lines));
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_LE(lines[1].size(), 64u * 1024);
    EXPECT_EQ(s.Search(0, "second", false), -1);
    // The first hit is in message 1, so the search got past both huge lines and still knows where
    // the next message starts.
    EXPECT_EQ(s.Search(0, "text", false), 1);
    // The subject stands in the list line from column 40 on.
    EXPECT_EQ(s.ListLine(1).substr(40), "one");
}

// The readers' bounded lines: a long line keeps its first bytes and still
// ends in "\n", a joined header line too, and the line after them is read
// whole from its own start.
TEST(DamagedFolder, BoundedReadsCutLongLinesAndKeepTheirPlace) {
    Home h;
    const std::string huge(3 << 20, 'y');
    const std::string cont(1 << 20, 'c');
    // The subject is folded twice, once with a tab and once with a space and a tab, to cover both
    // kinds of continuation.
    h.Folder("F", "Subject: " + huge + "\r\n\t" + cont + "\r\n \t" + cont +
                      "\r\nTo: t@example.jp\r\n\r\n" + huge + "\r\n..\r\nend\r\n.\r\n");
    MailStore s(h.Path());
    ASSERT_TRUE(s.Open("F"));
    ASSERT_EQ(s.Count(), 1);
    struct Cut {
        // 1 and 2 are small enough to cut even the short lines; the last is 65543, just past 64
        // KiB.
        size_t max;
    } cuts[] = {{1}, {2}, {100}, {64 * 1024 + 7}};
    for (const Cut& c : cuts) {
        SCOPED_TRACE(c.max);
        // Back to the start for each bound, as the reads below depend on each other's position.
        ASSERT_GE(s.GoToMessage(0), 0);
        std::string line;
        ASSERT_TRUE(s.ReadHeaderLine(line, c.max));
        // The bound counts the text without the line end, so a bound of 2 gives "Su" and "\n",
        // three bytes in all.
        EXPECT_EQ(line, ("Subject: " + huge).substr(0, c.max) + "\n");
        ASSERT_TRUE(s.ReadHeaderLine(line, c.max));
        // The line has 16 characters and its "\n" is the 17th. A bound of 17 or more keeps that
        // one; below it the cut loses it and the reader adds one. Getting this line at all shows
        // that the rest of the subject and both continuations were skipped.
        EXPECT_EQ(line,
                  std::string("To: t@example.jp\n").substr(0, c.max) + (c.max < 17 ? "\n" : ""));
        ASSERT_TRUE(s.ReadHeaderLine(line, c.max));
        EXPECT_EQ(line, "\n");
        ASSERT_TRUE(s.ReadLine(line, c.max));
        EXPECT_LE(line.size(), c.max + 1);
        EXPECT_EQ(line.back(), '\n');
        ASSERT_TRUE(s.ReadLine(line, c.max));
        // Body lines come back as stored, with the doubled dot still in place. A bound of 2 gives
        // "..\n" as well, and a bound of 1 gives ".\n".
        EXPECT_EQ(line, c.max >= 3 ? "..\n" : std::string("..").substr(0, c.max) + "\n");
    }
    // Without a bound the joined header line is whole.
    ASSERT_GE(s.GoToMessage(0), 0);
    std::string whole;
    ASSERT_TRUE(s.ReadHeaderLine(whole));
    // Joining drops the line break and all leading blanks of a continuation and puts nothing in
    // their place.
    EXPECT_EQ(whole, "Subject: " + huge + cont + cont + "\n");
}

// Lines may end in "\n" or "\r\n" and are stored with "\r\n". One that begins with a dot gets a
// second dot, so "." becomes ".." and cannot be taken for the closing line.
TEST(StoredLine, LinesAreStuffedAfterConversionSoOnlyTheTerminatorEnds) {
    struct Case {
        std::string text;
        std::string stored;
    } cases[] = {
        {".", "..\r\n.\r\n"},
        {"..", "...\r\n.\r\n"},
        {".x\nplain\r\n.", "..x\r\nplain\r\n..\r\n.\r\n"},
        {"a\n\nb\n", "a\r\n\r\nb\r\n.\r\n"},
        {"", ".\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::string out;
        AppendStoredMessage(out, c.text);
        EXPECT_EQ(out, c.stored);
        // Stored so, it is one message and its body comes back unchanged.
        Home h;
        std::string m = "Subject: s\r\n\r\n";
        // Adds to what the string already holds, so the header written above stays in front of the
        // body.
        AppendStoredMessage(m, c.text);
        h.Write("spool", m);
        MailStore s(h.Path());
        ASSERT_TRUE(s.Open("F"));
        ASSERT_TRUE(s.AppendSpool(h.File("spool")));
        EXPECT_EQ(s.Count(), 1);
        StringLineSink sink;
        ASSERT_TRUE(s.CopyBody(0, sink, false));
        std::string want;
        // The body is given back with plain "\n" ends, so ".x\nplain\r\n." is expected as
        // ".x\nplain\n.\n".
        for (char ch : c.text) {
            if (ch != '\r') {
                want += ch;
            }
        }
        // Storing ends the last line even if the text did not, but a text without lines gains
        // none.
        if (!want.empty() && want.back() != '\n') {
            want += '\n';
        }
        EXPECT_EQ(sink.Text(), want);
    }
}

}  // namespace
}  // namespace mavo::store
