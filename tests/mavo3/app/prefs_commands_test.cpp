// The preference commands in the running program: auto-save over the shown
// folder, the key tables (menu labels, a customized key, the text-area
// exception, both windows) and the display preference dialogs with their
// profile keys, each surviving a restart.
#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTextBlock>
#include <QtTest/QTest>

#include "app_fixture.h"
#include "mavo3/app/folder_pane.h"
#include "mavo3/app/key_hook.h"
#include "mavo3/app/reader_panes.h"
#include "mavo3/compose/compose_window.h"
#include "mavo3/prefs/key_customize_dialog.h"
#include "mavo3/reader/cm_body_view.h"
#include "mavo3/reader/cm_list_view.h"
#include "mavo3/res/command_ids.h"
#include "mavo3/res/strings.h"
#include "mavo3/store/mail_store.h"
#include "platform/encoding.h"
#include "platform/file.h"
#include "platform/profile.h"
#include "platform/qt/common_dialogs.h"
#include "platform/testing/scripted_ui.h"

namespace mavo::testing {
namespace {

using namespace cmd;

QString U(const char* s) {
    return QString::fromUtf8(s);
}

// Every control of a dialog that a user can reach has an accessible name.
void ExpectNamedControls(QDialog& d) {
    // findChildren searches the whole widget tree, so controls inside group boxes are checked too.
    // Labels and group boxes are not looked at. EXPECT is used so that one run reports each
    // unnamed control, with the dialog's and the control's object names.
    for (QWidget* w : d.findChildren<QWidget*>()) {
        // A combo box's own edit goes by the box's name.
        const bool comboEdit = qobject_cast<QComboBox*>(w->parentWidget()) != nullptr;
        if (qobject_cast<QAbstractButton*>(w) || qobject_cast<QListWidget*>(w) ||
            qobject_cast<QComboBox*>(w) || (qobject_cast<QLineEdit*>(w) && !comboEdit)) {
            EXPECT_FALSE(w->accessibleName().isEmpty())
                << d.objectName().toStdString() << " " << w->objectName().toStdString();
        }
    }
}

// Runs the program on a home and profile made for the test. StartWith writes the files and then
// goes through Restart, while a later Restart leaves the files alone, so what the second run shows
// must come from what the first one stored. Dialogs are answered by handlers queued in script_
// before the command that opens them.
class PrefsCommandsTest : public AppFixture {
  protected:
    // A home with an inbox of `inbox` messages; `extra` goes into the profile.
    MainFrame& StartWith(int inbox, const std::string& extra = "") {
        MakeHome();
        // `extra` follows directly after HomeDir, so keys given without a section name would fall
        // into [User]. The tests here start it with a section of their own.
        WriteProfile("[Host]\r\nServer=\r\nUserName=taro\r\n[User]\r\nHomeDir=" + Home() + "\r\n" +
                     extra);
        if (inbox > 0)
            WriteFolder("受信ﾄﾚｲ", inbox);
        return Restart();
    }
    // Starts the program (again): the Environment dialog of the first
    // command is cancelled.
    MainFrame& Restart() {
        // On the first call from StartWith there is no program yet. Otherwise the old one is
        // closed and destroyed before the new one starts, so settings written at exit are on disk
        // when they are read again. References to the old frame or its panes are dead from here
        // on; use the returned frame.
        if (app_) {
            app_->Frame()->close();
            app_.reset();
        }
        // Queued before Start, as the dialog comes up while the program starts or during the Pump
        // after it, and an answer must be waiting by then.
        script_.Then([](QDialog&) { return int(QDialog::Rejected); });
        MainFrame& f = Start();
        Pump();
        return f;
    }
    // The reference form of dynamic_cast throws std::bad_cast if the frame holds another kind of
    // panes, so a wrong type ends the test instead of giving a null pointer.
    ReaderPanes& Panes() { return dynamic_cast<ReaderPanes&>(app_->Frame()->Panes()); }
    // Selects the row and shows its mail, as a click on it would. Rows count from 0, so Caret(2)
    // is the third line.
    void Caret(int position) {
        Panes().List().SelectOnly(position);
        Panes().ShowMail(position);
        Pump();
    }
    // Focus and key events need an active window. The ASSERT leaves only this helper: on failure
    // the test is marked failed, but the caller goes on.
    void Activate(QWidget& w) {
        w.activateWindow();
        QApplication::setActiveWindow(&w);
        ASSERT_TRUE(PumpUntil([&] { return w.isActiveWindow(); }));
    }
    // Reads the mailbox file itself and not the store or the list, so the tests see what is on
    // disk. The name is given in UTF-8 and converted for the path; the contents come back as
    // stored.
    std::string Box(const std::string& name) {
        std::string s;
        ReadFile(Utf8ToSjis(Home() + "/FORDER/" + name), s);
        return s;
    }
    QString MenuText(unsigned id) { return app_->Frame()->Action(id)->text(); }
    // Opens the profile by its path on each call instead of asking the running program, so a test
    // can tell a stored value from one held in the settings.
    Profile StoredProfile() { return Profile(ProfilePath()); }

