// A message written in the real compose window, with a Japanese subject,
// body and signature and two attachments, sent to aiosmtpd at once while
// connected and queued while offline and then sent with the outbox. What
// arrived is judged by Python's email package against what was typed.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QTimer>
#include <chrono>
#include <thread>

#include "compose_window_fixture.h"
#include "mavo3/compose/send_engine.h"
#include "mavo3/compose/send_texts.h"
#include "mavo3/res/command_ids.h"
#include "mavo3/res/text_ids.h"
#include "platform/testing/scripted_ui.h"
#include "python_servers.h"

namespace mavo::compose {
namespace {

using mailnet::testing::MailFacts;
using mailnet::testing::SmtpSink;
using testing::App;
using testing::Commit;
using testing::FakeHost;
using testing::Home;
using testing::Q;
using testing::S;

// Bytes of every value, with a NUL, CR and LF among them.
std::string Binary(size_t n, unsigned seed) {
    std::string s;
    for (size_t i = 0; i < n; ++i)
        s.push_back(static_cast<char>((i * 131 + seed) & 0xFF));
    return s;
}

// What the user types, as UTF-8.
constexpr const char* kSubject = "来週の会議についてｶﾞｲﾄﾞ";
constexpr const char* kLine1 = "山田様、来週の会議は十時からです。";
constexpr const char* kLine2 = "資料をふたつ添付します。ｶﾀｶﾅも。";
constexpr const char* kSignature = "-- \n鈴木花子 ﾊﾟﾝ\n";

class ComposeSendTest : public ::testing::Test {
  protected:
    void SetUp() override {
        App();
        ASSERT_TRUE(sink_.Start()) << sink_.Log();
        SETSERVICEPORT("smtp", sink_.Port());
        host_.settings.SetBoth(ConnValue::Server, "127.0.0.1");
        host_.settings.Set(StrSetting::RealUserName, S("鈴木花子"));
        host_.settings.SetBoth(ConnValue::MailAdr, "hanako@example.jp");
        host_.settings.Set(StrSetting::Signature, "hanako.sig");
        host_.settings.Set(IntSetting::AddSignature, 1);
        host_.settings.Set(IntSetting::OutBoxSave, 1);
        home_.TextFile("aaa.sig", "other\n");
        home_.TextFile("hanako.sig", S(kSignature));
        attach1_ = Binary(7000, 3);
        attach2_ = Binary(301, 77);
        ASSERT_TRUE(WriteFileAtomic(home_.Path() + "/report.pdf", attach1_));
        ASSERT_TRUE(WriteFileAtomic(home_.Path() + "/photo.jpg", attach2_));
    }
    void TearDown() override {
        if (window_)
            window_->CloseByProgram();
        QApplication::processEvents();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Opens the window and types the message as the user would: the texts
    // arrive as input-method commits, the line break as the Return key.
    CMavoSend& Write() {
        window_ = new CMavoSend(host_, {});
        EXPECT_TRUE(window_->Create());
        window_->ShowWindow();
        window_->resize(800, 600);
        QApplication::processEvents();
        ComposeHeaderBar* bar = window_->HeaderBar();
        EXPECT_EQ(bar->SignatureName(), "hanako.sig");
        EXPECT_TRUE(bar->SignatureBox()->isChecked());
        Commit(bar->Field(HeaderField::To), Q("taro@example.jp"));
        Commit(bar->Field(HeaderField::Subject), Q(kSubject));
        Commit(window_->Body(), Q(kLine1));
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, "\r");
        QApplication::sendEvent(window_->Body(), &press);
        Commit(window_->Body(), Q(kLine2));
        bar->Attachments()->setText(
            qt::ToQ(home_.Path() + "/report.pdf," + home_.Path() + "/photo.jpg"));
        return *window_;
    }
    void WaitClosed() {
        for (int i = 0; i < 500 && window_; ++i) {
            QApplication::processEvents();
            QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    // The message the server got as number `n`, against what was typed; the
    // outbox ends the text with one more empty line.
    void Judge(int n, const std::string& outboxEnd = {}) {
        ASSERT_GE(sink_.Count(), n);
        EXPECT_EQ(sink_.EnvelopeOf(n).from, "hanako@example.jp");
        EXPECT_EQ(sink_.EnvelopeOf(n).rcpts, std::vector<std::string>{"taro@example.jp"});
        MailFacts m(sink_.DataPath(n), "iso2022_jp");
        ASSERT_EQ(m.Error(), "");
        EXPECT_EQ(m.HeaderText("Subject"), "来週の会議についてガイド");
        EXPECT_EQ(m.HeaderText("From"), "鈴木花子 <hanako@example.jp>");
        const std::vector<std::string> names = m.HeaderNames();
        ASSERT_GE(names.size(), 3u);
        EXPECT_EQ(names[1], "Date");
        EXPECT_EQ(names[2], "Message-ID");
        EXPECT_TRUE(m.Has("date.epoch"));
        EXPECT_TRUE(m.Get("msgid.id").ends_with("@example.jp>"));
        EXPECT_EQ(m.Get("msgid.defects"), "0");
        EXPECT_EQ(m.Get("type"), "multipart/mixed");
        EXPECT_EQ(m.Get("closed"), "1");
        // The body as typed, the signature after an empty line and "---",
        // then the empty line before the next part; half-width katakana
        // travel wide in ISO-2022-JP.
        EXPECT_EQ(m.Get("part.1.type"), "text/plain");
        EXPECT_EQ(m.Get("part.1.text"), std::string(kLine1) + "\r\n" +
                                            "資料をふたつ添付します。カタカナも。\r\n" +
                                            "\r\n---\r\n-- \r\n鈴木花子 パン\r\n" + outboxEnd);
        EXPECT_EQ(m.Get("part.2.filename"), "report.pdf");
        EXPECT_EQ(m.Get("part.2.bytes"), attach1_);
        EXPECT_EQ(m.Get("part.3.filename"), "photo.jpg");
        EXPECT_EQ(m.Get("part.3.bytes"), attach2_);
    }

    Home home_;
    FakeHost host_{home_.Path()};
    SmtpSink sink_;
    QPointer<CMavoSend> window_;
    std::string attach1_, attach2_;
};

TEST_F(ComposeSendTest, SentAtOnceArrivesAsTyped) {
    host_.settings.SetConnectionState(1);
    CMavoSend& w = Write();
    mavo::testing::ScriptedMessageBox boxes;
    boxes.Expect(S("ﾒｰﾙの送信を開始します。"), IDOK);
    bool disabledWhileSending = false;
    QTimer probe;
    QObject::connect(&probe, &QTimer::timeout, [&] {
        if (window_ && window_->Sending() && !window_->isEnabled())
            disabledWhileSending = true;
    });
    probe.start(0);
    w.ExecuteCommand(cmd::kSend);
    probe.stop();
    WaitClosed();
    EXPECT_TRUE(window_.isNull());
    EXPECT_EQ(boxes.History().size(), 1u);
    EXPECT_TRUE(disabledWhileSending);
    ASSERT_EQ(sink_.Count(), 1) << sink_.Log();
    Judge(1);
    // The options became the defaults, and a copy went to the storage tray.
    EXPECT_EQ(host_.settings.Get(StrSetting::Signature), "hanako.sig");
    EXPECT_EQ(home_.Count(testing::Storage()), 1);
    EXPECT_EQ(home_.Count(testing::Outbox()), 0);
}

TEST_F(ComposeSendTest, AFailedSendKeepsTheWindowAndItsText) {
    host_.settings.SetConnectionState(1);
    CMavoSend& w = Write();
    w.HeaderBar()->SetText(HeaderField::To, "refuse@example.jp");  // the sink refuses it
    mavo::testing::ScriptedMessageBox boxes;
    boxes.Expect(S("ﾒｰﾙの送信を開始します。"), IDOK)
        .Expect(S("ﾒｰﾙの送信に失敗しました。(refuse@example.jp)"));
    w.ExecuteCommand(cmd::kSend);
    QApplication::processEvents();
    ASSERT_FALSE(window_.isNull());
    EXPECT_FALSE(w.Sent());
    EXPECT_FALSE(w.Sending());
    EXPECT_TRUE(w.isEnabled());
    EXPECT_EQ(boxes.Pending(), 0u);
    EXPECT_TRUE(w.Body()->toPlainText().startsWith(Q(kLine1)));
    EXPECT_EQ(sink_.Count(), 0);
    EXPECT_EQ(home_.Count(testing::Storage()), 0);
}

TEST_F(ComposeSendTest, DeliveryUnknownKeepsTheWindowAndSaysSo) {
    // The server stores the message and drops the connection before its
    // reply: neither success nor a silent second send.
    host_.settings.SetConnectionState(1);
    CMavoSend& w = Write();
    w.HeaderBar()->SetText(HeaderField::To, "vanish@example.jp");
    mavo::testing::ScriptedMessageBox boxes;
    boxes.Expect(S("ﾒｰﾙの送信を開始します。"), IDOK)
        .Expect(S("ﾒｰﾙの送信に失敗しました。(vanish@example.jp)"))
        .Expect(UnknownDeliveryOneText());
    w.ExecuteCommand(cmd::kSend);
    QApplication::processEvents();
    ASSERT_FALSE(window_.isNull());
    EXPECT_FALSE(w.Sent());
    EXPECT_TRUE(w.isEnabled());
    EXPECT_EQ(boxes.Pending(), 0u);
    EXPECT_TRUE(w.Body()->toPlainText().startsWith(Q(kLine1)));
    EXPECT_EQ(sink_.Count(), 1);
    EXPECT_EQ(home_.Count(testing::Outbox()), 0);
}

TEST_F(ComposeSendTest, QueuedOfflineArrivesAfterSendAll) {
    host_.settings.SetConnectionState(0);
    CMavoSend& w = Write();
    {
        mavo::testing::ScriptedMessageBox boxes;
        boxes.Expect(S("ﾒｰﾙを送信ﾄﾚｲに転送します。"), IDOK);
        w.ExecuteCommand(cmd::kSend);
        WaitClosed();
    }
    EXPECT_TRUE(window_.isNull());
    EXPECT_EQ(sink_.Count(), 0);
    ASSERT_EQ(home_.Count(testing::Outbox()), 1);

    const int16_t slot = INITSOCKCTRL("hanako", "", "127.0.0.1");
    ASSERT_GE(slot, 0);
    MailnetSmtp smtp(slot, nullptr);
    SendAllOptions options;
    options.home = home_.Path();
    options.fromAddress = "hanako@example.jp";
    options.realName = S("鈴木花子");
    const SendAllResult r = SendAll(smtp, options);
    ENDSOCKCTRL(slot);
    EXPECT_EQ(r.status, SendAllResult::Status::kDone);
    EXPECT_EQ(r.sent, 1);
    ASSERT_EQ(sink_.Count(), 1) << sink_.Log();
    Judge(1, "\r\n");
    EXPECT_EQ(home_.Count(testing::Outbox()), 0);
}

}  // namespace
}  // namespace mavo::compose
