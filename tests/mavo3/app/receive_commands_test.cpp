// Connect, Receive, delete-read-and-receive and Disconnect in the real main
// window (offscreen) against a real dovecot.
#include <sys/stat.h>

#include <QLineEdit>
#include <cstdio>
#include <filesystem>

#include "app_fixture.h"
#include "japanese.h"
#include "mailnet/mailnet.h"
#include "mavo3/app/folder_pane.h"
#include "mavo3/res/command_ids.h"
#include "mavo3/res/private_messages.h"
#include "mavo3/res/strings.h"
#include "mavo3/store/header_reader.h"
#include "mavo3/store/mail_store.h"
#include "platform/encoding.h"
#include "platform/file.h"
#include "platform/testing/scripted_ui.h"
#include "pop3_fixture.h"
#include "scripted_server.h"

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
    void SetupAccount(const std::string& user, const std::vector<std::string>& mails,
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
    SetupAccount("taro", Mails(1));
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
    SetupAccount("taro", Mails(3));
    std::unique_ptr<ScriptedMessageBox> box;
    MainFrame& f = StartConnected(box);
    ASSERT_EQ(app_->Settings().ConnectionState(), kConnected);
    EXPECT_EQ(f.Indicator()->text(), "Connected");
    ASSERT_EQ(app_->CurrentFolder().FolderName(), Inbox());
    // The status bar counts the messages as they come, then says it is idle.
    std::vector<std::string> status;
    QMetaObject::Connection watch = QObject::connect(&f, &MainFrame::statusTextChanged, [&] {
        const std::string now = f.MessagePane()->text().toStdString();
        if (status.empty() || status.back() != now)
            status.push_back(now);
    });
    Receive(f);
    QObject::disconnect(watch);
    EXPECT_EQ(status,
              (std::vector<std::string>{"ﾒｰﾙ読込中...", "ﾒｰﾙ読込中... 0/3", "ﾒｰﾙ読込中... 1/3",
                                        "ﾒｰﾙ読込中... 2/3", "ﾒｰﾙ読込中... 3/3", "ﾚﾃﾞｨ"}));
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
    SetupAccount("hanako", mails, "MailDel=0\r\n", 0);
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
    SetupAccount("saburo", {});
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

// A POP3 account played by a script: every message keeps its number and
// unique id for the whole session, and deletions are made final by QUIT
// only, as a server does. `cutAt` makes the answer to one RETR of the
// session numbered `cutSession` stop halfway and the connection close.
class ScriptedAccount {
  public:
    explicit ScriptedAccount(int messages) {
        for (int k = 1; k <= messages; ++k)
            mails_.push_back({"id-" + std::to_string(k),
                              Crlf("From: s" + std::to_string(k) + "@example.com\nSubject: new " +
                                   std::to_string(k) + "\n\nbody " + std::to_string(k) + "\n.\n"),
                              false});
    }
    int cutSession = -1;
    int cutAt = 0;

    void operator()(mailnet::testing::ScriptedConnection& c) {
        const int session = sessions_++;
        std::vector<Mail*> box;
        for (Mail& m : mails_)
            if (!m.deleted)
                box.push_back(&m);
        std::set<Mail*> marked;
        c.Send("+OK ready\r\n");
        while (auto line = c.ReadLine()) {
            const std::string& cmd = *line;
            const int i = cmd.size() > 5 ? std::atoi(cmd.c_str() + 5) : 0;
            const bool inRange = i >= 1 && i <= static_cast<int>(box.size());
            if (cmd.starts_with("USER") || cmd.starts_with("PASS") || cmd == "RSET") {
                marked.clear();
                c.Send("+OK\r\n");
            } else if (cmd == "STAT") {
                c.Send("+OK " + std::to_string(box.size()) + " 100\r\n");
            } else if (cmd == "UIDL") {
                std::string r = "+OK\r\n";
                for (size_t k = 0; k < box.size(); ++k)
                    r += std::to_string(k + 1) + " " + box[k]->uid + "\r\n";
                c.Send(r + ".\r\n");
            } else if (cmd.starts_with("RETR ") && inRange) {
                const std::string& text = box[static_cast<size_t>(i) - 1]->text;
                if (session == cutSession && i == cutAt) {
                    c.Send("+OK\r\n" + text.substr(0, text.size() / 2));
                    return c.Close();
                }
                c.Send("+OK\r\n" + text);
            } else if (cmd.starts_with("DELE ") && inRange) {
                marked.insert(box[static_cast<size_t>(i) - 1]);
                c.Send("+OK\r\n");
            } else if (cmd == "QUIT") {
                for (Mail* m : marked)
                    m->deleted = true;
                c.Send("+OK bye\r\n");
                return c.Close();
            } else {
                c.Send("-ERR\r\n");
            }
        }
    }
    // The unique ids of the messages still on the server.
    std::vector<std::string> Remaining() const {
        std::vector<std::string> out;
        for (const Mail& m : mails_)
            if (!m.deleted)
                out.push_back(m.uid);
        return out;
    }

  private:
    struct Mail {
        std::string uid;
        std::string text;
        bool deleted;
    };
    std::vector<Mail> mails_;
    int sessions_ = 0;
};

class FailedReceiveTest : public ReceiveTest {
  protected:
    // Session 0 is the connect's login test, 1 the notification window's
    // first check, 2 the first receive, and so on.
    void StartWith(ScriptedAccount& account, int sessions) {
        server_ = std::make_unique<mailnet::testing::ScriptedServer>(std::ref(account), sessions);
        MakeHome();
        WriteProfile("[Host]\r\nServer=127.0.0.1\r\nUserName=taro\r\nPop3Port=" +
                     std::to_string(server_->Port()) +
                     "\r\nTimeout=10\r\n[User]\r\nHomeDir=" + Home() + "\r\nMailDel=1\r\n");
        frame_ = &StartConnected(boxes_);
        ASSERT_EQ(app_->Settings().ConnectionState(), kConnected);
    }
    // The subjects in the inbox, in order.
    std::vector<std::string> InboxSubjects() {
        std::vector<std::string> out;
        store::MailStore s(Utf8ToSjis(Home()));
        if (s.Open(Inbox(), store::MailStore::Access::ReadOnly))
            for (int i = 0; i < s.Count(); ++i)
                out.push_back(store::SubjectText(s, i));
        return out;
    }
    static std::vector<std::string> News(int n) {
        std::vector<std::string> out;
        for (int k = 1; k <= n; ++k)
            out.push_back("new " + std::to_string(k));
        return out;
    }

    std::unique_ptr<mailnet::testing::ScriptedServer> server_;
    std::unique_ptr<ScriptedMessageBox> boxes_;
    MainFrame* frame_ = nullptr;
};

const char* const kFetchFailed = "ﾒｰﾙの読み出しに失敗しました。";

// A fetch cut off inside a message after the server handed out two: those
// two reach the inbox, the server keeps everything (no QUIT), and the next
// receive takes the rest once, deleting only what the inbox holds.
TEST_F(FailedReceiveTest, CutFetchThenReceiveAgainLosesAndDoublesNothing) {
    ScriptedAccount account(5);
    account.cutSession = 2;
    account.cutAt = 3;
    StartWith(account, 4);
    boxes_->Expect(res::Sjis(kFetchFailed));
    Receive(*frame_);
    EXPECT_EQ(boxes_->Pending(), 0u);
    EXPECT_EQ(InboxSubjects(), News(2));
    EXPECT_EQ(account.Remaining().size(), 5u);
    EXPECT_FALSE(FileExists(Utf8ToSjis(Home() + "/hostmail.$$$")));
    Receive(*frame_);
    server_->Join();
    EXPECT_EQ(InboxSubjects(), News(5));
    EXPECT_TRUE(account.Remaining().empty());
}

// When the inbox cannot take the spool of a failed fetch, the spool is kept
// and no later receive may overwrite it: the receive is refused with the
// reason until the inbox takes the mail, which then comes in first.
TEST_F(FailedReceiveTest, SpoolTheInboxRefusedIsNeverOverwritten) {
    ScriptedAccount account(5);
    account.cutSession = 2;
    account.cutAt = 4;
    // The connect, the first check, the cut receive, and the receive once
    // the inbox is back.
    StartWith(account, 4);
    // Another folder on display, and a FIFO under the inbox's name: the
    // store refuses to open it.
    const std::string mailbox = dir_.File("home/FORDER/受信ﾄﾚｲ");
    frame_->FolderPane()->Select(1);
    frame_->HandleMessage({frame_->Handle(), MSG_OPEN_FOLDER, 1, -1});
    Pump();
    ASSERT_EQ(std::rename(mailbox.c_str(), (mailbox + ".kept").c_str()), 0);
    ASSERT_EQ(mkfifo(mailbox.c_str(), 0600), 0);
    boxes_->AllowAny();
    Receive(*frame_);
    const std::string spool = Utf8ToSjis(Home() + "/hostmail.$$$");
    std::string held;
    ASSERT_TRUE(ReadFile(spool, held));
    EXPECT_NE(held.find("Subject: new 3"), std::string::npos);
    // Refused: no connection is made, the spool stays as it was.
    const size_t shown = boxes_->History().size();
    Receive(*frame_);
    EXPECT_GT(boxes_->History().size(), shown);
    std::string after;
    ASSERT_TRUE(ReadFile(spool, after));
    EXPECT_EQ(after, held);

    ASSERT_EQ(std::remove(mailbox.c_str()), 0);
    ASSERT_EQ(std::rename((mailbox + ".kept").c_str(), mailbox.c_str()), 0);
    Receive(*frame_);
    server_->Join();
    EXPECT_EQ(InboxSubjects(), News(5));
    EXPECT_TRUE(account.Remaining().empty());
}

}  // namespace
}  // namespace mavo::testing
