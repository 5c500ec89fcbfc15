// The outbox and saved-copy files byte for byte, and the readers that take an
// outbox message apart again.
#include "mavo3/compose/outbox_file.h"

#include <gtest/gtest.h>

#include "compose_fixture.h"
#include "mavo3/compose/outbox_readers.h"
#include "mavo3/compose/saved_copy.h"
#include "mavo3/store/header_reader.h"
#include "mavo3/store/line_sink.h"

namespace mavo::compose {
namespace {

using testing::Home;
using testing::kWhen;
using testing::kWhenLine;
using testing::S;

// Lets expectations be written with \n although folder text is stored with \r\n. The input must
// hold bare \n, since \r\n would come out as \r\r\n. Going byte by byte cannot split a Shift_JIS
// character, because its trail bytes start at 0x40.
std::string Crlf(const std::string& lf) {
    std::string out;
    for (char c : lf) {
        if (c == '\n')
            out += '\r';
        out += c;
    }
    return out;
}

// keep is what the outbox writer turns into the OutBoxSave line, ON or OFF.
SenderInfo Yamada(bool keep) {
    return {S("山田太郎"), "yamada@example.jp", keep};
}

// WriteOutbox takes the body from an open file, so the text goes to disk first. The fixed time
// kWhen lets callers compare the Date line with kWhenLine. A success adds one message to the
// outbox of the home; false means that the body could not be opened or the message not written.
bool Queue(const Home& h, const OutboxFields& f, const SenderInfo& s, const std::string& body) {
    File src;
    if (!src.Open(h.TextFile("body.txt", body), File::kReadText))
        return false;
    return WriteOutbox(h.Path(), f, s, src, kWhen);
}

TEST(OutboxFile, EveryTypeWithAndWithoutSignatureAndKeepCopy) {
    // Covers a line that merely begins with a dot, a line that is nothing but a dot, and an end
    // without a line break.
    const std::string body = S("一行目\n.dot\n.\n最後");  // last line unterminated
    // A line that begins with a dot gets one more: .dot becomes ..dot and . becomes .. here. The
    // same bytes are expected in the JIS, EUC and SJIS rows, so the kanji code is noted in
    // MailCode but not applied to the stored text.
    const std::string bodyStored = S("一行目\n..dot\n..\n最後");
    const std::string sig = S("--\n山田\n.sig\n");
    struct Row {
        const char* name;
        int16_t type;
        int16_t code;
        // What the sender asks for. A BIN message is stored with OutBoxSave: OFF even when this is
        // true.
        bool keep;
        bool withSig;
        std::string options;  // lines before the Date line
    } rows[] = {
        {"text", kTypeText, kCodeJis, true, false, "MailCode: JIS\nType: TEXT\nOutBoxSave: ON\n"},
        {"text sig keep off", kTypeText, kCodeEuc, false, true,
         "MailCode: EUC\nType: TEXT\nOutBoxSave: OFF\n"},
        {"multi", kTypeMulti, kCodeSjis, true, false,
         "MailCode: SJIS\nType: MULTI\nContent-Type: multipart/mixed\n"
         "AddFile: /tmp/a.txt,/tmp/b.bin\nOutBoxSave: ON\n"},
        {"multi sig", kTypeMulti, kCodeJis, false, true,
         "MailCode: JIS\nType: MULTI\nContent-Type: multipart/mixed\n"
         "AddFile: /tmp/a.txt,/tmp/b.bin\nOutBoxSave: OFF\n"},
        {"bin never keeps", kTypeBin, kCodeSjis, true, false,
         "MailCode: SJIS\nType: BIN\nContent-Transfer-Encoding: base64\n"
         "Content-Type: application/octet-stream; name=\"" +
             S("会議") + "\"\nOutBoxSave: OFF\n"},
        {"bin sig", kTypeBin, kCodeSjis, false, true,
         "MailCode: SJIS\nType: BIN\nContent-Transfer-Encoding: base64\n"
         "Content-Type: application/octet-stream; name=\"" +
             S("会議") + "\"\nOutBoxSave: OFF\n"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        // A new home for each row, so that the row's message is number 0.
        Home h;
        OutboxFields f;
        // In the BIN rows this text is also expected as the name in the Content-Type line.
        f.subject = S("会議");
        f.to = "a@example.jp, b@example.jp";
        f.type = r.type;
        f.kanjiCode = r.code;
        f.attachments = r.type == kTypeMulti ? "/tmp/a.txt,/tmp/b.bin" : "";
        f.signaturePath = r.withSig ? h.TextFile("my.sig", sig) : "";
        ASSERT_TRUE(Queue(h, f, Yamada(r.keep), body));
        // The first \n closes the unterminated last body line. With a signature come the --- line
        // and the signature text, whose .sig line is stuffed like the body, and then an empty line
        // because that text ended with a line break of its own.
        std::string tail = r.withSig ? "\n---\n" + S("--\n山田\n..sig\n") + "\n.\n" : "\n.\n";
        EXPECT_EQ(h.Message(testing::Outbox(), 0),
                  Crlf(r.options + kWhenLine + "\nFrom: " + S("山田太郎") +
                       " <yamada@example.jp>\nTo: a@example.jp, b@example.jp\nSubject: " +
                       S("会議") + "\n\n" + bodyStored + tail));
    }
}

// Bcc and the reply address go before the Date line with the other options, while To and Cc follow
// From. An empty subject leaves out its line, and a sender without a name is written as the bare
// <address>.
TEST(OutboxFile, OptionalLinesAndTheSenderWithoutName) {
    Home h;
    OutboxFields f;
    f.bcc = "hidden@example.jp";
    f.replyTo = "back@example.jp";
    f.to = "a@example.jp";
    f.cc = "c@example.jp";
    // A terminated last line gets an empty line before the terminator.
    ASSERT_TRUE(Queue(h, f, {"", "me@example.jp", false}, "body\n"));
    EXPECT_EQ(h.Message(testing::Outbox(), 0),
              Crlf(std::string("Bcc: hidden@example.jp\nReplay-To: back@example.jp\n"
                               "MailCode: JIS\nType: TEXT\nOutBoxSave: OFF\n") +
                   kWhenLine +
                   "\nFrom: <me@example.jp>\nTo: a@example.jp\nCc: c@example.jp\n\nbody\n\n.\n"));
}

// Option lines decide how a queued message is sent, so a line break inside a subject must not
// start an AddFile or Type line of its own.
TEST(OutboxFile, TypedLineBreaksCannotAddOptionLines) {
    Home h;
    OutboxFields f;
    f.to = "a@example.jp";
    f.subject = "x\nAddFile: /etc/passwd\r\nType: MULTI";
    ASSERT_TRUE(Queue(h, f, Yamada(false), "b"));
    store::MailStore box(h.Path());
    ASSERT_TRUE(box.Open(testing::Outbox()));
    // A missing Type line would read as BIN, so TEXT shows that the genuine line was found.
    EXPECT_EQ(OutboxType(box, 0), kTypeText);
    EXPECT_EQ(OutboxAttachments(box, 0), "");
    // Each break character turns into one space, so \n gives one space and \r\n gives two, as
    // before Type.
    EXPECT_EQ(store::SubjectText(box, 0), "x AddFile: /etc/passwd  Type: MULTI");
}

TEST(OutboxReaders, ReadBackWhatWasWrittenAndDefaultsForMissingLines) {
    Home h;
    OutboxFields f;
    f.subject = S("件名");
    f.to = "a@example.jp, b@example.jp";
    f.cc = "c@example.jp";
    f.bcc = "x@example.jp";
    f.replyTo = "r@example.jp";
    f.type = kTypeMulti;
    f.kanjiCode = kCodeEuc;
    f.attachments = "/tmp/a,/tmp/b";
    ASSERT_TRUE(Queue(h, f, Yamada(true), S(".\n..two\n本文\n")));
    // Hand-made messages without option lines, as an older or damaged outbox
    // may hold.
    std::string spool = h.TextFile("spool",
                                   "Subject: bare\n\nbody\n.\n"
                                   "MailCode: KOI8\nType: HTML\nOutBoxSave: on\n\nb\n.\n");
    {
        store::MailStore box(h.Path());
        ASSERT_TRUE(box.Open(testing::Outbox()));
        // The spool holds two messages, which become numbers 1 and 2 behind the queued one.
        ASSERT_TRUE(box.AppendSpool(spool));
    }
    // Opened afresh, so the readers work from what the folder holds on disk.
    store::MailStore box(h.Path());
    ASSERT_TRUE(box.Open(testing::Outbox()));
    OutboxHeader r;
    ASSERT_TRUE(ReadOutboxHeader(box, 0, r));
    // Stored with a space after the comma, read back without it.
    EXPECT_EQ(r.to, "a@example.jp,b@example.jp");
    EXPECT_EQ(r.cc, "c@example.jp");
    EXPECT_EQ(r.bcc, OutboxBcc(box, 0));
    EXPECT_EQ(r.bcc, "x@example.jp");
    EXPECT_EQ(OutboxReplyTo(box, 0), "r@example.jp");
    EXPECT_EQ(r.subject, S("件名"));
    EXPECT_EQ(OutboxKanjiCode(box, 0), kCodeEuc);
    EXPECT_EQ(OutboxType(box, 0), kTypeMulti);
    EXPECT_TRUE(OutboxKeepCopy(box, 0));
    EXPECT_EQ(OutboxAttachments(box, 0), "/tmp/a,/tmp/b");
    store::StringLineSink sink;
    ASSERT_TRUE(box.CopyBody(0, sink, false));
    // The stuffing is gone again. The second \n at the end is the empty line the outbox writer
    // adds after a terminated body.
    EXPECT_EQ(sink.Text(), S(".\n..two\n本文\n\n"));

    // Message 1 has no option lines, message 2 has values the readers do not know, including a
    // lower-case on. Both must end up with the same defaults.
    for (int i : {1, 2}) {
        SCOPED_TRACE(i);
        EXPECT_EQ(OutboxKanjiCode(box, i), kCodeSjis);  // missing or unknown: SJIS
        EXPECT_EQ(OutboxType(box, i), kTypeBin);        // missing or unknown: BIN
        EXPECT_FALSE(OutboxKeepCopy(box, i));           // only "ON" keeps
        EXPECT_EQ(OutboxBcc(box, i), "");
    }
}

TEST(SavedCopy, EncodedNameAndSubjectReadLikeReceivedMail) {
    Home h;
    File body;
    ASSERT_TRUE(body.Open(h.TextFile("b", S("本文\n.\n")), File::kReadText));
    std::string sig = h.TextFile("s.sig", "sig");
    // The fields are subject, To, Cc and signature path, in that order.
    ASSERT_TRUE(WriteSavedCopy(h.Path(), {S("会議の件"), "a@example.jp", "", sig}, Yamada(true),
                               body, kWhen));
    ASSERT_TRUE(body.Open(h.TextFile("b", "x"), File::kReadText));
    ASSERT_TRUE(WriteSavedCopy(h.Path(), {"", "a@example.jp", "c@example.jp", ""},
                               {"", "me@example.jp", false}, body, kWhen));

    // A saved copy has no option lines, and its name and subject are encoded for a mail header,
    // where the outbox keeps them as plain text.
    EXPECT_EQ(h.Message(testing::Storage(), 0),
              Crlf(std::string(kWhenLine) + "\nFrom: " + EncodeHeaderText(S("山田太郎")) +
                   " <yamada@example.jp>\nTo: a@example.jp\nSubject: " +
                   EncodeHeaderText(S("会議の件")) + "\n\n" + S("本文\n..\n") + "\n---\nsig\n.\n"));
    // The expectation above uses EncodeHeaderText itself and would hold even if that function
    // returned its input, so this checks that it really encodes.
    EXPECT_NE(EncodeHeaderText(S("会議の件")).find("=?ISO-2022-JP?B?"), std::string::npos);
    // Unlike the outbox, a saved copy keeps its Subject line when the subject is empty.
    EXPECT_EQ(h.Message(testing::Storage(), 1),
              Crlf(std::string(kWhenLine) +
                   "\nFrom: <me@example.jp>\nTo: a@example.jp\nCc: c@example.jp\n"
                   "Subject: \n\nx\n.\n"));
    store::MailStore box(h.Path());
    ASSERT_TRUE(box.Open(testing::Storage()));
    EXPECT_EQ(store::SubjectText(box, 0), S("会議の件"));
    EXPECT_EQ(store::SenderDisplay(box, 0), S("山田太郎 <yamada@example.jp>"));
}

}  // namespace
}  // namespace mavo::compose
