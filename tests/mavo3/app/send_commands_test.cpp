// The sending commands of the main window against aiosmtpd: the outbox sent
// with one message refused, a file sent at once or queued while offline.
// What arrived is judged by Python's email package.
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <algorithm>

#include "app_fixture.h"
#include "mailnet/mailnet.h"
#include "mavo3/app/folder_pane.h"
#include "mavo3/compose/outbox_file.h"
#include "mavo3/compose/outbox_readers.h"
#include "mavo3/compose/send_texts.h"
#include "mavo3/res/command_ids.h"
#include "mavo3/res/strings.h"
#include "mavo3/store/folder_tree.h"
#include "mavo3/store/header_reader.h"
#include "mavo3/store/mail_store.h"
#include "platform/encoding.h"
#include "platform/file.h"
#include "platform/qt/common_dialogs.h"
#include "platform/qt/text.h"
#include "platform/testing/scripted_ui.h"
#include "python_servers.h"

namespace mavo::testing {
namespace {

using mailnet::testing::MailFacts;
using mailnet::testing::SmtpSink;

const std::string& Outbox() {
    return store::SystemFolderName(store::kOutbox);
}
const std::string& Storage() {
    return store::SystemFolderName(store::kStorage);
}

// The file dialog answers with a path given by the test.
class PickFile : public qt::QtCommonDialogs {
  public:
    // Each request is recorded before the answer is chosen, so a test can count the times the
    // dialog was asked for and check its title and start folder. An empty answer plays the user
    // cancelling.
    std::optional<std::string> OpenFile(const FileRequest& r) override {
        requests.push_back(r);
        if (answer.empty())
            return std::nullopt;
        return answer;
    }
    std::string answer;
    std::vector<FileRequest> requests;
};

// Puts pick_ in place of the common dialogs for the life of the test. statuses_ and
// enabledAtStatus_ grow together, so the same index in both describes one status change.
class SendCommandsTest : public AppFixture {
  protected:
    // SetCommonDialogs hands back the dialogs it replaces. They are kept so that the destructor
    // can put them back while pick_ still exists.
    SendCommandsTest() { previous_ = qt::SetCommonDialogs(&pick_); }
    ~SendCommandsTest() override {
        qt::SetCommonDialogs(previous_);
        // Stays negative when the test opened no slot, and then there is none to end.
        if (slot_ >= 0)
            ENDSOCKCTRL(slot_);
    }

