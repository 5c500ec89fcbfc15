// The "詳細設定" dialog and its button in the Environment dialog, offscreen.
#include "mavo3/app/advanced_settings_dialog.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QSpinBox>

#include "mavo3/app/environment_dialog.h"
#include "mavo3/res/strings.h"
#include "platform/testing/scripted_ui.h"
#include "platform/testing/server_fixture.h"
#include "tests/support/gui_support.h"

namespace mavo {
namespace {

// The members are built in the order of their declaration: the directory first, then the profile
// on a path inside it, then the store on that profile. Changing the order would hand a later
// member something not yet built. No MAVO3.INI is written beforehand, so each test starts from the
// default settings.
class AdvancedDialogTest : public ::testing::Test {
  protected:
    AdvancedDialogTest() : profile_(dir_.File("MAVO3.INI")), settings_(profile_) {
        testing::App();
        settings_.LoadSettings();
    }
    testing::TempDir dir_;
    Profile profile_;
    SettingsStore settings_;
};

TEST_F(AdvancedDialogTest, EveryControlHasAnAccessibleName) {
    AdvancedSettingsDialog d;
    d.Load(settings_);
    int controls = 0;
    // findChildren goes through the whole tree, so it also returns widgets that Qt creates inside
    // its own controls. The tests below narrow this to what a user can operate.
    for (QWidget* w : d.findChildren<QWidget*>()) {
        if (!qobject_cast<QLineEdit*>(w) && !qobject_cast<QComboBox*>(w) &&
            !qobject_cast<QSpinBox*>(w) && !qobject_cast<QAbstractButton*>(w))
            continue;
        if (w->parentWidget() && qobject_cast<QSpinBox*>(w->parentWidget()))
            continue;  // the spin box's own editor
        // An editable combo box has an inner line edit as well. The name belongs on the box
        // itself, which is counted on its own.
        if (w->parentWidget() && qobject_cast<QComboBox*>(w->parentWidget()))
            continue;
        ++controls;
        EXPECT_FALSE(w->accessibleName().isEmpty())
            << w->metaObject()->className() << " " << w->objectName().toStdString();
    }
    // The lower bound keeps the test from passing on an empty dialog, where the loop would have
    // nothing to check.
    EXPECT_GE(controls, 11);
    EXPECT_EQ(d.FtpPort()->text(), "21");
    EXPECT_EQ(d.Timeout()->text(), "60");
}

TEST_F(AdvancedDialogTest, OutOfRangeRefusedWithTheFieldFocusedThenStoredOnOk) {
    AdvancedSettingsDialog d;
    d.Load(settings_);
    d.show();
    testing::ScriptedMessageBox boxes;
    // The text is queued before accept, because the box is raised from inside that call.
    boxes.Expect(res::Sjis("ﾀｲﾑｱｳﾄには 5 から 600 迄の\n整数(秒)を入力してください。"));
    d.Timeout()->setText("1000");
    d.accept();
    EXPECT_TRUE(d.isVisible());
    // QWidget::focusWidget gives the child that holds the focus within this dialog, even when the
    // window is not the active one, which matters offscreen.
    EXPECT_EQ(d.focusWidget(), d.Timeout());
    boxes.Expect(res::Sjis("ftpのﾎﾟｰﾄ番号には 1 から 65535 迄の\n整数を入力してください。"));
    // The time-out is made valid first, so the port is the one thing left to refuse: 70000 is
    // above 65535.
    d.Timeout()->setText("30");
    d.FtpPort()->setText("70000");
    d.accept();
    // QDialog::accept would have set the result to 1; 0 shows that neither refused attempt closed
    // the dialog.
    EXPECT_EQ(d.result(), 0);

    // Through Run: OK stores the security group's choice and the two fields.
    testing::DialogScript script;
    // Run blocks until its dialog closes, so the step that fills it in has to be queued
    // beforehand.
    script.Then([](QDialog& dialog) {
        auto& a = static_cast<AdvancedSettingsDialog&>(dialog);
        a.FtpPort()->setText("2121");
        a.Timeout()->setText("30");
        a.Security()->Pop3Port()->setValue(1110);
        return testing::PressOk(dialog);
    });
    ASSERT_TRUE(AdvancedSettingsDialog::Run(nullptr, settings_));
    EXPECT_EQ(settings_.Port(ServicePort::Ftp), 2121);
    EXPECT_EQ(settings_.Port(ServicePort::Pop3), 1110);
    EXPECT_EQ(settings_.TimeoutSeconds(), 30);
    // Cancel changes nothing.
    script.Then([](QDialog& dialog) {
        static_cast<AdvancedSettingsDialog&>(dialog).Timeout()->setText("99");
        return int(QDialog::Rejected);
    });
    // The 99 typed before Cancel must not reach the store, so the time-out is still the 30 stored
    // by the OK above.
    EXPECT_FALSE(AdvancedSettingsDialog::Run(nullptr, settings_));
    EXPECT_EQ(settings_.TimeoutSeconds(), 30);
}

TEST_F(AdvancedDialogTest, TheEnvironmentDialogOpensIt) {
    EnvironmentDialog env;
    // The button has nothing to edit until a settings store is handed over, and stays disabled
    // until then.
    EXPECT_FALSE(env.AdvancedButton()->isEnabled());
    env.SetAdvancedSettings(&settings_);
    ASSERT_TRUE(env.AdvancedButton()->isEnabled());
    EXPECT_EQ(env.AdvancedButton()->text(), QString::fromUtf8("詳細設定(&A)..."));
    EXPECT_FALSE(env.AdvancedButton()->accessibleName().isEmpty());
    testing::DialogScript script;
    script.Then([](QDialog& dialog) {
        EXPECT_EQ(dialog.objectName(), "AdvancedSettingsDialog");
        static_cast<AdvancedSettingsDialog&>(dialog).Timeout()->setText("120");
        return testing::PressOk(dialog);
    });
    // The click returns after the scripted dialog has closed, so the new time-out can be read
    // straight away.
    env.AdvancedButton()->click();
    EXPECT_EQ(settings_.TimeoutSeconds(), 120);
}

}  // namespace
}  // namespace mavo

