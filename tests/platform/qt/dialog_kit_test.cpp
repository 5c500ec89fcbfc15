/*
 * Checks the helpers that give dialogs uniform buttons, accessible names and message boxes.
 * AccessibleLabel turns a visible label into the name a screen reader speaks, and the other naming
 * helpers are held to the same result on real widgets. Cases that make widgets call App first,
 * since Qt needs the application object before any widget. Message boxes go to a routine put in by
 * RecordedBoxes, which notes and answers them so that no window waits for a user.
 */
#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolBar>
#include <QVBoxLayout>
#include <string>
#include <vector>

#include "platform/qt/dialog_kit.h"
#include "platform/ui.h"

namespace mavo::qt {
namespace {

// Made on the first call, shared by the tests after it and never deleted. argc and argv are static
// because QApplication keeps referring to them for as long as it lives.
QApplication& App() {
    static int argc = 1;
    static char name[] = "dialog-kit-test";
    static char* argv[] = {name, nullptr};
    static QApplication* app = new QApplication(argc, argv);
    return *app;
}

// Installs a routine that records each box and answers it; restores the
// previous routine afterwards.
struct RecordedBoxes {
    struct Box {
        std::string text;
        unsigned type;
    };
    // The routine holds `this`, so the object must stay where it is until its destructor puts the
    // previous routine back.
    explicit RecordedBoxes(int answer) {
        previous = SetMessageRoutine([this, answer](std::string_view text, unsigned type) {
            shown.push_back({std::string(text), type});
            return answer;
        });
    }
    ~RecordedBoxes() { SetMessageRoutine(std::move(previous)); }
    std::vector<Box> shown;
    MessageRoutine previous;
};

TEST(AccessibleLabel, IsTheLabelWithoutMnemonicColonAndEllipsis) {
    // A mnemonic is a single "&" or a parenthesis of the form "(&X)", which goes even from the
    // middle of a label. A doubled "&&" stands for one visible ampersand, and the colon may be the
    // full-width one.
    const struct {
        const char* label;
        const char* name;
    } cases[] = {
        {"削除(&D)", "削除"},
        {"読込(&R)...", "読込"},
        {"検索する文字列(&N):", "検索する文字列"},
        {"ﾌﾟﾘﾝﾀ機種名:", "ﾌﾟﾘﾝﾀ機種名"},
        {"ｻｲｽﾞ(&S)：", "ｻｲｽﾞ"},
        {"&Save", "Save"},
        {"Save && &Quit", "Save & Quit"},
        {"大文字と小文字を区別(&C)", "大文字と小文字を区別"},
        {"OK", "OK"},
        // A parenthesis that is not a mnemonic stays.
        {"受信日時(新)", "受信日時(新)"},
        {"ﾌｧｲﾙ(&F)の添付", "ﾌｧｲﾙの添付"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AccessibleLabel(QString::fromUtf8(c.label)), QString::fromUtf8(c.name))
            << c.label;
}

TEST(DialogKit, OkCancelRowIsNamedTheSameEverywhereAndEndsTheDialog) {
    App();
    // Made without a parent. Adding the row to the dialog's layout below gives the button to `d`,
    // which deletes it.
    auto* extra = MakeButton(QString::fromUtf8("ﾌﾟﾘﾝﾀの設定(&R)..."), "printerSetup");
    QDialog d;
    auto* column = new QVBoxLayout(&d);
    DialogButtons row = OkCancel(d, {extra});
    column->addLayout(row.layout);

    EXPECT_EQ(row.ok->objectName(), "ok");
    EXPECT_EQ(row.ok->text(), "OK");
    EXPECT_EQ(row.ok->accessibleName(), "OK");
    EXPECT_TRUE(row.ok->isDefault());
    EXPECT_EQ(row.cancel->objectName(), "cancel");
    EXPECT_EQ(row.cancel->accessibleName(), QString::fromUtf8("ｷｬﾝｾﾙ"));
    // Qt makes push buttons in a dialog autoDefault, and such a button becomes the default one
    // when it gets the focus. Turning this off for cancel leaves the Enter key to OK.
    EXPECT_FALSE(row.cancel->autoDefault());
    // OK, ｷｬﾝｾﾙ and the extra button in that order after the stretch.
    ASSERT_EQ(row.layout->count(), 4);
    EXPECT_EQ(row.layout->itemAt(1)->widget(), row.ok);
    EXPECT_EQ(row.layout->itemAt(2)->widget(), row.cancel);
    EXPECT_EQ(row.layout->itemAt(3)->widget(), extra);
    EXPECT_EQ(extra->accessibleName(), QString::fromUtf8("ﾌﾟﾘﾝﾀの設定"));
    EXPECT_EQ(extra->objectName(), "printerSetup");
    // Screen readers read the name we set, not the label with its mark.
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(extra);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->text(QAccessible::Name), QString::fromUtf8("ﾌﾟﾘﾝﾀの設定"));

    d.show();
    row.ok->click();
    EXPECT_EQ(d.result(), QDialog::Accepted);
    // Shown again because OK has closed it. OK goes first for a reason: Rejected is 0, also the
    // result of a dialog not yet ended, so only after Accepted does it prove that cancel set it.
    d.show();
    row.cancel->click();
    EXPECT_EQ(d.result(), QDialog::Rejected);
}

TEST(DialogKit, NameControlsNamesEachLabelledControlByTheRuleAndKeepsGivenNames) {
    App();
    QDialog d;
    auto* form = new QFormLayout(&d);
    auto* login = new QLineEdit(&d);
    // Given a text, addRow makes the label itself and sets the field as its buddy, which is the
    // link from label to control.
    form->addRow(QString::fromUtf8("ﾛｸﾞｲﾝ名(&L):"), login);
    auto* group = new QGroupBox(QString::fromUtf8("ｴﾃﾞｨﾀ終了判定"), &d);
    auto* automatic = new QCheckBox(QString::fromUtf8("自動(&A)"), group);
    form->addRow(group);
    auto* count = new QLineEdit(&d);
    form->addRow(LabelFor(count, QString::fromUtf8("定義数:"), &d), count);
    auto* named = new QCheckBox(QString::fromUtf8("表示(&V)"), &d);
    // Differs from what the label would give, "表示", so a name overwritten by NameControls would be
    // noticed.
    named->setAccessibleName(QString::fromUtf8("宛先ﾘｽﾄの表示"));
    form->addRow(named);
    auto* unlabelled = new QLineEdit(&d);
    form->addRow(unlabelled);

    // Has to reach controls inside a group as well, like `automatic`. A control with neither label
    // nor name is left without one.
    NameControls(d);
    EXPECT_EQ(login->accessibleName(), QString::fromUtf8("ﾛｸﾞｲﾝ名"));
    EXPECT_EQ(group->accessibleName(), QString::fromUtf8("ｴﾃﾞｨﾀ終了判定"));
    EXPECT_EQ(automatic->accessibleName(), QString::fromUtf8("自動"));
    EXPECT_EQ(count->accessibleName(), QString::fromUtf8("定義数"));
    EXPECT_EQ(named->accessibleName(), QString::fromUtf8("宛先ﾘｽﾄの表示"));
    EXPECT_TRUE(unlabelled->accessibleName().isEmpty());
}

TEST(DialogKit, RefuseFieldShowsTheMessageThenFocusesAndSelectsTheField) {
    App();
    QDialog d;
    auto* other = new QLineEdit(&d);
    auto* field = new QLineEdit("too long", &d);
    auto* layout = new QVBoxLayout(&d);
    layout->addWidget(other);
    layout->addWidget(field);
    d.show();
    // The focus starts on the other field, so finding it on `field` afterwards is the work of
    // RefuseField.
    other->setFocus();
    // hasFocus holds only in the active window, and a window just shown need not be active yet.
    QApplication::setActiveWindow(&d);
    RecordedBoxes boxes(IDOK);
    RefuseField(field, std::string("message"));
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].text, "message");
    EXPECT_EQ(boxes.shown[0].type, MB_OK | MB_ICONEXCLAMATION);
    EXPECT_TRUE(field->hasFocus());
    EXPECT_EQ(field->selectedText(), "too long");
}