    // The order matters: the sink has to run before its port is known, and the port, the home and
    // the profile have to be in place before the program starts.
    MainFrame& StartConnected(bool connected) {
        EXPECT_TRUE(sink_.Start()) << sink_.Log();
        SETSERVICEPORT("smtp", sink_.Port());
        MakeHome();
        WriteProfile(
            "[Host]\r\nServer=127.0.0.1\r\nUserName=taro\r\nMailAdr=taro@example.jp\r\n"
            "[User]\r\nHomeDir=" +
            Home() + "\r\nRealUserName=" + res::Sjis("山田太郎") + "\r\nOutBoxSave=1\r\n");
        script_.Then([](QDialog&) { return int(QDialog::Rejected); });  // the Connect dialog
        MainFrame& f = Start();
        Pump();
        app_->Settings().Set(StrSetting::RealUserName, res::Sjis("山田太郎"));
        if (connected) {
            // What Connect leaves: the main slot and state 1.
            slot_ = INITSOCKCTRL("taro", "", "127.0.0.1");
            EXPECT_GE(slot_, 0);
            app_->SetConnectionHandle(slot_);
            app_->Settings().SetConnectionState(kConnected);
        }
        // Connected after start-up, so only later changes are recorded. The enabled state has to
        // be taken at this moment, because the window is enabled again once a command has
        // returned.
        QObject::connect(&f, &MainFrame::statusTextChanged, [this, &f] {
            statuses_.push_back(qt::FromQ(f.MessagePane()->text()));
            enabledAtStatus_.push_back(f.isEnabled());
        });
        return f;
    }
    // Puts one message in the outbox on disk, as if composed earlier. The body goes through a file
    // because WriteOutbox reads it from one. A failed ASSERT here leaves only this helper, not the
    // calling test.
    void Queue(const std::string& subject, const std::string& to, int16_t code,
               const std::string& body) {
        compose::OutboxFields fields;
        fields.subject = subject;
        fields.to = to;
        fields.kanjiCode = code;
        std::string path = dir_.Write("queued.txt", body);
        File src;
        ASSERT_TRUE(src.Open(path, File::kReadText));
        ASSERT_TRUE(compose::WriteOutbox(Home(), fields,
                                         {res::Sjis("山田太郎"), "taro@example.jp", true}, src));
    }
    void ClearStatuses() {
        statuses_.clear();
        enabledAtStatus_.clear();
    }
    // Opens a store of its own on the home, so the count does not depend on the folder the window
    // shows. A folder that cannot be opened gives -1 and so cannot pass for an empty one.
    int Count(const std::string& folder) {
        store::MailStore s(Home());
        return s.Open(folder) ? s.Count() : -1;
    }
    // The pane's row numbers follow the system folder numbers, so kOutbox serves as the row. The
    // check makes sure that the switch has taken place before a test relies on it.
    void ShowOutbox(MainFrame& f) {
        f.FolderPane()->List()->setCurrentRow(store::kOutbox);
        Pump();
        ASSERT_EQ(app_->CurrentFolder().FolderName(), Outbox());
    }

