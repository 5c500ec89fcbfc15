// Sending the outbox: against aiosmtpd for what reaches the server, and over
// a scripted peer for the journal's recovery and held messages.
#include "mavo3/compose/send_engine.h"

#include <gtest/gtest.h>

#include "mavo3/compose/outbox_readers.h"
#include "mavo3/compose/send_journal.h"
#include "mavo3/store/header_reader.h"
#include "platform/testing/scripted_ui.h"
#include "send_fixture.h"

namespace mavo::compose {
namespace {

using mailnet::testing::MailFacts;
using mailnet::testing::SmtpSink;
using testing::Home;
using testing::QueueMessage;
using testing::S;
using testing::ScriptedSmtp;
using testing::Text;

// Runs SendAll against two peers and judges it by what is left behind. The first fixture sends
// through MailnetSmtp to a sink on loopback, whose stored envelopes and parsed mail show what went
// over the wire. The second puts ScriptedSmtp in its place and writes SendJournal records by hand,
// to stand for a run that died partway. In both, QueueMessage fills an outbox in a Home folder
// first, and the tests then look at the outbox, the saved copies and whether the journal file
// still exists.
class SendAllTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(sink_.Start()) << sink_.Log();
        SETSERVICEPORT("smtp", sink_.Port());
        slot_ = INITSOCKCTRL("", "", "127.0.0.1");
        ASSERT_GE(slot_, 0);
    }
    void TearDown() override { ENDSOCKCTRL(slot_); }

    // Builds a new MailnetSmtp on the fixture's one slot for every call, so a second Run in a test
    // starts with a login of its own.
    SendAllResult Run(const SendAllHooks& hooks = {}) {
        MailnetSmtp smtp(slot_, nullptr);
        return SendAll(smtp, Options(), hooks);
    }
    SendAllOptions Options() const {
        SendAllOptions o;
        o.home = home_.Path();
        o.fromAddress = "yamada@example.jp";
        o.realName = S("山田太郎");
        return o;
    }

    SmtpSink sink_;
    Home home_;
    int16_t slot_ = -1;
};

TEST_F(SendAllTest, ThreeWithTheSecondRefused) {
    // Subject and recipient are the same string, so a message can be told by its address in the
    // outbox, in the envelope and in the failure text. The last argument asks for a saved copy.
    for (const char* to : {"one@example.jp", "refuse@example.jp", "three@example.jp"})
        ASSERT_TRUE(QueueMessage(home_, Text(to, to), "body of " + std::string(to), true));
    mavo::testing::ScriptedMessageBox boxes;
    boxes.AllowAny();
    std::vector<int32_t> done;
    SendAllHooks hooks;
    // Records the running count after each message. The refused one counts as done too, which is
    // why the list is 1, 2, 3 although two were sent.
    hooks.progress = [&done](const SendProgress& p) { done.push_back(p.done); };

    SendAllResult r = Run(hooks);
    EXPECT_EQ(r.status, SendAllResult::Status::kDone);
    EXPECT_EQ(r.sent, 2);
    EXPECT_EQ(r.refused, 1);
    EXPECT_EQ(done, (std::vector<int32_t>{1, 2, 3}));
    ASSERT_EQ(boxes.History().size(), 1u);  // MAILNET's failure text, once
    EXPECT_NE(boxes.History()[0].text.find("refuse@example.jp"), std::string::npos);

    // The sink numbers from 1 the messages it took, so the refused one leaves no gap: envelope 2
    // is the third message queued.
    ASSERT_EQ(sink_.Count(), 2);
    EXPECT_EQ(sink_.EnvelopeOf(1).rcpts, std::vector<std::string>{"one@example.jp"});
    EXPECT_EQ(sink_.EnvelopeOf(2).rcpts, std::vector<std::string>{"three@example.jp"});
    EXPECT_EQ(sink_.EnvelopeOf(1).session, sink_.EnvelopeOf(2).session);  // one connection
    MailFacts m(sink_.DataPath(1), "iso2022_jp");
    EXPECT_EQ(m.HeaderText("Subject"), "one@example.jp");
    EXPECT_EQ(m.HeaderText("X-Mailer"), "Mavo3 for Windows 16Bit [Version 2.21]");
    EXPECT_EQ(m.HeaderText("From"), "山田太郎 <yamada@example.jp>");
    // The body was queued without a line end and arrives with one CRLF. A body queued with a line
    // end of its own arrives with two, as the tests below expect.
    EXPECT_EQ(m.Get("part.0.text"), "body of one@example.jp\r\n");
    // The id the journal knows the message by, of the sender's domain.
    EXPECT_EQ(m.Get("msgid.defects"), "0");
    EXPECT_TRUE(m.Get("msgid.id").ends_with("@example.jp>")) << m.Get("msgid.id");
    EXPECT_NE(m.Get("msgid.id"), MailFacts(sink_.DataPath(2), "iso2022_jp").Get("msgid.id"));

    // The refused one stays, unchanged; every attempt left a copy.
    ASSERT_EQ(home_.Count(testing::Outbox()), 1);
    store::MailStore box(home_.Path());
    ASSERT_TRUE(box.Open(testing::Outbox()));
    EXPECT_EQ(store::SubjectText(box, 0), "refuse@example.jp");
    EXPECT_EQ(home_.Count(testing::Storage()), 3);
    // Accepted and refused are both settled outcomes, so nothing remains for the journal to hold
    // and its file is gone.
    EXPECT_FALSE(FileExists(SendJournalPath(home_.Path())));
}

