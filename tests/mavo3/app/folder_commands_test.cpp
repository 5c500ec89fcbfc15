#include <sys/stat.h>
#include <unistd.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <cstdio>

#include "app_fixture.h"
#include "mavo3/app/folder_pane.h"
#include "mavo3/reader/cm_list_view.h"
#include "mavo3/res/command_ids.h"
#include "mavo3/res/strings.h"
#include "mavo3/store/folder_tree.h"
#include "mavo3/store/mail_store.h"
#include "platform/encoding.h"
#include "platform/file.h"
#include "platform/qt/common_dialogs.h"
#include "platform/testing/scripted_ui.h"

namespace mavo::testing {
namespace {

using namespace cmd;

class FolderCommandsTest : public AppFixture {
  protected:
    MainFrame& StartWith(const std::vector<std::pair<std::string, int>>& folders) {
        WriteHomeProfile();
        for (const auto& [name, n] : folders)
            WriteFolder(name, n);
        script_.Then([](QDialog&) { return int(QDialog::Rejected); });
        MainFrame& f = Start();
        Pump();
        return f;
    }
    std::vector<std::string> Pane() {
        std::vector<std::string> out;
        for (int i = 0; i < app_->Frame()->FolderPane()->Count(); ++i)
            out.push_back(SjisToUtf8(app_->Frame()->FolderPane()->FolderAt(i)));
        return out;
    }
    // Opens the folder at a pane position as a click does.
    void Open(int position) {
        app_->Frame()->FolderPane()->List()->setCurrentRow(position);
        Pump();
    }
    static DialogScript::Step Name(const char* utf8) {
        return [utf8](QDialog& d) {
            d.findChild<QLineEdit*>("folderName")->setText(QString::fromUtf8(utf8));
            return PressOk(d);
        };
    }
    int ListCount() { return static_cast<CMListView*>(app_->Frame()->Panes().MailList())->Count(); }
    // The folder chooser of Rename, Delete and Clear: it lists the pane's
    // folders under `title`, the pane's selection first; chooses `folder`
    // (nullptr: Cancel).
    DialogScript::Step Choose(const char* title, const char* folder) {
        return [this, title, folder](QDialog& d) {
            EXPECT_EQ(d.objectName(), "FolderChooserDialog");
            EXPECT_EQ(d.windowTitle(), QString::fromUtf8(title));
            auto* list = d.findChild<QListWidget*>("folders");
            std::vector<std::string> shown;
            for (int i = 0; i < list->count(); ++i)
                shown.push_back(list->item(i)->text().toStdString());
            EXPECT_EQ(shown, Pane());
            EXPECT_EQ(list->currentRow(), std::max(0, app_->Frame()->FolderPane()->Selected()));
            EXPECT_FALSE(list->accessibleName().isEmpty());
            if (!folder)
                return int(QDialog::Rejected);
            const auto found = list->findItems(QString::fromUtf8(folder), Qt::MatchExactly);
            EXPECT_EQ(found.size(), 1) << folder;
            if (found.isEmpty())
                return int(QDialog::Rejected);
            list->setCurrentItem(found[0]);
            return PressOk(d);
        };
    }

