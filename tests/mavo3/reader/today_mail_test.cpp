// Mail as today's senders write it, stored as the arrival plan stores it,
// then listed, shown in the body pane and found by search.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "corpus.h"  // the mail text library's corpus of today's mail
#include "jcodec/mailtext/text_convert.h"
#include "mavo3/reader/attachments.h"
#include "mavo3/reader/body_render.h"
#include "mavo3/reader/header_filter.h"
#include "mavo3/reader/reader_texts.h"
#include "mavo3/reader/shown_message.h"
#include "mavo3/store/header_reader.h"
#include "mavo3/store/mail_store.h"
#include "platform/encoding.h"
#include "reader_fixture.h"
#include "recording_control.h"

namespace mavo {
namespace {

namespace corpus = mailtext::corpus;
using testing::TestHome;

// Three encoded words in three charsets, the last on a folded line, then one without its closing
// "?=". Blanks between the complete words vanish on decoding, while the unfinished word stays as
// written with its blank.
const char kFoldedWords[] =
    "Subject: =?utf-8?q?=E6=97=A5?= =?iso-2022-jp?b?GyRCS1wbKEI=?=\n"
    " =?shift_jis?b?jOo=?= =?UTF-8?Q?broken\n"
    "\n"
    "x\n";

class TodayMailTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The tests address messages by their position in this list: 3 is the mixed message with
        // attachments, 4 the HTML-only one, 8 the folded subject. Append new messages at the end,
        // or the numbers in the tables shift.
        for (const char* m : {corpus::kUtf8Base64Plain, corpus::kQpPlain, corpus::kAlternative,
                              corpus::kMixedAroundAlternative, corpus::kHtmlOnly, corpus::kEucKana,
                              corpus::kJisKana, corpus::kUndeclaredUtf8, kFoldedWords})
            messages_.push_back(testing::StoredAsReceived(m));
        home_.WriteFolder("f", messages_);
        store_.SetHome(home_.Home());
        ASSERT_TRUE(store_.Open("f"));
        ASSERT_EQ(store_.Count(), int32_t(messages_.size()));
        // With the headers hidden, Shown returns just the body text; a test that wants the headers
        // turns this off first.
        filter_.SetHideAll(true);
    }
    // The body pane's text as UTF-8, whichever form the control was given.
    std::string Shown(int32_t m) {
        // Forgetting the last message makes a call independent of the one before it.
        shown_.Forget();
        Render(control_, m, store_, shown_, filter_);
        return control_.utf8.empty() ? SjisToUtf8(control_.sjis) : control_.utf8;
    }

    TestHome home_;
    std::vector<std::string> messages_;
    store::MailStore store_;
    ShownMessage shown_;
    HeaderFilter filter_;
    testing::RecordingControl control_;
};

