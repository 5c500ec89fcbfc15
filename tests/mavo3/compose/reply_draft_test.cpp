/*
 * Runs PrepareReply, PrepareForward and PrepareReEdit on small mail folders and compares the
 * draft's fields, the body text and the stored flags with literal values. The fixture writes
 * messages into a folder, opens it through store_, and the call under test returns a Draft while
 * sending the body to a line sink. Template settings live in the fixture and must be changed
 * before the draft is prepared. The ReplyRules cases skip the store and call the subject and
 * recipient functions directly.
 */
#include "mavo3/compose/reply_draft.h"

#include <gtest/gtest.h>

#include "mavo3/compose/reply_rules.h"
#include "mavo3/res/text_ids.h"
#include "mavo3/store/folder_tree.h"
#include "mavo3/store/quote_prefix.h"
#include "platform/encoding.h"
#include "platform/text_form.h"
#include "store_fixture.h"

namespace mavo::compose {
namespace {

using store::testing::Message;

// Gives the Shift_JIS bytes of a UTF-8 literal, since a reply to the plain ASCII message carries
// its Japanese template text in that encoding.
std::string S(std::string_view utf8) {
    return Utf8ToSjis(utf8);
}

class ReplyDraftTest : public ::testing::Test {
  protected:
    // Joins the messages into one folder, so a message's place in the vector is the index passed
    // to the Prepare functions. The folder has to be written before Open looks for it. The return
    // type must stay void because ASSERT_TRUE returns without a value.
    void OpenWith(const std::vector<std::string>& messages, const std::string& folder = "test") {
        std::string box;
        for (const std::string& m : messages)
            box += m;
        home_.Folder(folder, box);
        store_.SetHome(home_.Path());
        ASSERT_TRUE(store_.Open(folder));
    }
    DraftContext Ctx() { return DraftContext{templates_, user_, {}}; }