TEST_F(SendAllTest, MultiWhoseAttachedFileWasDeletedGoesWithoutIt) {
    std::string kept = home_.TextFile("kept.txt", "attached text\n");
    std::string gone = home_.TextFile("gone.bin", "x");
    OutboxFields f = Text(S("添付"));
    f.type = kTypeMulti;
    // One field carries all the attached paths, separated by a comma.
    f.attachments = kept + "," + gone;
    ASSERT_TRUE(QueueMessage(home_, f, S("本文\n")));
    // The file has to exist while the message is queued and be missing when it is sent, so it is
    // removed between the two steps.
    RemoveFile(gone);
    mavo::testing::ScriptedMessageBox boxes;
    boxes.AllowAny();

    SendAllResult r = Run();
    EXPECT_EQ(r.sent, 1);
    EXPECT_EQ(boxes.History().size(), 1u);  // the encoder names the missing file
    EXPECT_EQ(home_.Count(testing::Outbox()), 0);
    ASSERT_EQ(sink_.Count(), 1);
    MailFacts m(sink_.DataPath(1), "iso2022_jp");
    EXPECT_EQ(m.Get("type"), "multipart/mixed");
    EXPECT_EQ(m.Get("part.1.text"), "本文\r\n\r\n");
    EXPECT_EQ(m.Get("part.2.filename"), "kept.txt");
    EXPECT_EQ(m.Get("part.2.bytes"), "attached text\r\n");
    // The body is part 1 and kept.txt part 2, so a part 3 could come only from the deleted file.
    // The message still counts as sent and leaves the outbox.
    EXPECT_FALSE(m.Has("part.3.type"));
}