namespace mavo {
namespace {

// The receiving group: POP3 until IMAP is chosen; OK without a change
// writes none of its keys; IMAP with its port, security and login rule.
TEST_F(AdvancedDialogTest, TheReceivingProtocolAndTheImapChoices) {
    {
        // Store runs on an untouched dialog. The 143 on show is a default, and the empty optionals
        // prove that showing a default does not turn it into a stored choice.
        AdvancedSettingsDialog d;
        d.Load(settings_);
        ImapSettingsGroup& g = *d.Imap();
        EXPECT_EQ(g.Protocol()->currentIndex(), 0);
        EXPECT_FALSE(g.Security()->isEnabled()) << "IMAP's rows wait for IMAP";
        EXPECT_EQ(g.Port()->value(), 143);
        d.Store(settings_);
        EXPECT_FALSE(settings_.Imap().protocol.has_value());
        EXPECT_FALSE(settings_.Imap().port.has_value());
        EXPECT_FALSE(settings_.Imap().security.has_value());
        EXPECT_FALSE(settings_.Imap().auth.has_value());
        EXPECT_FALSE(settings_.Imap().sentCopy.has_value());
    }
    AdvancedSettingsDialog d;
    d.Load(settings_);
    ImapSettingsGroup& g = *d.Imap();
    g.Protocol()->setCurrentIndex(1);
    EXPECT_TRUE(g.Security()->isEnabled());
    g.Security()->setCurrentIndex(2);
    // setCurrentIndex does not emit activated, which Qt keeps for a choice made by the user. The
    // test emits it by hand, as a real pick would, before it looks for the port to have moved from
    // 143 to 993.
    g.Security()->activated(2);
    EXPECT_EQ(g.Port()->value(), 993);
    // The row is not the stored value: row 1 of the login box comes back as Auth() 2 below.
    g.Login()->setCurrentIndex(1);
    g.SentCopy()->setChecked(true);
    d.Store(settings_);
    const ImapAccount& a = settings_.Imap();
    EXPECT_TRUE(a.IsImap());
    EXPECT_EQ(a.Security(), 2);
    // Port() works out the number in use, 993 for security 2, while the optional field behind it
    // stays empty.
    EXPECT_EQ(a.Port(), 993);
    EXPECT_FALSE(a.port.has_value()) << "the usual port of TLS is not written";
    EXPECT_EQ(a.Auth(), 2);
    EXPECT_TRUE(a.SentCopy());

    // The Environment dialog: the two POP3 choices are off for IMAP.
    EnvironmentDialog env;
    // The store already says IMAP at this point, so handing it over is enough to switch off the
    // two check boxes.
    env.SetAdvancedSettings(&settings_);
    EXPECT_FALSE(env.findChild<QCheckBox*>("mailDel")->isEnabled());
    EXPECT_FALSE(env.findChild<QCheckBox*>("mailRead")->isEnabled());
    // The pointer is asserted first because the next check reads through it.
    ASSERT_NE(env.findChild<QLabel*>("imapNote"), nullptr);
    EXPECT_EQ(env.findChild<QLabel*>("imapNote")->text(),
              QString::fromUtf8("IMAPのｱｶｳﾝﾄには、上の2つの設定は使われません。"));
}

}  // namespace
}  // namespace mavo
