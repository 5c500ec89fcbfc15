// The directory, print, folder search and Help commands in the real main
// window on the offscreen platform.
#include <stdio.h>

#include <QLineEdit>
#include <QListWidget>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>

#include "app_fixture.h"
#include "mavo3/app/compose_commands.h"
#include "mavo3/app/directory_commands.h"
#include "mavo3/app/folder_pane.h"
#include "mavo3/app/reader_panes.h"
#include "mavo3/compose/address_book_dialogs.h"
#include "mavo3/compose/compose_header_bar.h"
#include "mavo3/compose/compose_window.h"
#include "mavo3/reader/cm_body_view.h"
#include "mavo3/reader/cm_list_view.h"
#include "mavo3/reader/folder_search_dialog.h"
#include "mavo3/res/command_ids.h"
#include "mavo3/res/private_messages.h"
#include "mavo3/res/strings.h"
#include "mavo3/res/text_ids.h"
#include "mavo3/store/mail_store.h"
#include "platform/encoding.h"
#include "platform/qt/text.h"
#include "platform/testing/scripted_ui.h"

namespace mavo::testing {
namespace {

using namespace cmd;

// Texts inside the program are Shift JIS while this source is UTF-8, so expected strings are
// converted before they are compared.
std::string S(const char* utf8) {
    return Utf8ToSjis(utf8);
}

// Builds a complete home, profile and local directory file on disk and then starts the real main
// window on them, without a server.
class DirectoryCommandsTest : public AppFixture {
  protected:
    // A home with an inbox of `inbox` messages, a directory definition and a
    // local directory file holding sender1's line.
    MainFrame& StartWithDirectory(int inbox, const std::string& database) {
        // All files have to be in place before Start, which reads the profile and opens the home
        // directory it names.
        MakeHome();
        WriteFolder("受信ﾄﾚｲ", inbox);
        WriteFolder("A", 0);
        WriteFolder("B", 3);
        // The definition describes two areas, name and mail. The lines of staff.txt below are
        // padded so that the address starts at the same column in both.
        dir_.Write("home/MAVOSRCH.INI",
                   "[FindArea]\r\nAreaCnt=2\r\nArea1=name,10\r\nArea2=mail,30\r\n"
                   "MailRecNo=2\r\nDispRecNo=1\r\n");
        dir_.Write("staff.txt",
                   "Taro       sender1@example.com\r\nHanako     other@example.com\r\n");
        WriteProfile("[Host]\r\nServer=\r\nUserName=taro\r\nDataBase=" + database +
                     "\r\nUseLocal=1\r\n[User]\r\nHomeDir=" + Home() + "\r\n");
        // Start leaves the first command in the queue, and Pump runs it. The step that turns down
        // the dialog it opens must therefore be queued before either call.
        script_.Then([](QDialog&) { return int(QDialog::Rejected); });
        MainFrame& f = Start();
        Pump();
        return f;
    }
    void SelectMessage(MainFrame& f, int position) {
        // The position is a line of the list, not a message number; callers convert with
        // PositionOf. The selection is set first, then the message that shows the mail is posted,
        // and Pump delivers it so that the reader has changed when this returns.
        static_cast<CMListView*>(f.Panes().MailList())->SelectOnly(position);
        PostToWindow(f.Handle(), MSG_SHOW_MAIL, static_cast<uintptr_t>(position), 0);
        Pump();
    }

