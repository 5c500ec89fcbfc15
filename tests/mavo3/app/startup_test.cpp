/*
 * Checks what the program does at start-up and at its end, depending on how complete the profile
 * is. A test writes a profile or leaves it out, scripts the answers to the modal dialogs and then
 * calls Start and Pump. The first dialog appears only while Pump runs, so its steps and expected
 * boxes have to be ready by then. Results are read from the settings in memory and, once the main
 * window has closed, from the profile on disk, since most changes are not written earlier.
 */
#include <QLineEdit>
#include <QProcess>

#include "app_fixture.h"
#include "mavo3/app/connect_dialog.h"
#include "mavo3/app/environment_dialog.h"
#include "mavo3/app/folder_pane.h"
#include "mavo3/res/command_ids.h"
#include "mavo3/res/strings.h"
#include "mavo3/store/mail_store.h"
#include "platform/encoding.h"
#include "platform/file.h"
#include "platform/testing/scripted_ui.h"

namespace mavo::testing {
namespace {

using StartupTest = AppFixture;

// Null when the dialog has no such line edit; callers use the result unchecked, so the name must
// match the object name.
QLineEdit* Field(QDialog& d, const char* name) {
    return d.findChild<QLineEdit*>(name);
}

// No profile is written here, so the program knows neither home nor server. Environment has to
// come back until it is given a home directory.
TEST_F(StartupTest, FirstRunOpensEnvironmentThatCannotBeCancelledAway) {
    MakeHome();
    MainFrame& frame = Start();
    EXPECT_EQ(frame.windowTitle(), "Mavo3");
    EXPECT_EQ(frame.FolderPane()->Count(), 0);
    ScriptedMessageBox box;
    // Expected twice, once for Cancel and once for OK, both without a home directory.
    box.Expect(res::Sjis("ﾎｰﾑﾃﾞｨﾚｸﾄﾘが設定されていません。"))
        .Expect(res::Sjis("ﾎｰﾑﾃﾞｨﾚｸﾄﾘが設定されていません。"));
    DialogScript script;
    script
        .Then([](QDialog& d) {
            EXPECT_EQ(d.objectName(), "EnvironmentDialog");
            // The default is also the lowest interval the dialog accepts.
            EXPECT_EQ(Field(d, "interval")->text(), "3");
            return int(QDialog::Rejected);  // Cancel with no home directory
        })
        .Then([](QDialog& d) { return PressOk(d); })  // OK with no home directory
        .Then([this](QDialog& d) {
            Field(d, "homeDir")->setText(QString::fromStdString(Home()));
            Field(d, "server")->setText("mail.example");
            return PressOk(d);
        });
    Pump();
    EXPECT_EQ(script.Shown(), 3);
    // The folder tree of the new home, with its inbox opened.
    ASSERT_EQ(frame.FolderPane()->Count(), 4);
    EXPECT_EQ(frame.FolderPane()->FolderAt(0), res::Sjis("受信ﾄﾚｲ"));
    EXPECT_EQ(frame.FolderPane()->FolderAt(3), res::Sjis("送信ﾄﾚｲ"));
    EXPECT_TRUE(IsDirectory(Home() + "/FORDER"));
    EXPECT_TRUE(IsDirectory(Home() + "/IDX"));
    EXPECT_EQ(app_->CurrentFolder().FolderName(), res::Sjis("受信ﾄﾚｲ"));
    EXPECT_EQ(frame.FolderPane()->Selected(), 0);
    EXPECT_EQ(app_->Settings().Server(), "mail.example");
    // Nothing reaches the profile before the main window closes.
    EXPECT_FALSE(FileExists(ProfilePath()));
    EXPECT_TRUE(frame.close());
    Profile saved(ProfilePath());
    EXPECT_EQ(saved.GetString("User", "HomeDir", ""), Home());
    EXPECT_EQ(saved.GetString("Host", "Server", ""), "mail.example");
    // The default of 0 makes a missing entry fail the check, so both sizes must really have been
    // written at closing.
    EXPECT_EQ(saved.GetInt("Window", "ForderWindowSize", 0), 100);
    EXPECT_EQ(saved.GetInt("Window", "MailListWindowSize", 0), 90);
}

// A home without a server is enough to show folders. The count is taken inside the dialog step to
// prove that they were listed before Environment opened; -1 would mean that the step never ran.
TEST_F(StartupTest, HomeWithoutServerListsFoldersThenOpensEnvironment) {
    WriteHomeProfile();
    DialogScript script;
    int foldersWhenShown = -1;
    script.Then([&](QDialog& d) {
        EXPECT_EQ(d.objectName(), "EnvironmentDialog");
        foldersWhenShown = app_->Frame()->FolderPane()->Count();
        return int(QDialog::Rejected);
    });
    Start();
    Pump();
    EXPECT_EQ(foldersWhenShown, 4);
    EXPECT_EQ(app_->CurrentFolder().FolderName(), res::Sjis("受信ﾄﾚｲ"));
}

// With home and server known, Connect opens instead of Environment. The user name is already
// filled in, so the focus waits on the password.
TEST_F(StartupTest, HomeAndServerPostConnect) {
    WriteHomeProfile("mail.example");
    DialogScript script;
    script.Then([](QDialog& d) {
        EXPECT_EQ(d.objectName(), "ConnectDialog");
        EXPECT_EQ(Field(d, "userName")->text(), "taro");
        EXPECT_EQ(d.focusWidget(), Field(d, "password"));
        return int(QDialog::Rejected);
    });
    Start();
    Pump();
    EXPECT_EQ(script.Shown(), 1);
}

// Each refusal is tried just past its limit or with an empty field, and the accepted values follow
// in the same dialog, which must not have closed in between.
TEST_F(StartupTest, EnvironmentChecksKeepTheDialogOpenWithFocusOnTheField) {
    WriteHomeProfile();
    Start();
    ScriptedMessageBox box;
    box.Expect(res::Sjis("ﾒｰﾙ到着通知間隔には 3 から 60 迄の\n整数を入力してください。"))
        .Expect(res::Sjis("ﾒｰﾙ到着通知間隔には整数を入力してください。"))
        .Expect(res::Sjis("ｻｰﾊﾞｰ名は 64 文字以内で入力してください。"), IDOK,
                MB_OK | MB_ICONEXCLAMATION);
    DialogScript script;
    script.Then([](QDialog& d) {
        Field(d, "interval")->setText("61");
        EXPECT_EQ(PressOk(d), -1);
        EXPECT_TRUE(d.isVisible());
        EXPECT_EQ(d.focusWidget(), Field(d, "interval"));
        Field(d, "interval")->setText("");
        EXPECT_EQ(PressOk(d), -1);
        // Made valid first, so that the next refusal can only come from the server name.
        Field(d, "interval")->setText("10");
        Field(d, "server")->setText(QString(65, 's'));
        EXPECT_EQ(PressOk(d), -1);
        EXPECT_EQ(d.focusWidget(), Field(d, "server"));
        // 64 characters are exactly the limit and pass, where 65 did not.
        Field(d, "server")->setText(QString(64, 's'));
        return PressOk(d);
    });
    Pump();
    EXPECT_EQ(app_->Settings().Get(IntSetting::MailChkTime), 10);
    EXPECT_EQ(app_->Settings().Server(), std::string(64, 's'));
}

// While connected, a new server is only stored for later: the value in use stays as it was, and
// the saved one reaches the profile at closing. The state is set directly; no connection exists.
TEST_F(StartupTest, ConnectedEnvironmentChangeWaitsForDisconnect) {
    WriteHomeProfile();
    DialogScript script;
    script.Then([](QDialog&) { return int(QDialog::Rejected); });  // the first Environment
    Start();
    Pump();
    app_->Settings().SetConnectionState(kConnected);
    ScriptedMessageBox box;
    box.Expect(res::String(204));
    script.Then([](QDialog& d) {
        Field(d, "server")->setText("other.example");
        return PressOk(d);
    });
    app_->Frame()->ExecuteCommand(cmd::kEnvironment);
    // Still empty, as the profile named no server.
    EXPECT_EQ(app_->Settings().Server(), "");
    EXPECT_EQ(app_->Settings().Saved(ConnValue::Server), "other.example");
    app_->Settings().SetConnectionState(kOffline);
    app_->Frame()->close();
    EXPECT_EQ(Profile(ProfilePath()).GetString("Host", "Server", ""), "other.example");
}

// Covers both directions of the tick box: ticked, the password is kept and offered the next time;
// unticked, the stored one is removed.
TEST_F(StartupTest, ConnectDialogChecksAndSavedPassword) {
    WriteHomeProfile("mail.example");
    Start();
    ScriptedMessageBox box;
    box.Expect(res::Sjis("ﾛｸﾞｲﾝ名は 64 文字以内で入力してください。"))
        .Expect(res::Sjis("ﾊﾟｽﾜｰﾄﾞは 64 文字以内で入力してください。"));
    // The connection to the made-up server then fails with MAILNET's box.
    box.AllowAny();
    DialogScript script;
    script.Then([](QDialog& d) {
        Field(d, "userName")->setText(QString(65, 'u'));
        EXPECT_EQ(PressOk(d), -1);
        EXPECT_EQ(d.focusWidget(), Field(d, "userName"));
        Field(d, "userName")->setText("hanako");
        Field(d, "password")->setText(QString(65, 'p'));
        EXPECT_EQ(PressOk(d), -1);
        EXPECT_EQ(d.focusWidget(), Field(d, "password"));
        EXPECT_EQ(Field(d, "password")->echoMode(), QLineEdit::Password);
        Field(d, "password")->setText("secret");
        d.findChild<QCheckBox*>("savePassword")->setChecked(true);
        return PressOk(d);
    });
    Pump();
    // Kept at once, sealed, and the profile's entry is blank.
    EXPECT_EQ(app_->Password().Read(), "secret");
    // The default of -1 tells a missing entry from one that was written with size 0.
    EXPECT_EQ(Profile(ProfilePath()).GetInt("UserPass", "PassSize", -1), 0);

    script.Then([](QDialog& d) {
        EXPECT_EQ(Field(d, "password")->text(), "secret");
        EXPECT_TRUE(d.findChild<QCheckBox*>("savePassword")->isChecked());
        // With the password filled in nothing is left to type, so the focus is on the OK button.
        EXPECT_EQ(d.focusWidget(), d.findChild<QPushButton*>("ok"));
        d.findChild<QCheckBox*>("savePassword")->setChecked(false);
        return PressOk(d);
    });
    app_->Frame()->ExecuteCommand(cmd::kConnect);
    // No value at all, rather than an empty password.
    EXPECT_EQ(app_->Password().Read(), std::nullopt);
}

// A stored password that does not fit its stated size is treated as none: the field is empty and
// the box is not ticked.
TEST_F(StartupTest, LegacyPasswordOfWrongSizeOpensConnectEmpty) {
    WriteProfile("[Host]\r\nServer=s\r\nUserName=u\r\n[User]\r\nHomeDir=" + Home() +
                 "\r\n[UserPass]\r\nPassSize=7\r\nPassword=0a0b0c0d\r\n");
    MakeHome();
    DialogScript script;
    script.Then([](QDialog& d) {
        EXPECT_EQ(Field(d, "password")->text(), "");
        EXPECT_FALSE(d.findChild<QCheckBox*>("savePassword")->isChecked());
        return int(QDialog::Rejected);
    });
    Start();
    Pump();
}

TEST_F(StartupTest, ScratchFileLivesForTheRun) {
    WriteHomeProfile();
    DialogScript script;
    script.Then([](QDialog&) { return int(QDialog::Rejected); });
    Start();
    Pump();
    // Copied, because the path is needed after Exit to see that the file is gone.
    const std::string scratch = app_->ScratchPath();
    ASSERT_FALSE(scratch.empty());
    EXPECT_NE(scratch.find("mavo"), std::string::npos);
    EXPECT_TRUE(IsRegularFile(FromFsName(scratch)));
    app_->Frame()->close();
    app_->Exit();
    EXPECT_FALSE(FileExists(FromFsName(scratch)));
}

TEST_F(StartupTest, CloseWhileBusyAsksAndNoKeepsRunning) {
    WriteHomeProfile();
    DialogScript script;
    script.Then([](QDialog&) { return int(QDialog::Rejected); });
    Start();
    Pump();
    app_->Settings().SetConnectionState(kBusy);
    ScriptedMessageBox box;
    const std::string busy = res::String(211);
    // The three answers are used in order: No for close, No for the first QueryEndSession and Yes
    // for the second.
    box.Expect(busy, IDNO, MB_YESNO | MB_ICONQUESTION).Expect(busy, IDNO).Expect(busy, IDYES);
    EXPECT_FALSE(app_->Frame()->close());
    EXPECT_TRUE(app_->Frame()->isVisible());
    // A session end refused the same way leaves the profile unwritten.
    std::string before, after;
    ReadFile(ProfilePath(), before);
    EXPECT_FALSE(app_->QueryEndSession());
    ReadFile(ProfilePath(), after);
    EXPECT_EQ(after, before);
    EXPECT_TRUE(app_->QueryEndSession());
    // The agreed session end is carried out here, without a close of the window. It must write the
    // profile by itself.
    app_->EndSession();
    EXPECT_TRUE(Profile(ProfilePath()).HasSection("Window"));
    EXPECT_TRUE(app_->ShuttingDown());
}

}  // namespace
}  // namespace mavo::testing