TEST(DialogKit, AskIsAYesNoQuestionAndOnlyYesAgrees) {
    // IDCANCEL must count as a no: anything but a clear yes leaves the action undone.
    for (const int answer : {IDYES, IDNO, IDCANCEL}) {
        RecordedBoxes boxes(answer);
        EXPECT_EQ(Ask(std::string("q?")), answer == IDYES);
        ASSERT_EQ(boxes.shown.size(), 1u);
        EXPECT_EQ(boxes.shown[0].type, MB_YESNO | MB_ICONQUESTION);
    }
}

TEST(DialogKit, ToolButtonsAreNamedAfterTheirTips) {
    App();
    QToolBar bar;
    QAction* send = bar.addAction(QString::fromUtf8("ﾒｰﾙ送信(&S)"));
    send->setToolTip(QString::fromUtf8("ﾒｰﾙ送信"));
    // A separator is an action too, but has no tool button to name, so NameToolButtons has to get
    // past it.
    bar.addSeparator();
    QAction* print = bar.addAction(QString::fromUtf8("印刷"));
    NameToolButtons(bar);
    EXPECT_EQ(bar.widgetForAction(send)->accessibleName(), QString::fromUtf8("ﾒｰﾙ送信"));
    // Without a tip of its own an action's tip is its text.
    EXPECT_EQ(bar.widgetForAction(print)->accessibleName(), QString::fromUtf8("印刷"));
}

}  // namespace
}  // namespace mavo::qt
