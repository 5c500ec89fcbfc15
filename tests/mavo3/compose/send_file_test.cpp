// Sending one file as a binary message: the dialog's rules, queueing while
// offline, and what reaches aiosmtpd (judged by Python's email package).
#include "mavo3/compose/send_file.h"

#include <gtest/gtest.h>

#include "mavo3/compose/outbox_readers.h"
#include "mavo3/compose/send_engine.h"
#include "mavo3/compose/send_texts.h"
#include "mavo3/store/header_reader.h"
#include "platform/testing/scripted_ui.h"
#include "send_fixture.h"

namespace mavo::compose {
namespace {

using mailnet::testing::MailFacts;
using mailnet::testing::SmtpSink;
using testing::Home;
using testing::S;

// Checks the dialog's plain rules first, then the ways one encoded file can leave it. QueueFile
// puts the message in the outbox for a later SendAll, while SendFileNow sends it straight over a
// slot. Both take the text that EncodeFileForSending wrote to a scratch file, so the fixture
// encodes before any test body runs. Judge applies the same checks to the mail from either route.
TEST(SendFileRules, ButtonByStateAndRecipient) {
    struct Row {
        int state;
        const char* to;
        SendFileAction want;
    } rows[] = {
        {1, "", SendFileAction::kNoRecipient},       {0, " \t ", SendFileAction::kNoRecipient},
        {0, "a@example.jp", SendFileAction::kQueue}, {1, "a@example.jp", SendFileAction::kSend},
        {2, "a@example.jp", SendFileAction::kBusy},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::to_string(r.state) + " '" + r.to + "'");
        EXPECT_EQ(SendFileButton(r.state, r.to), r.want);
    }
    EXPECT_EQ(SendFileButtonText(0), S("送信ﾄﾚｲへ(&G)"));
    EXPECT_EQ(SendFileButtonText(1), S("送信(&G)"));
    EXPECT_EQ(SendFileSubject("/home/u/docs/report.pdf"), "report.pdf");
    EXPECT_EQ(MailerText(), "Mavo3 for Windows 16Bit [Version 2.21]");
}

class SendFileTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The length is explicit because the first byte is NUL. It takes the 13 bytes written plus
        // the literal's closing NUL, and with 300 z's the payload is 314 bytes. The dot right
        // after a line end would be at risk if the bytes travelled as plain text.
        payload_ = std::string("\x00\x01\xff binary\r\n.", 14) + std::string(300, 'z');
        file_ = home_.TextFile("report.bin", "");
        // Replaces the empty text file with the raw bytes, so the payload on disk is exactly what
        // Judge compares with.
        WriteFileAtomic(file_, payload_);
        scratch_ = home_.TextFile("scratch", "");
        ASSERT_TRUE(EncodeFileForSending(nullptr, file_, scratch_));
        fields_ = {"to@example.jp", "cc@example.jp", "bcc@example.jp", "back@example.jp",
                   SendFileSubject(file_)};
    }
    void Judge(SmtpSink& sink) {
        // A failed ASSERT leaves only this helper, so the test that called it carries on with its
        // own checks.
        ASSERT_EQ(sink.Count(), 1);
        // The blind-copy address must be among the envelope's recipients, since it is delivered to
        // like the others.
        EXPECT_EQ(sink.EnvelopeOf(1).rcpts,
                  (std::vector<std::string>{"to@example.jp", "cc@example.jp", "bcc@example.jp"}));
        MailFacts m(sink.DataPath(1), "shift_jis");
        EXPECT_EQ(m.Get("part.0.type"), "application/octet-stream");
        EXPECT_EQ(m.Get("part.0.filename"), "report.bin");
        EXPECT_EQ(m.Get("part.0.bytes"), payload_);
        EXPECT_EQ(m.HeaderText("Reply-To"), "back@example.jp");
    }

    Home home_;
    std::string payload_, file_, scratch_;
    SendFileFields fields_;
};

