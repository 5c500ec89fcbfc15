// The rule editor (dialog 108) and the key customization (dialog 136) as
// real widgets on the offscreen platform, with the message boxes scripted.
#include <QAccessible>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <deque>

#include "mavo3/prefs/auto_save_dialog.h"
#include "mavo3/prefs/key_customize_dialog.h"
#include "mavo3/res/strings.h"
#include "platform/encoding.h"
#include "platform/profile.h"
#include "platform/qt/dialog_kit.h"
#include "platform/qt/text.h"
#include "platform/testing/server_fixture.h"
#include "platform/ui.h"
#include "tests/support/gui_support.h"

namespace mavo::prefs {
namespace {

// Literals in this file are UTF-8, while the dialogs' messages and the INI strings are Shift_JIS,
// so Japanese text is converted before it is compared or stored.
std::string S(const char* utf8) {
    return Utf8ToSjis(utf8);
}

// The dialogs' message routine while it lives: records the messages shown
// and answers them in turn (default: the first button).
struct Boxes {
    // The lambda captures this, so the object has to stay where it is while installed. The routine
    // it replaces is kept for the destructor to put back.
    Boxes() {
        previous_ = qt::SetMessageRoutine([this](std::string_view text, unsigned) -> int {
            shown.emplace_back(text);
            if (answers.empty()) {
                return IDOK;
            }
            int a = answers.front();
            answers.pop_front();
            return a;
        });
    }
    ~Boxes() { qt::SetMessageRoutine(std::move(previous_)); }
    std::vector<std::string> shown;
    std::deque<int> answers;