TEST_F(SendAllTest, HalfWidthKatakanaTravelWideInJisAndStayInTheOutboxCopy) {
    // Five half-width characters, two of them voicing marks. Widening must join each mark to the
    // letter before it, so the header reads back as the three characters ガイド.
    OutboxFields f = Text(S("ｶﾞｲﾄﾞ"));
    f.kanjiCode = kCodeJis;
    ASSERT_TRUE(QueueMessage(home_, f, S("ﾃｽﾄ ﾊﾟﾝ\n"), true));
    OutboxFields sj = Text(S("ｶﾅ"));
    sj.kanjiCode = kCodeSjis;
    // Queued without asking for a copy, so the storage box holds just the JIS message and index 0
    // below is that one.
    ASSERT_TRUE(QueueMessage(home_, sj, S("ｶﾅ\n")));
    SendAllOptions o = Options();
    o.realName = S("ﾔﾏﾀﾞ");
    // Calls SendAll directly because Run takes its options from Options(), which has a different
    // sender name.
    MailnetSmtp smtp(slot_, nullptr);
    ASSERT_EQ(SendAll(smtp, o).sent, 2);

    MailFacts jis(sink_.DataPath(1), "iso2022_jp");
    EXPECT_EQ(jis.HeaderText("Subject"), "ガイド");
    EXPECT_EQ(jis.HeaderText("From"), "ヤマダ <yamada@example.jp>");
    EXPECT_EQ(jis.Get("part.0.text"), "テスト パン\r\n\r\n");
    // Shift_JIS carries them as they are; only the header words widen.
    MailFacts sjis(sink_.DataPath(2), "shift_jis");
    EXPECT_EQ(sjis.HeaderText("Subject"), "カナ");
    EXPECT_EQ(sjis.Get("part.0.text"), "ｶﾅ\r\n\r\n");
    // The saved copy keeps the body as written.
    store::MailStore box(home_.Path());
    ASSERT_TRUE(box.Open(testing::Storage()));
    store::StringLineSink body;
    ASSERT_TRUE(box.CopyBody(0, body, false));
    // One line end was queued and three come back from the saved copy, against two on the wire.
    // The half-width letters are unchanged, so widening touched what was sent and not what was
    // filed.
    EXPECT_EQ(body.Text(), S("ﾃｽﾄ ﾊﾟﾝ\n\n\n"));
}

TEST_F(SendAllTest, EmptyOutboxAndAFailedLoginChangeNothing) {
    // The sink is up at this point, so the result comes from the empty outbox and not from the
    // connection.
    EXPECT_EQ(Run().status, SendAllResult::Status::kEmpty);
    ASSERT_TRUE(QueueMessage(home_, Text("a"), "x"));
    // Points the service at a port where nothing listens. The slot is already open, so the new
    // port takes effect at the next login.
    SETSERVICEPORT("smtp", mavo::testing::FreeLoopbackPort());
    mavo::testing::ScriptedMessageBox boxes;
    boxes.AllowAny();
    EXPECT_EQ(Run().status, SendAllResult::Status::kLoginFailed);
    EXPECT_EQ(home_.Count(testing::Outbox()), 1);
    // No message was attempted, so no copy was filed, unlike a refusal by the server, which does
    // leave one.
    EXPECT_EQ(home_.Count(testing::Storage()), 0);
}

TEST(SendGate, ConnectionStates) {
    // State 1 alone lets a send start; 2 and 3 give the same busy answer.
    EXPECT_EQ(CheckSendAll(0), SendGate::kStop);
    EXPECT_EQ(CheckSendAll(1), SendGate::kGo);
    EXPECT_EQ(CheckSendAll(2), SendGate::kBusy);
    EXPECT_EQ(CheckSendAll(3), SendGate::kBusy);
}

// Starts each test with m0 to m3 at positions 0 to 3, none asking for a copy. They share recipient
// and time, so subject and body are what tell them apart. The scripted peer lives as long as the
// test, so its lists grow over several runs.
class SendJournalTest : public ::testing::Test {
  protected:
    void SetUp() override {
        for (const char* s : {"m0", "m1", "m2", "m3"})
            ASSERT_TRUE(QueueMessage(home_, Text(s), s));
    }
    SendAllResult Run(const SendAllHooks& hooks = {}) {
        SendAllOptions o;
        o.home = home_.Path();
        o.fromAddress = "me@example.jp";
        return SendAll(smtp_, o, hooks);
    }
    // Reads the message now at position i, so a key has to be taken before any deletion shifts the
    // outbox.
    MessageKey KeyAt(int i) { return KeyOf(home_.Message(testing::Outbox(), i)); }
    std::vector<std::string> Subjects() {
        std::vector<std::string> out;
        store::MailStore box(home_.Path());
        box.Open(testing::Outbox());
        for (int32_t i = 0; i < box.Count(); ++i)
            out.push_back(store::SubjectText(box, i));
        return out;
    }

    Home home_;
    ScriptedSmtp smtp_;
};