    DialogScript script_;
};

const char kRenameTitle[] = "ﾌｫﾙﾀﾞ名の変更";
const char kDeleteTitle[] = "ﾌｫﾙﾀﾞの削除";
const char kClearTitle[] = "ﾌｫﾙﾀﾞ内容のｸﾘｱ";

TEST_F(FolderCommandsTest, SystemFoldersFirstThenUserFoldersIgnoringCase) {
    StartWith({{"b", 0}, {"A", 0}, {"c", 0}});
    EXPECT_EQ(Pane(),
              (std::vector<std::string>{"受信ﾄﾚｲ", "ごみ箱", "保管ﾄﾚｲ", "送信ﾄﾚｲ", "A", "b", "c"}));
    for (const char* f : {"受信ﾄﾚｲ", "ごみ箱", "保管ﾄﾚｲ", "送信ﾄﾚｲ"}) {
        EXPECT_TRUE(IsRegularFile(Utf8ToSjis(Home() + "/FORDER/" + f))) << f;
        EXPECT_TRUE(IsRegularFile(Utf8ToSjis(Home() + "/IDX/" + f + ".IDX"))) << f;
    }
}

TEST_F(FolderCommandsTest, NewFolderChecks) {
    MainFrame& f = StartWith({{"ABC", 0}});
    ScriptedMessageBox box;
    box.Expect(res::Sjis("ﾌｫﾙﾀﾞ名は 8 文字以内で入力してください。"))
        .Expect(res::Sjis("指定されたﾌｫﾙﾀﾞ(abc)は既に存在します。"))
        .Expect(res::Sjis("ﾌｫﾙﾀﾞ名が指定されていません。"));
    script_.Then([](QDialog& d) {
        EXPECT_EQ(d.objectName(), "NewFolderDialog");
        auto* name = d.findChild<QLineEdit*>("folderName");
        name->setText(QString::fromUtf8("受信ﾄﾚｲ12"));  // 9 bytes
        EXPECT_EQ(PressOk(d), -1);
        EXPECT_EQ(d.focusWidget(), name);
        name->setText("abc");
        return PressOk(d);
    });
    f.ExecuteCommand(kFolderNew);
    script_.Then(Name(""));
    f.ExecuteCommand(kFolderNew);
    // The beginning of a system folder's name is a name of its own.
    script_.Then(Name("受信"));
    f.ExecuteCommand(kFolderNew);
    EXPECT_EQ(Pane(),
              (std::vector<std::string>{"受信ﾄﾚｲ", "ごみ箱", "保管ﾄﾚｲ", "送信ﾄﾚｲ", "ABC", "受信"}));
    // The new folder is not opened.
    EXPECT_EQ(app_->CurrentFolder().FolderName(), res::Sjis("受信ﾄﾚｲ"));
}

TEST_F(FolderCommandsTest, RenameKeepsTheOpenFolderOpenUnderItsNewName) {
    MainFrame& f = StartWith({{"work", 3}});
    Open(4);
    ASSERT_EQ(app_->CurrentFolder().FolderName(), "work");
    EXPECT_EQ(ListCount(), 3);
    script_.Then(Choose(kRenameTitle, "work")).Then([](QDialog& d) {
        EXPECT_EQ(d.objectName(), "RenameFolderDialog");
        EXPECT_TRUE(d.findChild<QLabel*>("oldName")->text().contains("WORK"));
        d.findChild<QLineEdit*>("folderName")->setText("jobs");
        return PressOk(d);
    });
    f.ExecuteCommand(kFolderRename);
    Pump();
    EXPECT_EQ(app_->CurrentFolder().FolderName(), "jobs");
    EXPECT_EQ(f.FolderPane()->Selected(), 4);
    EXPECT_EQ(ListCount(), 3);
    EXPECT_TRUE(IsRegularFile(Home() + "/FORDER/jobs"));
    EXPECT_TRUE(IsRegularFile(Home() + "/IDX/jobs.IDX"));
    EXPECT_FALSE(FileExists(Home() + "/FORDER/work"));
}

TEST_F(FolderCommandsTest, RenameRefusals) {
    MainFrame& f = StartWith({{"a", 0}, {"b", 0}});
    ScriptedMessageBox box;
    box.Expect(res::Sjis("ｼｽﾃﾑ定義のﾌｫﾙﾀﾞ(ごみ箱)は変更できません。"))
        .Expect(res::Sjis("指定されたﾌｫﾙﾀﾞ(B)は既に存在します。"))
        .Expect(res::Sjis("ﾌｫﾙﾀﾞ名が指定されていません。"));
    script_.Then(Choose(kRenameTitle, "ごみ箱"));
    f.ExecuteCommand(kFolderRename);
    // A name that exists, an empty one, the same name ignoring case.
    for (const char* name : {"B", "", "A"}) {
        script_.Then(Choose(kRenameTitle, "a")).Then(Name(name));
        f.ExecuteCommand(kFolderRename);
    }
    EXPECT_TRUE(IsRegularFile(Home() + "/FORDER/a"));
    script_.Then(Choose(kRenameTitle, nullptr));
    f.ExecuteCommand(kFolderRename);
}

TEST_F(FolderCommandsTest, DeletingTheOpenFolderOpensTheInbox) {
    MainFrame& f = StartWith({{"old", 2}});
    Open(4);
    ASSERT_EQ(app_->CurrentFolder().FolderName(), "old");
    ScriptedMessageBox box;
    box.Expect(res::Sjis("ｼｽﾃﾑ定義のﾌｫﾙﾀﾞ(受信ﾄﾚｲ)は削除できません。"))
        .Expect(res::Sjis("ﾌｫﾙﾀﾞ(old)を削除します。\nよろしいですか。"), IDNO,
                MB_YESNO | MB_ICONQUESTION)
        .Expect(res::Sjis("ﾌｫﾙﾀﾞ(old)を削除します。\nよろしいですか。"), IDYES);
    script_.Then(Choose(kDeleteTitle, "受信ﾄﾚｲ"));
    f.ExecuteCommand(kFolderDelete);
    script_.Then(Choose(kDeleteTitle, "old"));
    f.ExecuteCommand(kFolderDelete);
    EXPECT_TRUE(IsRegularFile(Home() + "/FORDER/old"));
    script_.Then(Choose(kDeleteTitle, "old"));
    f.ExecuteCommand(kFolderDelete);
    Pump();
    EXPECT_FALSE(FileExists(Home() + "/FORDER/old"));
    EXPECT_FALSE(FileExists(Home() + "/IDX/old.IDX"));
    EXPECT_EQ(Pane().size(), 4u);
    EXPECT_EQ(app_->CurrentFolder().FolderName(), res::Sjis("受信ﾄﾚｲ"));
    EXPECT_EQ(f.FolderPane()->Selected(), 0);
}

TEST_F(FolderCommandsTest, ClearingTheOpenFolderKeepsItSelectedAndEmpty) {
    MainFrame& f = StartWith({{"full", 3}});
    Open(4);
    ASSERT_EQ(ListCount(), 3);
    ScriptedMessageBox box;
    box.Expect(res::Sjis("ﾌｫﾙﾀﾞ(full)内のﾒｰﾙをｸﾘｱします。\nよろしいですか。"), IDYES);
    script_.Then(Choose(kClearTitle, "full"));
    f.ExecuteCommand(kFolderClear);
    Pump();
    EXPECT_EQ(app_->CurrentFolder().FolderName(), "full");
    EXPECT_EQ(f.FolderPane()->Selected(), 4);
    EXPECT_EQ(ListCount(), 0);
    EXPECT_EQ(FileSize(Home() + "/FORDER/full"), 0);
    EXPECT_TRUE(f.windowTitle().contains("[0]"));
}

// Folder names without a dot, in Japanese: the chooser reaches them as the
// pane shows them; a system folder that is not open is cleared through it.
TEST_F(FolderCommandsTest, TheChooserReachesJapaneseNamesAndSystemFolders) {
    MainFrame& f = StartWith({{"資料", 2}, {"ごみ箱", 2}});
    ScriptedMessageBox box;
    box.Expect(res::Sjis("ﾌｫﾙﾀﾞ(ごみ箱)内のﾒｰﾙをｸﾘｱします。\nよろしいですか。"), IDYES);
    script_.Then(Choose(kRenameTitle, "資料")).Then(Name("書類"));
    f.ExecuteCommand(kFolderRename);
    Pump();
    EXPECT_EQ(Pane().back(), "書類");
    EXPECT_TRUE(IsRegularFile(Utf8ToSjis(Home() + "/FORDER/書類")));
    script_.Then(Choose(kClearTitle, "ごみ箱"));
    f.ExecuteCommand(kFolderClear);
    Pump();
    EXPECT_EQ(FileSize(Utf8ToSjis(Home() + "/FORDER/ごみ箱")), 0);
    EXPECT_EQ(app_->CurrentFolder().FolderName(), res::Sjis("受信ﾄﾚｲ"));
}

TEST_F(FolderCommandsTest, SendMenuOffersTheFirst48UserFolders) {
    std::vector<std::pair<std::string, int>> folders;
    for (int i = 0; i < 60; ++i)
        folders.push_back({"f" + std::to_string(100 + i), 0});
    MainFrame& f = StartWith(folders);
    ASSERT_EQ(f.FolderPane()->Count(), 64);
    QMenu menu;
    f.FillFolderSendMenu(&menu);
    std::vector<unsigned> ids;
    for (QAction* a : menu.actions())
        if (!a->isSeparator())
            ids.push_back(a->property("commandId").toUInt());
    ASSERT_EQ(ids.size(), 3u + 48u);
    EXPECT_EQ(ids[0], kSendToNewFolder);
    EXPECT_EQ(ids[1], kSendToFirst);
    EXPECT_EQ(ids[2], kSendToStorage);
    EXPECT_EQ(ids[3], kSendToUserFirst);
    EXPECT_EQ(ids.back(), kSendToLast);
    EXPECT_EQ(menu.actions().back()->text(), "f147");
    EXPECT_EQ(store::FolderSendPosition(kSendToLast), 51);
}

TEST_F(FolderCommandsTest, FolderPaneMenuIsDisabledWhenThePaneIsEmpty) {
    MakeHome();
    // No home directory yet: the pane is empty (the posted Environment
    // command is left unrun).
    MainFrame& f = Start();
    int items = 0;
    bool enabled = true;
    f.SetMenuRunner([&](QMenu& m, const QPoint&) {
        for (QAction* a : m.actions()) {
            if (a->isSeparator())
                continue;
            ++items;
            if (a->isEnabled() != enabled)
                ADD_FAILURE() << a->text().toStdString();
        }
    });
    enabled = false;
    f.ShowFolderMenu(QPoint(1, 1));
    EXPECT_EQ(items, 5);
    app_->Settings().SetBoth(ConnValue::HomeDir, Home());
    f.ReloadFolders();
    enabled = true;
    f.ShowFolderMenu(QPoint(1, 1));
    EXPECT_EQ(items, 10);
}

// Opening a folder tells what the store mended or refused: unfinished text
// moved to a recovery file is named in a box, a file that is not a mailbox
// any more is refused with the reason, and a delete refused because another
// program changed the folder says so.
TEST_F(FolderCommandsTest, OpeningTellsWhatWasMendedOrRefused) {
    WriteHomeProfile();
    WriteFolder("A", 2);
    WriteFolder("B", 1);
    WriteFolder("C", 2);
    for (const char* name : {"A", "C"}) {  // their indexes exist
        store::MailStore s(Utf8ToSjis(Home()));
        ASSERT_TRUE(s.Open(name));
    }
    dir_.Write("home/FORDER/A", Mailbox(2) + "Subject: cut\r\n\r\nhalf of it");
    script_.Then([](QDialog&) { return int(QDialog::Rejected); });
    MainFrame& f = Start();
    Pump();
    ASSERT_EQ(Pane()[4], "A");

    ScriptedMessageBox box;
    box.AllowAny();
    Open(4);
    ASSERT_EQ(box.History().size(), 1u);
    const std::string text = SjisToUtf8(box.History()[0].text);
    EXPECT_TRUE(text.starts_with("ﾌｫﾙﾀﾞを修復しました。\nA: ")) << text;
    const std::string lead = "移しました: ";
    const size_t to = text.find(lead);
    ASSERT_NE(to, std::string::npos) << text;
    std::string saved;
    ASSERT_TRUE(ReadFile(Utf8ToSjis(text.substr(to + lead.size())), saved)) << text;
    EXPECT_NE(saved.find("half of it"), std::string::npos);
    EXPECT_EQ(app_->CurrentFolder().Count(), 2);

    const std::string b = dir_.File("home/FORDER/B");
    ASSERT_EQ(std::remove(b.c_str()), 0);
    ASSERT_EQ(mkfifo(b.c_str(), 0600), 0);
    Open(5);
    ASSERT_EQ(box.History().size(), 2u);
    EXPECT_TRUE(SjisToUtf8(box.History()[1].text).starts_with("ﾌｫﾙﾀﾞを開けません。\nB\n"))
        << SjisToUtf8(box.History()[1].text);

    // Another program appends to C while it is on display: a delete of the
    // message picked from the old list is refused, and the box says why.
    Open(6);
    ASSERT_EQ(app_->CurrentFolder().FolderName(), "C");
    {
        store::MailStore other(Utf8ToSjis(Home()));
        ASSERT_TRUE(other.Open("C"));
        ASSERT_TRUE(other.Delete(1));
    }
    const size_t before = box.History().size();
    f.ExecuteCommand(kDeleteMail);
    Pump();
    ASSERT_GT(box.History().size(), before);
    const std::string refused = SjisToUtf8(box.History().back().text);
    EXPECT_EQ(refused,
              "ﾒｰﾙの削除に失敗しました。\n"
              "他のﾌﾟﾛｸﾞﾗﾑがﾌｫﾙﾀﾞを変更したため、何もしませんでした。");
    // Nothing went to the trash, and the list shows the folder as it is now.
    EXPECT_EQ(ListCount(), 1);
    EXPECT_EQ(app_->CurrentFolder().FolderName(), "C");
    store::MailStore trash(Utf8ToSjis(Home()));
    ASSERT_TRUE(trash.Open(store::SystemFolderName(store::kTrash)));
    EXPECT_EQ(trash.Count(), 0);
}

// An inbox whose mailbox is a link out of the home is shown, the status
// line says why it is only read, and a delete is refused before anything is
// copied to the trash; a move into a folder linked out of the home (the
// folder pane does not list it, but its name can be typed) is refused too.
// The files the links lead to are never written.
TEST_F(FolderCommandsTest, FoldersLinkedOutOfTheHomeAreShownButNeverWritten) {
    mavo::testing::TempDir outside{"mavooutside"};
    const std::string box = Mailbox(2) + "Subject: cut\r\n\r\nhalf of it";
    const std::string inbox = outside.Write("inbox", box);
    const std::string other = outside.Write("other", Mailbox(1));
    WriteHomeProfile();
    WriteFolder("A", 1);
    ASSERT_EQ(::symlink(inbox.c_str(), dir_.File("home/FORDER/受信ﾄﾚｲ").c_str()), 0);
    ASSERT_EQ(::symlink(other.c_str(), dir_.File("home/FORDER/L").c_str()), 0);
    script_.Then([](QDialog&) { return int(QDialog::Rejected); });
    MainFrame& f = Start();
    Pump();
    ASSERT_EQ(app_->CurrentFolder().FolderName(), store::SystemFolderName(store::kInbox));
    EXPECT_EQ(ListCount(), 2);
    EXPECT_NE(f.MessagePane()->text().toStdString().find("ﾎｰﾑﾃﾞｨﾚｸﾄﾘの外を指すﾘﾝｸのため"),
              std::string::npos)
        << f.MessagePane()->text().toStdString();

    ScriptedMessageBox boxes;
    boxes.AllowAny();
    f.ExecuteCommand(kDeleteMail);
    Pump();
    ASSERT_EQ(boxes.History().size(), 1u);
    const std::string refused = SjisToUtf8(boxes.History().back().text);
    EXPECT_TRUE(refused.starts_with("ﾒｰﾙの削除に失敗しました。")) << refused;
    EXPECT_NE(refused.find("ﾎｰﾑﾃﾞｨﾚｸﾄﾘの外を指すﾘﾝｸのため"), std::string::npos) << refused;
    EXPECT_EQ(ListCount(), 2);
    store::MailStore trash(Utf8ToSjis(Home()));
    ASSERT_TRUE(trash.Open(store::SystemFolderName(store::kTrash)));
    EXPECT_EQ(trash.Count(), 0);

    ASSERT_EQ(Pane()[4], "A");
    Open(4);
    f.FolderBox()->setCurrentText("L");
    f.ExecuteCommand(kSaveToFolder);
    Pump();
    ASSERT_EQ(boxes.History().size(), 2u);
    EXPECT_NE(SjisToUtf8(boxes.History().back().text).find("ﾎｰﾑﾃﾞｨﾚｸﾄﾘの外を指すﾘﾝｸのため"),
              std::string::npos);
    EXPECT_EQ(app_->CurrentFolder().Count(), 1);
    std::string now;
    ASSERT_TRUE(ReadFile(inbox, now));
    EXPECT_EQ(now, box);
    ASSERT_TRUE(ReadFile(other, now));
    EXPECT_EQ(now, Mailbox(1));
}

}  // namespace
}  // namespace mavo::testing