  private:
    qt::MessageRoutine previous_;
};

template <class T>
T* Child(QWidget& d, const char* name) {
    // ASSERT_NE returns without a value and can't be used in a function that returns a pointer, so
    // a wrong name is reported with EXPECT_NE and the name is printed.
    T* w = d.findChild<T*>(name);
    EXPECT_NE(w, nullptr) << name;
    return w;
}

// Every control the user can reach has an accessible name.
void ExpectNamedControls(QWidget& d) {
    int controls = 0;
    for (QWidget* w : d.findChildren<QWidget*>()) {
        // Labels, widgets that take no focus and hidden ones are skipped, as are widgets without
        // an object name, which the dialog's own controls have. isVisibleTo asks whether the
        // widget would show if the dialog did, so it doesn't depend on the window being on screen.
        if (w->focusPolicy() == Qt::NoFocus || qobject_cast<QLabel*>(w) || !w->isVisibleTo(&d) ||
            w->objectName().isEmpty()) {
            continue;
        }
        ++controls;
        QAccessibleInterface* a = QAccessible::queryAccessibleInterface(w);
        ASSERT_NE(a, nullptr);
        EXPECT_FALSE(a->text(QAccessible::Name).isEmpty()) << w->objectName().toStdString();
    }
    // Without a lower bound the loop would also pass when it matched no control.
    EXPECT_GT(controls, 5);
}

class AutoSaveDialogTest : public ::testing::Test {
  protected:
    // Two folders and two rules are on disk before each test. The second rule carries a second
    // condition, To: and me, after its folder.
    void SetUp() override {
        testing::App();
        dir_.Write("home/FORDER/" + ToFsName(S("送信ﾄﾚｲ")), "");
        dir_.Write("home/FORDER/work", "");
        Profile p(dir_.File("MAVO3.INI"));
        p.WriteInt("AutoSave", "ListCnt", 2);
        p.WriteString("AutoSave", "List1", "Subject:,abc,work");
        p.WriteString("AutoSave", "List2", "From:,boss,work,To:,me");
    }
    // All seven fields are set on each call, so a condition left at its default is emptied and
    // nothing from an earlier call or a selected rule remains.
    void Type(AutoSaveDialog& d, const std::string& h, const std::string& k, const std::string& f,
              const std::string& h2 = "", const std::string& k2 = "", const std::string& h3 = "",
              const std::string& k3 = "") {
        Child<QComboBox>(d, "header")->setEditText(qt::ToQ(h));
        Child<QLineEdit>(d, "keyword")->setText(qt::ToQ(k));
        Child<QComboBox>(d, "folder")->setEditText(qt::ToQ(f));
        Child<QComboBox>(d, "header2")->setEditText(qt::ToQ(h2));
        Child<QLineEdit>(d, "keyword2")->setText(qt::ToQ(k2));
        Child<QComboBox>(d, "header3")->setEditText(qt::ToQ(h3));
        Child<QLineEdit>(d, "keyword3")->setText(qt::ToQ(k3));
    }
    // The rules as the command hands them to the dialog.
    store::AutoSaveList& Loaded() {
        // Loading happens on call and not in SetUp, so a test can first write other rules through
        // profile_, as the one with fifty rules does.
        list_.Load(profile_);
        return list_;
    }
    // Declared before profile_ and home_, whose initializers take their paths from it; members are
    // initialized in order of declaration.
    mavo::testing::TempDir dir_;
    Profile profile_{dir_.File("MAVO3.INI")};
    store::AutoSaveList list_;
    store::HomeLayout home_{dir_.File("home")};
    Boxes boxes_;
};

TEST_F(AutoSaveDialogTest, OpensWithTheListAndOffers) {
    AutoSaveDialog d(nullptr, Loaded(), home_);
    d.show();
    auto* rules = Child<QListWidget>(d, "rules");
    ASSERT_EQ(rules->count(), 2);
    EXPECT_EQ(rules->currentRow(), 0);
    // The row pads its columns with spaces, so this comparison also fixes the column widths.
    EXPECT_EQ(qt::FromQ(rules->item(0)->text()),
              "Subject:         - abc                      - work");
    EXPECT_EQ(Child<QLabel>(d, "count")->text(), "2/50");
    EXPECT_EQ(Child<QLineEdit>(d, "keyword")->text(), "abc");  // row 0 shown
    EXPECT_FALSE(Child<QCheckBox>(d, "caseSensitive")->isChecked());
    auto* header = Child<QComboBox>(d, "header");
    QStringList offered;
    for (int i = 0; i < header->count(); ++i) {
        offered << header->itemText(i);
    }
    // The lists are compared whole, so the order of the offers counts too. "From " ends in a space
    // and "X-" has no colon.
    EXPECT_EQ(offered, (QStringList{"Cc:", "To:", "Subject:", "Reply-To:", "From:", "Return-Path:",
                                    "From ", "X-"}));
    auto* folder = Child<QComboBox>(d, "folder");
    QStringList folders;
    for (int i = 0; i < folder->count(); ++i) {
        folders << folder->itemText(i);
    }
    EXPECT_TRUE(folders.contains("work"));
    EXPECT_TRUE(folders.contains(QString::fromUtf8("受信ﾄﾚｲ")));
    // SetUp puts this folder on disk, yet it isn't offered, in line with the message that refuses
    // it when it is typed. The folder checked just above is offered although SetUp doesn't create
    // it.
    EXPECT_FALSE(folders.contains(QString::fromUtf8("送信ﾄﾚｲ")));
    QStringList sorted = folders;
    // FromQ gives Shift_JIS, so the expected order is that of the Shift_JIS bytes, which can
    // differ from the order QString compares by.
    std::sort(sorted.begin(), sorted.end(),
              [](const QString& a, const QString& b) { return qt::FromQ(a) < qt::FromQ(b); });
    EXPECT_EQ(folders, sorted);

    // Changing the row loads that rule into the fields, here including its second condition.
    rules->setCurrentRow(1);
    EXPECT_EQ(Child<QComboBox>(d, "header2")->currentText(), "To:");
    EXPECT_EQ(Child<QLineEdit>(d, "keyword2")->text(), "me");
    ExpectNamedControls(d);
}

TEST_F(AutoSaveDialogTest, AddChangeDeleteAndCloseEditTheList) {
    AutoSaveDialog d(nullptr, Loaded(), home_);
    auto* rules = Child<QListWidget>(d, "rules");

    // Refusals keep the input and show their messages in order of the checks.
    Type(d, std::string(17, 'h'), "k", "F");
    // The header typed is 17 characters long, one more than the 16 the message allows.
    d.Add();
    Type(d, "Subject:", "k", S("送信ﾄﾚｲ"));
    d.Add();
    Type(d, "Subject:", "k", "F", "", "", "Cc:", "x");
    // The third condition is complete but the second is empty, and the message names condition 2.
    d.Add();
    Type(d, "Subject:", "", "F");
    // Change refuses an empty keyword just as it would refuse other incomplete input, although row
    // 0 is selected.
    d.Change();
    EXPECT_EQ(boxes_.shown,
              (std::vector<std::string>{
                  S("ﾍｯﾀﾞ名は 16 文字以内で入力してください。"), S("送信ﾄﾚｲは設定できません。"),
                  S("絞り込み条件2の設定が不十分です。"), S("設定が不十分です。")}));
    EXPECT_EQ(rules->count(), 2);
    EXPECT_EQ(Child<QComboBox>(d, "header")->currentText(), "Subject:");  // input kept

    // Add: appended, selected, fields cleared.
    boxes_.shown.clear();
    Type(d, "X-", "spam", "junk");
    d.Add();
    ASSERT_EQ(rules->count(), 3);
    EXPECT_EQ(rules->currentRow(), 2);
    EXPECT_EQ(Child<QLineEdit>(d, "keyword")->text(), "");
    EXPECT_EQ(Child<QLabel>(d, "count")->text(), "3/50");

    // Change the selected rule.
    rules->setCurrentRow(0);
    // The row is chosen before typing because a row change loads the rule into the fields and
    // would replace the typed text.
    Type(d, "Subject:", "xyz", "work");
    d.Change();
    EXPECT_EQ(d.List().Rule(0).keyword, "xyz");
    EXPECT_EQ(rules->currentRow(), 0);

    // Delete asks; No keeps, Yes removes; the last row removed moves up.
    rules->setCurrentRow(2);
    // The answers are taken from the front: the first Delete gets No and keeps three rules, the
    // second gets Yes and leaves two.
    boxes_.answers = {IDNO, IDYES};
    d.Delete();
    EXPECT_EQ(rules->count(), 3);
    d.Delete();
    EXPECT_EQ(rules->count(), 2);
    EXPECT_EQ(rules->currentRow(), 1);
    EXPECT_EQ(boxes_.shown.back(), S("ｶｰｿﾙ位置ﾃﾞｰﾀを削除します。\nよろしいですか。"));

    Child<QCheckBox>(d, "caseSensitive")->setChecked(true);
    Child<QPushButton>(d, "close")->click();
    // The dialog is given the list but no profile, so its edits reach the INI file by this call.
    // The values are then read back through a fresh Profile.
    list_.Save(profile_);
    Profile p(dir_.File("MAVO3.INI"));
    EXPECT_EQ(p.GetInt("AutoSave", "ListCnt", 0), 2);
    EXPECT_EQ(p.GetInt("AutoSave", "LargeSmall", 0), 1);
    EXPECT_EQ(p.GetString("AutoSave", "List1", ""), "Subject:,xyz,work");
    EXPECT_EQ(p.GetString("AutoSave", "List2", ""), "From:,boss,work,To:,me");
}

TEST_F(AutoSaveDialogTest, TheFiftyFirstRuleIsRefused) {
    profile_.WriteInt("AutoSave", "ListCnt", 50);
    for (int n = 1; n <= 50; ++n) {
        // The keys run from List1 to List50, and the first two replace the rules from SetUp.
        profile_.WriteString("AutoSave", "List" + std::to_string(n), "Subject:,k,F");
    }
    AutoSaveDialog d(nullptr, Loaded(), home_);
    Type(d, "Subject:", "more", "F");
    d.Add();
    EXPECT_EQ(boxes_.shown, (std::vector<std::string>{S("登録数が50を越えます。")}));
    EXPECT_EQ(d.List().Count(), 50);

    // Change with nothing selected.
    boxes_.shown.clear();
    // Row -1 clears the selection. The input typed next is complete, so the missing selection is
    // the one thing left to refuse.
    Child<QListWidget>(d, "rules")->setCurrentRow(-1);
    Type(d, "Subject:", "more", "F");
    d.Change();
    EXPECT_EQ(boxes_.shown, (std::vector<std::string>{S("変更対象が選択されていません。")}));
}

TEST(KeyCustomizeDialogTest, AssignConflictsDefaultsAndClose) {
    testing::App();
    KeyTable table(KeyWindow::Compose);
    Boxes boxes;
    int relabelled = 0;
    // The table, the boxes and the counter are declared before the dialog and so outlive it; the
    // callback holds the counter by reference.
    KeyCustomizeDialog d(nullptr, table, [&] { ++relabelled; });
    d.show();
    auto* commands = Child<QListWidget>(d, "commands");
    auto* keys = Child<QListWidget>(d, "keys");
    ASSERT_EQ(commands->count(), 19);
    EXPECT_EQ(qt::FromQ(commands->item(8)->text()), S("行ｺﾋﾟｰ"));
    EXPECT_EQ(keys->count(), 23);  // named keys only
    ExpectNamedControls(d);

    // Nothing chosen.
    d.Assign();
    commands->setCurrentRow(8);
    EXPECT_EQ(Child<QLabel>(d, "current")->text(), "Ctrl+I");
    // A command is chosen now but no key, so this call gives the second message, where the one
    // before gave the first.
    d.Assign();
    // Ctrl shows the letters; the chosen key stays chosen across a toggle.
    Child<QCheckBox>(d, "ctrl")->setChecked(true);
    // The 23 named keys are followed by the 26 letters, 49 in all. R is therefore at row 23 + 17 =
    // 40.
    ASSERT_EQ(keys->count(), 49);
    keys->setCurrentRow(23 + ('R' - 'A'));
    d.Assign();  // Ctrl+R belongs to "ｶｰｿﾙ位置の右側削除"
    EXPECT_EQ(boxes.shown, (std::vector<std::string>{S("ｺﾏﾝﾄﾞが指定されていません。"),
                                                     S("ﾍﾞｰｽｷｰが指定されていません。"),
                                                     S("同一設定のｺﾏﾝﾄﾞが既に存在します。")}));
    Child<QCheckBox>(d, "shift")->setChecked(true);
    EXPECT_EQ(keys->currentItem()->text(), "R");
    d.Assign();
    EXPECT_EQ(Child<QLabel>(d, "current")->text(), "Shift+Ctrl+R");
    // Shift+Ctrl+R is free, so the assignment goes through without a fourth message.
    EXPECT_EQ(boxes.shown.size(), 3u);

    Child<QPushButton>(d, "defaults")->click();
    EXPECT_EQ(Child<QLabel>(d, "current")->text(), "Ctrl+I");
    commands->setCurrentRow(8);
    // With Ctrl off the list is back to the named keys, where rows 0 and 1 are F1 and F2.
    Child<QCheckBox>(d, "ctrl")->setChecked(false);
    Child<QCheckBox>(d, "shift")->setChecked(false);
    keys->setCurrentRow(0);  // F1 alone: taken by help
    d.Assign();
    EXPECT_EQ(boxes.shown.size(), 4u);
    keys->setCurrentRow(1);  // F2
    d.Assign();
    // The table has the new key before the dialog is closed, and closing leaves it there.
    EXPECT_EQ(table.Shortcut(8), "F2");

    Child<QPushButton>(d, "close")->click();
    // The callback has run once by the end, despite two successful assignments and a reset to the
    // defaults.
    EXPECT_EQ(relabelled, 1);
    EXPECT_EQ(table.Shortcut(8), "F2");
}

}  // namespace
}  // namespace mavo::prefs
