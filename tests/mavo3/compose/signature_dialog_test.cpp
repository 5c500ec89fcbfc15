// The signature editor with real widgets offscreen: loading long lines,
// saving (name rules, the overwrite question, 128-byte lines), the
// unsaved-changes question when selecting and closing, deleting, and what
// the compose window then offers.
#include <gtest/gtest.h>

#include <QApplication>

#include "compose_window_fixture.h"
#include "mavo3/compose/signature_dialog.h"
#include "platform/file.h"
#include "platform/testing/scripted_ui.h"

namespace mavo::compose {
namespace {

using testing::App;
using testing::FakeHost;
using testing::Home;
using testing::Q;
using testing::S;

const char* const kChanged = "ｼｸﾞﾈｰﾁｬの内容が変更されています。\n変更を破棄してよろしいですか。";

class SignatureDialogTest : public ::testing::Test {
  protected:
    // Qt needs its application object before any widget is made.
    void SetUp() override { App(); }
    std::unique_ptr<SignatureDialog> Open() {
        auto d = std::make_unique<SignatureDialog>(home_.Path(), QFont());
        d->show();
        QApplication::processEvents();
        return d;
    }
    // Finds a row by exact file name, so the tests don't depend on the sort order. A missing name
    // gives -1, which as a current row means no selection.
    int Row(SignatureDialog& d, const char* name) {
        const auto items = d.List()->findItems(Q(name), Qt::MatchExactly);
        return items.isEmpty() ? -1 : d.List()->row(items.front());
    }
    std::string FileText(const std::string& name) {
        std::string s;
        ReadFile(home_.Path() + "/" + name, s);
        return s;
    }
    Home home_;
};

TEST_F(SignatureDialogTest, ALongLineLoadsInPiecesAndTheNameLosesItsExtension) {
    // The line of 300 is split at 255, so the editor gets pieces of 255 and 45 with nothing lost.
    // The file's last line end adds no empty line, which makes three lines in all.
    home_.TextFile("work.sig", std::string(300, 'w') + "\n" + S("山田") + "\n");
    home_.TextFile("b.sig", "b\n");
    auto d = Open();
    ASSERT_EQ(d->List()->count(), 2);
    EXPECT_EQ(d->List()->item(0)->text(), Q("b.sig"));  // sorted
    EXPECT_EQ(d->List()->currentRow(), -1);
    EXPECT_TRUE(d->TextEdit()->toPlainText().isEmpty());

    d->List()->setCurrentRow(Row(*d, "work.sig"));
    EXPECT_EQ(d->NameEdit()->text(), Q("work"));
    const QStringList lines = d->TextEdit()->toPlainText().split('\n');
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[0].size(), 255);
    EXPECT_EQ(lines[1].size(), 45);
    EXPECT_EQ(lines[2], Q("山田"));
    // Filling the editor from a file doesn't count as a change, or the next selection would ask
    // about discarding it.
    EXPECT_FALSE(d->Changed());
}

TEST_F(SignatureDialogTest, SavingChecksTheNameAsksBeforeOverwritingAndCutsLines) {
    home_.TextFile("old.sig", "old\n");
    auto d = Open();
    mavo::testing::ScriptedMessageBox boxes;
    // The answers are used in this order, one for each refused name and one for each overwrite
    // question. The save under あいう needs none, as that name is free.
    boxes.Expect(S("ｼｸﾞﾈｰﾁｬ名が指定されていません。"))
        .Expect(S("ｼｸﾞﾈｰﾁｬ名は 8 文字以内で入力してください。"))
        .Expect(S("同一名のｼｸﾞﾈｰﾁｬが既に存在します。\n更新してよろしいですか。"), IDNO)
        .Expect(S("同一名のｼｸﾞﾈｰﾁｬが既に存在します。\n更新してよろしいですか。"), IDYES);
    d->TextEdit()->setPlainText(QString(200, 'x') + Q("\n署名"));
    d->OnSave();                              // no name
    // Five characters, but the limit of 8 is measured in bytes, so the name is refused and no file
    // appears.
    d->NameEdit()->setText(Q("あいうえお"));  // ten bytes
    d->OnSave();
    EXPECT_FALSE(FileExists(home_.Path() + "/" + S("あいうえお") + ".sig"));

    d->NameEdit()->setText(Q("あいう"));  // six bytes
    d->OnSave();
    const std::string file = S("あいう") + ".sig";
    // Saving cuts the line of 200 to 128 and drops the other 72, unlike loading, which splits a
    // long line. The last line gains a line end.
    EXPECT_EQ(FileText(file), std::string(128, 'x') + "\n" + S("署名") + "\n");
    EXPECT_FALSE(d->Changed());
    EXPECT_EQ(d->List()->count(), 2);
    // The saved file joins the list and becomes the selected row.
    EXPECT_EQ(d->List()->currentItem()->text(), qt::ToQ(file));

    // The same name again: No leaves the file, Yes rewrites it in place.
    d->TextEdit()->setPlainText(Q("new"));
    // Differs from old.sig in case alone and still brings up the overwrite question.
    d->NameEdit()->setText(Q("OLD"));
    const std::string before = FileText("old.sig");
    d->OnSave();
    EXPECT_EQ(FileText("old.sig"), before);
    d->NameEdit()->setText(Q("old"));
    d->OnSave();
    EXPECT_EQ(FileText("old.sig"), "new\n");
    // Rewriting an existing signature must not list it twice.
    EXPECT_EQ(d->List()->count(), 2);
    EXPECT_EQ(boxes.Pending(), 0u);
}

TEST_F(SignatureDialogTest, AnsweringNoKeepsTheChangedTextUnderTheNewSelection) {
    home_.TextFile("one.sig", "one\n");
    home_.TextFile("two.sig", "two\n");
    // Kept to show at the end that the newly selected file was not written to.
    const std::string two = FileText("two.sig");
    auto d = Open();
    d->List()->setCurrentRow(Row(*d, "one.sig"));
    d->TextEdit()->setPlainText(Q("edited"));
    ASSERT_TRUE(d->Changed());
    {
        mavo::testing::ScriptedMessageBox boxes;
        boxes.Expect(S(kChanged), IDNO);
        // The question comes from within this call, so the scripted box has to exist already. No
        // refuses to discard the edit, but the selection stays on two.sig.
        d->List()->setCurrentRow(Row(*d, "two.sig"));
    }
    EXPECT_EQ(d->TextEdit()->toPlainText(), Q("edited"));
    EXPECT_EQ(d->NameEdit()->text(), Q("one"));
    {
        mavo::testing::ScriptedMessageBox boxes;
        boxes.Expect(S("同一名のｼｸﾞﾈｰﾁｬが既に存在します。\n更新してよろしいですか。"), IDYES);
        // The save goes by the name field, which still says one, and not by the selected row.
        // Following the row would overwrite two.sig with the text of one.sig.
        d->OnSave();  // under the name in the name field
    }
    EXPECT_EQ(FileText("one.sig"), "edited\n");
    EXPECT_EQ(FileText("two.sig"), two);

    // Closing with changes asks; No keeps the editor open, Yes closes it.
    d->TextEdit()->setPlainText(Q("again"));
    mavo::testing::ScriptedMessageBox boxes;
    boxes.Expect(S(kChanged), IDNO).Expect(S(kChanged), IDYES);
    // Calls reject directly, so the question is asked inside the call and the visibility can be
    // checked straight after it.
    d->reject();
    EXPECT_TRUE(d->isVisible());
    d->reject();
    EXPECT_FALSE(d->isVisible());
}

TEST_F(SignatureDialogTest, DeletingTheChosenSignatureLeavesTheComposeListWithoutSelection) {
    home_.TextFile("main.sig", "main\n");
    home_.TextFile("spare.sig", "spare\n");
    FakeHost host(home_.Path());
    host.settings.Set(StrSetting::Signature, "main.sig");
    {
        auto d = Open();
        // Has no answers prepared, as OnDelete without a selection is expected to return without
        // asking.
        mavo::testing::ScriptedMessageBox none;
        d->OnDelete();  // nothing selected: nothing asked
        d->List()->setCurrentRow(Row(*d, "main.sig"));
        mavo::testing::ScriptedMessageBox boxes;
        boxes.Expect(S("ｼｸﾞﾈｰﾁｬ(main.sig)を削除します。\nよろしいですか。"), IDNO)
            .Expect(S("ｼｸﾞﾈｰﾁｬ(main.sig)を削除します。\nよろしいですか。"), IDYES);
        d->OnDelete();
        EXPECT_TRUE(FileExists(home_.Path() + "/main.sig"));
        d->OnDelete();
        EXPECT_FALSE(FileExists(home_.Path() + "/main.sig"));
        EXPECT_EQ(d->List()->count(), 1);
        // Deleting clears both fields and the changed state, so no question about lost changes
        // follows.
        EXPECT_TRUE(d->NameEdit()->text().isEmpty());
        EXPECT_TRUE(d->TextEdit()->toPlainText().isEmpty());
        EXPECT_FALSE(d->Changed());
    }
    // The dialog leaves the setting alone, so it now names a file that is gone. The rows below
    // check how the compose window copes with that.
    EXPECT_EQ(host.settings.Get(StrSetting::Signature), "main.sig");
    // The removals add up: the first row leaves spare.sig in place, and the second removes it so
    // that no signature file remains.
    struct Row {
        const char* remove;
        std::vector<QString> offered;
        int selected;
    } rows[] = {
        {nullptr, {Q("spare.sig")}, -1},        // the setting names nothing listed
        {"spare.sig", {Q("default.sig")}, -1},  // no files: "default.sig" alone
    };
    // The window's list as offered, and its selection.
    auto offered = [&host](std::vector<QString>& names) {
        QPointer<CMavoSend> w = new CMavoSend(host, {});
        EXPECT_TRUE(w->Create());
        w->ShowWindow();
        QComboBox* list = w->HeaderBar()->SignatureList();
        for (int i = 0; i < list->count(); ++i)
            names.push_back(list->itemText(i));
        // Read while the window still exists, because the list goes away with it.
        const int selected = list->currentIndex();
        w->CloseByProgram();
        QApplication::processEvents();
        // processEvents doesn't carry out deferred deletes here, so they are sent explicitly. The
        // QPointer turning null then proves that the window was destroyed.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(w.isNull());
        return selected;
    };
    for (const Row& r : rows) {
        if (r.remove)
            RemoveFile(home_.Path() + "/" + r.remove);
        std::vector<QString> names;
        EXPECT_EQ(offered(names), r.selected);
        EXPECT_EQ(names, r.offered);
    }
    // With the setting empty "default.sig" is taken.
    host.settings.Set(StrSetting::Signature, "");
    std::vector<QString> names;
    // The signature files are all gone, so default.sig is the single entry, and index 0 means it
    // is selected. With the stale name still set, the same list had no selection.
    EXPECT_EQ(offered(names), 0);
}

}  // namespace
}  // namespace mavo::compose
