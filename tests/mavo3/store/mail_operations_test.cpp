// Moving, deleting and writing out stored messages, and the safe form of a
// name that came with a message.
#include <gtest/gtest.h>

#include "mavo3/res/strings.h"
#include "mavo3/store/folder_check.h"
#include "mavo3/store/mail_operations.h"
#include "mavo3/store/mail_store.h"
#include "mavo3/store/safe_file_name.h"
#include "platform/encoding.h"
#include "store_fixture.h"

namespace mavo::store {
namespace {

using testing::Home;
using testing::Simple;

// Folder and file names are compared in Shift_JIS, the form in which the store keeps them.
std::string Sj(const char* utf8) {
    return Utf8ToSjis(utf8);
}

// Builds n messages numbered from the given start: Folder(2, 10) holds s10 and s11. The numbers
// show later which messages survived and in what order.
std::string Folder(int n, int from = 0) {
    std::string box;
    for (int k = from; k < from + n; ++k)
        box += Simple("s" + std::to_string(k), "body " + std::to_string(k));
    return box;
}

// Checks that the files of a folder still agree after it was rewritten. The message names the
// first problem if there is one.
void ExpectConsistent(const Home& h, const std::string& folder) {
    FolderCheck c = CheckFolder(h.Layout(), folder);
    EXPECT_TRUE(c.Consistent()) << folder << ": " << (c.problems.empty() ? "" : c.problems[0]);
}

TEST(MoveTarget, Checks) {
    const std::string inbox = Sj("受信ﾄﾚｲ");
    struct Case {
        std::string target;
        // What a name is refused for. Nine bytes are too long, the outbox and the open folder are
        // no targets, and a name starting with a dot could lead out of the folder directory or be
        // hidden.
        MoveTarget want;
    } cases[] = {
        {"", MoveTarget::Empty},
        {"123456789", MoveTarget::TooLong},
        {Sj("送信ﾄﾚｲ"), MoveTarget::Outbox},
        {inbox, MoveTarget::OpenFolder},
        {"WORK", MoveTarget::Ok},  // the open folder below is "work"
        {"..", MoveTarget::BadName},
        {"../x", MoveTarget::BadName},
        {".hidden", MoveTarget::BadName},
        {Sj("ごみ箱"), MoveTarget::Ok},
        {"newbox", MoveTarget::Ok},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CheckMoveTarget(c.target, inbox), c.want) << c.target;
    // Names are compared without regard to case, so "WORK" is the open folder "work".
    EXPECT_EQ(CheckMoveTarget("WORK", "work"), MoveTarget::OpenFolder);
    // A longer name is refused unless it names a folder that exists.
    Home h;
    h.Folder("imap.example.jp-Work", Folder(1));
    // The layout lets the check look for an existing folder, again in any case. It lifts the
    // length limit for such names alone, so "imap.example.jp-Other" is still too long.
    EXPECT_EQ(CheckMoveTarget("imap.example.jp-Work", inbox, &h.Layout()), MoveTarget::Ok);
    EXPECT_EQ(CheckMoveTarget("imap.example.jp-WORK", inbox, &h.Layout()), MoveTarget::Ok);
    EXPECT_EQ(CheckMoveTarget("imap.example.jp-Other", inbox, &h.Layout()), MoveTarget::TooLong);
}

TEST(MoveMessages, CopiesInOrderWithFlagsThenRemovesInOneRewrite) {
    Home h;
    const std::string box = Folder(6);
    std::string idx;
    {
        MailStore s(h.Path());
        h.Folder("F", box);
        ASSERT_TRUE(s.Open("F"));
        // Two different flags on two of the moved messages, so that a flag landing on the wrong
        // one would be noticed.
        s.SetFlag(1, kFlagRead);
        s.SetFlag(4, kFlagReplied);
        // Walk order as the list shows it: 4 before 1.
        ASSERT_TRUE(MoveMessages(s, {4, 1, 5}, "newbox")) << s.LastError();
        // The numbers 4, 1 and 5 refer to the folder as it was before the move. What stays is s0,
        // s2 and s3, now at positions 0 to 2.
        EXPECT_EQ(s.Count(), 3);
        std::string t;
        ASSERT_TRUE(s.MessageText(0, t));
        EXPECT_EQ(t, Simple("s0", "body 0"));
        ASSERT_TRUE(s.MessageText(2, t));
        EXPECT_EQ(t, Simple("s3", "body 3"));
    }
    EXPECT_EQ(h.Mailbox("F"),
              Simple("s0", "body 0") + Simple("s2", "body 2") + Simple("s3", "body 3"));
    // The target keeps the order of the request, s4 before s1, not the order in the source folder.
    EXPECT_EQ(h.Mailbox("newbox"),
              Simple("s4", "body 4") + Simple("s1", "body 1") + Simple("s5", "body 5"));
    ExpectConsistent(h, "F");
    ExpectConsistent(h, "newbox");
    // A new store reads the flags from disk. They must have followed their messages: replied on
    // s4, read on s1, none on s5.
    MailStore t(h.Path());
    ASSERT_TRUE(t.Open("newbox"));
    EXPECT_EQ(t.RawFlags(0), RepliedFlag);
    EXPECT_EQ(t.RawFlags(1), ReadFlag);
    EXPECT_EQ(t.RawFlags(2), 0u);
}

TEST(MoveMessages, IntoTheOpenFolderIsRefusedAndChangesNothing) {
    Home h;
    h.Folder("F", Folder(3));
    MailStore s(h.Path());
    ASSERT_TRUE(s.Open("F"));
    // "f" names the open folder "F". Copying a folder into itself and then removing the originals
    // has to be refused before anything is written.
    EXPECT_FALSE(MoveMessages(s, {0, 1}, "f"));
    EXPECT_EQ(s.Count(), 3);
    EXPECT_EQ(h.Mailbox("F"), Folder(3));
}

TEST(DeleteToTrash, CopiesToTheTrashExceptInTheTrashItself) {
    Home h;
    const std::string trash = Sj("ごみ箱");
    h.Folder("F", Folder(3));
    h.Folder(trash, Folder(2, 10));
    {
        MailStore s(h.Path());
        ASSERT_TRUE(s.Open("F"));
        ASSERT_TRUE(DeleteToTrash(s, {1}));
        EXPECT_EQ(s.Count(), 2);
    }
    // The deleted message goes behind the two that were in the trash already.
    EXPECT_EQ(h.Mailbox(trash), Folder(2, 10) + Simple("s1", "body 1"));
    {
        MailStore s(h.Path());
        ASSERT_TRUE(s.Open(trash));
        // In the trash itself a delete is final. Of s10, s11 and s1 the first and third go, and no
        // copies of them are appended.
        ASSERT_TRUE(DeleteToTrash(s, {0, 2}));
        EXPECT_EQ(s.Count(), 1);
    }
    EXPECT_EQ(h.Mailbox(trash), Simple("s11", "body 11"));
    ExpectConsistent(h, trash);
    ASSERT_TRUE(EmptyTrash(h.Layout()));
    // Mailbox and index are emptied together; an index left behind would describe messages that
    // are gone.
    EXPECT_EQ(h.Mailbox(trash), "");
    EXPECT_EQ(h.IndexBytes(trash), "");
}

TEST(DeleteMany, LastAndRunsAndRepeats) {
    Home h;
    h.Folder("F", Folder(8));
    MailStore s(h.Path());
    ASSERT_TRUE(s.Open("F"));
    // Numbers may come in any order and more than once. Here 0, 3, 4 and 7 go, each counted in the
    // folder as it was before the call, and the repeated 3 does not take a neighbour with it.
    ASSERT_TRUE(s.DeleteMany({7, 0, 3, 4, 3}));
    EXPECT_EQ(h.Mailbox("F"), Simple("s1", "body 1") + Simple("s2", "body 2") +
                                  Simple("s5", "body 5") + Simple("s6", "body 6"));
    ExpectConsistent(h, "F");
    // Four messages are left, so 9 is out of range. The whole call is refused, and message 1 stays
    // as well.
    EXPECT_FALSE(s.DeleteMany({1, 9}));
    EXPECT_EQ(s.Count(), 4);
}

TEST(PositionAfterRemoval, SamePlaceOrTheNewLastLine) {
    // The arguments are the old position and the number of lines left. Position 2 of 5 now shows
    // the line that moved up.
    EXPECT_EQ(PositionAfterRemoval(2, 5), 2);
    EXPECT_EQ(PositionAfterRemoval(5, 5), 4);  // the last line went
    // An emptied list has no line to select, which -1 expresses.
    EXPECT_EQ(PositionAfterRemoval(0, 0), -1);
}

TEST(WriteBody, SaveReplacesAppendAddsSeparatorDotsUnstuffed) {
    Home h;
    // Lines with one and two leading dots: both must reach the file with as many dots as they are
    // given here.
    h.Folder("F", testing::Message({"From: a@b", "Subject: x"}, {"first", ".dot", "..two"}));
    MailStore s(h.Path());
    ASSERT_TRUE(s.Open("F"));
    const std::string out = h.Write("out.txt", "old text that goes\n");
    ASSERT_TRUE(WriteBodyToFile(s, 0, out, false));
    EXPECT_EQ(testing::Slurp(out), "first\r\n.dot\r\n..two\r\n");
    // Appending keeps the earlier text and puts a marker line between blank lines before the new
    // body. The header is not written in either mode.
    ASSERT_TRUE(WriteBodyToFile(s, 0, out, true));
    EXPECT_EQ(testing::Slurp(out),
              "first\r\n.dot\r\n..two\r\n\r\n--- New Append Message "
              "----------\r\n\r\nfirst\r\n.dot\r\n..two\r\n");
    bool openFailed = false;
    // Append needs an existing file and does not create one. The last argument tells a failed open
    // from other failures.
    EXPECT_FALSE(WriteBodyToFile(s, 0, h.File("missing.txt"), true, &openFailed));
    EXPECT_TRUE(openFailed);
    EXPECT_FALSE(WriteBodyToFile(s, 0, h.File("no/dir/x.txt"), false, &openFailed));
    EXPECT_TRUE(openFailed);
}

TEST(AddressCandidates, ReplyThenToThenCc) {
    Home h;
    h.Folder("F", testing::Message(
                      {"From: a@x.jp", "Reply-To: r@x.jp", "To: t1@x.jp, t2@x.jp", "Cc: c@x.jp"},
                      {"b"}) +
                      testing::Message({"Subject: none"}, {"b"}));
    MailStore s(h.Path());
    ASSERT_TRUE(s.Open("F"));
    // Reply-To takes the place of From, and the addresses from To and Cc follow in the order of
    // the header. A message with none of these fields gives an empty string.
    EXPECT_EQ(AddressCandidates(s, 0), "r@x.jp,t1@x.jp,t2@x.jp,c@x.jp");
    EXPECT_EQ(AddressCandidates(s, 1), "");
}

// What follows the last slash or backslash is kept, and an empty result means that no usable name
// was left. Control characters become "_". A character that Shift_JIS lacks gives one "_" however
// many bytes it has, while stray bytes give one each: "caf__.txt" has lost an accented letter and
// a four-byte emoji.
TEST(SafeAttachmentName, HostileNamesStayInsideTheChosenFolder) {
    struct Case {
        std::string in;
        std::string want;
    } cases[] = {
        {"report.pdf", "report.pdf"},
        {"../../.bashrc", ".bashrc"},
        {"/etc/passwd", "passwd"},
        {"..\\..\\win.ini", "win.ini"},
        {"dir/", ""},
        {"..", ""},
        {".", ""},
        {"  ", ""},
        {"a\nb\tc\x7f.txt", "a_b_c_.txt"},
        {"\x1b[31mred", "_[31mred"},
        // "表" ends in 0x5C: a trail byte, not a separator.
        {Sj("表計算.xls"), Sj("表計算.xls")},
        // UTF-8 that Shift_JIS can carry is converted, what it cannot is "_".
        {"\xe6\x97\xa5\xe6\x9c\xac.txt", Sj("日本.txt")},
        {"caf\xc3\xa9\xf0\x9f\x98\x80.txt", "caf__.txt"},
        // Stray bytes that are neither.
        {std::string("a\xff\x80z"), "a__z"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SafeAttachmentName(c.in), c.want) << c.in;
    const std::string longName = SafeAttachmentName(std::string(400, 'x') + ".bin");
    EXPECT_EQ(longName.size(), 255u);
    std::string kanji;
    for (int k = 0; k < 200; ++k)
        kanji += Sj("漢");
    const std::string longKanji = SafeAttachmentName(kanji);
    // The limit applies to the name as the file system gets it, where a kanji takes three bytes
    // instead of two. 85 of them fill 255 bytes, which is 170 in Shift_JIS.
    EXPECT_LE(ToFsName(longKanji).size(), 255u);
    // An odd length would mean a character cut in half.
    EXPECT_EQ(longKanji.size() % 2, 0u);
}

// A long name is cut in one walk: the conversions asked for stay the same
// few however long the name, and the cut is the longest that fits.
TEST(SafeAttachmentName, LongNamesCostTheSameFewConversions) {
    auto repeat = [](const std::string& piece, size_t times) {
        std::string out;
        for (size_t k = 0; k < times; ++k)
            out += piece;
        return out;
    };
    struct Case {
        const char* name;
        std::string unit;  // repeated to make the name (Shift_JIS or UTF-8)
        // The largest whole number of characters within 255 bytes. Greek letters take two bytes
        // each, so 127 of them give 254. The mixed unit takes 1 + 3 + 3 = 7 bytes: 36 units make
        // 252, one more "a" gives 253, and the next kanji would pass the limit.
        size_t fsCut;      // bytes of the longest cut as a file-system name
    } cases[] = {
        {"ASCII", "x", 255},
        {"kanji", Sj("漢"), 255},
        {"half-width kana", "\xb6", 255},
        {"Greek, two bytes in UTF-8", Sj("α"), 254},
        {"mixed", Sj("a漢ｶ"), 253},
        {"UTF-8 kanji", "\xe6\xbc\xa2", 255},
    };
    for (const Case& c : cases) {
        for (size_t units : {size_t{300}, size_t{10000}, size_t{100000}}) {
            SCOPED_TRACE(std::string(c.name) + " x" + std::to_string(units));
            size_t calls = 0, bytes = 0;
            // The second argument measures a piece of the name as the file system counts it.
            // Passing it in lets the test count how often and on how many bytes it is asked.
            const std::string got =
                SafeAttachmentName(repeat(c.unit, units), [&](std::string_view piece) {
                    ++calls;
                    bytes += piece.size();
                    return ToFsName(piece).size();
                });
            EXPECT_EQ(ToFsName(got).size(), c.fsCut) << "the longest cut";
            // Both bounds are fixed while the input grows from 300 to 100000 units, so measuring
            // the whole name, or measuring again after each shortening, would break them.
            EXPECT_LE(calls, 255u);
            EXPECT_LE(bytes, 2 * 255u);
        }
    }
    // The cut never splits a character and counts what the name takes on disk.
    const std::string kana = repeat(Sj("ア"), 100);
    for (size_t limit : {size_t{0}, size_t{2}, size_t{3}, size_t{4}, size_t{299}, size_t{300}})
        EXPECT_EQ(CutShiftJis(kana, limit), repeat(Sj("ア"), limit / 3)) << limit;
    EXPECT_EQ(CutShiftJis("abc", 2), "ab");
}

}  // namespace
}  // namespace mavo::store
