// Connect, Receive, delete-read-and-receive and Disconnect in the real main
// window (offscreen) against a real dovecot.
#include <QLineEdit>
#include <filesystem>

#include "app_fixture.h"
#include "japanese.h"
#include "mailnet/mailnet.h"
#include "mavo3/app/forder_view.h"
#include "mavo3/res/command_ids.h"
#include "mavo3/res/private_messages.h"
#include "mavo3/res/strings.h"
#include "mavo3/store/mail_store.h"
#include "platform/encoding.h"
#include "platform/file.h"
#include "platform/testing/scripted_ui.h"
#include "pop3_fixture.h"

namespace mavo::testing {
namespace {

using mailnet::testing::Crlf;
using mailnet::testing::Pop3Server;

std::string Inbox() {
    return res::Sjis("受信ﾄﾚｲ");
}

class ReceiveTest : public AppFixture {
  protected:
    // A profile pointed at the server for `user`, with extra User keys; the
    // inbox starts with `inboxMessages` messages.
    void Setup(const std::string& user, const std::vector<std::string>& mails,
               const std::string& userKeys = "", int inboxMessages = 2) {
        server_.Seed(user, mails);
        ASSERT_TRUE(server_.Start()) << server_.Log();
        MakeHome();
        if (inboxMessages > 0)
            WriteFolder("受信ﾄﾚｲ", inboxMessages);
        WriteProfile("[Host]\r\nServer=127.0.0.1\r\nUserName=" + user +
                     "\r\nPop3Port=" + std::to_string(server_.Port()) +
                     "\r\nTimeout=10\r\n[User]\r\nHomeDir=" + Home() + "\r\n" + userKeys);
    }
    // Starts the program and answers the first Connect dialog; the boxes
    // (once the program has installed its services) go to `boxes`.
    MainFrame& StartConnected(std::unique_ptr<ScriptedMessageBox>& boxes,
                              const char* password = Pop3Server::kPassword) {
        script_.Then([password](QDialog& d) {
            d.findChild<QLineEdit*>("password")->setText(password);
            return PressOk(d);
        });
        MainFrame& f = Start();
        boxes = std::make_unique<ScriptedMessageBox>();
        PumpUntil([&] { return script_.Pending() == 0; });
        Pump();
        // The notification window's first check runs right after connect.
        PumpUntil([&] { return app_->Settings().ConnectionState() != kBusy; });
        return f;
    }
    int InboxCount() {
        store::MailStore s(Utf8ToSjis(Home()));
        return s.Open(Inbox(), store::MailStore::Access::ReadOnly) ? s.Count() : -1;
    }
    void Receive(MainFrame& f, unsigned id = cmd::kReceive) {
        f.ExecuteCommand(id);
        Pump();
    }
    static std::vector<std::string> Mails(int n) {
        std::vector<std::string> out;
        for (int k = 1; k <= n; ++k)
            out.push_back(Crlf("From: s" + std::to_string(k) + "@example.com\nSubject: new " +
                               std::to_string(k) + "\n\nbody " + std::to_string(k) + "\n"));
        return out;
    }

    // The program ends before its server: a mail check still running then
    // ends against a live server.
    ~ReceiveTest() override { app_.reset(); }

