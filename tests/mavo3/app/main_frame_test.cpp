/*
 * Runs a full main frame against a temporary home and checks what its commands do to action
 * states, widget sizes, menus, tips and saved settings. A test gets its frame from StartWith, or
 * writes its own profile and calls Start. Profile, folders and dialog answers must all be in place
 * before the start. Tests that change the selection or a setting run UpdateCommandUI or OnIdle
 * before they read action states again. Restart tests destroy the application with app_.reset()
 * and start it anew on a profile on disk.
 */
#include <QListView>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QToolButton>

#include "app_fixture.h"
#include "mavo3/app/folder_pane.h"
#include "mavo3/app/tool_tip.h"
#include "mavo3/reader/cm_list_view.h"
#include "mavo3/res/command_ids.h"
#include "mavo3/res/strings.h"
#include "mavo3/store/mail_store.h"
#include "platform/qt/common_dialogs.h"
#include "platform/testing/scripted_ui.h"

namespace mavo::testing {
namespace {

using namespace cmd;

class MainFrameTest : public AppFixture {
  protected:
    // Starts on a home with an inbox of `inbox` messages; the Environment
    // dialog of the first command is cancelled.
    MainFrame& StartWith(int inbox) {
        // The profile and the folder go to disk first, because Start opens the application on what
        // it finds there.
        WriteHomeProfile();
        WriteFolder("受信ﾄﾚｲ", inbox);
        // Queued before Start, so that the answer is ready whenever the dialog opens. Without it
        // nothing in the test would close the dialog.
        script_.Then([](QDialog&) { return int(QDialog::Rejected); });
        MainFrame& f = Start();
        Pump();
        f.UpdateCommandUI();
        return f;
    }
    // Only reads the state the action has now and refreshes nothing. The id must belong to an
    // action of the frame, as the pointer is not checked.
    bool Enabled(unsigned id) { return app_->Frame()->Action(id)->isEnabled(); }
    // The cast is unchecked and relies on the mail list pane being a CMListView.
    CMListView& List() { return *static_cast<CMListView*>(app_->Frame()->Panes().MailList()); }

