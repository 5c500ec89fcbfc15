/*
 * Checks how a stored message becomes a line of the message list, and how single values are read
 * from its header. ParseListHeader gathers date, sender, subject and kind from the header lines,
 * and the date, column and line functions turn them into text of fixed layout. ListKeyRecord keeps
 * the same pieces cut to size, and ListKeyTable maps list positions to message numbers. The first
 * tests feed strings to these functions, while later ones write a folder, open it with MailStore
 * and compare lines made with and without the table. BuildListKeys has to follow Open.
 */
#include "mavo3/store/list_entry.h"

#include <gtest/gtest.h>

#include "mavo3/store/header_reader.h"
#include "mavo3/store/mail_store.h"
#include "store_fixture.h"

namespace mavo::store {
namespace {

using testing::Home;
using testing::Message;

// The date is taken apart word by word and not converted: the zone is dropped, the year cut to two
// digits, and a one-digit day padded. Month names are matched with their case, so "feb" is unknown
// and gives month 13. Missing words leave just the separators, as "Tue," shows.
TEST(DateText, FromTheDateSource) {
    struct Case {
        const char* source;
        const char* text;
        // Filled when the time has the form 09:05:07 with a two-digit hour. With 1:02:03 the whole
        // time stays in the text and this is empty.
        const char* seconds;
    } cases[] = {
        {"Tue, 3 Feb 1998 09:05:07 +0900", "98/02/03 09:05", "07"},
        {"Mon, 12 Jan 98 18:00 GMT", "98/01/12 18:00", ""},
        {"Mon, 2 feb 1998 10:00:00", "98/13/02 10:00", "00"},
        {"-- -- --- -- --:--", "--/--/-- --:--", ""},
        {"Wed,  4   Mar  1998  1:02:03", "98/03/04 1:02:03", ""},
        // Without a weekday the first word is the day.
        {"3 Feb 1998 09:05:07 +0900", "98/02/03 09:05", "07"},
        {"Tue,", "// ", ""},
    };
    for (const Case& c : cases) {
        DateText d = MakeDateText(c.source);
        EXPECT_EQ(d.text, c.text) << c.source;
        EXPECT_EQ(d.seconds, c.seconds) << c.source;
    }
}

TEST(ListParse, ReceiveDateKindAndTag) {
    struct Case {
        std::vector<std::string> header;
        // The date after the semicolon of the first Received line comes first. A Received line
        // without a semicolon is passed over for the Date lines, of which the last counts.
        // "Received: x;" does have a semicolon and so gives an empty date, while a header with
        // neither line gives the placeholder.
        const char* date;
        // An octet-stream counts as 1 if a base64 or uuencode transfer encoding goes with it, and
        // as 0 alone. Multipart gives 2 and is not undone by a later Content-Type. Values match in
        // any case, but the field name does not: "Content-type" is passed over.
        int kind;
    } cases[] = {
        {{"Received: from x by y; Tue, 3 Feb 1998 09:05:07 +0900",
          "Received: from z; Wed, 4 Feb 1998 10:00:00 +0900", "Date: Mon, 2 Feb 1998 08:00:00"},
         "Tue, 3 Feb 1998 09:05:07 +0900",
         0},
        {{"Received: no date here", "Date: Mon, 2 Feb 1998 08:00:00", "Date: Sun, 1 Feb 1998 1:00"},
         "Sun, 1 Feb 1998 1:00",
         0},
        {{"Received: x;"}, "", 0},
        {{}, "-- -- --- -- --:--", 0},
        {{"Content-Type: application/octet-stream"}, "-- -- --- -- --:--", 0},
        {{"Content-Type: Application/Octet-Stream; name=\"a\"",
          "Content-Transfer-Encoding: base64"},
         "-- -- --- -- --:--",
         1},
        {{"Content-Type: application/octet-stream", "Content-Transfer-Encoding: x-uuencode"},
         "-- -- --- -- --:--",
         1},
        {{"Content-Type: application/x-uuencode"}, "-- -- --- -- --:--", 1},
        {{"Content-Type: multipart/mixed; boundary=\"b\""}, "-- -- --- -- --:--", 2},
        {{"Content-type: multipart/mixed; boundary=\"b\""}, "-- -- --- -- --:--", 0},
        {{"Content-Type: multipart/mixed", "Content-Type: text/plain"}, "-- -- --- -- --:--", 2},
    };
    for (const Case& c : cases) {
        ListHeader h = ParseListHeader(c.header);
        EXPECT_EQ(h.dateSource, c.date);
        // The row without header lines has no first element to print, hence the test for empty.
        EXPECT_EQ(h.kind, c.kind) << (c.header.empty() ? "" : c.header[0]);
    }
}

// The last From line wins here, unlike in SubjectText further down, which returns the first of two
// Subject lines. The encoded word comes out in Shift_JIS.
TEST(ListParse, LastFromAndSubjectWinAndAreDecoded) {
    ListHeader h = ParseListHeader(
        {"From: first", "Subject: =?ISO-2022-JP?B?GyRCJUYlOSVIGyhC?=", "From: second"});
    EXPECT_EQ(h.sender, "second");
    EXPECT_EQ(h.subject, "\x83\x65\x83\x58\x83\x67");  // テスト
}

TEST(SenderColumn, CutAtCharacterBoundaries) {
    // Two bytes a character, 50 in all. The column takes 20 bytes, so ten characters remain.
    std::string kanji25;
    for (int k = 0; k < 25; ++k) {
        kanji25 += "\x8E\x52";  // 山
    }
    // The two-byte character covers bytes 20 and 21, across the cut. It is dropped whole, which
    // leaves 19 bytes; padding is left to FormatListLine.
    std::string lead20 = std::string(19, 'a') + "\x8E\x52" + "bc";
    struct Case {
        std::string in, out;
    } cases[] = {
        {"short", "short"},
        {std::string(20, 'x'), std::string(20, 'x')},
        {std::string(25, 'x'), std::string(20, 'x')},
        {kanji25, kanji25.substr(0, 20)},
        {lead20, std::string(19, 'a')},
        {"a" + kanji25, "a" + kanji25.substr(0, 18)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SenderColumn(c.in), c.out) << c.in;
    }
}

// The layout is three columns for flags, the date, the sender padded or cut to 20 bytes in
// brackets, a space, and the subject. Flag value 1 shows R and 3 shows R and S.
TEST(ListLine, FormatToTheByte) {
    EXPECT_EQ(FormatListLine("98/02/03 09:05", "a@example.jp", "Hello", 0),
              "   98/02/03 09:05[a@example.jp        ] Hello");
    EXPECT_EQ(FormatListLine("--/--/-- --:--", "", "", 3),
              "RS --/--/-- --:--[                    ] ");
    EXPECT_EQ(FormatListLine("98/02/03 09:05", std::string(30, 's'), "[B] x", 1),
              "R  98/02/03 09:05[" + std::string(20, 's') + "] [B] x");
    // However long the subject, the line stops at kMaxListLine bytes.
    EXPECT_EQ(FormatListLine("d", "s", std::string(600, 'x'), 0).size(), kMaxListLine);
}

// ListLineSubject must give the same text as cutting the subject out of the finished line,
// including the cut at the end. With a date of 14 bytes the part before the subject takes 3 + 14 +
// 1 + 20 + 2 = 40 bytes, so kMaxListLine - 40 are left for it.
TEST(ListLine, SubjectIsWhatTheLineShowsAfterItsBracket) {
    struct Case {
        std::string date, sender, tagAndSubject, shown;
    } cases[] = {
        {"98/02/03 09:05", "alice", "Hello there", "Hello there"},
        {"98/02/03 09:05", "a]b", "[M] Files", "[M] Files"},  // "]" in the sender
        {"--/--/-- --:--", "", "", ""},
        // cut with the line
        {"98/02/03 09:05", "s", std::string(600, 'x'), std::string(kMaxListLine - 40, 'x')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tagAndSubject.substr(0, 20));
        EXPECT_EQ(ListLineSubject(c.date, c.tagAndSubject), c.shown);
        const std::string line = FormatListLine(c.date, c.sender, c.tagAndSubject, 0);
        // The search starts inside the date, ahead of the sender, and looks for the bracket with a
        // space after it. In "a]b" the bracket is followed by a letter, so the closing one is
        // found.
        EXPECT_EQ(line.substr(line.find("] ", c.date.size()) + 2), c.shown);
    }
}

// Records cut the sender to 63 bytes and tag plus subject to 111. The tag counts: "[M] " leaves
// 107 bytes for the subject, while a plain message has all 111.
TEST(ListKeys, RecordCutsAndTableOperations) {
    ListHeader h;
    h.sender = std::string(70, 's');
    h.subject = std::string(120, 'x');
    h.dateSource = "Tue, 3 Feb 1998 09:05:07 +0900";
    h.kind = kKindMultipart;
    ListKeyRecord r = ListKeyRecord::From(4, h);
    EXPECT_EQ(r.message, 4);
    EXPECT_EQ(r.date, "98/02/03 09:05");
    EXPECT_EQ(r.seconds, "07");
    EXPECT_EQ(r.sender.size(), 63u);
    EXPECT_EQ(r.tagAndSubject, "[M] " + std::string(107, 'x'));
    h.kind = kKindPlain;
    EXPECT_EQ(ListKeyRecord::From(0, h).tagAndSubject.size(), 111u);

    std::vector<ListKeyRecord> recs(4);
    for (int k = 0; k < 4; ++k) {
        // Positions 0 to 3 hold messages 3, 2, 1, 0, so position and message number differ and a
        // mix-up shows.
        recs[k].message = 3 - k;
    }
    ListKeyTable t(recs);
    EXPECT_EQ(t.MessageAt(0), 3);
    EXPECT_EQ(t.PositionOf(3), 0);
    // A position past the end gives -1.
    EXPECT_EQ(t.MessageAt(9), -1);
    // Remove takes out the record of message 1 and lowers the numbers above it, because the
    // messages behind a deleted one move up in the folder.
    t.Remove(1);  // records 3, 2, 0 -> 2, 1, 0
    ASSERT_EQ(t.Size(), 3);
    EXPECT_EQ(t.MessageAt(0), 2);
    EXPECT_EQ(t.MessageAt(1), 1);
    EXPECT_EQ(t.MessageAt(2), 0);
    // A table is used for 2 to 332 messages; one message needs no order.
    EXPECT_FALSE(ListKeyTable::Fits(1));
    EXPECT_TRUE(ListKeyTable::Fits(332));
    EXPECT_FALSE(ListKeyTable::Fits(333));
}

// Builds a mailbox of n messages, the odd ones multipart so that their lines carry the [M] tag.
std::string Folder(int n) {
    std::string box;
    for (int k = 0; k < n; ++k) {
        box += Message({"From: Sender" + std::to_string(k) + " <s@x.jp>",
                        "Subject: subject " + std::to_string(k),
                        "Date: Tue, 3 Feb 1998 09:05:" + std::to_string(10 + k % 50) + " +0900",
                        k % 2 ? "Content-Type: multipart/mixed; boundary=\"z\"" : "X-A: b"},
                       {"body"});
    }
    return box;
}

TEST(ListLine, TableOnlyForTwoTo332MessagesAndSameLinesEitherWay) {
    // One and 333 lie just outside the range of the table, so for them both passes read the
    // messages directly.
    for (int n : {1, 2, 5, 333}) {
        SCOPED_TRACE(n);
        Home h;
        h.Folder("F", Folder(n));
        MailStore s(h.Path());
        ASSERT_TRUE(s.Open("F"));
        // Collected before BuildListKeys, so these lines come from the messages and serve as the
        // measure for those made from the table.
        std::vector<std::string> direct;
        for (int k = 0; k < n; ++k) {
            direct.push_back(s.ListLine(k));
        }
        s.BuildListKeys();
        EXPECT_EQ(s.ListKeys() != nullptr, n >= 2 && n <= 332);
        for (int k = 0; k < n; ++k) {
            EXPECT_EQ(s.ListLine(k), direct[k]);
        }
        std::string name = "Sender" + std::to_string(n - 1) + " <s@x.jp>";
        std::string subject =
            std::string((n - 1) % 2 ? "[M] " : "") + "subject " + std::to_string(n - 1);
        EXPECT_EQ(direct[n - 1], "   98/02/03 09:05[" + name + std::string(20 - name.size(), ' ') +
                                     "] " + subject);
        EXPECT_EQ(s.ListSubject(n - 1), subject);
        // An index equal to the count is out of range and gives an empty string, not an error.
        EXPECT_EQ(s.ListLine(n), "");
        EXPECT_EQ(s.ListSubject(n), "");
    }
}

TEST(ListLine, DeleteRemovesRecordAndFreesTableAtOneMessage) {
    Home h;
    h.Folder("F", Folder(3));
    MailStore s(h.Path());
    ASSERT_TRUE(s.Open("F"));
    s.BuildListKeys();
    // Swapping the first and last records stands in for a sort and leaves the order 2, 1, 0.
    std::swap(s.ListKeys()->Records()[0], s.ListKeys()->Records()[2]);  // reversed order
    EXPECT_EQ(s.MessageAt(0), 2);
    EXPECT_EQ(s.PositionOf(2), 0);
    ASSERT_TRUE(s.Delete(1));
    ASSERT_NE(s.ListKeys(), nullptr);
    // The former message 2 is now number 1 and still comes first in the list.
    EXPECT_EQ(s.MessageAt(0), 1);
    EXPECT_EQ(s.MessageAt(1), 0);
    // ListLine takes a list position, not a message number: position 0 shows the message from
    // Sender2.
    EXPECT_NE(s.ListLine(0).find("Sender2"), std::string::npos);
    ASSERT_TRUE(s.Delete(0));
    EXPECT_EQ(s.ListKeys(), nullptr);
    // Without a table, position and message number are the same.
    EXPECT_EQ(s.MessageAt(0), 0);
}

// The first message has repeated, folded and oddly spelled fields; the second lacks most of them,
// so the readers must fall back or return an empty string.
TEST(HeaderReaders, ValuesOfAStoredMessage) {
    Home h;
    h.Folder("F",
             Message({"From wire@example.jp Tue Feb  3", "Return-Path: <ret@x.jp>",
                      "From: =?ISO-2022-JP?B?GyRCJUYlOSVIGyhC?= <from@x.jp>",
                      "Reply-To: Reply <reply@x.jp>", "To: a@x.jp, me@x.jp,", "  b@x.jp",
                      "CC: c@x.jp , me@x.jp", "Subject: first", "Subject: second",
                      "Date: Tue, 3 Feb 1998 09:05:07 +0900", "Date: later",
                      "Message-ID: <id@x.jp>", "Content-type: multipart/mixed; BOUNDARY=\"=_b_\""},
                     {"body"}) +
                 Message({"From old@x.jp", "Subject: =?ISO-2022-JP?B?GyRCJUYlOSVIGyhC?=",
                          " =?ISO-2022-JP?B?GyRCJUYlOSVIGyhC?=",
                          "Content-Type: application/octet-stream; type=x;",
                          "\tname=\"=?ISO-2022-JP?B?GyRCJUYlOSVIGyhC?=.lzh\"",
                          "Content-Transfer-Encoding: X-UUENCODE"},
                         {}));
    MailStore s(h.Path());
    ASSERT_TRUE(s.Open("F"));
    const std::string test = "\x83\x65\x83\x58\x83\x67";  // テスト
    EXPECT_EQ(SenderDisplay(s, 0), test + " <from@x.jp>");
    EXPECT_EQ(SenderAddress(s, 0), "from@x.jp");
    EXPECT_EQ(ReplyAddress(s, 0), "reply@x.jp");
    // The first Subject and the first Date count here, whereas ParseListHeader takes the last.
    EXPECT_EQ(SubjectText(s, 0), "first");
    EXPECT_EQ(DateValue(s, 0), "Tue, 3 Feb 1998 09:05:07 +0900");
    // The folded line is joined to the first, and blanks around the commas go. An address that
    // matches the third argument, "me@", is left out of the list.
    EXPECT_EQ(ToList(s, 0, kKeepAllAddresses), "a@x.jp,me@x.jp,b@x.jp");
    EXPECT_EQ(ToList(s, 0, "me@"), "a@x.jp,b@x.jp");
    EXPECT_EQ(CcList(s, 0, "me@"), "c@x.jp");
    EXPECT_EQ(MessageId(s, 0), "<id@x.jp>");
    // Boundary accepts "Content-type" and an upper-case parameter name, though Classify below does
    // not accept that field name.
    EXPECT_EQ(Boundary(s, 0), "=_b_");
    EXPECT_EQ(Classify(s, 0), kKindPlain);  // "Content-type" is not a Content-Type line
    EXPECT_EQ(s.ListLine(0).find("[M]"), std::string::npos);  // "Content-type" is not seen

    // With no "From:" field the sender comes from the "From " line at the top of the message, and
    // the reply address falls back to it too.
    EXPECT_EQ(SenderDisplay(s, 1), "old@x.jp");
    EXPECT_EQ(ReplyAddress(s, 1), "old@x.jp");
    // The line break and blank between two encoded words are dropped, so the decoded halves join
    // without a gap.
    EXPECT_EQ(SubjectText(s, 1), test + test);
    EXPECT_EQ(Classify(s, 1), kKindUuencode);
    EXPECT_EQ(BinaryAttachmentName(s, 1), test + ".lzh");
    EXPECT_EQ(Boundary(s, 1), "");
    EXPECT_EQ(ToList(s, 1, kKeepAllAddresses), "");
    EXPECT_EQ(MessageId(s, 1), "");
    EXPECT_NE(s.ListLine(1).find("] [B] " + test + test), std::string::npos);
}

TEST(HeaderReaders, ClassifyTable) {
    struct Case {
        std::vector<std::string> header;
        // Unlike the kind from ParseListHeader, this tells base64 and uuencode apart. An
        // octet-stream needs one of the two as its transfer encoding; without one, or with 7bit,
        // it is plain. A multipart type seen first stays.
        int kind;
    } cases[] = {
        {{}, kKindPlain},
        {{"Content-Type: application/octet-stream"}, kKindPlain},
        {{"Content-Type: application/octet-stream", "Content-Transfer-Encoding: Base64"},
         kKindBase64},
        {{"Content-Type: application/octet-stream", "Content-Transfer-Encoding: x-uuencode"},
         kKindUuencode},
        {{"Content-Type: application/octet-stream", "Content-Transfer-Encoding: 7bit"}, kKindPlain},
        {{"Content-Type: application/x-uuencode"}, kKindUuencode},
        {{"Content-Type: multipart/mixed", "Content-Type: application/octet-stream",
          "Content-Transfer-Encoding: base64"},
         kKindMultipart},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ClassifyHeader(c.header), c.kind);
    }
}

// If there are angle brackets, the result is what the first pair holds, up to the end of the text
// if it is not closed. Without brackets, remarks in parentheses and blanks are removed and the
// commas kept, so a plain list stays a list.
TEST(HeaderReaders, ExtractAddressTable) {
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"Taro Yamada <taro@x.jp>", "taro@x.jp"},
        {"taro@x.jp (Taro Yamada)", "taro@x.jp"},
        {" a@x.jp ,\tb@y.jp , c@z.jp ", "a@x.jp,b@y.jp,c@z.jp"},
        {"A <a@x.jp>, B <b@x.jp>", "a@x.jp"},
        {"broken <a@x.jp", "a@x.jp"},
        {"", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ExtractAddress(c.in), c.out) << c.in;
    }
}

// Takes reply and forward marks off the front until something else comes, so that answers share
// the key of the original: "Fw: re : FW :Hello" loses three marks. A mark may have "^" and a count
// but needs its colon, which is why "Reply" and "Re^2 no colon" stay whole. Leading blanks are
// trimmed, but a mark behind them is kept.
TEST(HeaderReaders, SubjectKeyTable) {
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"Hello", "Hello"},
        {"Re: Hello", "Hello"},
        {"RE: Re: Hello", "Hello"},
        {"Fw: re : FW :Hello", "Hello"},
        {"Re^2: Hello", "Hello"},
        {"re^3 x: fw: Hello", "Hello"},
        {"Re^2 no colon", "Re^2 no colon"},
        {"Re: Re^", "Re^"},
        {"[B] Re: file", "[B] Re: file"},
        {"  \tRe: kept", "Re: kept"},
        {"Re:", ""},
        {"Reply", "Reply"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SubjectKey(c.in), c.out) << c.in;
    }
}

}  // namespace
}  // namespace mavo::store
