// An IMAP account in the real main window (offscreen) against dovecot, with
// Python's imaplib as the user's other device: connect, receive, read,
// delete; new mail announced over IDLE.
#include <QLineEdit>
#include <QListWidget>
#include <algorithm>
#include <chrono>

#include "app_fixture.h"
#include "imap_device.h"
#include "japanese.h"
#include "mavo3/app/command_rules.h"
#include "mavo3/app/folder_pane.h"
#include "mavo3/app/notice_window.h"
#include "mavo3/app/reader_panes.h"
#include "mavo3/app/server_folders_dialog.h"
#include "mavo3/notify/post_window.h"
#include "mavo3/reader/cm_list_view.h"
#include "mavo3/res/command_ids.h"
#include "mavo3/res/private_messages.h"
#include "mavo3/res/strings.h"
#include "mavo3/store/index_entry.h"
#include "mavo3/store/mail_store.h"
#include "platform/encoding.h"
#include "platform/testing/scripted_ui.h"
#include "pop3_fixture.h"

namespace mavo::testing {
namespace {

using mailnet::testing::Crlf;
using mailnet::testing::ImapDevice;
using mailnet::testing::Pop3Server;
using notify::PostIcon;
using notify::PostWindow;

// Account seeds the server's mailbox under this name and writes it into the profile, and Phone
// logs in with it, so the program and the other device work on one mailbox.
constexpr const char* kUser = "ichiro";

// FolderName() and MailStore take folder names in Shift_JIS, so the name is converted here and the
// result can be compared or passed on directly.
std::string Inbox() {
    return res::Sjis("受信ﾄﾚｲ");
}

// The number k goes into sender, subject and body, so a mail is found again by its subject in the
// local folder as well as on the server. Line ends go through Crlf because Subjects and
// ServerFlags look for a carriage return after the subject.
std::string Mail(int k) {
    return Crlf("From: s" + std::to_string(k) + "@example.jp\nSubject: imap " + std::to_string(k) +
                "\n\nbody " + std::to_string(k) + "\n");
}

// Goes through the application's top-level widgets, since the tests are given no pointer to the
// window. A window that exists but is not Running() is passed over, so null after a disconnect
// does not mean that the object is already destroyed.
PostWindow* FindPostWindow() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* p = qobject_cast<PostWindow*>(w); p && p->Running())
            return p;
    return nullptr;
}

class ImapAccountTest : public AppFixture {
  protected:
    void Account(int messages) {
        std::vector<std::string> mails;
        for (int k = 1; k <= messages; ++k)
            mails.push_back(Mail(k));
        server_.Seed(kUser, mails);
        server_.AlsoImap();
        ASSERT_TRUE(server_.Start()) << server_.Log();
        MakeHome();
        // The profile holds no password, which is why StartConnected has to type one into a
        // dialog. It is written after the server's start because it takes the port from the
        // running server.
        WriteProfile("[Host]\r\nServer=127.0.0.1\r\nUserName=" + std::string(kUser) +
                     "\r\nProtocol=1\r\nImapPort=" + std::to_string(server_.ImapPort()) +
                     "\r\nImapAuth=2\r\nTimeout=10\r\n[User]\r\nHomeDir=" + Home() +
                     "\r\nMailChkTime=60\r\n");
    }
    // Builds another device object on each call, with the same user and password as the program's
    // account, so both see one mailbox.
    ImapDevice Phone() const {
        return ImapDevice(server_.ImapPort(), kUser, Pop3Server::kPassword);
    }
    // Queues the answer to the password dialog before Start(), because the dialog comes up while
    // events are pumped and must find its script waiting. Returns when the settings report
    // kConnected or when 10 seconds have passed, so a test that depends on the connection asserts
    // the state itself.
    MainFrame& StartConnected() {
        script_.Then([](QDialog& d) {
            d.findChild<QLineEdit*>("password")->setText(Pop3Server::kPassword);
            return PressOk(d);
        });
        MainFrame& f = Start();
        PostWindow::Options o;
        // 3600000 ms is one hour, so no tick falls due within waits of at most 10 seconds, and
        // what the window shows must come by another way than the tick.
        o.tickMs = 3600000;
        o.tray = PostWindow::TrayUse::Never;
        InstallNoticeWindow(*app_, f, o);
        boxes_ = std::make_unique<ScriptedMessageBox>();
        // The password has to be answered before the wait for the connection can succeed.
        PumpUntil([&] { return script_.Pending() == 0; });
        Pump();
        PumpUntil([&] { return app_->Settings().ConnectionState() == kConnected; }, 10000);
        return f;
    }
    // Runs a receive to its end. kConnected is also the state before the command, so a Pump comes
    // first to let the receive begin; the wait then ends when the state is back, and the last Pump
    // handles what the end of the receive left in the event queue.
    void Receive(MainFrame& f) {
        f.ExecuteCommand(cmd::kReceive);
        Pump();
        PumpUntil([&] { return app_->Settings().ConnectionState() == kConnected; }, 10000);
        Pump();
    }
    // Opens the folder through a read-only MailStore of its own, so the answer comes from the disk
    // and not from the main window. A folder that cannot be opened gives an empty list, which lets
    // a test poll for one that does not exist yet.
    std::vector<std::string> Subjects(const std::string& folder) {
        store::MailStore s(Utf8ToSjis(Home()));
        std::vector<std::string> out;
        if (s.Open(folder, store::MailStore::Access::ReadOnly))
            for (int32_t i = 0; i < s.Count(); ++i) {
                std::string t;
                s.MessageText(i, t);
                // "Subject: " is 9 characters long. With "Subject: imap 1\r" at offset a, the
                // carriage return is at a + 15 and the 6 characters "imap 1" are taken.
                size_t a = t.find("Subject: ");
                out.push_back(t.substr(a + 9, t.find('\r', a) - a - 9));
            }
        return out;
    }
    // Gives "" when the folder has no such mail, "-" when the mail is there without flags, and
    // otherwise its flags, so absent and unflagged stay apart. The line end after the subject
    // keeps "imap 1" from matching "imap 10".
    std::string ServerFlags(const std::string& subject, const std::string& folder = "INBOX") {
        ImapDevice phone = Phone();
        for (const auto& [uid, flags] : phone.Uids(folder))
            if (phone.Fetch(uid, folder).find("Subject: " + subject + "\r\n") != std::string::npos)
                return flags.empty() ? "-" : flags;
        return "";
    }

