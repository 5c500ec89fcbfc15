/*
 * Checks how a stored message becomes the text of the body pane, and which attachments are
 * recorded on the way. The fixture writes raw messages to a folder, opens it in a MailStore and
 * calls Render, which feeds a FakeControl and leaves its record in a ShownMessage. A message
 * already on record is not drawn again, so a test that wants it redrawn must forget the record or
 * change the folder. Expected texts have CRLF line ends and Shift_JIS Japanese, and expected
 * attachment positions are computed from the messages the fixture kept.
 */
#include "mavo3/reader/body_render.h"

#include <gtest/gtest.h>

#include <vector>

#include "mavo3/reader/header_filter.h"
#include "mavo3/reader/reader_texts.h"
#include "mavo3/reader/shown_message.h"
#include "mavo3/store/mail_store.h"
#include "platform/encoding.h"
#include "reader_fixture.h"

namespace mavo {
namespace {

using testing::Message;
using testing::TestHome;

// Stands in the expected texts at the place where Render leaves out the data of an attachment.
const std::string kMarker = reader_texts::kAttachmentMarker;

// A body control that keeps what it was given and refuses texts longer than
// `limit` bytes, as a control short of memory would.
class FakeControl : public BodyControl {
  public:
    // npos is the largest size_t, so with the default limit no text is long enough to be refused.
    explicit FakeControl(size_t limit = std::string::npos) : limit_(limit) {}
    void SetRedraw(bool on) override { redraw.push_back(on); }
    bool SetText(const std::string& t) override {
        // The size is noted before the limit is checked, so refused texts are listed too. That
        // list is how a test sees the sequence of tries.
        offered.push_back(t.size());
        if (t.size() > limit_)
            return false;
        // Reached only by an accepted text: after a refusal, text still holds the last one that
        // was taken.
        text = t;
        ++accepted;
        return true;
    }
    // Only records the request, so an empty list means that Render asked for no scrolling.
    void ScrollToLine(int line) override { scrolled.push_back(line); }

    std::string text;
    int accepted = 0;
    std::vector<size_t> offered;
    std::vector<int> scrolled;
    std::vector<bool> redraw;

  private:
    size_t limit_;
};

// Holds one store, filter, control and record of the shown message, all of which last for the
// whole test. A filter setting or a recorded scroll therefore carries over from one Show to the
// next until the test changes or clears it.
class BodyRenderTest : public ::testing::Test {
  protected:
    // Opens folder "f" holding the messages.
    void Folder(const std::vector<std::string>& messages) {
        // A test may call this more than once, so the folder opened last time is closed before its
        // files are written anew.
        store_.Close();
        // Kept for Offset, which works out positions from the same messages that went into the
        // folder.
        messages_ = messages;
        home_.WriteFolder("f", messages);
        store_.SetHome(home_.Home());
        ASSERT_TRUE(store_.Open("f"));
        ASSERT_EQ(store_.Count(), int32_t(messages.size()));
    }
    // Forgets the record first, so that Render draws the message even if it is the one already
    // shown. Tests that change the filter and show message 0 again depend on this.
    std::string Show(int32_t m) {
        shown_.Forget();
        Render(control_, m, store_, shown_, filter_);
        return control_.text;
    }
    // Both k and line count from 0, and the empty line after a header counts as a line.
    long Offset(size_t k, size_t line) const { return TestHome::OffsetOf(messages_, k, line); }