    // Handlers are used up in the order they were queued, one for each dialog. A dialog opened
    // from inside a handler takes the next one.
    DialogScript script_;
};

// ---- auto-save (119, 121)

TEST_F(PrefsCommandsTest, AutoSaveFilesTheShownFolderAndReopensItAtTheSameRow) {
    // Each rule is a header, a text to look for and a target folder. Of the five messages,
    // "subject 1" meets only List1 and moves to A, which leaves 4. The one from sender3 meets both
    // List2 and List3, and List3 names the inbox itself.
    MainFrame& f = StartWith(5,
                             "[AutoSave]\r\nListCnt=3\r\nLargeSmall=0\r\n"
                             "List1=Subject:,SUBJECT 1,A\r\nList2=From:,sender3,B\r\n" +
                                 Utf8ToSjis("List3=From:,sender3,受信ﾄﾚｲ\r\n"));
    ASSERT_EQ(Panes().LineCount(), 5);
    // What is kept is the row number. The caret is on 2 with five rows and must be on 2 again with
    // four, although the rows after the moved message have shifted up by one.
    Caret(2);
    // Taken before the run, so the check is for the two new folders, A and B, whatever number the
    // program shows at start.
    const int foldersBefore = f.FolderPane()->Count();
    f.ExecuteCommand(kAutoSave);
    // The fall from 5 to 4 lines is the sign that the run has filed its mail and the folder is
    // open again. Reading the files before that could find them half done.
    ASSERT_TRUE(PumpUntil([&] { return Panes().LineCount() == 4; }));
    Pump();
    // Message 1 went to A (matched without regard to case); message 3 was
    // copied to B and stays, as a rule names the shown folder.
    EXPECT_NE(Box("A").find("subject 1"), std::string::npos);
    EXPECT_NE(Box("B").find("subject 3"), std::string::npos);
    EXPECT_EQ(Box("受信ﾄﾚｲ").find("subject 1\r\n"), std::string::npos);
    EXPECT_NE(Box("受信ﾄﾚｲ").find("subject 3"), std::string::npos);
    // The folders made by the run are in the pane; the inbox is open again
    // with row 2 selected.
    EXPECT_EQ(f.FolderPane()->Count(), foldersBefore + 2);
    EXPECT_GE(f.FolderPane()->Find("A"), 0);
    EXPECT_EQ(f.FolderPane()->Selected(), f.FolderPane()->Find(Utf8ToSjis("受信ﾄﾚｲ")));
    EXPECT_EQ(Panes().Caret(), 2);
    EXPECT_NE(f.windowTitle().indexOf(U("[4]")), -1);
}

TEST_F(PrefsCommandsTest, AutoSaveRefusalsAndFailedCopies) {
    {
        // The profile has no [AutoSave] section here, so there are no rules to run and the command
        // answers with message 174.
        StartWith(2);
        ScriptedMessageBox box;
        box.Expect(res::String(174));
        app_->Frame()->ExecuteCommand(kAutoSave);
        Pump();
    }
    // A rule naming the outbox cannot copy: the message stays and the user
    // is told.
    StartWith(2, Utf8ToSjis("[AutoSave]\r\nListCnt=1\r\nList1=Subject:,subject 0,送信ﾄﾚｲ\r\n"));
    // Made only after StartWith, since the program installs its own message box service when it
    // starts. The box of the first half is gone by then, as its block has ended.
    ScriptedMessageBox box;
    box.Expect(res::String(209));
    app_->Frame()->ExecuteCommand(kAutoSave);
    ASSERT_TRUE(PumpUntil([&] { return Panes().LineCount() == 2; }));
    EXPECT_NE(Box("受信ﾄﾚｲ").find("subject 0"), std::string::npos);
}

TEST_F(PrefsCommandsTest, RulesDialogOpensFromTheMenuAndWritesTheList) {
    StartWith(1);
    script_.Then([](QDialog& d) {
        EXPECT_EQ(d.objectName(), "AutoSaveDialog");
        ExpectNamedControls(d);
        // reject() is called on the dialog so that its own closing code runs. The returned value
        // only tells the caller how the dialog ended.
        d.reject();
        return int(QDialog::Rejected);
    });
    app_->Frame()->ExecuteCommand(kAutoSaveRules);
    // The profile started without this key, so finding it shows that the list is written even when
    // the dialog is left by cancel.
    EXPECT_TRUE(StoredProfile().HasKey("AutoSave", "ListCnt"));
}

// ---- key tables

TEST_F(PrefsCommandsTest, MenusShowTheShortcutsAfterStartUp) {
    StartWith(0);
    EXPECT_EQ(MenuText(kReply), U("送信者へ返信(&R)...\tCtrl+R"));
    EXPECT_EQ(MenuText(kSendOutbox), U("送信ﾄﾚｲ内のﾒｰﾙ送信(&S)\tCtrl+Alt+S"));
    EXPECT_EQ(MenuText(kHelp), U("Mavo3のﾍﾙﾌﾟ(&P)\tF1"));
    // The shortcut follows the label after a tab, so a command without a key has no tab in its
    // text.
    EXPECT_EQ(MenuText(kConnect).indexOf('\t'), -1);
}

// Customizes two entries in dialog 136: reply to Alt+R and next mail to F5;
// F5 on forward is refused as F5 is taken.
void Customize(QDialog& d) {
    ExpectNamedControls(d);
    auto* commands = d.findChild<QListWidget*>("commands");
    auto* keys = d.findChild<QListWidget*>("keys");
    auto* assign = d.findChild<QPushButton*>("assign");
    // The match is exact because a short name such as "R" could also occur inside longer key
    // names. The ASSERT leaves only the lambda, not Customize.
    auto pick = [&](const QString& name) {
        const auto found = keys->findItems(name, Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1) << name.toStdString();
        keys->setCurrentItem(found.front());
    };
    // F5 has to be given away first: the refusal further down depends on it being taken. The row
    // number is also the table index that the test looks up after the restart.
    commands->setCurrentRow(6);  // "次のﾒｰﾙ"
    pick("F5");
    assign->click();
    commands->setCurrentRow(0);  // reply
    d.findChild<QCheckBox*>("alt")->setChecked(true);
    pick("R");
    assign->click();
    EXPECT_EQ(d.findChild<QLabel*>("current")->text(), "Alt+R");
    // The box keeps its state from one command to the next. Left on, the next key would be Alt+F5,
    // which is free, and no refusal would come.
    d.findChild<QCheckBox*>("alt")->setChecked(false);
    commands->setCurrentRow(1);  // forward
    pick("F5");
    assign->click();  // message 242
    d.reject();
}

TEST_F(PrefsCommandsTest, CustomizedKeysRelabelTheMenuRunTheirCommandAndSurviveARestart) {
    MainFrame& f = StartWith(3);
    ScriptedMessageBox box;
    // Answers the refusal of F5 on forward. The menu text checked below shows that forward then
    // keeps Ctrl+F.
    box.Expect(res::String(242));
    script_.Then([](QDialog& d) {
        Customize(d);
        return int(QDialog::Rejected);
    });
    f.ExecuteCommand(kKeyCustomize);
    EXPECT_EQ(MenuText(kReply), U("送信者へ返信(&R)...\tAlt+R"));
    EXPECT_EQ(MenuText(kForward), U("転送(&F)...\tCtrl+F"));
    // The table is written when the dialog closes.
    EXPECT_EQ(StoredProfile().GetString("Key", "Code", "").substr(0, 8), "52027300");

    // F5 in the mail list shows the next message; Ctrl+R no longer replies
    // and Ctrl+Shift+F (modifiers not exact) is not forward.
    Activate(f);
    // Starts from row 0 so that one "next mail" gives row 1.
    Caret(0);
    Panes().List().setFocus();
    QTest::keyClick(&Panes().List(), Qt::Key_F5);
    ASSERT_TRUE(PumpUntil([&] { return Panes().Caret() == 1; }));
    // The event is handed straight to the key hook. Translate returns false when no command takes
    // the key, which leaves it to the focused control.
    QKeyEvent ctrlR(QEvent::KeyPress, Qt::Key_R, Qt::ControlModifier);
    EXPECT_FALSE(app_->Keys()->Translate(ctrlR));
    QKeyEvent ctrlShiftF(QEvent::KeyPress, Qt::Key_F, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_FALSE(app_->Keys()->Translate(ctrlShiftF));

    // The program that `f` belongs to ends here, so the checks below use the new frame.
    MainFrame& again = Restart();
    // F1 plus 4 is F5, here without modifiers. It must lead to entry 6, the row picked in
    // Customize.
    EXPECT_EQ(app_->MainKeys().Find({prefs::vk::kF1 + 4, 0}), 6);
    EXPECT_EQ(again.Action(kReply)->text(), U("送信者へ返信(&R)...\tAlt+R"));
}

TEST_F(PrefsCommandsTest, CtrlCCopiesInTheBodyAndStaysWithOtherControls) {
    MainFrame& f = StartWith(2);
    Activate(f);
    Caret(0);
    QPlainTextEdit& body = Panes().BodyView();
    QTextCursor c(body.document());
    const QString line = body.document()->findBlockByNumber(0).text();
    ASSERT_FALSE(line.isEmpty());
    c.setPosition(0);
    // KeepAnchor leaves the anchor at 0 while the position moves to 4, so the first four
    // characters are selected, the same ones as line.left(4).
    c.setPosition(4, QTextCursor::KeepAnchor);
    body.setTextCursor(c);
    // Emptied first, so that any text found afterwards was put there by the key press.
    QApplication::clipboard()->clear();
    body.setFocus();
    ASSERT_TRUE(PumpUntil([&] { return body.hasFocus(); }));
    QTest::keyClick(&body, Qt::Key_C, Qt::ControlModifier);
    ASSERT_TRUE(PumpUntil([&] { return !QApplication::clipboard()->text().isEmpty(); }));
    EXPECT_EQ(QApplication::clipboard()->text(), line.left(4));
    // With the focus in the mail list the key goes to the list.
    Panes().List().setFocus();
    ASSERT_TRUE(PumpUntil([&] { return Panes().List().hasFocus(); }));
    QKeyEvent ctrlC(QEvent::KeyPress, Qt::Key_C, Qt::ControlModifier);
    // The same key with another focus: the hook must let it pass, or the list would never see
    // Ctrl+C.
    EXPECT_FALSE(app_->Keys()->Translate(ctrlC));
}

TEST_F(PrefsCommandsTest, ComposeWindowHasItsTableLabelsAndCustomization) {
    MainFrame& f = StartWith(0);
    f.ExecuteCommand(kNewMail);
    compose::CMavoSend* w = nullptr;
    // The compose window is a top-level window of its own, so it is looked up by type among all of
    // them. Only a visible one counts.
    ASSERT_TRUE(PumpUntil([&] {
        for (QWidget* t : QApplication::topLevelWidgets())
            if (auto* s = qobject_cast<compose::CMavoSend*>(t); s && s->isVisible())
                w = s;
        return w != nullptr;
    }));
    EXPECT_EQ(w->Action(57634)->text(), U("ｺﾋﾟｰ(&C)\tCtrl+C"));
    EXPECT_EQ(w->Action(32858)->text(), U("ﾒｰﾙ送信(&S)\tCtrl+Alt+S"));
    // iconText is the short text a tool button shows, so the shortcut added to the menu label must
    // not get into it.
    EXPECT_EQ(w->Action(57634)->iconText().indexOf(QChar('\t')), -1);
    Activate(*w);
    // Ctrl+C stays with the To field; in the body it is the copy command.
    w->HeaderBar()->Field(compose::HeaderField::To)->setFocus();
    ASSERT_TRUE(PumpUntil([&] { return QApplication::focusWidget() != w->Body(); }));
    QKeyEvent ctrlC(QEvent::KeyPress, Qt::Key_C, Qt::ControlModifier);
    EXPECT_FALSE(app_->Keys()->Translate(ctrlC));
    w->Body()->setFocus();
    ASSERT_TRUE(PumpUntil([&] { return QApplication::focusWidget() == w->Body(); }));
    // The same event as before; only the focus has changed, and now the key table takes it.
    EXPECT_TRUE(app_->Keys()->Translate(ctrlC));
    // 32785 opens dialog 136 on the compose table; a new key shows at once.
    ScriptedMessageBox box;
    box.Expect(res::String(242));  // Ctrl+R is the right-side delete's
    script_.Then([](QDialog& d) {
        EXPECT_EQ(d.objectName(), "KeyCustomizeDialog");
        auto* commands = d.findChild<QListWidget*>("commands");
        auto* keys = d.findChild<QListWidget*>("keys");
        commands->setCurrentRow(8);  // "行ｺﾋﾟｰ"
        // Stays checked for both assignments. Ctrl+R is refused for row 8, and picking G for row 0
        // then gives Ctrl+G.
        d.findChild<QCheckBox*>("ctrl")->setChecked(true);
        keys->setCurrentItem(keys->findItems("R", Qt::MatchExactly).front());
        d.findChild<QPushButton*>("assign")->click();
        commands->setCurrentRow(0);  // open a file
        keys->setCurrentItem(keys->findItems("G", Qt::MatchExactly).front());
        d.findChild<QPushButton*>("assign")->click();
        d.reject();
        return int(QDialog::Rejected);
    });
    w->ExecuteCommand(kKeyCustomize);
    EXPECT_EQ(w->Action(32862)->text(), U("開く(&O)...\tCtrl+G"));
    w->CloseByProgram();
    Pump();
}

// ---- display preferences

TEST_F(PrefsCommandsTest, HeaderFilterDialogGreysWithHideAllAndFiltersTheShownMessage) {
    MainFrame& f = StartWith(2);
    Caret(1);
    // Makes sure the line is shown to begin with; without this, its absence after the dialog would
    // prove nothing.
    ASSERT_NE(Panes().BodyView().toPlainText().indexOf("Subject: "), -1);
    script_.Then([](QDialog& d) {
        EXPECT_EQ(d.objectName(), "HeaderFilterDialog");
        ExpectNamedControls(d);
        auto* hide = d.findChild<QCheckBox*>("hideAll");
        // Hiding all headers greys the group and the boxes in it, and clearing the box brings them
        // back. Both states are checked before a single header is switched off.
        hide->setChecked(true);
        EXPECT_FALSE(d.findChild<QGroupBox*>("shownHeaders")->isEnabled());
        EXPECT_FALSE(d.findChild<QCheckBox*>("header9")->isEnabled());
        hide->setChecked(false);
        EXPECT_TRUE(d.findChild<QCheckBox*>("others")->isEnabled());
        // Ties the number to the header: 14 is "Subject:" in the dialog, in Filter().Shown(14) and
        // in the profile key FilterStr14.
        EXPECT_EQ(d.findChild<QCheckBox*>("header14")->text(), "Subject:");
        d.findChild<QCheckBox*>("header14")->setChecked(false);
        return PressOk(d);
    });
    f.ExecuteCommand(kHeaderFilter);
    Pump();
    EXPECT_EQ(Panes().BodyView().toPlainText().indexOf("Subject: "), -1);
    EXPECT_NE(Panes().BodyView().toPlainText().indexOf("From: "), -1);
    EXPECT_EQ(Panes().Caret(), 1);
    // Cancel keeps the filter; the values reach the profile at exit.
    script_.Then([](QDialog& d) {
        d.findChild<QCheckBox*>("header14")->setChecked(true);
        // The box was checked again but the dialog ends as cancelled, so header 14 must still be
        // hidden.
        return int(QDialog::Rejected);
    });
    f.ExecuteCommand(kHeaderFilter);
    EXPECT_FALSE(app_->Filter().Shown(14));
    Restart();
    // The default of 1 differs from the expected 0, so a missing key fails the check.
    EXPECT_EQ(StoredProfile().GetInt("Filter", "FilterStr14", 1), 0);
    EXPECT_FALSE(app_->Filter().Shown(14));
}

TEST_F(PrefsCommandsTest, BodyFontDialogSetsColoursThroughThePaletteAndSurvivesARestart) {
    MainFrame& f = StartWith(1);
    // Three handlers for nested dialogs: the font dialog takes the first, and its two colour
    // buttons open the palette, which takes the second and then the third while the first is still
    // running.
    script_
        .Then([](QDialog& d) {
            EXPECT_EQ(d.objectName(), "BodyFontDialog");
            ExpectNamedControls(d);
            // Text colour: red from the palette.
            d.findChild<QPushButton*>("textColor")->click();
            EXPECT_TRUE(d.findChild<QPushButton*>("textColor")->hasFocus() ||
                        QApplication::focusWidget() == nullptr);
            const QColor sample =
                d.findChild<QLabel*>("sample")->palette().color(QPalette::WindowText);
            EXPECT_EQ(sample, QColor(255, 0, 0));
            // Background: the colour dialog cancelled keeps it.
            d.findChild<QPushButton*>("backColor")->click();
            auto* sizes = d.findChild<QListWidget*>("sizes");
            sizes->setCurrentItem(sizes->findItems("12", Qt::MatchExactly).front());
            return PressOk(d);
        })
        .Then([](QDialog& d) {
            EXPECT_EQ(d.objectName(), "ColorDialog");
            ExpectNamedControls(d);
            // Opens on the current colour, black.
            EXPECT_TRUE(d.findChild<QPushButton*>("color1087")->hasFocus() ||
                        QApplication::focusWidget() == nullptr);
            d.findChild<QPushButton*>("color1096")->click();
            return PressOk(d);
        })
        .Then([](QDialog& d) {
            // Picks a colour but ends as cancelled, so the background must still be white when the
            // font dialog is accepted.
            d.findChild<QPushButton*>("color1099")->click();
            return int(QDialog::Rejected);
        });
    f.ExecuteCommand(kBodyFont);
    EXPECT_EQ(app_->Settings().Get(ColorSetting::Fore), (Rgb{255, 0, 0}));
    EXPECT_EQ(app_->Settings().Get(ColorSetting::Back), (Rgb{255, 255, 255}));
    // The size is stored in tenths: 12 picked in the list becomes 120, here and in the profile.
    EXPECT_EQ(app_->Settings().Get(IntSetting::DispFontSize), 120);
    EXPECT_EQ(Panes().BodyView().palette().color(QPalette::Text), QColor(255, 0, 0));
    Restart();
    Profile p = StoredProfile();
    // The default of -1 is no valid colour part, so a key that was not written cannot pass for a
    // 0.
    EXPECT_EQ(p.GetInt("User", "fColorR", -1), 255);
    EXPECT_EQ(p.GetInt("User", "fColorG", -1), 0);
    EXPECT_EQ(p.GetInt("User", "fColorB", -1), 0);
    EXPECT_EQ(p.GetInt("User", "DispFontSize", -1), 120);
    EXPECT_EQ(Panes().BodyView().palette().color(QPalette::Text), QColor(255, 0, 0));
}

TEST_F(PrefsCommandsTest, SplitStyleAppliesAtTheNextStart) {
    MainFrame& f = StartWith(0);
    // Kept to show that accepting the dialog leaves the running window as it is; only the message
    // 218 appears.
    const Qt::Orientation before = f.OuterSplitter()->orientation();
    ScriptedMessageBox box;
    box.Expect(res::String(218));
    script_.Then([](QDialog& d) {
        EXPECT_EQ(d.objectName(), "SplitStyleDialog");
        ExpectNamedControls(d);
        EXPECT_TRUE(d.findChild<QRadioButton*>("style2")->isChecked());
        d.findChild<QRadioButton*>("style1")->setChecked(true);
        return PressOk(d);
    });
    f.ExecuteCommand(kSplitStyle);
    EXPECT_EQ(f.OuterSplitter()->orientation(), before);
    MainFrame& again = Restart();
    // The radio buttons count from 1 and the stored value from 0, so "style1" is 0, which lays the
    // outer splitter out horizontally.
    EXPECT_EQ(app_->Settings().FrameTypeAtStart(), 0);
    EXPECT_EQ(again.OuterSplitter()->orientation(), Qt::Horizontal);
}

// Takes the place of the file dialog: it records what was asked for and gives back a prepared
// answer. An unset answer stands for a cancelled dialog. The other common dialogs are inherited
// unchanged.
class PickedFile : public qt::QtCommonDialogs {
  public:
    std::optional<std::string> OpenFile(const FileRequest& r) override {
        request = r;
        return answer;
    }
    FileRequest request;
    std::optional<std::string> answer;
};

TEST_F(PrefsCommandsTest, BrowserDialogBrowsesFromHomeAndWritesAtOnce) {
    MainFrame& f = StartWith(0, "[Browser]\r\nPath=/usr/bin/old-browser\r\n");
    PickedFile files;
    files.answer = "/usr/bin/new-browser";
    // `files` is a local object, so the previous dialogs are put back before it goes out of scope.
    // Otherwise the program would be left with a pointer to a dead object.
    qt::CommonDialogs* previous = qt::SetCommonDialogs(&files);
    script_.Then([](QDialog& d) {
        EXPECT_EQ(d.objectName(), "BrowserDialog");
        ExpectNamedControls(d);
        auto* edit = d.findChild<QLineEdit*>("browserPath");
        EXPECT_EQ(edit->text(), "/usr/bin/old-browser");
        // The whole path is selected when the dialog opens, so typing replaces it.
        EXPECT_EQ(edit->selectedText(), "/usr/bin/old-browser");
        d.findChild<QPushButton*>("browse")->click();
        EXPECT_EQ(edit->text(), "/usr/bin/new-browser");
        return PressOk(d);
    });
    f.ExecuteCommand(kBrowser);
    qt::SetCommonDialogs(previous);
    EXPECT_EQ(files.request.title, res::String(158));
    EXPECT_EQ(files.request.initialDir, Home());
    EXPECT_TRUE(files.request.mustExist);
    // rfind with position 0 can match only at the start, so this tests that the filter begins with
    // the first 10 bytes of string 157.
    EXPECT_EQ(files.request.filter.rfind(res::String(157).substr(0, 10), 0), 0u);
    // Read without a restart, unlike the header filter: this value must be in the profile as soon
    // as the dialog is accepted.
    EXPECT_EQ(StoredProfile().GetString("Browser", "Path", ""), "/usr/bin/new-browser");
}

}  // namespace
}  // namespace mavo::testing