    // app_ belongs to the base class and would outlive the members below. Resetting it here ends
    // the program while its server and scripts still exist.
    ~ImapAccountTest() override { app_.reset(); }

    Pop3Server server_;
    DialogScript script_;
    // Null until StartConnected has started the program, so a test can queue answers only after
    // that call.
    std::unique_ptr<ScriptedMessageBox> boxes_;
};

TEST_F(ImapAccountTest, ConnectReceiveReadAndDelete) {
    Account(3);
    MainFrame& f = StartConnected();
    ASSERT_EQ(app_->Settings().ConnectionState(), kConnected);
    EXPECT_EQ(f.Indicator()->text(), "Connected");
    // An IMAP account keeps read mail on the server: no delete-read command.
    EXPECT_FALSE(CommandEnabled(cmd::kDeleteReadOnHost, f.Context()));

    Receive(f);
    ASSERT_EQ(app_->CurrentFolder().FolderName(), Inbox());
    EXPECT_EQ(Subjects(Inbox()), (std::vector<std::string>{"imap 1", "imap 2", "imap 3"}));
    EXPECT_EQ(app_->CurrentFolder().Count(), 3);
    EXPECT_EQ(f.MessagePane()->text(), QString::fromUtf8("ﾚﾃﾞｨ"));
    EXPECT_EQ(ServerFlags("imap 1"), "-") << "receiving reads nothing";

    // Read here: seen there after the next receive.
    f.Panes().ShowMail(0);
    Pump();
    // ShowMail takes a position in the list and RawFlags a message number, hence the step through
    // MessageAt.
    EXPECT_TRUE(app_->CurrentFolder().RawFlags(app_->CurrentFolder().MessageAt(0)) &
                store::ReadFlag);
    Receive(f);
    EXPECT_NE(ServerFlags("imap 1").find("\\Seen"), std::string::npos);

    // Read on the other device: read here after the next receive.
    Phone().Store(3, true, "\\Seen");
    Receive(f);
    // The store counts from 0, so number 2 is the mail "imap 3" that the other device marked as 3.
    EXPECT_TRUE(app_->CurrentFolder().RawFlags(2) & store::ReadFlag);

    // Deleted here: in the server's Trash, gone from its INBOX.
    f.Panes().List().SelectOnly(1);
    f.Panes().List().SelectAndSetCaret(1);
    Pump();
    f.ExecuteCommand(cmd::kDeleteMail);
    Pump();
    EXPECT_EQ(Subjects(Inbox()), (std::vector<std::string>{"imap 1", "imap 3"}));
    Receive(f);
    EXPECT_EQ(ServerFlags("imap 2"), "");
    EXPECT_NE(ServerFlags("imap 2", "Trash"), "");

    // Deleted on the other device: gone here.
    for (const auto& [uid, flags] : Phone().Uids())
        if (Phone().Fetch(uid).find("Subject: imap 3\r\n") != std::string::npos)
            Phone().Delete(uid);
    Receive(f);
    EXPECT_EQ(Subjects(Inbox()), (std::vector<std::string>{"imap 1"}));
    EXPECT_EQ(app_->CurrentFolder().Count(), 1);
}