    // Declared before store_, so it is destroyed after the store that works on its files.
    store::testing::Home home_;
    store::MailStore store_;
    MessageTemplates templates_;
    UserIdentity user_{"Me", "me@example.jp", "me"};
    store::StringLineSink body_;
};

// The user's address appears twice in different case, one body line starts with a dot, and the
// last body line is empty; the expectations below depend on all three.
const std::string kPlain =
    Message({"From: Taro <taro@example.jp>", "Subject: Hello", "Message-ID: <42@example.jp>",
             "To: Me <ME@example.jp>, other@example.jp", "Cc: c1@example.jp, me@example.jp"},
            {"line one", ".dot line", ""});

TEST_F(ReplyDraftTest, ReplyWithDefaultTemplate) {
    OpenWith({kPlain});
    Draft d = PrepareReply(store_, 0, false, Ctx(), body_);
    ASSERT_EQ(d.status, Draft::Status::Ready);
    EXPECT_EQ(d.to, "taro@example.jp");
    EXPECT_EQ(d.cc, "");
    EXPECT_EQ(d.subject, "Re: Hello");
    // Only the template part needs S(), as the quoted lines are ASCII and read the same in both
    // encodings. The empty last line still gets its prefix, giving "> ".
    EXPECT_EQ(body_.Text(), S("\n <42@example.jp> の、\n \"Hello\" において\n Taro "
                              "<taro@example.jp> さんは書きました。\n\n\n") +
                                "> line one\n> .dot line\n> \n");
    EXPECT_TRUE(d.replied.ok);
    // Preparing the reply already marks the stored message as replied; nothing has to be sent
    // first.
    EXPECT_TRUE(store_.Entry(0) & store::RepliedFlag);
}

TEST_F(ReplyDraftTest, ReplyToAllLeavesOutTheNewToAndTheUser) {
    OpenWith({kPlain});
    Draft d = PrepareReply(store_, 0, true, Ctx(), body_);
    ASSERT_EQ(d.status, Draft::Status::Ready);
    EXPECT_EQ(d.to, "taro@example.jp");
    // ToList takes the first bracketed address only; the user's own address
    // goes whatever its case.
    EXPECT_EQ(d.cc, "c1@example.jp");
}

TEST_F(ReplyDraftTest, ReplyToAllUsesReplyToAndKeepsOthers) {
    OpenWith({Message({"From: a@example.jp", "Reply-To: list@example.jp",
                       "To: x@example.jp,list@example.jp, y@example.jp", "Subject: Re: x"},
                      {"b"})});
    Draft d = PrepareReply(store_, 0, true, Ctx(), body_);
    EXPECT_EQ(d.to, "list@example.jp");
    EXPECT_EQ(d.cc, "x@example.jp,y@example.jp");
    EXPECT_EQ(d.subject, "Re: x");
}

TEST_F(ReplyDraftTest, QuotePrefixWithTheSendersName) {
    templates_.nameInQuotePrefix = true;
    templates_.quoteString = "|";
    // Switching the template off leaves just the quoted lines in the body.
    templates_.Off(TemplateKind::Reply) = true;
    OpenWith({kPlain});
    Draft d = PrepareReply(store_, 0, false, Ctx(), body_);
    ASSERT_EQ(d.status, Draft::Status::Ready);
    EXPECT_EQ(body_.Text(), "taro| line one\ntaro| .dot line\ntaro| \n");
    EXPECT_EQ(store::QuotePrefixFor(store_, 0, ">", true), "taro> ");
    EXPECT_EQ(store::QuotePrefixFor(store_, 0, ">", false), "> ");
    EXPECT_EQ(store::QuotePrefixFor(store_, -1, ">", true), "> ");
    EXPECT_EQ(store::QuotePrefix(">", true, "noat"), "noat> ");
    // A trail byte equal to "@" is not the at-sign.
    EXPECT_EQ(store::QuotePrefix(">", true, "\x83\x40x@y"), "\x83\x40x> ");
}

// The configured "#" is not used here: text taken from a part is quoted with "> ". The preamble,
// the binary part and the line after the closing boundary stay out, and both leading dots are
// kept.
TEST_F(ReplyDraftTest, MultipartQuotesTheFirstTextPartWithPlainPrefix) {
    templates_.quoteString = "#";
    templates_.Off(TemplateKind::Reply) = true;
    OpenWith({Message(
        {"From: a@example.jp", "Subject: parts", "Content-Type: multipart/mixed; boundary=\"BB\""},
        {"preamble", "--BB", "Content-Type: application/octet-stream", "", "AAAA", "--BB",
         "Content-Type: text/plain; charset=iso-2022-jp", "", "hello", "..dots", "--BB--",
         "after"})});
    Draft d = PrepareReply(store_, 0, false, Ctx(), body_);
    ASSERT_EQ(d.status, Draft::Status::Ready);
    EXPECT_EQ(body_.Text(), "> hello\n> ..dots\n");
}

TEST_F(ReplyDraftTest, RefusalsAndNothing) {
    OpenWith({Message({"From: a@b", "Content-Type: application/octet-stream",
                       "Content-Transfer-Encoding: base64"},
                      {"AAAA"}),
              Message({"From: a@b", "Content-Type: multipart/mixed; boundary=\"q\""}, {"x"})});
    EXPECT_EQ(PrepareReply(store_, 0, false, Ctx(), body_).message, res::kMsgBinaryMail);
    EXPECT_EQ(PrepareForward(store_, 0, Ctx(), body_).message, res::kMsgBinaryMail);
    // The body of message 1 has no "--q" line, so there is no text part to forward and the answer
    // is the same as for a binary mail.
    EXPECT_EQ(PrepareForward(store_, 1, Ctx(), body_).message, res::kMsgBinaryMail);
    // A refusal comes before any output or marking: three refused calls shared this sink and it is
    // still empty, and the replied flag is unset.
    EXPECT_EQ(body_.Text(), "");
    EXPECT_FALSE(store_.Entry(0) & store::RepliedFlag);

    // The same message is accepted from an ordinary folder above, so these refusals depend on the
    // folder alone.
    store::MailStore outbox(home_.Path());
    home_.Folder(store::SystemFolderName(store::kOutbox), kPlain);
    ASSERT_TRUE(outbox.Open(store::SystemFolderName(store::kOutbox)));
    EXPECT_EQ(PrepareReply(outbox, 0, true, Ctx(), body_).message, res::kMsgNoReplyFromOutbox);
    EXPECT_EQ(PrepareForward(outbox, 0, Ctx(), body_).message, res::kMsgNoForwardFromOutbox);

    // An empty folder opens normally, but index 0 has no message, which is reported as Nothing.
    store::MailStore empty(home_.Path());
    home_.Folder("empty", "");
    ASSERT_TRUE(empty.Open("empty"));
    EXPECT_EQ(PrepareReply(empty, 0, false, Ctx(), body_).status, Draft::Status::Nothing);
}

TEST_F(ReplyDraftTest, ForwardWithAndWithoutTemplate) {
    OpenWith({kPlain});
    Draft d = PrepareForward(store_, 0, Ctx(), body_);
    ASSERT_EQ(d.status, Draft::Status::Ready);
    EXPECT_EQ(d.subject, "FW: Hello");
    EXPECT_EQ(d.to, "");
    // The body goes between the marker lines without quote prefixes, and the default settings add
    // no template text.
    EXPECT_EQ(body_.Text(),
              "\n\n--- Forwarded Message ----------\n\nline one\n.dot line\n\n"
              "\n--- End of Forwarded Message ----------\n");
    EXPECT_TRUE(body_.Finished());
    // Unlike a reply, a forward leaves the replied flag alone.
    EXPECT_FALSE(store_.Entry(0) & store::RepliedFlag);

    templates_.Off(TemplateKind::Forward) = false;
    templates_.Text(TemplateKind::Forward) = "From $F";
    // A fresh sink is needed because body_ already holds a finished draft. $F becomes the whole
    // From value, and the text is placed with a newline on either side ahead of the usual opening
    // marker.
    store::StringLineSink again;
    PrepareForward(store_, 0, Ctx(), again);
    EXPECT_TRUE(again.Text().starts_with(
        "\nFrom Taro <taro@example.jp>\n\n\n--- Forwarded Message ----------\n\nline one\n"))
        << again.Text();
}

TEST_F(ReplyDraftTest, ReEditKeepsBodyAndAddresses) {
    OpenWith(
        {Message({"To: a@example.jp, B <b@example.jp>", "cc: c@example.jp", "Subject: Re: queued"},
                 {"text", ".x"})});
    // No context is passed, so neither templates nor the user's identity play a part: the body
    // returns unquoted and the subject gains no second "Re: ". The lower-case "cc:" header is
    // still found.
    Draft d = PrepareReEdit(store_, 0, body_);
    ASSERT_EQ(d.status, Draft::Status::Ready);
    EXPECT_EQ(d.to, "b@example.jp");  // ExtractAddress of the whole value
    EXPECT_EQ(d.cc, "c@example.jp");
    EXPECT_EQ(d.subject, "Re: queued");
    EXPECT_EQ(body_.Text(), "text\n.x\n");
}

TEST(ReplyRules, SubjectPrefixes) {
    struct Case {
        std::string in, reply, forward;
    };
    // Each function looks for its own prefix alone, with exact case and the colon but no need for
    // a space: "Re:Hello" is kept, while "RE: Hello" and "Re" get another "Re: ".
    const Case cases[] = {
        {"Hello", "Re: Hello", "FW: Hello"},
        {"Re: Hello", "Re: Hello", "FW: Re: Hello"},
        {"Re:Hello", "Re:Hello", "FW: Re:Hello"},
        {"RE: Hello", "Re: RE: Hello", "FW: RE: Hello"},
        {"FW: x", "Re: FW: x", "FW: x"},
        {"Fw: x", "Re: Fw: x", "FW: Fw: x"},
        {"", "Re: ", "FW: "},
        {"Re", "Re: Re", "FW: Re"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ReplySubject(c.in), c.reply) << c.in;
        EXPECT_EQ(ForwardSubject(c.in), c.forward) << c.in;
    }
}

TEST(ReplyRules, RecipientsWithoutReplyAddressKeepEveryone) {
    // With no From or Reply-To line the new To stays empty, and nobody is taken out of the
    // combined To and Cc list.
    std::vector<std::string> lines{"To: a@x, b@x", "Cc: c@x"};
    ReplyRecipients r = ReplyRecipientsOf(lines, true, "");
    EXPECT_EQ(r.to, "");
    EXPECT_EQ(r.cc, "a@x,b@x,c@x");
    // Matching ignores case, and the empty entry between two commas disappears along with the
    // removed address.
    EXPECT_EQ(WithoutAddress("a@x,B@X,,c@x", "b@x"), "a@x,c@x");
}

}  // namespace
}  // namespace mavo::compose