    // A member, because steps queued in StartWithDirectory and in the test itself are used up
    // later, in the order in which they were added.
    DialogScript script_;
};

TEST_F(DirectoryCommandsTest, LocalDirectoryLoadsAndTheSenderIsFound) {
    MainFrame& f = StartWithDirectory(3, dir_.File("staff.txt"));
    EXPECT_FALSE(app_->DatabaseLoaded());
    EXPECT_FALSE(f.Action(kDbSearch)->isEnabled());
    f.ExecuteCommand(kDbLoad);
    ASSERT_TRUE(app_->DatabaseLoaded());
    // The main window must be usable again once loading has ended.
    EXPECT_TRUE(f.isEnabled());
    // The state of the actions is brought up to date explicitly before it is read, as no idle
    // processing is relied on here.
    f.UpdateCommandUI();
    EXPECT_TRUE(f.Action(kDbSearch)->isEnabled());
    EXPECT_FALSE(f.Action(kDbLoad)->isEnabled());

    // The inbox lists the newest first: find the line of sender1.
    store::MailStore& inbox = app_->CurrentFolder();
    SelectMessage(f, inbox.PositionOf(1));
    std::vector<std::string> shown;
    // The dialog is modal, so the step runs inside ExecuteCommand and the vector it fills by
    // reference is complete when that call returns.
    script_.Then([&](QDialog& d) {
        EXPECT_EQ(d.objectName(), "ResultsDialog");
        auto* list = d.findChild<QListWidget*>("results");
        for (int i = 0; list && i < list->count(); ++i)
            shown.push_back(list->item(i)->text().toStdString());
        // Offline: no registering.
        EXPECT_FALSE(d.findChild<QPushButton*>("register")->isEnabled());
        return int(QDialog::Rejected);
    });
    f.ExecuteCommand(kSenderDbSearch);
    // Only sender1 is in staff.txt under that address, so exactly one row may appear.
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_NE(shown[0].find("sender1@example.com"), std::string::npos);
    EXPECT_EQ(app_->StaffDirectory()->HitCount(), 0);  // discarded with the dialog

    // A sender not in the directory: message 186.
    SelectMessage(f, inbox.PositionOf(2));
    ScriptedMessageBox box;
    box.Expect(res::String(186));
    f.ExecuteCommand(kSenderDbSearch);
}

TEST_F(DirectoryCommandsTest, AMissingLocalFileSaysSoAndLeavesNothingLoaded) {
    MainFrame& f = StartWithDirectory(1, dir_.File("missing.txt"));
    ScriptedMessageBox box;
    // The profile names a file that was never written, so the load has to end with this message
    // instead of an empty directory.
    box.Expect(res::String(201));
    f.ExecuteCommand(kDbLoad);
    EXPECT_FALSE(app_->DatabaseLoaded());
    EXPECT_TRUE(f.isEnabled());
}

// Dialog 112 searching for `keyword`.
DialogScript::Step SearchFor(const char* keyword) {
    // The step keeps the bare pointer and runs later, so the keyword must outlive it; the callers
    // pass string literals.
    return [keyword](QDialog& d) {
        EXPECT_EQ(d.objectName(), "SearchDialog");
        d.findChild<QLineEdit*>("keyword")->setText(QString::fromUtf8(keyword));
        d.accept();
        // Returning the dialog's own result lets a refused accept show: it would stay 0 instead of
        // claiming OK.
        return d.result();
    };
}

// Selects the result rows `rows` and presses `button`.
void Take(QDialog& d, std::vector<int> rows, const char* button) {
    auto* list = d.findChild<QListWidget*>("results");
    ASSERT_TRUE(list);
    // Rows left selected by an earlier call would be taken along. Clearing first also lets an
    // empty list of rows stand for pressing the button with nothing selected.
    list->clearSelection();
    for (int r : rows)
        list->item(r)->setSelected(true);
    d.findChild<QPushButton*>(button)->click();
}

TEST_F(DirectoryCommandsTest, ResultsGoIntoTheComposeFieldsThroughThePicker) {
    MainFrame& f = StartWithDirectory(1, dir_.File("staff.txt"));
    f.ExecuteCommand(kDbLoad);
    ASSERT_TRUE(app_->DatabaseLoaded());
    f.ExecuteCommand(kNewMail);
    Pump();
    compose::CMavoSend* w = CurrentComposeWindow();
    ASSERT_NE(w, nullptr);
    // The field already holds an address, so the test can see that results are added behind a
    // comma and do not replace it.
    w->HeaderBar()->SetText(compose::HeaderField::To, "boss@example.com");
    w->ExecuteCommand(compose::cmd::kAddressBook);
    // The picker does not block the test, so it can be driven directly; its search and result
    // dialogs are modal and need script steps.
    compose::AddressPickerDialog* picker = compose::AddressPickerDialog::OpenFor(w);
    ASSERT_NE(picker, nullptr);
    QPushButton* search = picker->findChild<QPushButton*>("search");
    ASSERT_TRUE(search->isEnabled());

    std::string title;
    // One click on the search button opens both dialogs in turn, and each takes one step.
    script_.Then(SearchFor("example")).Then([&](QDialog& d) {
        EXPECT_EQ(d.objectName(), "AddressResultsDialog");
        for (const char* b : {"insertTo", "insertCc", "insertBcc", "insertReplyTo"})
            EXPECT_FALSE(d.findChild<QPushButton*>(b)->accessibleName().isEmpty()) << b;
        ScriptedMessageBox box;
        // This box answers the first Take, which presses a button with no row selected.
        box.Expect(S("ﾃﾞｰﾀが選択されていません。"));
        Take(d, {}, "insertReplyTo");
        Take(d, {1}, "insertTo");
        title = d.windowTitle().toStdString();
        Take(d, {0}, "insertBcc");
        return int(QDialog::Rejected);
    });
    search->click();
    // No step may be left over: a pending one would mean that a dialog did not open.
    EXPECT_EQ(script_.Pending(), 0u);
    EXPECT_EQ(title, "検索結果 - 1名");
    EXPECT_TRUE(picker->isEnabled());
    EXPECT_EQ(w->HeaderBar()->Text(compose::HeaderField::To), "boss@example.com,other@example.com");
    EXPECT_EQ(w->HeaderBar()->Text(compose::HeaderField::Bcc), "sender1@example.com");
    EXPECT_EQ(w->HeaderBar()->Text(compose::HeaderField::Cc), "");
    EXPECT_EQ(app_->StaffDirectory()->HitCount(), 0) << "the results end with their dialog";

    // Nothing found says so and shows no results.
    script_.Then(SearchFor("nobody"));
    ScriptedMessageBox box;
    box.Expect(S("該当ﾃﾞｰﾀがありません。"));
    search->click();
    // The window is closed and its events are handled while the box is still there to catch an
    // unexpected question.
    w->CloseByProgram();
    Pump();
}

TEST_F(DirectoryCommandsTest, ResultsFillTheAliasBeingEdited) {
    MainFrame& f = StartWithDirectory(1, dir_.File("staff.txt"));
    f.ExecuteCommand(kDbLoad);
    ASSERT_TRUE(app_->DatabaseLoaded());
    std::string addresses;
    // The three steps are nested, not run one after another. The first is still running when its
    // click on search opens the next two dialogs, so the address field is read after the results
    // have gone into it.
    script_
        .Then([&](QDialog& d) {
            auto& book = static_cast<compose::AddressBookDialog&>(d);
            EXPECT_EQ(d.objectName(), "AddressBookDialog");
            book.AddressEdit()->setText("first@example.com");
            d.findChild<QPushButton*>("search")->click();
            addresses = qt::FromQ(book.AddressEdit()->text());
            return int(QDialog::Rejected);
        })
        .Then(SearchFor("example"))
        .Then([](QDialog& d) {
            EXPECT_EQ(d.objectName(), "AddressResultsDialog");
            // Both rows are taken at once, which empties the list: the title then counts 0, and
            // the two addresses follow the one typed, in the order of the rows.
            Take(d, {0, 1}, "register");
            EXPECT_EQ(d.windowTitle(), QStringLiteral("検索結果 - 0名"));
            return int(QDialog::Rejected);
        });
    f.ExecuteCommand(kAddressBook);
    EXPECT_EQ(addresses, "first@example.com,sender1@example.com,other@example.com");
}

TEST_F(DirectoryCommandsTest, FolderSearchFindsFoldersThenStartsOver) {
    MainFrame& f = StartWithDirectory(0, "");
    // The search dialog is not modal, so the command returns with it open and the test looks it up
    // among the children of the frame.
    f.ExecuteCommand(kFolderSearch);
    auto* d = f.findChild<FolderSearchDialog*>("FolderSearchDialog");
    ASSERT_NE(d, nullptr);
    ASSERT_TRUE(d->isVisible());
    // Opening again while it is open does nothing.
    f.ExecuteCommand(kFolderSearch);
    EXPECT_EQ(f.findChildren<FolderSearchDialog*>().size(), 1);
    auto radios = d->findChildren<QRadioButton*>();
    // The buttons are taken by their position among the children: 0 is the upward direction, 3
    // searches the messages of the shown folder and 4 the body text. Adding a radio button earlier
    // in the dialog would shift these numbers.
    QRadioButton* up = radios[0];
    EXPECT_FALSE(up->isEnabled());  // direction only for the text method
    // Bodies are numbered from 0, and B with three messages is the only folder that holds a "body
    // 2"; the inbox and A are empty.
    d->findChild<QLineEdit*>()->setText("body 2");
    const int b = f.FolderPane()->Find("B");
    ASSERT_GE(b, 0);
    d->FindNext();
    Pump();
    EXPECT_EQ(f.FolderPane()->Selected(), b);
    {
        ScriptedMessageBox box;
        // B was the single match, so the second search runs out and says so. The third one starts
        // again from the beginning and finds B once more.
        box.Expect(res::String(186));
        d->FindNext();
        Pump();
    }
    d->FindNext();
    Pump();
    EXPECT_EQ(f.FolderPane()->Selected(), b);

    // Method 1 in the open folder: the message with "body 1".
    d->findChild<QLineEdit*>()->setText("body 1");
    radios[3]->click();
    d->FindNext();
    Pump();
    store::MailStore& open = app_->CurrentFolder();
    // The folder search has not just marked B but opened it, which is what the next method works
    // on.
    EXPECT_EQ(open.FolderName(), "B");
    EXPECT_EQ(static_cast<CMListView*>(f.Panes().MailList())->Caret(), open.PositionOf(1));

    // Method 2: the hit is selected in the body.
    radios[4]->click();
    EXPECT_TRUE(up->isEnabled());
    d->FindNext();
    Pump();
    // BodyView belongs to the concrete pane class, so the cast is checked before it is used.
    auto* panes = dynamic_cast<ReaderPanes*>(&f.Panes());
    ASSERT_NE(panes, nullptr);
    EXPECT_EQ(panes->BodyView().textCursor().selectedText(), "body 1");
    d->reject();
    Pump();
    f.ExecuteCommand(kFolderSearch);
    EXPECT_NE(f.findChild<FolderSearchDialog*>("FolderSearchDialog"), nullptr);
}

// A message found in the shown folder is the one line selected: the line
// the user had selected before is no longer, so delete and reply act on the
// hit alone.
TEST_F(DirectoryCommandsTest, FolderSearchLeavesExactlyTheHitSelected) {
    MainFrame& f = StartWithDirectory(5, "");
    auto* list = static_cast<CMListView*>(f.Panes().MailList());
    store::MailStore& open = app_->CurrentFolder();
    ASSERT_EQ(open.Count(), 5);
    // The user shows the last message with a click.
    const int clicked = open.PositionOf(4);
    // The selection model is driven directly, which moves the current line and the selection
    // together as a click does.
    list->selectionModel()->setCurrentIndex(list->model()->index(clicked, 0),
                                            QItemSelectionModel::ClearAndSelect);
    Pump();
    f.ExecuteCommand(kFolderSearch);
    auto* d = f.findChild<FolderSearchDialog*>("FolderSearchDialog");
    ASSERT_NE(d, nullptr);
    d->findChildren<QRadioButton*>()[3]->click();  // in the shown folder
    d->findChild<QLineEdit*>()->setText("body");
    for (int32_t m : {0, 1}) {
        d->FindNext();
        Pump();
        // The whole selection is compared, so a line left over from the click would fail here even
        // with the caret in the right place.
        EXPECT_EQ(list->SelectedPositions(), std::vector<int32_t>{open.PositionOf(m)}) << m;
        EXPECT_EQ(list->Caret(), open.PositionOf(m));
        f.UpdateCommandUI();
        // Reply is disabled while two lines are selected, so its being enabled confirms the single
        // selection from the side of the commands.
        EXPECT_TRUE(f.Action(kReply)->isEnabled());
    }
    d->reject();
    Pump();
}

// Lets pdftotext write to its standard output and collects that through a pipe. If the tool cannot
// be run the result is empty, and the search for "Page.1" in the caller then fails with the text
// shown.
std::string PdfText(const std::string& path) {
    FILE* p = popen(("pdftotext -layout '" + path + "' - 2>/dev/null").c_str(), "r");
    std::string text;
    char buf[4096];
    size_t n;
    while (p && (n = fread(buf, 1, sizeof buf, p)) > 0)
        text.append(buf, n);
    if (p)
        pclose(p);
    return text;
}

TEST_F(DirectoryCommandsTest, PrintStartsAtTheFromLineAndStoresTheFont) {
    MainFrame& f = StartWithDirectory(2, "");
    SelectMessage(f, 0);
    QPrinter& printer = app_->Printer();
    // Output goes to a PDF file, so the test needs no printer and can read the page back as text.
    printer.setOutputFormat(QPrinter::PdfFormat);
    const std::string pdf = dir_.File("message.pdf");
    printer.setOutputFileName(QString::fromStdString(pdf));
    script_.Then([](QDialog& d) {
        EXPECT_EQ(d.objectName(), "PrintFontDialog");
        // The dialog has several lists, and the second one holds the sizes.
        auto* sizes = d.findChildren<QListWidget*>()[1];
        const auto found = sizes->findItems("12", Qt::MatchExactly);
        if (!found.isEmpty())
            sizes->setCurrentItem(found[0]);
        return PressOk(d);
    });
    f.ExecuteCommand(kPrint);
    // The size is stored in tenths of a point, so the 12 chosen in the dialog becomes 120.
    EXPECT_EQ(app_->Settings().Get(IntSetting::PrintFontSize), 120);
    const std::string text = PdfText(pdf);
    ASSERT_NE(text.find("Page.1"), std::string::npos) << text;
    const size_t header = text.find('\n');
    const size_t from = text.find("From:");
    ASSERT_NE(from, std::string::npos) << text;
    // Nothing but the header line and the empty line before "From:".
    EXPECT_EQ(text.find_first_not_of(" \n", header), from) << text;
    EXPECT_NE(text.find("body "), std::string::npos);
}

TEST(HelpTest, TheManualOpensWithTheDesktopsOpenerOrMessage3001) {
    std::vector<std::vector<std::string>> started;
    // Takes the place of the real launcher: it notes the command and reports success, so no
    // program is started.
    auto start = [&](const std::vector<std::string>& argv) {
        started.push_back(argv);
        return true;
    };
    OpenManual("/usr/share/doc/mavo3/manual/index.html", start);
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(started[0],
              (std::vector<std::string>{"xdg-open", "/usr/share/doc/mavo3/manual/index.html"}));
    App();
    ScriptedMessageBox box;
    box.AllowAny();
    // Without a path there is nothing to open. The launcher must not be called, so the count stays
    // at 1, and a message takes its place.
    OpenManual("", start);
    EXPECT_EQ(started.size(), 1u);
    ASSERT_EQ(box.History().size(), 1u);
    EXPECT_NE(box.History()[0].text.find("index.html"), std::string::npos);
    EXPECT_NE(box.History()[0].text.find(S("ﾍﾙﾌﾟﾌｧｲﾙ")), std::string::npos);
    // An opener that cannot start says the same.
    OpenManual("/x/index.html", [](const std::vector<std::string>&) { return false; });
    EXPECT_EQ(box.History().size(), 2u);
}

}  // namespace
}  // namespace mavo::testing