TEST_F(ImapAccountTest, MailFromTheOtherDeviceReachesTheNotificationWindowOverIdle) {
    Account(1);
    MainFrame& f = StartConnected();
    Receive(f);
    PostWindow* w = nullptr;
    ASSERT_TRUE(PumpUntil([&] { return (w = FindPostWindow()) != nullptr; }, 5000));
    ASSERT_TRUE(PumpUntil([&] { return !w->Checking(); }, 5000));
    // The seeded mail was received just before and no longer counts as waiting on the server.
    EXPECT_EQ(w->Known(), 0);
    // The watch is in IDLE a moment after connecting.
    PumpUntil([] { return false; }, 700);
    const auto start = std::chrono::steady_clock::now();
    Phone().Append("INBOX", Mail(2));
    ASSERT_TRUE(PumpUntil([&] { return w->Known() == 1 && !w->Checking(); }, 5000));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    EXPECT_EQ(w->Icon(), PostIcon::NewMail);

    // Receiving takes it in and the window has nothing to announce.
    Receive(f);
    EXPECT_EQ(Subjects(Inbox()), (std::vector<std::string>{"imap 1", "imap 2"}));
    ASSERT_TRUE(PumpUntil([&] { return w->Icon() == PostIcon::NoMail; }, 5000));

    boxes_->Expect(res::Sjis("ﾎｽﾄとの接続を解除します。"), IDOK);
    f.ExecuteCommand(cmd::kDisconnect);
    Pump();
    EXPECT_EQ(FindPostWindow(), nullptr);
    EXPECT_EQ(app_->Settings().ConnectionState(), kOffline);
}

TEST_F(ImapAccountTest, ServerFoldersChosenAreKeptInStepUnderTheServersName) {
    Account(1);
    ImapDevice phone = Phone();
    phone.Create("Work");
    phone.Append("Work", Mail(10));
    phone.Append("Work", Mail(11));
    MainFrame& f = StartConnected();
    Receive(f);
    EXPECT_TRUE(CommandEnabled(cmd::kServerFolders, f.Context()));
    // Filled by the script below when the dialog runs, and checked only after the command has
    // finished.
    std::vector<std::string> shown;
    script_.Then([&](QDialog& d) {
        auto* list = d.findChild<QListWidget*>("serverFolders");
        for (int i = 0; i < list->count(); ++i) {
            shown.push_back(list->item(i)->text().toStdString());
            if (list->item(i)->text() == "Work")
                list->item(i)->setCheckState(Qt::Checked);
        }
        return PressOk(d);
    });
    f.ExecuteCommand(cmd::kServerFolders);
    Pump();
    // The receive that follows fills the new folder.
    PumpUntil([&] { return Subjects(res::Sjis("127.0.0.1／Work")).size() == 2; }, 10000);
    // Both mails can be on disk before the receive has ended, so its end is awaited as well.
    PumpUntil([&] { return app_->Settings().ConnectionState() == kConnected; }, 10000);
    EXPECT_EQ(shown.front(), "INBOX (受信ﾄﾚｲ)");
    EXPECT_NE(std::find(shown.begin(), shown.end(), "Trash (ごみ箱)"), shown.end());
    EXPECT_EQ(app_->Settings().Imap().folders, std::vector<std::string>{"Work"});
    EXPECT_EQ(Subjects(res::Sjis("127.0.0.1／Work")),
              (std::vector<std::string>{"imap 10", "imap 11"}));
    EXPECT_GE(f.FolderPane()->Find(res::Sjis("127.0.0.1／Work")), 4);

    // Moved here from the inbox to the work folder ("送る"): moved there.
    f.FolderPane()->Select(0);
    f.HandleMessage({f.Handle(), MSG_OPEN_FOLDER, 0, 0});
    Pump();
    f.Panes().List().SelectOnly(0);
    f.Panes().List().SelectAndSetCaret(0);
    Pump();
    const int work = f.FolderPane()->Find(res::Sjis("127.0.0.1／Work"));
    ASSERT_GE(work, 4);
    // User folders start at pane position 4, so position 4 gives the first send command and
    // position 5 the next one.
    f.ExecuteCommand(cmd::kSendToUserFirst + static_cast<unsigned>(work - 4));
    Pump();
    Receive(f);
    EXPECT_EQ(Subjects(res::Sjis("127.0.0.1／Work")).size(), 3u);
    EXPECT_EQ(ServerFlags("imap 1"), "");
    EXPECT_NE(ServerFlags("imap 1", "Work"), "");
}

}  // namespace
}  // namespace mavo::testing