namespace mavo::compose {
namespace {

// Emoji have no Shift_JIS form, so this draft must be UTF-8, and the template words that were
// Shift_JIS in the plain reply are expected in UTF-8 here.
TEST_F(ReplyDraftTest, TodaysMailIsQuotedAndForwardedWithEveryCharacter) {
    const std::string qp =
        Message({"From: =?UTF-8?B?5bGx55Sw?= <yamada@example.jp>",
                 "Subject: =?utf-8?q?QP_=F0=9F=8D=A3?=", "Content-Type: text/plain; charset=utf-8",
                 "Content-Transfer-Encoding: quoted-printable"},
                {"=E3=81=93=E3=82=93=E3=81=AB=E3=81=A1=E3=81=AF=F0=9F=98=80", "a=3Db", ""});
    OpenWith({qp});
    Draft d = PrepareReply(store_, 0, false, Ctx(), body_);
    ASSERT_EQ(d.status, Draft::Status::Ready);
    EXPECT_EQ(d.subject, "Re: QP 🍣");
    // The draft is UTF-8 throughout: the template's text came along.
    const std::string text = body_.Text();
    EXPECT_TRUE(IsUtf8Text(text));
    EXPECT_NE(text.find("> こんにちは😀\n> a=b\n"), std::string::npos) << text;
    EXPECT_NE(text.find("さんは書きました。"), std::string::npos) << text;

    store::StringLineSink forwarded;
    Draft f = PrepareForward(store_, 0, Ctx(), forwarded);
    ASSERT_EQ(f.status, Draft::Status::Ready);
    EXPECT_EQ(f.subject, "FW: QP 🍣");
    EXPECT_NE(forwarded.Text().find("こんにちは😀\na=b\n"), std::string::npos);
}

}  // namespace
}  // namespace mavo::compose