TEST_F(SendJournalTest, MessagesTakenBeforeACrashAreRemovedNotResent) {
    {
        // A run that died after the server took m1 and m3 (and with m2's
        // outcome unknown: sent, nothing recorded after).
        SendJournal j(SendJournalPath(home_.Path()));
        // Each outcome follows a Sending record for the same position. Message 3 is journalled
        // before 2, so recovery can't rely on the records being in outbox order.
        ASSERT_TRUE(j.Sending(0, KeyAt(0), "<a@x>"));
        ASSERT_TRUE(j.Refused(0));
        ASSERT_TRUE(j.Sending(1, KeyAt(1), "<b@x>"));
        ASSERT_TRUE(j.Accepted(1));
        ASSERT_TRUE(j.Sending(3, KeyAt(3), "<d@x>"));
        ASSERT_TRUE(j.Accepted(3));
        ASSERT_TRUE(j.Sending(2, KeyAt(2), "<c@x>"));
    }
    // A record cut short by the crash is ignored.
    std::string raw;
    ReadFile(SendJournalPath(home_.Path()), raw);
    // The counts below depend on this tail being dropped. Were it read as m2's acceptance, three
    // messages would be recovered and none held back.
    WriteFileAtomic(SendJournalPath(home_.Path()), raw + "A 2 *0000");

    std::vector<std::string> asked;
    SendAllHooks hooks;
    // Returning false keeps the message held, and the list shows that the question came once, with
    // the id from the journal.
    hooks.resendHeld = [&asked](const HeldMessage& m) {
        asked.push_back(m.subject + " " + m.messageId);
        return false;
    };
    SendAllResult r = Run(hooks);
    EXPECT_EQ(r.recovered, 2);
    EXPECT_EQ(r.heldBack, 1);
    EXPECT_EQ(asked, std::vector<std::string>{"m2 <c@x>"});
    // m0 was recorded as refused, which is a known outcome, so it is simply tried again without a
    // question.
    EXPECT_EQ(smtp_.subjects, std::vector<std::string>{"m0"});  // m1, m3 never again
    EXPECT_EQ(Subjects(), std::vector<std::string>{"m2"});

    // Held until the user lets it go; then sent once under its old id.
    EXPECT_EQ(Run().heldBack, 1);
    hooks.resendHeld = [](const HeldMessage&) { return true; };
    r = Run(hooks);
    EXPECT_EQ(r.sent, 1);
    // The list covers all three runs, so it also proves that the second run sent nothing.
    EXPECT_EQ(smtp_.subjects, (std::vector<std::string>{"m0", "m2"}));
    EXPECT_EQ(smtp_.messageIds.back(), "<c@x>");
    EXPECT_TRUE(Subjects().empty());
    EXPECT_FALSE(FileExists(SendJournalPath(home_.Path())));
}

TEST_F(SendJournalTest, UnknownOutcomeIsKeptAndHeldBack) {
    // The script counts sends from 0, so n == 1 is m1. The run goes on after it, giving three sent
    // and one unknown.
    smtp_.answer = [](int n) { return n == 1 ? SendOutcome::kUnknown : SendOutcome::kAccepted; };
    SendAllResult r = Run();
    EXPECT_EQ(r.sent, 3);
    EXPECT_EQ(r.unknown, 1);
    EXPECT_EQ(Subjects(), std::vector<std::string>{"m1"});
    r = Run();
    EXPECT_EQ(r.heldBack, 1);
    // All four sends belong to the first run; the second added none.
    EXPECT_EQ(smtp_.subjects.size(), 4u);
    // Taken back for editing: the hold goes with the message.
    {
        store::MailStore box(home_.Path());
        ASSERT_TRUE(box.Open(testing::Outbox()));
        // m1 is the one message left, so it is at position 0.
        ASSERT_TRUE(box.Delete(0));
    }
    // Nothing was known to be accepted, so the count is 0, yet recovery still drops the record
    // whose message is gone.
    EXPECT_EQ(RecoverOutbox(home_.Path()), 0);
    EXPECT_FALSE(FileExists(SendJournalPath(home_.Path())));
}