TEST_F(SendFileTest, QueuedOfflineAsBinThenSentWithTheOutbox) {
    // The last option is true, yet the queued record reads back below as not to be kept.
    ASSERT_TRUE(QueueFile(home_.Path(), fields_, {"", "me@example.jp", true}, scratch_));
    // Queueing empties the scratch file, so the outbox has to hold the encoded text itself by now.
    EXPECT_FALSE(ScratchHoldsText(scratch_));
    store::MailStore box(home_.Path());
    ASSERT_TRUE(box.Open(testing::Outbox()));
    ASSERT_EQ(box.Count(), 1);
    EXPECT_EQ(OutboxType(box, 0), kTypeBin);
    EXPECT_EQ(OutboxKanjiCode(box, 0), kCodeSjis);
    EXPECT_FALSE(OutboxKeepCopy(box, 0));  // a binary message is never kept
    // Lets go of the outbox before SendAll opens it and removes the message.
    box.Close();

    SmtpSink sink;
    ASSERT_TRUE(sink.Start()) << sink.Log();
    SETSERVICEPORT("smtp", sink.Port());
    int16_t slot = INITSOCKCTRL("", "", "127.0.0.1");
    MailnetSmtp smtp(slot, nullptr);
    SendAllOptions o;
    o.home = home_.Path();
    o.fromAddress = "me@example.jp";
    EXPECT_EQ(SendAll(smtp, o).sent, 1);
    ENDSOCKCTRL(slot);
    Judge(sink);
    EXPECT_EQ(home_.Count(testing::Outbox()), 0);
    EXPECT_EQ(home_.Count(testing::Storage()), 0);
}

TEST_F(SendFileTest, SentAtOnceAndTheScratchFileEmptied) {
    SmtpSink sink;
    ASSERT_TRUE(sink.Start()) << sink.Log();
    SETSERVICEPORT("smtp", sink.Port());
    int16_t slot = INITSOCKCTRL("", "", "127.0.0.1");
    MailnetSmtp smtp(slot, nullptr);
    EXPECT_EQ(SendFileNow(smtp, fields_, {"", "me@example.jp", false}, scratch_),
              SendFileResult::kSent);
    ENDSOCKCTRL(slot);
    EXPECT_FALSE(ScratchHoldsText(scratch_));
    Judge(sink);
    EXPECT_EQ(home_.Count(testing::Storage()), 0);
}

TEST_F(SendFileTest, ADroppedReplyIsUnknownNotRefused) {
    SmtpSink sink;
    ASSERT_TRUE(sink.Start()) << sink.Log();
    SETSERVICEPORT("smtp", sink.Port());
    mavo::testing::ScriptedMessageBox boxes;
    boxes.AllowAny();
    int16_t slot = INITSOCKCTRL("", "", "127.0.0.1");
    MailnetSmtp smtp(slot, nullptr);
    // Works on a copy so that just the recipient changes; the sink acts on that address.
    SendFileFields vanishing = fields_;
    vanishing.to = "vanish@example.jp";
    EXPECT_EQ(SendFileNow(smtp, vanishing, {"", "me@example.jp", false}, scratch_),
              SendFileResult::kUnknown);
    vanishing.to = "refuse@example.jp";
    // Uses the scratch file again without encoding it a second time.
    EXPECT_EQ(SendFileNow(smtp, vanishing, {"", "me@example.jp", false}, scratch_),
              SendFileResult::kRefused);
    ENDSOCKCTRL(slot);
    // The one message counted is the first: the sink took it although no reply came back. That is
    // why the result must be unknown, as calling it refused would invite a second delivery.
    EXPECT_EQ(sink.Count(), 1);
}

TEST_F(SendFileTest, AFileThatCannotBeReadLeavesNothingToSend) {
    mavo::testing::ScriptedMessageBox boxes;
    boxes.AllowAny();
    EXPECT_FALSE(EncodeFileForSending(nullptr, home_.Path() + "/missing", scratch_));
    // SetUp had already filled the scratch file with a good encoding. The failed one must clear
    // it, or the earlier file could go out in place of the missing one.
    EXPECT_FALSE(ScratchHoldsText(scratch_));
}

}  // namespace
}  // namespace mavo::compose