    Pop3Server server_;
    DialogScript script_;
};

TEST_F(ReceiveTest, WrongPasswordShowsMailnetTextAndStaysOffline) {
    Setup("taro", Mails(1));
    std::unique_ptr<ScriptedMessageBox> box;
    script_.Then([&box](QDialog& d) {
        box->Expect(res::Sjis("ﾛｸﾞｲﾝ名、又はﾊﾟｽﾜｰﾄﾞが不正です。"));
        d.findChild<QLineEdit*>("password")->setText("wrong");
        return PressOk(d);
    });
    MainFrame& f = Start();
    box = std::make_unique<ScriptedMessageBox>();
    PumpUntil([&] { return script_.Pending() == 0 && box->Pending() == 0; });
    EXPECT_EQ(app_->Settings().ConnectionState(), kOffline);
    EXPECT_EQ(app_->ConnectionHandle(), -1);
    EXPECT_TRUE(f.isEnabled());
    EXPECT_EQ(f.MessagePane()->text(), QString::fromUtf8("ﾚﾃﾞｨ"));
    // The slot was freed: all eight can be taken again.
    std::vector<int16_t> taken;
    for (int i = 0; i < 8; ++i)
        taken.push_back(INITSOCKCTRL("u", "p", "h"));
    for (int16_t s : taken) {
        EXPECT_GE(s, 0);
        ENDSOCKCTRL(s);
    }
    // Receive while offline does nothing and shows nothing.
    app_->Receive(false);
    EXPECT_EQ(InboxCount(), 2);
}

TEST_F(ReceiveTest, ReceiveIntoTheShownInboxSelectsTheFirstNewOne) {
    Setup("taro", Mails(3));
    std::unique_ptr<ScriptedMessageBox> box;
    MainFrame& f = StartConnected(box);
    ASSERT_EQ(app_->Settings().ConnectionState(), kConnected);
    EXPECT_EQ(f.Indicator()->text(), "Connected");
    ASSERT_EQ(app_->CurrentFolder().FolderName(), Inbox());
    Receive(f);
    EXPECT_EQ(app_->Settings().ConnectionState(), kConnected);
    EXPECT_EQ(InboxCount(), 5);
    EXPECT_EQ(app_->CurrentFolder().Count(), 5);
    EXPECT_EQ(f.Panes().Caret(), 2);
    EXPECT_TRUE(server_.Remaining("taro").empty());
    EXPECT_EQ(f.MessagePane()->text(), QString::fromUtf8("ﾚﾃﾞｨ"));
    EXPECT_FALSE(FileExists(Utf8ToSjis(Home() + "/hostmail.$$$")));

    // Nothing waiting: the inbox is reopened and the caret line stays.
    f.Panes().ShowMail(3);
    Pump();
    const int caret = f.Panes().Caret();
    Receive(f);
    EXPECT_EQ(InboxCount(), 5);
    EXPECT_EQ(f.Panes().Caret(), caret);
}

TEST_F(ReceiveTest, InboxNotShownOrSortedSelectsTheLastLine) {
    for (const char* sort : {"0", "1"}) {
        SCOPED_TRACE(sort);
        const bool sorted = std::string(sort) == "1";
        Pop3Server server;
        server.Seed("jiro", Mails(3));
        ASSERT_TRUE(server.Start()) << server.Log();
        WriteProfile("[Host]\r\nServer=127.0.0.1\r\nUserName=jiro\r\nPop3Port=" +
                     std::to_string(server.Port()) + "\r\n[User]\r\nHomeDir=" + Home() +
                     "\r\nMailSortType=" + sort + "\r\n");
        MakeHome();
        WriteFolder("受信ﾄﾚｲ", 2);
        // Each round is a fresh account: forget the index and the messages
        // the previous round's server handed out.
        std::filesystem::remove(dir_.File("home/IDX/受信ﾄﾚｲ"));
        for (const auto& e : std::filesystem::directory_iterator(dir_.File("cfg")))
            if (e.path().filename().string().starts_with("UIDL_"))
                std::filesystem::remove(e.path());
        script_.Then([](QDialog& d) {
            d.findChild<QLineEdit*>("password")->setText(Pop3Server::kPassword);
            return PressOk(d);
        });
        MainFrame& f = Start();
        PumpUntil([&] { return script_.Pending() == 0; });
        Pump();
        // The notification window's first check runs right after connect.
        PumpUntil([&] { return app_->Settings().ConnectionState() != kBusy; });
        ASSERT_EQ(app_->Settings().ConnectionState(), kConnected);
        if (!sorted) {
            // Another folder on display.
            f.FolderPane()->Select(1);
            f.HandleMessage({f.Handle(), MSG_OPEN_FOLDER, 1, -1});
            Pump();
            ASSERT_NE(app_->CurrentFolder().FolderName(), Inbox());
        }
        Receive(f);
        EXPECT_EQ(app_->CurrentFolder().FolderName(), Inbox());
        EXPECT_EQ(app_->CurrentFolder().Count(), 5);
        const int caret = f.Panes().Caret();
        if (!sorted) {
            EXPECT_EQ(caret, 4);
        } else {
            // The last line of the sorted list, as opening it fresh shows it.
            f.HandleMessage({f.Handle(), MSG_OPEN_FOLDER, 0, -1});
            Pump();
            EXPECT_EQ(caret, f.Panes().Caret());
        }
        app_.reset();
        dir_.Write("home/FORDER/受信ﾄﾚｲ", "");
        RemoveFile(Utf8ToSjis(Home() + "/IDX/受信ﾄﾚｲ.IDX"));
    }
}

TEST_F(ReceiveTest, LeaveOnServerTakesEachMessageOnceAndDeleteReadRemovesThem) {
    std::vector<std::string> mails = Mails(3);
    mails.push_back(Crlf("From: r@example.com\nStatus: RO\nSubject: read\n\nold\n"));
    Setup("hanako", mails, "MailDel=0\r\n", 0);
    std::unique_ptr<ScriptedMessageBox> boxes;
    MainFrame& f = StartConnected(boxes);
    Receive(f);
    EXPECT_EQ(InboxCount(), 3);
    EXPECT_EQ(server_.Remaining("hanako"), (std::set<int>{1, 2, 3, 4}));
    // The server adds no "Status:" line: the unique ids keep a second receive
    // from taking the same mail again.
    Receive(f);
    EXPECT_EQ(InboxCount(), 3);
    // Delete read mail on the host: the ones taken and the read one go; a
    // "No" to the question does nothing.
    ScriptedMessageBox& box = *boxes;
    const std::string ask =
        res::Sjis("ﾎｽﾄの既読ﾒｰﾙを削除し、新着ﾒｰﾙがあれば読み込みます。\nよろしいですか。");
    box.Expect(ask, IDNO).Expect(ask, IDYES);
    Receive(f, cmd::kDeleteReadOnHost);
    EXPECT_EQ(server_.Remaining("hanako").size(), 4u);
    Receive(f, cmd::kDeleteReadOnHost);
    EXPECT_TRUE(server_.Remaining("hanako").empty());
    EXPECT_EQ(InboxCount(), 3);
}

TEST_F(ReceiveTest, DisconnectIdleBusyAndTheOutboxQuestion) {
    Setup("saburo", {});
    dir_.Write("home/FORDER/送信ﾄﾚｲ", Mailbox(1));
    std::unique_ptr<ScriptedMessageBox> boxes;
    script_.Then([&boxes](QDialog& d) {
        boxes->Expect(res::Sjis("送信ﾄﾚｲに送信待ちﾒｰﾙがあります。\nいますぐ送信しますか。"), IDNO);
        d.findChild<QLineEdit*>("password")->setText(Pop3Server::kPassword);
        return PressOk(d);
    });
    MainFrame& f = Start();
    boxes = std::make_unique<ScriptedMessageBox>();
    PumpUntil([&] { return script_.Pending() == 0 && boxes->Pending() == 0; });
    Pump();
    // The notification window's first check runs right after connect.
    PumpUntil([&] { return app_->Settings().ConnectionState() != kBusy; });
    ScriptedMessageBox& box = *boxes;
    ASSERT_EQ(app_->Settings().ConnectionState(), kConnected);
    const std::string leave = res::Sjis("ﾎｽﾄとの接続を解除します。");
    const std::string busy = res::Sjis(
        "現在処理中です。\n接続を解除した場合ﾃﾞｰﾀが壊れる可能性があります。\nよろしいですか。");
    box.Expect(leave, IDCANCEL);
    f.ExecuteCommand(cmd::kDisconnect);
    EXPECT_EQ(app_->Settings().ConnectionState(), kConnected);

    // Busy: the second question; No keeps the connection.
    app_->Settings().SetConnectionState(kBusy);
    box.Expect(leave, IDOK).Expect(busy, IDNO);
    app_->Disconnect();
    EXPECT_EQ(app_->Settings().ConnectionState(), kBusy);
    box.Expect(res::String(183));
    app_->Receive(false);
    app_->Settings().SetConnectionState(kConnected);

    // Idle, with a home directory changed while connected.
    MakeHome();
    dir_.Write("home2/.keep", "");
    app_->Settings().SetSaved(ConnValue::HomeDir, dir_.File("home2"));
    box.Expect(leave, IDOK);
    f.ExecuteCommand(cmd::kDisconnect);
    Pump();
    EXPECT_EQ(app_->Settings().ConnectionState(), kOffline);
    EXPECT_EQ(app_->ConnectionHandle(), -1);
    EXPECT_EQ(app_->Settings().HomeDir(), dir_.File("home2"));
    EXPECT_EQ(f.Indicator()->text(), "No Connect");
    EXPECT_EQ(app_->CurrentFolder().FolderName(), Inbox());
}

}  // namespace
}  // namespace mavo::testing
