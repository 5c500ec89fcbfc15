// The notification window in the real program (offscreen) against a real
// dovecot: created at connect, told by receives, opened to receive, closed
// at disconnect.
#include <QApplication>
#include <QLineEdit>

#include "app_fixture.h"
#include "japanese.h"
#include "mavo3/app/notice_window.h"
#include "mavo3/res/command_ids.h"
#include "mavo3/res/private_messages.h"
#include "mavo3/res/strings.h"
#include "mavo3/store/mail_store.h"
#include "platform/encoding.h"
#include "platform/testing/scripted_ui.h"
#include "pop3_fixture.h"

namespace mavo::testing {
namespace {

using mailnet::testing::Crlf;
using mailnet::testing::Pop3Server;
using notify::PostIcon;
using notify::PostWindow;

QString Title(int n) {
    return QString::fromUtf8("Mavo3ﾎﾟｽﾄ - [") + QString::number(n) + QString::fromUtf8("]通");
}

PostWindow* FindPostWindow() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* p = qobject_cast<PostWindow*>(w); p && p->Running())
            return p;
    return nullptr;
}

class NoticeWindowTest : public AppFixture {
  protected:
    void PrepareAccount(int waiting, const std::string& userKeys) {
        std::vector<std::string> mails;
        for (int k = 1; k <= waiting; ++k)
            mails.push_back(Crlf("From: s" + std::to_string(k) + "@example.com\nSubject: n" +
                                 std::to_string(k) + "\n\nbody\n"));
        server_.Seed("jiro", mails);
        ASSERT_TRUE(server_.Start()) << server_.Log();
        MakeHome();
        WriteProfile("[Host]\r\nServer=127.0.0.1\r\nUserName=jiro\r\nPop3Port=" +
                     std::to_string(server_.Port()) + "\r\nTimeout=10\r\nRealUserName=" +
                     res::Sjis("次郎") + "\r\n[User]\r\nHomeDir=" + Home() + "\r\n" + userKeys);
    }
    // Starts and connects; the window's "minute" is `tickMs`.
    MainFrame& StartConnected(int tickMs) {
        script_.Then([](QDialog& d) {
            d.findChild<QLineEdit*>("password")->setText(Pop3Server::kPassword);
            return PressOk(d);
        });
        MainFrame& f = Start();
        PostWindow::Options o;
        o.tickMs = tickMs;
        o.tray = PostWindow::TrayUse::Never;
        InstallNoticeWindow(*app_, f, o);
        boxes_ = std::make_unique<ScriptedMessageBox>();
        PumpUntil([&] { return script_.Pending() == 0; });
        return f;
    }
    int InboxCount() {
        store::MailStore s(Utf8ToSjis(Home()));
        return s.Open(res::Sjis("受信ﾄﾚｲ"), store::MailStore::Access::ReadOnly) ? s.Count() : -1;
    }

    // The program ends before its server (a check may still be running).
    ~NoticeWindowTest() override { app_.reset(); }

    Pop3Server server_;
    DialogScript script_;
    std::unique_ptr<ScriptedMessageBox> boxes_;
};

TEST_F(NoticeWindowTest, ConnectAnnouncesReceiveClearsDisconnectCloses) {
    PrepareAccount(3, "PostTop=1\r\nMailChkTime=3\r\n");
    MainFrame& f = StartConnected(3600000);
    ASSERT_EQ(app_->Settings().ConnectionState(), kConnected);
    PostWindow* w = nullptr;
    ASSERT_TRUE(PumpUntil([&] { return (w = FindPostWindow()) && w->Notice(); }, 10000));
    EXPECT_TRUE(w->isMinimized());
    EXPECT_EQ(w->windowTitle(), Title(3));
    EXPECT_EQ(w->Icon(), PostIcon::NewMail);
    EXPECT_EQ(w->Notice()->MessageText()->text(),
              QString::fromUtf8("次郎 さん宛に\n新しいﾒｰﾙが 3 通届きました。"));
    EXPECT_EQ(app_->Settings().ConnectionState(), kConnected);
    EXPECT_EQ(f.MessagePane()->text(), QString::fromUtf8("ﾚﾃﾞｨ"));

    // "読込(&R)": the main window receives; the receive reports 0 left.
    w->Notice()->ReadButton()->click();
    ASSERT_TRUE(PumpUntil([&] { return InboxCount() == 3 && w->Icon() == PostIcon::NoMail; }));
    EXPECT_EQ(w->windowTitle(), Title(0));
    EXPECT_EQ(w->Notice(), nullptr);
    EXPECT_TRUE(server_.Remaining("jiro").empty());
    // The next check finds nothing new.
    PostToWindow(w->Handle(), MSG_CHECK_MAIL, 0, 0);
    Pump();
    ASSERT_TRUE(PumpUntil([&] { return !w->Checking(); }));
    Pump();
    EXPECT_EQ(w->Icon(), PostIcon::NoMail);
    EXPECT_EQ(w->Notice(), nullptr);

    boxes_->Expect(res::Sjis("ﾎｽﾄとの接続を解除します。"), IDOK);
    f.ExecuteCommand(cmd::kDisconnect);
    Pump();
    EXPECT_EQ(FindPostWindow(), nullptr);
    EXPECT_EQ(app_->Settings().ConnectionState(), kOffline);
}

TEST_F(NoticeWindowTest, TheTimerFindsMailThatArrivesAndAReceiveDuringACheckWaitsForIt) {
    PrepareAccount(0, "PostTop=0\r\nMailChkTime=3\r\nMailDel=0\r\n");
    MainFrame& f = StartConnected(30);
    PostWindow* w = nullptr;
    ASSERT_TRUE(PumpUntil([&] { return (w = FindPostWindow()) != nullptr; }, 10000));
    ASSERT_TRUE(PumpUntil([&] { return w->windowTitle() == Title(0) && !w->Checking(); }));
    // Two messages arrive on the server; a later tick finds them.
    server_.Seed("jiro", {Crlf("From: a@example.com\nSubject: a\n\nA\n"),
                          Crlf("From: b@example.com\nSubject: b\n\nB\n")});
    ASSERT_TRUE(PumpUntil([&] { return w->Icon() == PostIcon::NewMail; }, 10000));
    EXPECT_EQ(w->windowTitle(), Title(2));
    EXPECT_EQ(w->Notice(), nullptr);  // PostTop off

    // A receive asked for while a check may be running is never refused as
    // busy: it lets the check end first. The server keeps the mail
    // (MailDel off), so 2 are left and the title keeps the count.
    for (int round = 0; round < 5; ++round) {
        app_->Receive(false);
        Pump();
    }
    w->FinishCheck();  // the timer goes on checking meanwhile
    EXPECT_EQ(InboxCount(), 2);
    EXPECT_EQ(w->windowTitle(), Title(2));
    EXPECT_EQ(w->Icon(), PostIcon::NoMail);
    EXPECT_EQ(app_->Settings().ConnectionState(), kConnected);
    (void)f;
}

}  // namespace
}  // namespace mavo::testing