    // Answers for dialogs, queued with Then. A test that starts the application twice queues one
    // answer for each start.
    DialogScript script_;
};

// Every command item of a menu (submenus included) and whether it is enabled.
std::vector<std::pair<unsigned, bool>> Items(QMenu& m) {
    std::vector<std::pair<unsigned, bool>> out;
    for (QAction* a : m.actions()) {
        if (a->menu()) {
            // Recursion flattens a submenu in place, so the result keeps menu order. The submenu's
            // title itself is not listed.
            auto sub = Items(*a->menu());
            out.insert(out.end(), sub.begin(), sub.end());
        } else if (!a->isSeparator()) {
            // An item without a commandId property is listed as 0, since an invalid QVariant
            // converts to 0.
            out.push_back({a->property("commandId").toUInt(), a->isEnabled()});
        }
    }
    return out;
}

TEST_F(MainFrameTest, EmptyFolderDisablesMailCommandsAndTheBodyMenu) {
    MainFrame& f = StartWith(0);
    EXPECT_EQ(app_->CurrentFolder().FolderName(), res::Sjis("受信ﾄﾚｲ"));
    for (unsigned id : {kReply, kForward, kExtract, kDeleteMail, kSaveAs, kPrint, kAutoSave,
                        kSaveToFolder, kNextMail, kPrevMail})
        EXPECT_FALSE(Enabled(id)) << id;
    EXPECT_TRUE(Enabled(kNewMail));
    EXPECT_TRUE(f.windowTitle().contains("[0]"));
    int menus = 0;
    // The runner takes the place of showing the menu, so the test doesn't block. The counter
    // proves that both menus reached it; otherwise the expectations inside would be skipped
    // unnoticed.
    f.SetMenuRunner([&](QMenu& m, const QPoint&) {
        ++menus;
        for (auto [id, on] : Items(m))
            EXPECT_FALSE(on) << m.objectName().toStdString() << " " << id;
    });
    f.ShowBodyMenu(QPoint(10, 10));
    f.ShowMailListMenu(QPoint(10, 10));
    EXPECT_EQ(menus, 2);
    // The menus give the states back afterwards.
    EXPECT_TRUE(Enabled(kNewMail));
    EXPECT_FALSE(Enabled(kCopy));
}

TEST_F(MainFrameTest, TwoSelectedLinesKeepDeleteAndSaveToFolder) {
    MainFrame& f = StartWith(3);
    ASSERT_EQ(List().Count(), 3);
    List().SelectOnly(0);
    List().SelectAndSetCaret(1);
    f.UpdateCommandUI();
    EXPECT_EQ(f.Context().selected, 2);
    for (unsigned id : {kReply, kForward, kSaveAs, kPrint, kExtract})
        EXPECT_FALSE(Enabled(id)) << id;
    for (unsigned id : {kDeleteMail, kSaveToFolder, kAutoSave})
        EXPECT_TRUE(Enabled(id)) << id;
    // Back to a single line, the middle one of three, so a message lies on either side of it.
    List().SelectOnly(1);
    f.UpdateCommandUI();
    EXPECT_TRUE(Enabled(kReply));
    EXPECT_TRUE(Enabled(kPrevMail));
}

TEST_F(MainFrameTest, DisconnectedIndicatorAndNetworkCommands) {
    MainFrame& f = StartWith(0);
    EXPECT_EQ(f.Indicator()->text(), "No Connect");
    for (unsigned id : {kReceive, kDisconnect, kSendOutbox, kDeleteReadOnHost})
        EXPECT_FALSE(Enabled(id));
    EXPECT_TRUE(Enabled(kConnect));
    app_->Settings().SetConnectionState(kConnected);
    // The idle pass carries the new connection state to the indicator and the actions;
    // UpdateCommandUI is not called directly here.
    app_->OnIdle();
    EXPECT_EQ(f.Indicator()->text(), "Connected");
    EXPECT_TRUE(Enabled(kReceive));
    EXPECT_FALSE(Enabled(kConnect));
    app_->Settings().SetConnectionState(kOffline);
}

TEST_F(MainFrameTest, OneMessageFolderDisablesOrdersButKeepsTheTick) {
    app_.reset();
    WriteProfile("[User]\r\nMailSortType=4\r\n");
    MainFrame& f = StartWith(1);
    (void)f;
    for (unsigned id :
         {kSortNewest, kSortOldest, kSortSenderUp, kSortSenderDown, kSortSubject, kSortArrival})
        EXPECT_FALSE(Enabled(id)) << id;
    // Checked and enabled are separate properties of a QAction, so the current order stays ticked
    // while it can't be chosen.
    EXPECT_TRUE(app_->Frame()->Action(kSortArrival)->isChecked());
}

TEST_F(MainFrameTest, MenusToolbarsAndStatusBarAsBuilt) {
    MainFrame& f = StartWith(0);
    const QList<QAction*> menus = f.menuBar()->actions();
    // An assertion, not an expectation, because menus[8] below would be out of range with fewer
    // entries.
    ASSERT_EQ(menus.size(), 9);
    EXPECT_EQ(menus[0]->text(), QString::fromUtf8("ﾎｽﾄ(&O)"));
    EXPECT_EQ(menus[8]->text(), QString::fromUtf8("ﾍﾙﾌﾟ(&H)"));
    EXPECT_EQ(f.Action(kConnect)->text(), QString::fromUtf8("接続(&C)..."));
    EXPECT_EQ(f.Action(kConnect)->statusTip(), QString::fromUtf8("ﾎｽﾄへ接続"));
    EXPECT_EQ(f.MessagePane()->text(), QString::fromUtf8("ﾚﾃﾞｨ"));
    EXPECT_EQ(f.Toolbar(1)->iconSize(), QSize(16, 15));
    QToolButton* first =
        qobject_cast<QToolButton*>(f.Toolbar(1)->widgetForAction(f.Action(kConnect)));
    ASSERT_TRUE(first);
    // The button is 6 pixels larger than its icon each way: 16 + 6 = 22 and 15 + 6 = 21. The large
    // size keeps the same margin, 32 + 6 = 38 and 30 + 6 = 36.
    EXPECT_EQ(first->size(), QSize(22, 21));
    EXPECT_EQ(f.FolderBox()->parentWidget()->width(), 240);
    EXPECT_TRUE(f.FolderBox()->isEditable());
    // The folder box lists every folder but the trash and the outbox.
    QStringList box;
    for (int i = 0; i < f.FolderBox()->count(); ++i)
        box << f.FolderBox()->itemText(i);
    // The exact count rules out extra folders, while the two contains checks leave the order open.
    EXPECT_EQ(box.size(), 2);
    EXPECT_TRUE(box.contains(QString::fromUtf8("受信ﾄﾚｲ")));
    EXPECT_TRUE(box.contains(QString::fromUtf8("保管ﾄﾚｲ")));
}

TEST_F(MainFrameTest, ToolbarSizeChangesAtOnceAndIsRemembered) {
    MainFrame& f = StartWith(0);
    f.ExecuteCommand(kLargeToolbar);
    EXPECT_EQ(app_->Settings().Get(IntSetting::ToolBarType), 1);
    EXPECT_EQ(f.Toolbar(1)->iconSize(), QSize(32, 30));
    auto* b = qobject_cast<QToolButton*>(f.Toolbar(2)->widgetForAction(f.Action(kEnvironment)));
    ASSERT_TRUE(b);  // 102 moves to toolbar 2 with large buttons
    EXPECT_EQ(b->size(), QSize(38, 36));
    // widgetForAction returns null for an action that is not on the toolbar, so this shows the
    // button was moved and not duplicated.
    EXPECT_FALSE(f.Toolbar(1)->widgetForAction(f.Action(kEnvironment)));
    f.UpdateCommandUI();
    EXPECT_TRUE(f.Action(kLargeToolbar)->isChecked());
    EXPECT_FALSE(f.Action(kSmallToolbar)->isChecked());
    f.close();
    // Read from the file after close, while the application still exists. The default of -1 tells
    // a missing key from a stored 0.
    EXPECT_EQ(Profile(ProfilePath()).GetInt("User", "ToolBarType", -1), 1);
    // Destroys the first frame, so f must not be used from here on. The second start has only the
    // profile to learn the size from.
    app_.reset();
    script_.Then([](QDialog&) { return int(QDialog::Rejected); });
    MainFrame& again = Start();
    Pump();
    EXPECT_EQ(again.Toolbar(1)->iconSize(), QSize(32, 30));
    again.ExecuteCommand(kSmallToolbar);
    EXPECT_EQ(again.Toolbar(1)->iconSize(), QSize(16, 15));
    EXPECT_EQ(app_->Settings().Get(IntSetting::ToolBarType), 0);
}

TEST_F(MainFrameTest, LargeListFontMakesFolderRows15PixelsHigh) {
    MainFrame& f = StartWith(0);
    QListWidget* rows = f.FolderPane()->List();
    EXPECT_EQ(rows->visualItemRect(rows->item(0)).height(), 13);
    f.ExecuteCommand(kLargeListFont);
    EXPECT_EQ(app_->Settings().Get(IntSetting::ReaderDispFont), 1);
    EXPECT_EQ(rows->visualItemRect(rows->item(0)).height(), 15);
    f.UpdateCommandUI();
    EXPECT_TRUE(f.Action(kLargeListFont)->isChecked());
    f.ExecuteCommand(kSmallListFont);
    // Measures another row than before, so the height must apply beyond the first one.
    EXPECT_EQ(rows->visualItemRect(rows->item(1)).height(), 13);
}

TEST_F(MainFrameTest, SplitStylesTakeTheSizesFromTheSettings) {
    for (int style : {0, 1}) {
        app_.reset();
        // Written here in full instead of through StartWith, because the window keys must be in
        // the profile before the start.
        WriteProfile("[User]\r\nHomeDir=" + Home() +
                     "\r\n[Window]\r\nFrameType=" + std::to_string(style) +
                     "\r\nForderWindowSize=130\r\nMailListWindowSize=70\r\n");
        MakeHome();
        script_.Then([](QDialog&) { return int(QDialog::Rejected); });
        MainFrame& f = Start();
        Pump();
        EXPECT_EQ(f.OuterSplitter()->orientation(), style ? Qt::Vertical : Qt::Horizontal);
        // The frame is 2 pixels larger than the stored size: 130 + 2 = 132 here and 70 + 2 = 72
        // for the list. Taking 2 off the placement below gives the stored values back.
        EXPECT_EQ(f.FolderPaneFrame()->width(), 132) << style;
        EXPECT_EQ(f.ListPaneFrame()->height(), 72) << style;
        const FramePlacement p = f.Placement();
        EXPECT_EQ(p.folderPaneWidth - 2, 130);
        EXPECT_EQ(p.listPaneHeight - 2, 70);
        if (style == 0) {
            // The folder pane takes the full height at the left.
            EXPECT_GT(f.FolderPaneFrame()->height(), f.ListPaneFrame()->height());
        }
    }
}

// Delivers a mouse move straight to the widget and returns once it is handled, without moving the
// real cursor. Local and global positions are kept consistent.
void MoveOver(QWidget* w, QPoint local, Qt::MouseButtons buttons = Qt::NoButton) {
    QMouseEvent e(QEvent::MouseMove, QPointF(local), QPointF(w->mapToGlobal(local)), Qt::NoButton,
                  buttons, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

TEST_F(MainFrameTest, ToolbarTipWaitsForTheNextSecondAndHidesOffTheBar) {
    MainFrame& f = StartWith(0);
    f.activateWindow();
    QApplication::setActiveWindow(&f);
    // Window activation can arrive late, so events are pumped until the frame is active.
    ASSERT_TRUE(PumpUntil([&] { return f.isActiveWindow(); }));
    std::time_t now = 1000;
    // The clock reads the local variable by reference, so assigning now moves time on without
    // sleeping.
    f.Tips()->SetClock([&] { return now; });
    QWidget* button = f.Toolbar(1)->widgetForAction(f.Action(kConnect));
    ASSERT_TRUE(button);
    MoveOver(button, QPoint(5, 5));
    // Still second 1000, the one in which the mouse arrived, so no tip yet. The next poll at 1001
    // shows it.
    f.Tips()->Poll();
    EXPECT_FALSE(f.Tips()->TipShown());
    now = 1001;
    f.Tips()->Poll();
    ASSERT_TRUE(f.Tips()->TipShown());
    EXPECT_EQ(f.Tips()->TipWindow()->text(), QString::fromUtf8("接続"));
    // The tip hangs 20 pixels below the mouse position, not below the button: local (5, 5) puts it
    // at (5, 25).
    const QPoint under = button->mapToGlobal(QPoint(5, 5)) + QPoint(0, 20);
    EXPECT_EQ(f.Tips()->TipWindow()->pos(), under);
    // Leaving the button hides it; a press before the second shows nothing.
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(button, &leave);
    EXPECT_FALSE(f.Tips()->TipShown());
    MoveOver(button, QPoint(6, 6));
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(6, 6),
                      QPointF(button->mapToGlobal(QPoint(6, 6))), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    // The press comes while the clock still says 1001. It cancels the pending tip, so the poll at
    // 1002 shows nothing although the second has changed.
    QApplication::sendEvent(button, &press);
    now = 1002;
    f.Tips()->Poll();
    EXPECT_FALSE(f.Tips()->TipShown());
}

TEST_F(MainFrameTest, AboutShowsTitleAndVersion) {
    MainFrame& f = StartWith(0);
    // These checks run while ExecuteCommand has the dialog open, so the answer must be queued
    // before the command. The title needs only to contain the text, the version must match
    // exactly.
    script_.Then([](QDialog& d) {
        EXPECT_EQ(d.objectName(), "AboutDialog");
        EXPECT_NE(d.findChild<QLabel*>("title")->text().indexOf("Mavo3 for Windows 16Bit"), -1);
        EXPECT_EQ(d.findChild<QLabel*>("version")->text(), "Version 2.21");
        return int(QDialog::Accepted);
    });
    f.ExecuteCommand(kAbout);
}

}  // namespace
}  // namespace mavo::testing