// Message 3 has a test of its own and 8 is there for its subject. Message 4 shows that HTML
// arrives as plain text, with a bare "&".
TEST_F(TodayMailTest, BodyPaneShowsTheTextEachMessageCarries) {
    struct Case {
        int32_t m;
        std::string text;
    } cases[] = {
        {0, "日本語の本文😀\r\n"},
        {1, "こんにちは、長い行です。\r\na=b\r\n"},
        {2, "プレーン\r\n"},
        {4, "日本語\r\n\r\nA & B\r\n"},
        {5, "日本 ｱｲ\r\n"},
        {6, "日本ｱｲ\r\n"},
        {7, "宣言のない本文です\r\n"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Shown(c.m), c.text) << "message " << c.m;
    // The Parts' own kinds of text still go to the control in Shift_JIS.
    Shown(5);
    EXPECT_EQ(control_.sjis, Utf8ToSjis("日本 ｱｲ\r\n"));
}

TEST_F(TodayMailTest, NestedAttachmentsAreTaggedWithTheirNames) {
    std::string text = Shown(3);
    EXPECT_EQ(text.find("本文\r\n"), 0u) << text;
    EXPECT_EQ(text.find("html"), std::string::npos) << "the other form is not shown";
    std::vector<AttachmentTagFields> tags = ParseAttachmentTags(shown_.AttachmentTags(store_));
    ASSERT_EQ(tags.size(), 2u);
    EXPECT_EQ(tags[0].name, "logo.png");
    EXPECT_EQ(tags[1].name, Utf8ToSjis("資料.pdf"));
    EXPECT_EQ(tags[1].type, kEncodingBase64);
    // Start is the part's first header line, Pos its first data line.
    const long first = TestHome::OffsetOf(messages_, 3, 0);
    std::string all;
    ASSERT_TRUE(store_.MessageText(3, all));
    EXPECT_EQ(all.substr(size_t(tags[1].start - first), 30), "Content-Type: application/pdf\r");
    EXPECT_EQ(all.substr(size_t(tags[1].pos - first), 14), "JVBERi0xLjQK\r\n");
}

// The list works in Shift_JIS, which has no emoji, so it shows a substitute; the pane can take
// UTF-8 and keeps the character.
TEST_F(TodayMailTest, HeaderWordsOfEveryFormDecodeForListAndPane) {
    EXPECT_EQ(store::SubjectText(store_, 0), Utf8ToSjis("件名テスト") + "\x81\xAC")
        << "an emoji becomes the geta mark in Shift_JIS";
    EXPECT_EQ(store::SenderDisplay(store_, 0), Utf8ToSjis("山田") + " <yamada@example.jp>");
    EXPECT_EQ(store::SubjectText(store_, 8), Utf8ToSjis("日本語") + " =?UTF-8?Q?broken");
    EXPECT_EQ(store::SubjectText(store_, 4), Utf8ToSjis("日本語"));
    // The list line carries the decoded subject.
    EXPECT_NE(store_.ListLine(1).find(Utf8ToSjis("QP 本文")), std::string::npos);

    filter_.SetHideAll(false);
    std::string pane = Shown(0);
    EXPECT_NE(pane.find("Subject: 件名テスト😀\r\n"), std::string::npos) << pane;
    EXPECT_NE(pane.find("From: 山田 <yamada@example.jp>\r\n"), std::string::npos) << pane;
}

// The search includes the starting message and does not wrap: message 0 is found from 0, but the
// same text gives -1 from 2. Only the shown form of a message is searched.
TEST_F(TodayMailTest, SearchFindsDecodedText) {
    struct Case {
        int32_t first;
        const char* text;
        int32_t found;
    } cases[] = {
        {0, "こんにちは", 1},                          // quoted-printable
        {0, "日本語の本文", 0},                        // base64
        {0, "宣言のない", 7},                          // stored UTF-8
        {0, "QP 本文", 1},                             // an encoded word
        {2, "日本語の本文", -1}, {0, "ハイパー", -1},  // the form that is not shown
        {0, "x-nothing", -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(store_.Search(c.first, Utf8ToSjis(c.text), false), c.found) << c.text;
    // The last argument asks for matching case: "A & b" finds "A & B" in message 4 only without
    // it.
    EXPECT_EQ(store_.Search(0, "A & b", false), 4);
    EXPECT_EQ(store_.Search(0, "A & b", true), -1);
}

// The form of the value picks the decoder. A lower-case "b" takes it out of the legacy reading,
// and then the blank between two encoded words is dropped: "亜亜" instead of "亜 亜".
TEST(HeaderDecoding, LegacyValuesKeepTheirOldReading) {
    // MIME_DECODE keeps the blank between words and leaves "?b?" alone.
    const std::string two = "=?ISO-2022-JP?B?GyRCMCEbKEI=?= =?ISO-2022-JP?B?GyRCMCEbKEI=?=";
    EXPECT_TRUE(store::IsLegacyHeaderValue(two));
    EXPECT_EQ(store::DecodeHeaderText(two), Utf8ToSjis("亜 亜"));
    EXPECT_FALSE(store::IsLegacyHeaderValue("=?ISO-2022-JP?b?GyRCMCEbKEI=?="));
    EXPECT_EQ(store::DecodeHeaderText("=?ISO-2022-JP?b?GyRCMCEbKEI=?= =?utf-8?b?5Lqc?="),
              Utf8ToSjis("亜亜"));
    // Decoding straight to UTF-8 keeps what Shift_JIS would have to replace.
    EXPECT_EQ(store::DecodeHeaderUtf8("=?utf-8?b?8J+YgA==?="), "😀");
}

// Covers plain names, encoded words inside quotes with literal text after them, and the
// percent-encoded "filename*" form. In the split form, "*0*" is encoded and "*1" is literal, and
// the pieces are joined across the folded line. A field without a name gives an empty string.
TEST(HeaderDecoding, FileNamesInEveryForm) {
    struct Case {
        const char* line;
        const char* name;
    } cases[] = {
        {"Content-Type: application/octet-stream; name=\"a.lzh\"", "a.lzh"},
        {"Content-Type: application/octet-stream; name=\"=?ISO-2022-JP?B?GyRCMCEbKEI=?=.txt\"",
         "亜.txt"},
        {"Content-Type: application/pdf; name=\"=?UTF-8?B?6LOH5paZ?=.pdf\"", "資料.pdf"},
        {"Content-Disposition: attachment; filename*=UTF-8''%E8%B3%87%E6%96%99.pdf", "資料.pdf"},
        {"Content-Disposition: attachment; filename*0*=UTF-8''%E8%B3%87;\r\n filename*1=.pdf",
         "資.pdf"},
        {"Content-Type: application/octet-stream", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(store::FieldFileName(c.line), Utf8ToSjis(c.name)) << c.line;
}

}  // namespace
}  // namespace mavo