    TestHome home_;
    store::MailStore store_;
    ShownMessage shown_;
    HeaderFilter filter_;
    FakeControl control_;
    std::vector<std::string> messages_;
};

const std::string kMultipart = Message({
    "From: a@b",                                               // 0
    "Subject: files",                                          // 1
    "Content-Type: multipart/mixed; boundary=\"XYZ\"",         // 2
    "",                                                        // 3
    "--XYZ",                                                   // 4
    "Content-Type: text/plain",                                // 5
    "",                                                        // 6
    "hello",                                                   // 7
    "--XYZ",                                                   // 8
    "Content-Type: application/octet-stream; name=\"a.lzh\"",  // 9
    "Content-Transfer-Encoding: base64",                       // 10
    "",                                                        // 11
    "QUJDREVG",                                                // 12
    "R0hJSktM",                                                // 13
    "",                                                        // 14
    "--XYZ--",                                                 // 15
});

TEST_F(BodyRenderTest, MultipartAttachmentBecomesTagAndMarker) {
    // A message before it, so that offsets are not those of the message.
    Folder({Message({"From: x@y", "", "first"}), kMultipart});
    std::string text = Show(1);
    EXPECT_EQ(text,
              "From: a@b\r\nSubject: files\r\n"
              "Content-Type: multipart/mixed; boundary=\"XYZ\"\r\n\r\n"
              "--XYZ\r\nContent-Type: text/plain\r\n\r\nhello\r\n"
              "--XYZ\r\nContent-Type: application/octet-stream; name=\"a.lzh\"\r\n"
              "Content-Transfer-Encoding: base64\r\n\r\n" +
                  kMarker + "--XYZ--\r\n");
    EXPECT_EQ(shown_.AttachmentCount(store_), 1);
    EXPECT_EQ(shown_.AttachmentTags(store_),
              AttachmentTag(Offset(1, 9), Offset(1, 12), "a.lzh", 1));
    // The same tag once more, spelled out by hand, so that an error in AttachmentTag cannot hide
    // by being on both sides of the comparison. The result is 52 characters long and fits the
    // buffer.
    char expected[80];
    snprintf(expected, sizeof expected, "[Start=%08lx, Pos=%08lx, Name=\"a.lzh\", Type=1]",
             Offset(1, 9), Offset(1, 12));
    EXPECT_EQ(shown_.AttachmentTags(store_), expected);
    EXPECT_EQ(shown_.Message(store_), 1);
}

// Each case is the body of one multipart message with a single attachment. The cases differ in
// what makes a part a file and in the type its tag gets: 1 for base64, 2 for uuencode, 4 for an
// octet-stream without a transfer encoding.
TEST_F(BodyRenderTest, PartCases) {
    const std::string head = "From: a@b\nContent-Type: multipart/mixed; boundary=\"B\"\n\n";
    struct Case {
        const char* name;
        std::string body;   // after the main header
        std::string shown;  // expected text after the main header's lines
        int count;
        std::string tagName;  // of the one tag when count is 1
        int type;
        size_t dataLine = 7;  // the tag's Pos (its Start is line 4)
    } cases[] = {
        {"data followed directly by the next delimiter: the marker before it",
         "--B\nContent-Type: application/octet-stream; name=\"a.bin\"\n"
         "Content-Transfer-Encoding: base64\n\nQUJD\n--B\nContent-Type: "
         "text/plain\n\ntail\n--B--\n",
         "--B\r\nContent-Type: application/octet-stream; name=\"a.bin\"\r\n"
         "Content-Transfer-Encoding: base64\r\n\r\n" +
             kMarker + "--B\r\nContent-Type: text/plain\r\n\r\ntail\r\n--B--\r\n",
         1, "a.bin", 1},
        {"image/gif in base64 is a file",
         "--B\nContent-Type: image/gif; name=\"p.gif\"\nContent-Transfer-Encoding: base64\n\n"
         "R0lGODlh\n\n--B--\n",
         "--B\r\nContent-Type: image/gif; name=\"p.gif\"\r\nContent-Transfer-Encoding: base64\r\n"
         "\r\n" +
             kMarker + "--B--\r\n",
         1, "p.gif", 1},
        {"octet-stream without a transfer encoding is a file stored as it is",
         "--B\nContent-Type: application/octet-stream\n\nraw\n\n--B--\n",
         "--B\r\nContent-Type: application/octet-stream\r\n\r\n" + kMarker + "--B--\r\n", 1, "", 4,
         6},
        {"uuencoded part: type 2, name decoded, case of the header ignored",
         "--B\ncontent-type: Application/X-UUENCODE; NAME=\"=?ISO-2022-JP?B?GyRCMCEbKEI=?=.txt\"\n"
         "content-transfer-encoding: X-UUENCODE\n\nbegin 644 x\n`\nend\n\n--B--\n",
         "--B\r\ncontent-type: Application/X-UUENCODE; NAME=\"" + Utf8ToSjis("亜") +
             ".txt\"\r\ncontent-transfer-encoding: X-UUENCODE\r\n\r\n" + kMarker + "--B--\r\n",
         1, Utf8ToSjis("亜") + ".txt", 2},
        {"attachment without a name",
         "--B\nContent-Type: application/octet-stream\nContent-Transfer-Encoding: base64\n\n"
         "QUJD\n\n--B--\n",
         "--B\r\nContent-Type: application/octet-stream\r\nContent-Transfer-Encoding: base64\r\n"
         "\r\n" +
             kMarker + "--B--\r\n",
         1, "", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Folder({head + c.body});
        const std::string mainHeader =
            "From: a@b\r\nContent-Type: multipart/mixed; boundary=\"B\"\r\n\r\n";
        EXPECT_EQ(Show(0), mainHeader + c.shown);
        EXPECT_EQ(shown_.AttachmentCount(store_), c.count);
        if (c.count == 1) {
            // Start is the line after the delimiter (line 3), Pos the first data
            // line (after the part header and its empty line).
            std::vector<std::string> m{head + c.body};
            EXPECT_EQ(shown_.AttachmentTags(store_),
                      AttachmentTag(TestHome::OffsetOf(m, 0, 4),
                                    TestHome::OffsetOf(m, 0, c.dataLine), c.tagName, c.type));
        } else {
            EXPECT_EQ(shown_.AttachmentTags(store_), "");
        }
        store_.Close();
    }
}

// The delimiter is recognised without the quotes, and the header line is shown without any being
// added.
TEST_F(BodyRenderTest, BoundaryWithoutQuotesShowsTheTextAsStoredAndFindsTheFile) {
    Folder({Message({"From: a@b", "Content-Type: multipart/mixed; boundary=XYZ", "", "--XYZ",
                     "Content-Type: application/octet-stream; name=\"a\"",
                     "Content-Transfer-Encoding: base64", "", "QUJD", "", "--XYZ--"})});
    std::string text = Show(0);
    EXPECT_EQ(text,
              "From: a@b\r\nContent-Type: multipart/mixed; boundary=XYZ\r\n\r\n--XYZ\r\n"
              "Content-Type: application/octet-stream; name=\"a\"\r\n"
              "Content-Transfer-Encoding: base64\r\n\r\n" +
                  kMarker + "--XYZ--\r\n");
    EXPECT_EQ(shown_.AttachmentCount(store_), 1);
}

// Here the message is not multipart: its own header declares the file, so the entire body gives
// way to one marker.
TEST_F(BodyRenderTest, BinaryMessageShowsHeaderAndMarkerUnlessHeadersAreHidden) {
    Folder({Message({"From: a@b", "Content-Type: application/octet-stream; name=\"x.bin\"",
                     "Content-Transfer-Encoding: base64", "", "QUJD", "REVG"})});
    EXPECT_EQ(Show(0),
              "From: a@b\r\nContent-Type: application/octet-stream; name=\"x.bin\"\r\n"
              "Content-Transfer-Encoding: base64\r\n\r\n" +
                  kMarker);
    EXPECT_EQ(shown_.AttachmentCount(store_), 1);
    // The file is counted but has no tag, unlike a file found in a part of a multipart message.
    EXPECT_EQ(shown_.AttachmentTags(store_), "");
    // A change of the folder ends the showing, attachments with it.
    ASSERT_TRUE(store_.RebuildIndex());
    EXPECT_EQ(shown_.Message(store_), ShownMessage::kNone);
    EXPECT_EQ(shown_.AttachmentCount(store_), 0);

    // Hiding the header block means its end is never seen: the data shows.
    filter_.SetHideAll(true);
    EXPECT_EQ(Show(0), "QUJD\r\nREVG\r\n");
    EXPECT_EQ(shown_.AttachmentCount(store_), 0);
}

// A continuation line is joined without its leading blanks and with nothing put in their place,
// hence "from xby y". The two encoded words of the subject join in the same way. In the body a
// doubled leading dot becomes one, and encoded words are decoded as in the header.
TEST_F(BodyRenderTest, HeaderLinesAreFilteredJoinedAndDecoded) {
    Folder({Message({"Received: from x", "\tby y; Tue, 3 Feb 1998 09:05:07 +0900", "From: a@b",
                     "Subject: =?ISO-2022-JP?B?GyRCMCEbKEI=?=", "  =?ISO-2022-JP?B?GyRCMCEbKEI=?=",
                     "X-Mailer: m", "", "..dot", "..", "=?ISO-2022-JP?B?GyRCMCEbKEI=?= in the body",
                     "last"})});
    const std::string a = Utf8ToSjis("亜");
    EXPECT_EQ(Show(0),
              "Received: from xby y; Tue, 3 Feb 1998 09:05:07 +0900\r\n"
              "From: a@b\r\nSubject: " +
                  a + a + "\r\nX-Mailer: m\r\n\r\n.dot\r\n.\r\n" + a + " in the body\r\nlast\r\n");

    filter_.SetShown(9, false);  // Received
    // Drops X-Mailer, which is not among the known headers. The continuation line of Received goes
    // with the line it belongs to, and the empty line after the header stays.
    filter_.SetShowOthers(false);
    EXPECT_EQ(Show(0), "From: a@b\r\nSubject: " + a + a + "\r\n\r\n.dot\r\n.\r\n" + a +
                           " in the body\r\nlast\r\n");

    // Now the empty line goes too, so the text starts with the first body line.
    filter_.SetHideAll(true);
    EXPECT_EQ(Show(0), ".dot\r\n.\r\n" + a + " in the body\r\nlast\r\n");
}

// The control is asked to scroll only when the From line is not already the first one and the
// window is not minimised.
TEST_F(BodyRenderTest, ScrollsToTheFirstFromLine) {
    Folder({Message({"Received: by x; Tue, 3 Feb 1998 09:05:07 +0900", "Date: d", "From: a@b", "",
                     "From: not a header"}),
            Message({"From: a@b", "", "x"})});
    Show(0);
    EXPECT_EQ(control_.scrolled, std::vector<int>{2});
    control_.scrolled.clear();
    Show(1);  // already at the top
    EXPECT_TRUE(control_.scrolled.empty());

    shown_.Forget();
    Render(control_, 0, store_, shown_, filter_, /*minimised=*/true);
    EXPECT_TRUE(control_.scrolled.empty());

    // The search stops at the first empty line, giving -1 when no From line came before it. "From
    // a" lacks the colon and does not count, while "From:b" counts without a blank or a line end.
    // Texts shorter than the name must give -1 as well.
    struct Case {
        const char* text;
        int line;
    } cases[] = {{"From: a\r\n", 0},
                 {"A: 1\r\nB: 2\r\nFrom: x\r\n", 2},
                 {"A: 1\r\n\r\nFrom: x\r\n", -1},
                 {"From a\r\nFrom:b", 1},
                 {"", -1},
                 {"Fro", -1}};
    for (const auto& c : cases)
        EXPECT_EQ(FromLineOf(c.text), c.line) << c.text;
}

// Text is cut at whole lines. The six lines before the filler take 91 bytes and each filler line
// takes 101 with its CRLF, so 296 of them make 29,987 bytes, and one more would pass 30,000.
TEST_F(BodyRenderTest, LargeBodyEndsWithTheSizeNotice) {
    std::string line(99, 'x');
    std::vector<std::string> lines{"From: a@b",
                                   "Content-Type: multipart/mixed; boundary=\"B\"",
                                   "",
                                   "--B",
                                   "Content-Type: text/plain",
                                   ""};
    for (int i = 0; i < 400; ++i)
        lines.push_back(line);  // 40,400 bytes of text
    // An attachment after the cut is not recorded.
    for (const char* l : {"--B", "Content-Type: application/octet-stream; name=\"z\"",
                          "Content-Transfer-Encoding: base64", "", "QUJD", "", "--B--"})
        lines.push_back(l);
    Folder({Message(lines)});
    std::string text = Show(0);
    const std::string& notice = reader_texts::SizeNotice();
    ASSERT_GT(text.size(), notice.size());
    EXPECT_EQ(text.substr(text.size() - notice.size()), notice);
    // The notice is added on top of the 30,000 bytes, so it is taken off before the limits are
    // checked.
    const size_t shown = text.size() - notice.size();
    EXPECT_LE(shown, 30000u);
    EXPECT_GT(shown, 30000u - 101u);  // stopped at the first line that did not fit
    EXPECT_EQ(shown_.AttachmentCount(store_), 0);
}

// Lines far longer than the text can take: a hidden header line is still
// passed over whole, the lines before a long body line are shown, and the
// long line ends the text with the size notice.
TEST_F(BodyRenderTest, MegabyteLinesAreCutNotHeld) {
    // 4 MiB. The hidden header has two such lines, its continuation included, and Subject after it
    // must still be reached.
    const std::string huge(4 << 20, 'q');
    filter_.SetShowOthers(false);
    Folder({Message(
        {"From: a@b", "X-Long: " + huge, "\t" + huge, "Subject: s", "", "short", huge, "after"})});
    std::string text = Show(0);
    const std::string& notice = reader_texts::SizeNotice();
    ASSERT_GT(text.size(), notice.size());
    EXPECT_EQ(text.substr(text.size() - notice.size()), notice);
    EXPECT_NE(text.find("short\r\n"), std::string::npos);
    EXPECT_EQ(text.find("X-Long"), std::string::npos);
    // No piece of the long body line may appear: it is left out whole, not cut to the space that
    // remains.
    EXPECT_EQ(text.find('q'), std::string::npos);
    EXPECT_EQ(text.find("after"), std::string::npos);
}

// Every refusal lowers the size limit by 5,120 bytes and the text is built again from the message.
// After 30,000 come 24,880, 19,760, 14,640, 9,520 and 4,400; a seventh step would fall below zero,
// which agrees with the six tries expected below.
TEST_F(BodyRenderTest, RefusedTextIsRebuiltSmallerThenGivesUp) {
    std::vector<std::string> lines{"From: a@b", ""};
    for (int i = 0; i < 400; ++i)
        lines.push_back(std::string(99, 'y'));
    Folder({Message(lines)});

    FakeControl tight(20000);
    Render(tight, 0, store_, shown_, filter_);
    // The empty text, then 30,000 and 24,880 refused, then 19,760 taken.
    ASSERT_EQ(tight.offered.size(), 4u);
    EXPECT_EQ(tight.offered[0], 0u);
    // More than the next limit, which shows that the first try was not already built to the
    // smaller size.
    EXPECT_GT(tight.offered[1], 24880u);
    EXPECT_GT(tight.offered[2], 19760u);
    // The notice comes on top of the limit here as well.
    EXPECT_LE(tight.offered[3], 19760u + reader_texts::SizeNotice().size());
    EXPECT_EQ(tight.text.size(), tight.offered[3]);

    // A control that takes next to nothing: six tries, then the memory notice.
    Folder({kMultipart});
    FakeControl tiny(80);
    Render(tiny, 0, store_, shown_, filter_);
    // The empty text, six tries and the notice. This message is far below even the smallest limit,
    // so lowering it never brings the text down to 80 bytes.
    EXPECT_EQ(tiny.offered.size(), 1u + 6u + 1u);
    EXPECT_EQ(tiny.text, reader_texts::MemoryNotice());
    // The tries pass over the attachment, but with only the notice in the pane nothing may remain
    // on record.
    EXPECT_EQ(shown_.AttachmentCount(store_), 0);
    EXPECT_EQ(shown_.AttachmentTags(store_), "");
    // Redraw is switched off once and on again once, however many tries lie between and even when
    // they all fail. A missing second call would leave the pane without redrawing.
    EXPECT_EQ(tiny.redraw, (std::vector<bool>{false, true}));
}

// The record holds for one message in one state of the folder. A second Render of the same message
// does nothing until either of them changes.
TEST_F(BodyRenderTest, ShownMessageIsNotRenderedAgainUntilTheFolderChanges) {
    Folder({Message({"From: a@b", "", "one"}), Message({"From: c@d", "", "two"})});
    Render(control_, 1, store_, shown_, filter_);
    Render(control_, 1, store_, shown_, filter_);
    EXPECT_EQ(control_.accepted, 2);  // the empty text and the message, once
    EXPECT_EQ(control_.text, "From: c@d\r\n\r\ntwo\r\n");

    // A negative index empties the pane and is itself recorded as what is shown.
    Render(control_, -1, store_, shown_, filter_);
    EXPECT_EQ(control_.text, "");
    EXPECT_EQ(shown_.Message(store_), -1);
    EXPECT_EQ(shown_.AttachmentCount(store_), 0);

    Render(control_, 0, store_, shown_, filter_);
    const int before = control_.accepted;
    // Appending mail is a change of the folder: the same message renders again.
    testing::TempDir spool;
    // One message in spool form, with CRLF line ends and a lone dot as its end.
    std::string path = spool.Write("spool", "From: e@f\r\n\r\nthree\r\n.\r\n");
    ASSERT_TRUE(store_.AppendSpool(path));
    // Message 0 itself is untouched by the append, yet the record of it no longer holds.
    EXPECT_EQ(shown_.Message(store_), ShownMessage::kNone);
    Render(control_, 0, store_, shown_, filter_);
    EXPECT_GT(control_.accepted, before);
    EXPECT_EQ(control_.text, "From: a@b\r\n\r\none\r\n");
}

// Both positions are lower-case hexadecimal padded with zeros to eight digits. Without a name the
// quotes stay, with nothing between them.
TEST(AttachmentTagTest, Format) {
    EXPECT_EQ(AttachmentTag(0x1a2b, 0x30000000, "a.lzh", 1),
              "[Start=00001a2b, Pos=30000000, Name=\"a.lzh\", Type=1]");
    EXPECT_EQ(AttachmentTag(0, 0, "", 2), "[Start=00000000, Pos=00000000, Name=\"\", Type=2]");
    // A name counts only between two double quotes. The word "name" matches in either case, a
    // blank may follow the equals sign, and the name keeps its own case. Without quotes, or with
    // the closing one absent, the result is empty.
    struct Case {
        const char* line;
        std::string name;
    } cases[] = {
        {"Content-Type: application/octet-stream; name=\"a.lzh\"", "a.lzh"},
        {"Content-Type: application/octet-stream; NAME=\"B.TXT\"", "B.TXT"},
        {"Content-Type: application/octet-stream; name= \"sp ace\"", "sp ace"},
        {"Content-Type: application/octet-stream; name=plain", ""},
        {"Content-Type: application/octet-stream; name=\"open", ""},
        {"Content-Type: application/octet-stream", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PartAttachmentName(c.line), c.name) << c.line;
}

}  // namespace
}  // namespace mavo