    SmtpSink sink_;
    DialogScript script_;
    PickFile pick_;
    qt::CommonDialogs* previous_;
    int16_t slot_ = -1;
    std::vector<std::string> statuses_;
    std::vector<bool> enabledAtStatus_;
};

// One refused recipient must not stop the run: the messages on either side of it go out, and only
// the refused one stays in the outbox.
TEST_F(SendCommandsTest, SendAllOfThreeWithTheSecondRefused) {
    MainFrame& f = StartConnected(true);
    // The first in ISO-2022-JP with half-width katakana, which travel wide.
    Queue(res::Sjis("ｶﾞｲﾄﾞ 1"), "one@example.jp", compose::kCodeJis, res::Sjis("ﾃｽﾄ ﾊﾟﾝ\n"));
    Queue("second", "refuse@example.jp", compose::kCodeJis, "two\n");
    Queue("third", "three@example.jp", compose::kCodeSjis, res::Sjis("三番目\n"));
    ShowOutbox(f);
    // A marker that no other step writes, so the restored status can be told from the send's own
    // texts.
    f.SetStatusText("before");
    // Drops the marker and whatever showing the outbox wrote, so that front() is the first status
    // of the send itself.
    ClearStatuses();
    ScriptedMessageBox boxes;
    // The box names the recipient that failed. It is the only one expected, so the two good
    // messages have to go without a box.
    boxes.Expect(res::Sjis("ﾒｰﾙの送信に失敗しました。(refuse@example.jp)"));

    f.ExecuteCommand(cmd::kSendOutbox);
    Pump();

    // Disabled while it ran, the count in the status bar, then as before.
    ASSERT_GE(statuses_.size(), 5u);
    // At least five changes are needed: the opening text, three counts and the restored text.
    EXPECT_EQ(statuses_.front(), res::Sjis("ﾒｰﾙ送信中..."));
    EXPECT_FALSE(enabledAtStatus_.front());
    for (const char* step : {"ﾒｰﾙ送信中... 1/3", "ﾒｰﾙ送信中... 2/3", "ﾒｰﾙ送信中... 3/3"})
        EXPECT_NE(std::find(statuses_.begin(), statuses_.end(), res::Sjis(step)), statuses_.end())
            << step;
    // The status before the send comes back (the outbox shown again then
    // shows its own).
    auto last = std::find(statuses_.begin(), statuses_.end(), res::Sjis("ﾒｰﾙ送信中... 3/3"));
    // Both checks come before the iterator is read: the last count must be there, and something
    // must follow it.
    ASSERT_NE(last, statuses_.end());
    ASSERT_NE(last + 1, statuses_.end());
    EXPECT_EQ(*(last + 1), "before");
    // The range ends just after the last count. With that count at index 3, entries 0 to 3 must be
    // disabled, and the restored status at index 4 is left out.
    EXPECT_TRUE(std::all_of(enabledAtStatus_.begin(),
                            enabledAtStatus_.begin() + (last - statuses_.begin()) + 1,
                            [](bool e) { return !e; }));
    EXPECT_TRUE(f.isEnabled());
    EXPECT_EQ(app_->Settings().ConnectionState(), kConnected);
    EXPECT_EQ(boxes.History().size(), 1u);

    // The first and third went, in one connection; the second waits.
    ASSERT_EQ(sink_.Count(), 2);
    EXPECT_EQ(sink_.EnvelopeOf(1).rcpts, std::vector<std::string>{"one@example.jp"});
    EXPECT_EQ(sink_.EnvelopeOf(2).rcpts, std::vector<std::string>{"three@example.jp"});
    // The same session for both shows that the refusal in between did not cost the connection.
    EXPECT_EQ(sink_.EnvelopeOf(1).session, sink_.EnvelopeOf(2).session);
    EXPECT_EQ(sink_.EnvelopeOf(1).from, "taro@example.jp");
    MailFacts first(sink_.DataPath(1), "iso2022_jp");
    ASSERT_EQ(first.Error(), "");
    // The subject was queued in half-width katakana, where the voicing mark is a character of its
    // own. It arrives with mark and letter joined: ｶﾞ, two characters, becomes the single ガ.
    EXPECT_EQ(first.HeaderText("Subject"), "ガイド 1");
    // The body was queued with one line feed. It arrives as CRLF and is followed by an empty line.
    EXPECT_EQ(first.Get("part.0.text"), "テスト パン\r\n\r\n");
    EXPECT_EQ(first.HeaderText("From"), "山田太郎 <taro@example.jp>");
    std::vector<std::string> names = first.HeaderNames();
    ASSERT_GE(names.size(), 3u);
    EXPECT_EQ(names[1], "Date");
    EXPECT_EQ(names[2], "Message-ID");
    EXPECT_TRUE(first.Has("date.epoch"));
    EXPECT_TRUE(first.Get("msgid.id").ends_with("@example.jp>"));
    MailFacts third(sink_.DataPath(2), "shift_jis");
    EXPECT_EQ(third.Get("part.0.text"), "三番目\r\n\r\n");

    EXPECT_EQ(Count(Outbox()), 1);
    EXPECT_EQ(Count(Storage()), 3);  // a copy after every attempt
    // The outbox is shown again, at its position, with what is left.
    Pump();
    EXPECT_EQ(app_->CurrentFolder().FolderName(), Outbox());
    EXPECT_EQ(f.FolderPane()->Selected(), store::kOutbox);
    EXPECT_EQ(app_->CurrentFolder().Count(), 1);
    EXPECT_EQ(store::SubjectText(app_->CurrentFolder(), 0), "second");
}

// A lost reply differs from a refusal: the message may have arrived. It stays in the outbox, is
// reported in a second box at the end, and is not sent again without a question.
TEST_F(SendCommandsTest, SendAllWithADeliveryUnknownReportsItAndHoldsItUntilAsked) {
    // The server stores the second message and drops the connection before
    // its reply; the third goes over a new connection.
    MainFrame& f = StartConnected(true);
    Queue("first", "one@example.jp", compose::kCodeJis, "one\n");
    Queue("second", "vanish@example.jp", compose::kCodeJis, "two\n");
    Queue("third", "three@example.jp", compose::kCodeJis, "three\n");
    {
        // The inner block ends this script of boxes before the one for the second send is set up.
        ScriptedMessageBox boxes;
        boxes.Expect(res::Sjis("ﾒｰﾙの送信に失敗しました。(vanish@example.jp)"))
            .Expect(compose::UnknownDeliveryText(1));
        f.ExecuteCommand(cmd::kSendOutbox);
        Pump();
        EXPECT_EQ(boxes.Pending(), 0u);
        EXPECT_EQ(boxes.History().size(), 2u);
    }
    // Three, because the sink keeps the second message although the program never saw its reply.
    ASSERT_EQ(sink_.Count(), 3);
    EXPECT_NE(sink_.EnvelopeOf(2).session, sink_.EnvelopeOf(3).session);
    EXPECT_EQ(Count(Outbox()), 1);
    EXPECT_EQ(Count(Storage()), 3);

    // The next SendAll asks; declined, nothing goes and the message stays.
    ScriptedMessageBox boxes;
    // The question quotes recipient and subject, so the user can tell which message is meant. The
    // answer is No.
    boxes.Expect(res::Sjis("送信済みか確認できないﾒｰﾙです。再送信しますか。\n宛先: "
                           "vanish@example.jp\n題名: second"),
                 IDNO);
    f.ExecuteCommand(cmd::kSendOutbox);
    Pump();
    EXPECT_EQ(boxes.Pending(), 0u);
    EXPECT_EQ(boxes.History().size(), 1u);
    EXPECT_EQ(sink_.Count(), 3);
    EXPECT_EQ(Count(Outbox()), 1);
}

// Three cases in which nothing is sent: an empty outbox and a busy program each give a box, while
// being offline gives none. The states are set directly, with no transfer behind them.
TEST_F(SendCommandsTest, SendAllStateRules) {
    MainFrame& f = StartConnected(true);
    ScriptedMessageBox boxes;
    boxes.Expect(res::Sjis("未送信のﾒｰﾙは存在しません。"))
        .Expect(res::Sjis("現在処理中です。\nしばらく待ってから再度実行して下さい。"));
    f.ExecuteCommand(cmd::kSendOutbox);  // nothing waits
    // Queued only after the first command, which needs an empty outbox. From here on, a message is
    // waiting, so only the state can hold the send back.
    Queue("x", "x@example.jp", compose::kCodeJis, "x\n");
    app_->Settings().SetConnectionState(kBusy);
    f.ExecuteCommand(cmd::kSendOutbox);
    app_->Settings().SetConnectionState(kOffline);
    f.ExecuteCommand(cmd::kSendOutbox);  // silently nothing
    Pump();
    // Two boxes for three commands prove that the offline one stayed silent.
    EXPECT_EQ(boxes.History().size(), 2u);
    EXPECT_EQ(sink_.Count(), 0);
    EXPECT_EQ(Count(Outbox()), 1);
}

// Fills the send-file dialog and presses its send button; checks what the
// dialog shows first.
DialogScript::Step FillSendFile(const char* buttonText, int16_t stateOnSend,
                                SettingsStore& settings) {
    // The step runs later, inside ExecuteCommand. buttonText is copied as a bare pointer and
    // settings is held by reference, so both must outlive the call; the callers pass a literal and
    // the program's own settings.
    return [=, &settings](QDialog& d) {
        EXPECT_EQ(d.objectName(), "SendFileDialog");
        EXPECT_EQ(d.windowTitle(), QString::fromUtf8("ﾊﾞｲﾅﾘﾒｰﾙ送信"));
        auto* send = d.findChild<QPushButton*>("send");
        EXPECT_EQ(send->text(), QString::fromUtf8(buttonText));
        // Every control has an accessible name.
        for (QWidget* w : d.findChildren<QWidget*>())
            if (qobject_cast<QLineEdit*>(w) || qobject_cast<QPushButton*>(w)) {
                EXPECT_FALSE(w->accessibleName().isEmpty()) << w->objectName().toStdString();
            }
        EXPECT_EQ(d.findChild<QLineEdit*>("to")->accessibleName(), QString::fromUtf8("宛先"));
        auto* subject = d.findChild<QLineEdit*>("subject");
        EXPECT_TRUE(subject->isReadOnly());
        // Only the file name is shown, without the folder of the chosen path.
        EXPECT_EQ(subject->text(), "report.bin");
        // No recipient: refused, the dialog stays.
        d.findChild<QLineEdit*>("to")->setText("  ");
        // Two blanks count as no recipient. -1 means that the dialog is still open, and the caller
        // must have scripted the box that the refusal raises.
        EXPECT_EQ(PressOk(d), -1);
        d.findChild<QLineEdit*>("to")->setText("file@example.jp");
        d.findChild<QLineEdit*>("bcc")->setText("hidden@example.jp");
        d.findChild<QLineEdit*>("replyTo")->setText("back@example.jp");
        int r = PressOk(d);
        // Has to be read inside the step, because the state is back at connected or offline once
        // the command has returned.
        EXPECT_EQ(settings.ConnectionState(), stateOnSend);
        return r;
    };
}

// Test data that a text conversion would damage. As 37 is odd, every run of 256 bytes holds each
// byte value once, NUL, CR and LF included; it starts 11, 48, 85.
std::string Bytes(size_t n) {
    std::string s;
    for (size_t i = 0; i < n; ++i)
        s.push_back(static_cast<char>((i * 37 + 11) & 0xFF));
    return s;
}

// The chosen file goes through the dialog straight to the server and has to arrive byte for byte,
// with nothing left in the scratch file.
TEST_F(SendCommandsTest, SendFileOnline) {
    MainFrame& f = StartConnected(true);
    const std::string data = Bytes(4000);
    pick_.answer = dir_.Write("report.bin", data);
    ScriptedMessageBox boxes;
    // Raised by the blank recipient that FillSendFile tries first.
    boxes.Expect(res::Sjis("宛先が指定されていません。"));
    script_.Then(FillSendFile("送信(&G)", kBusy, app_->Settings()));
    ClearStatuses();

    f.ExecuteCommand(cmd::kSendFile);
    Pump();
    ASSERT_EQ(pick_.requests.size(), 1u);
    EXPECT_EQ(pick_.requests[0].title, res::Sjis("ﾌｧｲﾙを送る"));
    EXPECT_EQ(pick_.requests[0].initialDir, Home());
    EXPECT_TRUE(pick_.requests[0].mustExist);
    ASSERT_EQ(sink_.Count(), 1);
    // The Bcc recipient belongs in the envelope but, as checked below, in no header.
    EXPECT_EQ(sink_.EnvelopeOf(1).rcpts,
              (std::vector<std::string>{"file@example.jp", "hidden@example.jp"}));
    MailFacts m(sink_.DataPath(1), "shift_jis");
    ASSERT_EQ(m.Error(), "");
    EXPECT_EQ(m.Get("part.0.type"), "application/octet-stream");
    EXPECT_EQ(m.Get("part.0.filename"), "report.bin");
    EXPECT_EQ(m.Get("part.0.bytes"), data);
    EXPECT_EQ(m.HeaderRaw("Reply-To"), "back@example.jp");
    EXPECT_EQ(m.HeaderRaw("Bcc"), "");
    EXPECT_FALSE(statuses_.empty());
    EXPECT_EQ(statuses_.front(), res::Sjis("ﾒｰﾙ送信中..."));
    EXPECT_FALSE(enabledAtStatus_.front());
    EXPECT_TRUE(f.isEnabled());
    EXPECT_EQ(app_->Settings().ConnectionState(), kConnected);
    EXPECT_EQ(FileSize(app_->ScratchPath()), 0);  // emptied
    EXPECT_EQ(Count(Storage()), 0);               // no copy of a sent file
}

// The same dialog without a connection: its button names the outbox, the state passes through
// kQueueing, and the message waits with all it needs for a later send.
TEST_F(SendCommandsTest, SendFileOfflineIsQueuedAsBinary) {
    MainFrame& f = StartConnected(false);
    ShowOutbox(f);
    const std::string data = Bytes(1500);
    pick_.answer = dir_.Write("report.bin", data);
    ScriptedMessageBox boxes;
    boxes.Expect(res::Sjis("宛先が指定されていません。"));
    script_.Then(FillSendFile("送信ﾄﾚｲへ(&G)", kQueueing, app_->Settings()));

    f.ExecuteCommand(cmd::kSendFile);
    Pump();
    EXPECT_EQ(app_->Settings().ConnectionState(), kOffline);
    EXPECT_EQ(sink_.Count(), 0);
    EXPECT_EQ(FileSize(app_->ScratchPath()), 0);
    // Shown again with the new message in it.
    EXPECT_EQ(app_->CurrentFolder().FolderName(), Outbox());
    ASSERT_EQ(app_->CurrentFolder().Count(), 1);
    store::MailStore& box = app_->CurrentFolder();
    EXPECT_EQ(compose::OutboxType(box, 0), compose::kTypeBin);
    EXPECT_EQ(compose::OutboxKanjiCode(box, 0), compose::kCodeSjis);
    // Agrees with the online case, where a sent file leaves no copy in the storage folder.
    EXPECT_FALSE(compose::OutboxKeepCopy(box, 0));
    EXPECT_EQ(compose::OutboxBcc(box, 0), "hidden@example.jp");
    EXPECT_EQ(compose::OutboxReplyTo(box, 0), "back@example.jp");

    // Once connected, the outbox sends it as the file it is.
    slot_ = INITSOCKCTRL("taro", "", "127.0.0.1");
    app_->SetConnectionHandle(slot_);
    app_->Settings().SetConnectionState(kConnected);
    f.ExecuteCommand(cmd::kSendOutbox);
    Pump();
    ASSERT_EQ(sink_.Count(), 1);
    MailFacts m(sink_.DataPath(1), "shift_jis");
    EXPECT_EQ(m.Get("part.0.filename"), "report.bin");
    EXPECT_EQ(m.Get("part.0.bytes"), data);
    EXPECT_EQ(Count(Outbox()), 0);
}

// Two ways out that send nothing: cancelling the dialog after a file was chosen, and declining to
// clear text already in the scratch file.
TEST_F(SendCommandsTest, SendFileCancelAndAnUnclearedScratchFile) {
    MainFrame& f = StartConnected(true);
    pick_.answer = dir_.Write("report.bin", Bytes(100));
    script_.Then([](QDialog&) { return int(QDialog::Rejected); });
    f.ExecuteCommand(cmd::kSendFile);
    EXPECT_EQ(FileSize(app_->ScratchPath()), 0);  // Cancel empties it
    EXPECT_EQ(app_->Settings().ConnectionState(), kConnected);

    // Text left in the ScratchFile is cleared only when the user agrees.
    ASSERT_TRUE(WriteFileAtomic(app_->ScratchPath(), "left over"));
    ScriptedMessageBox boxes;
    boxes.Expect(res::Sjis("未送信の電文が存在しています。\nｸﾘｱしてもよろしいですか。"), IDNO);
    f.ExecuteCommand(cmd::kSendFile);
    // Still the one request of the first command: the question comes before the file dialog, so No
    // ends the command there.
    EXPECT_EQ(pick_.requests.size(), 1u);
    EXPECT_EQ(sink_.Count(), 0);
}

}  // namespace
}  // namespace mavo::testing
