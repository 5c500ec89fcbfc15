// The directory dialogs with real widgets on the offscreen platform.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include "directory_fixture.h"
#include "mavo3/directory/directory.h"
#include "mavo3/directory/display_options_dialog.h"
#include "mavo3/directory/registration.h"
#include "mavo3/directory/results_dialog.h"
#include "mavo3/directory/search_dialog.h"
#include "platform/profile.h"
#include "platform/qt/text.h"
#include "platform/testing/scripted_ui.h"

namespace mavo::directory {
namespace {

using testing::Home;
using testing::S;

// Creates the application on first use and never deletes it. QApplication keeps references to argc
// and argv, which must outlive it, hence the statics.
QApplication& App() {
    static int argc = 1;
    static char name[] = "mavo3-directory-test";
    static char* argv[] = {name, nullptr};
    static QApplication* app = new QApplication(argc, argv);
    return *app;
}

template <typename T>
T* Child(QWidget& w, const char* name) {
    // ASSERT_TRUE needs a function returning void, so a missing widget is recorded here and null
    // is returned. Callers that go on using the pointer must check it themselves.
    T* c = w.findChild<T*>(name);
    EXPECT_TRUE(c) << name;
    return c;
}

// Keeps identical entries once but answers 0 for a repeat too, so the dialog treats an already
// listed person as registered.
class Recipients : public RecipientSink {
  public:
    int Add(const std::string& entry) override {
        if (std::find(entries.begin(), entries.end(), entry) == entries.end())
            entries.push_back(entry);
        return 0;
    }
    std::vector<std::string> entries;
};

class DirectoryDialogsTest : public ::testing::Test {
  protected:
    DirectoryDialogsTest() {
        // A QApplication has to exist before a test constructs its dialog. By now home_ is built
        // as well, so the definition file read next is on disk.
        App();
        Profile ini(home_.IniPath());
        DirectoryText text;
        text.Assign(testing::StaffText());
        directory_ = std::make_unique<Directory>(ReadSearchDefinition(ini), AllAreasShown(4),
                                                 std::move(text));
    }
    Home home_;
    std::unique_ptr<Directory> directory_;
    mavo::testing::ScriptedMessageBox boxes_;
    mavo::testing::HeadlessServices services_;
    PlatformNotifier notifier_;
};

TEST_F(DirectoryDialogsTest, SearchDialogChecksItsEntriesAndGivesTheConditions) {
    SearchDialog d(directory_->Definition(), notifier_);
    auto* keyword = Child<QLineEdit>(d, "keyword");
    auto* key1 = Child<QComboBox>(d, "key1");
    ASSERT_TRUE(keyword && key1);
    // The two choices of the definition plus the closing entry for no choice, which sits at index
    // 2.
    EXPECT_EQ(key1->count(), 3);
    EXPECT_EQ(key1->itemText(2), QStringLiteral("(なし)"));
    // The definition describes two keys, so the third box has nothing to offer.
    EXPECT_FALSE(Child<QComboBox>(d, "key3")->isEnabled());
    for (QWidget* w : d.findChildren<QWidget*>()) {
        if (qobject_cast<QLineEdit*>(w) || qobject_cast<QComboBox*>(w) ||
            qobject_cast<QPushButton*>(w)) {
            EXPECT_FALSE(w->accessibleName().isEmpty()) << w->objectName().toStdString();
        }
    }

    // Messages are scripted before the call that raises them. A new dialog's result is already
    // Rejected, so the message is the real evidence that accept() refused the input.
    boxes_.Expect(S("有効な検索ﾊﾟﾗﾒｰﾀがありません。"));
    d.accept();
    EXPECT_EQ(d.result(), QDialog::Rejected);
    boxes_.Expect(S("ｷｰﾜｰﾄﾞは 32 文字以内で入力してください。"));
    // Seventeen characters would pass a limit counted in characters. The 32 is measured in
    // Shift_JIS bytes.
    keyword->setText(QString(17, QChar(0x5C71)));  // 34 bytes
    d.accept();
    EXPECT_EQ(d.result(), QDialog::Rejected);

    keyword->setText(QStringLiteral("example"));
    key1->setCurrentIndex(1);
    d.accept();
    EXPECT_EQ(d.result(), QDialog::Accepted);
    // Choices count from 1, so index 1 in the first box becomes choice 2 of key 1.
    EXPECT_EQ(d.Conditions(), (std::vector<KeyCondition>{{1, 2}}));
    EXPECT_EQ(d.Keyword(), "example");
}

TEST_F(DirectoryDialogsTest, ResultsDialogRegistersCopiesAndCountsInItsCaption) {
    ASSERT_EQ(directory_->Search({}, "example", notifier_), 4);
    Recipients list;
    // Hit 2 is listed beforehand, so that registering it later meets a duplicate.
    list.entries.push_back(directory_->RecipientEntry(2));
    bool online = false;
    ResultsHooks hooks;
    hooks.recipients = &list;
    // Captures the flag by reference, so setting it later changes what the dialog is told.
    hooks.canRegister = [&] { return online; };
    ResultsDialog d(*directory_, notifier_, hooks);
    EXPECT_EQ(d.windowTitle(), QStringLiteral("検索結果 - 4名"));
    auto* rows = Child<QListWidget>(d, "results");
    EXPECT_FALSE(Child<QPushButton>(d, "register")->isEnabled());
    EXPECT_FALSE(Child<QPushButton>(d, "print")->isEnabled()) << "no printer hook";

    d.CopyToClipboard();
    // With no row selected, the copy holds the four result lines, each closed by CR LF.
    EXPECT_EQ(qt::FromQ(QApplication::clipboard()->text()),
              directory_->DisplayLine(0) + "\r\n" + directory_->DisplayLine(1) + "\r\n" +
                  directory_->DisplayLine(2) + "\r\n" + directory_->DisplayLine(3) + "\r\n");

    online = true;
    boxes_.Expect(S("ﾃﾞｰﾀが選択されていません。"));
    d.Register();
    rows->item(0)->setSelected(true);
    rows->item(2)->setSelected(true);
    d.Register();
    EXPECT_EQ(list.entries.size(), 2u) << "the entry of row 2 was there already";
    // Both selected rows leave, the duplicate included: 4 - 2 = 2. The remaining hits move up, so
    // hit 0 is now the former hit 1.
    EXPECT_EQ(rows->count(), 2);
    EXPECT_EQ(directory_->HitCount(), 2);
    EXPECT_EQ(d.windowTitle(), QStringLiteral("検索結果 - 2名"));
    EXPECT_EQ(directory_->HitName(0), S("鈴木"));
}

TEST_F(DirectoryDialogsTest, DisplayOptionsDialogMovesAreasAndNeedsOneShown) {
    // The two lists hold area numbers counted from 1, shown areas first and hidden ones second,
    // each in display order.
    DisplayOptionsDialog d(directory_->Definition(), DisplayOptions{{1, 2}, {3, 4}}, notifier_);
    auto* shown = Child<QListWidget>(d, "shown");
    auto* hidden = Child<QListWidget>(d, "hidden");
    boxes_.Expect(S("移動対象が選択されていません。"));
    d.MoveUp();
    shown->setCurrentRow(1);
    d.MoveUp();
    EXPECT_EQ(d.Options().shown, (std::vector<int>{2, 1}));
    // The selection follows the moved area, so a second MoveUp acts on the same one and finds it
    // at the top.
    EXPECT_EQ(shown->currentRow(), 0);
    d.MoveUp();  // at the top: nothing
    EXPECT_EQ(d.Options().shown, (std::vector<int>{2, 1}));
    shown->setCurrentRow(1);
    d.Hide();
    // Row 1 held area 1 after the move, and a hidden area is appended to the end of the other
    // list.
    EXPECT_EQ(d.Options(), (DisplayOptions{{2}, {3, 4, 1}}));
    EXPECT_EQ(shown->currentRow(), 0) << "the new last row";
    // Hides area 2 through the selection the previous call left. The shown list is now empty and
    // the hidden one reads 3, 4, 1, 2.
    d.Hide();
    EXPECT_EQ(hidden->count(), 4);
    boxes_.Expect(S("表示項目は最低1つ必要です。"));
    d.accept();
    EXPECT_EQ(d.result(), QDialog::Rejected);
    // Row 3 is area 2, hidden last. Bringing it back restores the state before the second Hide,
    // and the dialog can then be accepted.
    hidden->setCurrentRow(3);
    d.Show();
    EXPECT_EQ(d.Options(), (DisplayOptions{{2}, {3, 4, 1}}));
    d.accept();
    EXPECT_EQ(d.result(), QDialog::Accepted);
    EXPECT_EQ(shown->item(0)->text(), QStringLiteral("所属"));
}

}  // namespace
}  // namespace mavo::directory