TEST_F(SendJournalTest, CancelStopsBetweenMessagesAndKeepsTheRest) {
    std::atomic<bool> cancel{false};
    SendAllHooks hooks;
    hooks.cancel = &cancel;
    // Sets the flag once the second message is done. SendAll sees it before starting m2, so that
    // message and m3 stay queued.
    hooks.progress = [&cancel](const SendProgress& p) {
        if (p.done == 2)
            cancel = true;
    };
    SendAllResult r = Run(hooks);
    EXPECT_EQ(r.status, SendAllResult::Status::kCancelled);
    EXPECT_EQ(r.sent, 2);
    EXPECT_EQ(Subjects(), (std::vector<std::string>{"m2", "m3"}));
}

TEST_F(SendJournalTest, RecoveryFindsAMessageThatMovedUp) {
    {
        SendJournal j(SendJournalPath(home_.Path()));
        ASSERT_TRUE(j.Sending(2, KeyAt(2), "<c@x>"));
        ASSERT_TRUE(j.Accepted(2));
    }
    {
        store::MailStore box(home_.Path());
        ASSERT_TRUE(box.Open(testing::Outbox()));
        // Moves m2 from position 2 to 1 and puts m3 at 2. Recovery has to go by the key: by the
        // recorded position it would delete m3, which was never sent.
        ASSERT_TRUE(box.Delete(0));  // m0 taken back for editing
    }
    EXPECT_EQ(RecoverOutbox(home_.Path()), 1);
    EXPECT_EQ(Subjects(), (std::vector<std::string>{"m1", "m3"}));
}

TEST_F(SendJournalTest, RecoveryFilesTheSavedCopyACrashKeptFromBeingFiled) {
    // m4 and m5 ask for a copy; the run died after the server took both and
    // after m5's copy was filed, before m4's was.
    ASSERT_TRUE(QueueMessage(home_, Text("m4", "four@example.jp"), "body four\n.\n", true));
    ASSERT_TRUE(QueueMessage(home_, Text("m5"), "body five\n", true));
    {
        SendJournal j(SendJournalPath(home_.Path()));
        ASSERT_TRUE(j.Sending(4, KeyAt(4), "<e@x>"));
        ASSERT_TRUE(j.Accepted(4));
        ASSERT_TRUE(j.Sending(5, KeyAt(5), "<f@x>"));
        ASSERT_TRUE(j.Accepted(5));
        ASSERT_TRUE(j.Copied(5));
        ASSERT_TRUE(j.Sending(1, KeyAt(1), "<b@x>"));
        ASSERT_TRUE(j.Accepted(1));  // m1 asks for no copy
    }
    // Counts m1, m4 and m5, all taken by the server, whether or not a copy was due.
    EXPECT_EQ(RecoverOutbox(home_.Path()), 3);
    EXPECT_EQ(Subjects(), (std::vector<std::string>{"m0", "m2", "m3"}));
    store::MailStore saved(home_.Path());
    ASSERT_TRUE(saved.Open(testing::Storage()));
    // Copied(5) was only recorded and no copy of m5 was really filed here, so a count of 1 shows
    // that recovery trusted the record and filed m4 alone.
    ASSERT_EQ(saved.Count(), 1);
    EXPECT_EQ(store::SubjectText(saved, 0), "m4");
    std::string text;
    ASSERT_TRUE(saved.MessageText(0, text));
    // RecoverOutbox is given no sender, so this address has to come from what was stored with the
    // queued message.
    EXPECT_NE(text.find("<yamada@example.jp>"), std::string::npos) << text;
    EXPECT_NE(text.find("To: four@example.jp"), std::string::npos) << text;
    // Drops carriage returns so that the search below works with either kind of line end.
    std::erase(text, '\r');
    EXPECT_NE(text.find("\n\nbody four\n..\n"), std::string::npos) << text;
    EXPECT_FALSE(FileExists(SendJournalPath(home_.Path())));
    // Done once: a second recovery files nothing more.
    EXPECT_EQ(RecoverOutbox(home_.Path()), 0);
    EXPECT_EQ(home_.Count(testing::Storage()), 1);
}

}  // namespace
}  // namespace mavo::compose
