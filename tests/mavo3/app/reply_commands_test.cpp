// Reply and re-edit from the main window: the compose window's fields, the
// replied mark in the list, and a re-edited message that stays in the
// outbox until the edited one is queued.
#include <QApplication>

#include "app_fixture.h"
#include "mavo3/app/compose_commands.h"
#include "mavo3/app/folder_pane.h"
#include "mavo3/app/reader_panes.h"
#include "mavo3/compose/outbox_file.h"
#include "mavo3/reader/cm_list_view.h"
#include "mavo3/res/command_ids.h"
#include "mavo3/res/strings.h"
#include "mavo3/res/text_ids.h"
#include "mavo3/store/folder_tree.h"
#include "mavo3/store/index_entry.h"
#include "mavo3/store/mail_store.h"
#include "platform/file.h"
#include "platform/testing/scripted_ui.h"

namespace mavo::testing {
namespace {

// Started() brings up the main window over a home folder built for the test, and script_ answers
// the dialog that appears on the way.
class ReplyCommandsTest : public AppFixture {
  protected:
    MainFrame& Started() {
        MakeHome();
        WriteFolder("受信ﾄﾚｲ", 2);
        WriteProfile(
            "[Host]\r\nServer=127.0.0.1\r\nUserName=taro\r\nMailAdr=taro@example.jp\r\n"
            "[User]\r\nHomeDir=" +
            Home() + "\r\n");
        // Queued before Start(), because a modal dialog with no answer ready would wait for a
        // user. Rejecting it also means that no POP3 server has to listen on the port.
        script_.Then([](QDialog&) { return int(QDialog::Rejected); });  // Connect
        MainFrame& f = Start();
        Pump();
        return f;
    }
    // Reads the folder through a second MailStore on the same home, so the count does not come
    // from the window's own open folder. A folder that cannot be opened gives -1, which cannot be
    // mistaken for an empty one.
    int Count(int folder) {
        store::MailStore s(Home());
        return s.Open(store::SystemFolderName(folder)) ? s.Count() : -1;
    }
    void CloseCompose() {
        if (compose::CMavoSend* w = CurrentComposeWindow())
            w->CloseByProgram();
        Pump();
        // Qt's processEvents() does not carry out deleteLater(), so pending deletions are sent by
        // hand; otherwise a closed window could still exist when the test goes on.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    DialogScript script_;
};

TEST_F(ReplyCommandsTest, ReplyFillsTheWindowAndMarksTheSource) {
    MainFrame& f = Started();
    ASSERT_EQ(app_->CurrentFolder().Count(), 2);
    f.ExecuteCommand(cmd::kReply);
    Pump();
    compose::CMavoSend* w = CurrentComposeWindow();
    ASSERT_NE(w, nullptr);
    // The number comes from the list's caret, so the test holds whichever message starts out
    // selected: with m = 1 the subject must be "Re: subject 1", and the sender must carry the same
    // 1.
    const int32_t m =
        app_->CurrentFolder().MessageAt(static_cast<ReaderPanes&>(f.Panes()).List().Caret());
    EXPECT_EQ(w->HeaderBar()->Text(compose::HeaderField::Subject),
              "Re: subject " + std::to_string(m));
    EXPECT_EQ(w->HeaderBar()->Text(compose::HeaderField::To),
              "sender" + std::to_string(m) + "@example.com");
    EXPECT_NE(store::EntryFlags(app_->CurrentFolder().Entry(m)) & store::kFlagReplied, 0);
    // A second command only brings the window forward.
    f.ExecuteCommand(cmd::kForward);
    Pump();
    EXPECT_EQ(CurrentComposeWindow(), w);
    CloseCompose();
}

TEST_F(ReplyCommandsTest, ReEditKeepsTheOriginalUntilTheEditIsQueued) {
    MainFrame& f = Started();
    {
        compose::OutboxFields fields;
        fields.subject = "queued";
        fields.to = "one@example.jp";
        fields.bcc = "hidden@example.jp";
        const std::string path = dir_.Write("queued.txt", "line\n");
        File src;
        ASSERT_TRUE(src.Open(path, File::kReadText));
        ASSERT_TRUE(compose::WriteOutbox(Home(), fields, {"taro", "taro@example.jp", false}, src));
    }
    // The folder number doubles as the row number in the list. The message was written before this
    // selection, so the folder opens with one entry.
    f.FolderPane()->List()->setCurrentRow(store::kOutbox);
    Pump();
    ASSERT_EQ(app_->CurrentFolder().Count(), 1);

    // Closed without queueing: nothing is lost.
    f.ExecuteCommand(cmd::kReEdit);
    Pump();
    compose::CMavoSend* w = CurrentComposeWindow();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->HeaderBar()->Text(compose::HeaderField::To), "one@example.jp");
    EXPECT_EQ(w->HeaderBar()->Text(compose::HeaderField::Bcc), "hidden@example.jp");
    EXPECT_FALSE(w->HeaderBar()->SignatureBox()->isChecked());
    CloseCompose();
    EXPECT_EQ(Count(store::kOutbox), 1);

    // Queued again: the edited message replaces the original, which goes to
    // the trash.
    f.ExecuteCommand(cmd::kReEdit);
    Pump();
    w = CurrentComposeWindow();
    ASSERT_NE(w, nullptr);
    w->HeaderBar()->SetText(compose::HeaderField::Subject, "edited");
    ScriptedMessageBox boxes;
    boxes.Expect(res::String(13), IDOK);  // "ﾒｰﾙを送信ﾄﾚｲに転送します。"
    w->ExecuteCommand(compose::cmd::kTransfer);
    Pump();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    Pump();
    // One message, plus the edited one, minus the original gives 1 again. The outbox would also
    // hold 1 had nothing happened, so the trash and the text of message 0 are checked too.
    EXPECT_EQ(Count(store::kOutbox), 1);
    EXPECT_EQ(Count(store::kTrash), 1);
    store::MailStore box(Home());
    ASSERT_TRUE(box.Open(store::SystemFolderName(store::kOutbox)));
    std::string text;
    ASSERT_TRUE(box.MessageText(0, text));
    EXPECT_NE(text.find("Subject: edited"), std::string::npos);
}

}  // namespace
}  // namespace mavo::testing
