// The mail commands in the running program: delete and move with their list
// rules and refusals, the "送る(&N)" items, quoted copy, and the browser
// started with a URL as its one argument.
#include <sys/stat.h>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QtTest/QTest>
#include <cstdlib>
#include <functional>

#include "app_fixture.h"
#include "mavo3/app/body_lines.h"
#include "mavo3/app/command_rules.h"
#include "mavo3/app/folder_pane.h"
#include "mavo3/app/mail_commands.h"
#include "mavo3/app/reader_panes.h"
#include "mavo3/compose/compose_window.h"
#include "mavo3/reader/body_image_strip.h"
#include "mavo3/reader/cm_body_view.h"
#include "mavo3/reader/cm_list_view.h"
#include "mavo3/res/command_ids.h"
#include "mavo3/res/strings.h"
#include "mavo3/store/mail_store.h"
#include "platform/encoding.h"
#include "platform/file.h"
#include "platform/qt/common_dialogs.h"
#include "platform/testing/scripted_ui.h"

namespace mavo::testing {
namespace {

using namespace cmd;

// Gives a message in the form a folder file holds it: header, empty line, body, and a line with a
// single dot as its end. Results can be joined with + into a folder of several messages. The body
// goes in as it is, so a line of it that starts with a dot would need that dot doubled.
std::string BodyMessage(int k, const std::string& body) {
    return "From: s" + std::to_string(k) + "@x.jp\r\nSubject: m" + std::to_string(k) + "\r\n\r\n" +
           body + "\r\n.\r\n";
}

// Starts the real program on folder files written by the test and drives it through its commands.
// Results are checked in the list, in the store the program has open, and in the folder file on
// disk, since a command has to keep all three in step.
class MailCommandsTest : public AppFixture {
  protected:
    // Home, profile and folder files are written before Start(), because the program reads them as
    // it starts. Each pair is a folder name in UTF-8 and the full text of its file. extraProfile
    // follows directly after HomeDir, so a line without a section header, such as "BodyImages=0",
    // lands in [User].
    MainFrame& StartWith(const std::vector<std::pair<std::string, std::string>>& folders,
                         const std::string& extraProfile = "") {
        MakeHome();
        WriteProfile("[Host]\r\nServer=\r\nUserName=taro\r\n[User]\r\nHomeDir=" + Home() + "\r\n" +
                     extraProfile);
        for (const auto& [name, box] : folders)
            dir_.Write("home/FORDER/" + name, box);
        // Queued before the start so that the dialog raised by the program's first command finds
        // an answer; rejecting it leaves the program running offline.
        script_.Then([](QDialog&) { return int(QDialog::Rejected); });
        MainFrame& f = Start();
        Pump();
        return f;
    }
    // The cast to a reference throws when the frame's panes are of another type, so a test cannot
    // go on with a null pointer.
    ReaderPanes& Panes() { return dynamic_cast<ReaderPanes&>(app_->Frame()->Panes()); }
    CMListView& List() { return Panes().List(); }
    // The position is the folder's row in the pane: 0 is the inbox, 1 the trash, 3 the outbox, and
    // user folders start at 4.
    void Open(int position) {
        app_->Frame()->FolderPane()->List()->setCurrentRow(position);
        Pump();
    }
    // Selects one line and shows its message, as a click does.
    void Caret(int position) {
        List().SelectOnly(position);
        Panes().ShowMail(position);
        Pump();
    }
    // Returns the folder file as it is on disk, dot lines included, so it can be compared with
    // Message(k) directly. The names are UTF-8 here and ReadFile takes Shift_JIS, hence the
    // conversion of the path.
    std::string Box(const std::string& name) {
        std::string s;
        ReadFile(Utf8ToSjis(Home() + "/FORDER/" + name), s);
        return s;
    }
    // Selects characters [from, to) of body line `line`.
    void SelectInBody(int line, int from, int to) {
        QPlainTextEdit& body = Panes().BodyView();
        QTextBlock b = body.document()->findBlockByNumber(line);
        // Cursor positions count through the whole document, so the column is added to the start
        // of the block. The first setPosition also places the anchor; the second keeps it and
        // thereby makes the selection.
        QTextCursor c(body.document());
        c.setPosition(b.position() + from);
        c.setPosition(b.position() + to, QTextCursor::KeepAnchor);
        body.setTextCursor(c);
    }
    // Gives the number of the first line that contains the text, or -1. Looking lines up this way
    // keeps the tests independent of what the pane shows above the body.
    int BodyLineOf(const QString& text) {
        QPlainTextEdit& body = Panes().BodyView();
        for (QTextBlock b = body.document()->begin(); b.isValid(); b = b.next())
            if (b.text().contains(text))
                return b.blockNumber();
        return -1;
    }

    DialogScript script_;
};

TEST_F(MailCommandsTest, DeleteMovesToTrashAndSelectsTheNewLastLine) {
    MainFrame& f = StartWith({{"受信ﾄﾚｲ", Mailbox(3)}});
    ASSERT_EQ(List().Count(), 3);
    Caret(2);
    // The list position is turned into the store's message number, and the text is read before the
    // delete, so that the trash file can be compared with it afterwards.
    const int32_t m = app_->CurrentFolder().MessageAt(2);
    std::string text;
    ASSERT_TRUE(app_->CurrentFolder().MessageText(m, text));
    f.ExecuteCommand(kDeleteMail);
    Pump();
    EXPECT_EQ(List().Count(), 2);
    EXPECT_EQ(List().Caret(), 1);
    EXPECT_EQ(Box("ごみ箱"), text);
    EXPECT_EQ(app_->CurrentFolder().Count(), 2);
}

TEST_F(MailCommandsTest, DeleteInTheTrashIsFinal) {
    MainFrame& f = StartWith({{"ごみ箱", Mailbox(3)}});
    Open(1);
    ASSERT_EQ(List().Count(), 3);
    List().SelectOnly(0);
    // Adds the second line to the selection made by SelectOnly, so the delete takes two of the
    // three messages and one is left.
    List().SelectAndSetCaret(1);
    Pump();
    f.ExecuteCommand(kDeleteMail);
    Pump();
    EXPECT_EQ(List().Count(), 1);
    EXPECT_EQ(app_->CurrentFolder().Count(), 1);
    EXPECT_EQ(List().SelectedCount(), 1);

    ScriptedMessageBox box;
    // Deleting single mails in the trash above asked nothing; emptying it does, so the answer is
    // queued before the command.
    box.Expect(res::Sjis("ごみ箱内のﾒｰﾙをｸﾘｱします。\nよろしいですか。"), IDYES);
    f.ExecuteCommand(kEmptyTrash);
    Pump();
    EXPECT_EQ(Box("ごみ箱"), "");
    EXPECT_EQ(List().Count(), 0);
}

TEST_F(MailCommandsTest, MoveRefusalsAndATypedNewFolder) {
    MainFrame& f = StartWith({{"受信ﾄﾚｲ", Mailbox(2)}});
    Caret(0);
    ScriptedMessageBox box;
    // The four refusals are expected in the order of the targets below: no name, the outbox, the
    // folder on show, and a name of nine characters where eight are allowed.
    box.Expect(res::Sjis("保存ﾌｫﾙﾀﾞが指定されていません。"))
        .Expect(res::Sjis("送信ﾄﾚｲには保存できません。"))
        .Expect(res::Sjis("表示ﾌｫﾙﾀﾞには保存できません。"))
        .Expect(res::Sjis("ﾌｫﾙﾀﾞ名は 8 文字以内で入力してください。"));
    for (const char* target : {"", "送信ﾄﾚｲ", "受信ﾄﾚｲ", "123456789"}) {
        f.FolderBox()->setCurrentText(QString::fromUtf8(target));
        f.ExecuteCommand(kSaveToFolder);
        Pump();
    }
    EXPECT_EQ(app_->CurrentFolder().Count(), 2);
    // No folder of this name exists yet, so the move has to create it and add it to the folder
    // pane.
    f.FolderBox()->setCurrentText("keep");
    f.ExecuteCommand(kSaveToFolder);
    Pump();
    EXPECT_EQ(app_->CurrentFolder().Count(), 1);
    EXPECT_EQ(List().Count(), 1);
    EXPECT_GE(f.FolderPane()->Find("keep"), 0);
    // A second store opened on the same home shows that the moved message has reached the disk.
    store::MailStore keep(Home());
    ASSERT_TRUE(keep.Open("keep"));
    EXPECT_EQ(keep.Count(), 1);
}

// A command that mends a folder it writes to (the move's target, the trash
// it empties) says so, as opening a folder does: the box names the file
// that took the unfinished text.
TEST_F(MailCommandsTest, CommandsThatMendAFolderSaySo) {
    // Has no closing dot line, so it counts as an unfinished message when it follows a complete
    // one in a folder file.
    const std::string tail = "Subject: cut\r\n\r\nhalf of it";
    MainFrame& f = StartWith({{"受信ﾄﾚｲ", Mailbox(2)}, {"keep", Message(7) + tail}});
    store::MailStore trash(Home());
    ASSERT_TRUE(trash.Open(Utf8ToSjis("ごみ箱")));
    trash.Close();
    // Written after the program has started, so it is the command that comes upon the unfinished
    // text in the trash and not the start.
    dir_.Write("home/FORDER/ごみ箱", Message(8) + tail);
    struct Row {
        const char* name;
        std::function<void()> run;
        const char* folder;
        const char* question;  // answered Yes
    } rows[] = {
        {"move into a damaged folder",
         [&] {
             Caret(0);
             f.FolderBox()->setCurrentText("keep");
             f.ExecuteCommand(kSaveToFolder);
         },
         "keep", nullptr},
        {"empty a damaged trash", [&] { f.ExecuteCommand(kEmptyTrash); }, "ごみ箱",
         "ごみ箱内のﾒｰﾙをｸﾘｱします。\nよろしいですか。"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        ScriptedMessageBox box;
        if (r.question)
            box.Expect(res::Sjis(r.question), IDYES);
        // Lets boxes pass that were not listed, because the text of the repair notice includes a
        // file name the test does not know beforehand. The notice is picked out of the history
        // below.
        box.AllowAny();
        r.run();
        Pump();
        std::string told;
        for (const auto& shown : box.History())
            if (SjisToUtf8(shown.text).starts_with("ﾌｫﾙﾀﾞを修復しました。\n"))
                told = SjisToUtf8(shown.text);
        ASSERT_TRUE(told.starts_with("ﾌｫﾙﾀﾞを修復しました。\n" + std::string(r.folder) + ": "))
            << told;
        // The name of the file that took the unfinished text follows this phrase and runs to the
        // end of the message, so the rest of the string is used as the path.
        const std::string lead = "移しました: ";
        const size_t to = told.find(lead);
        ASSERT_NE(to, std::string::npos) << told;
        std::string saved;
        ASSERT_TRUE(ReadFile(Utf8ToSjis(told.substr(to + lead.size())), saved)) << told;
        EXPECT_EQ(saved, tail);
    }
    // The repaired folder keeps its complete message 7, and the moved message 0 comes directly
    // after it; the unfinished text is in neither folder.
    EXPECT_EQ(Box("keep"), Message(7) + Message(0));
    EXPECT_EQ(Box("ごみ箱"), "");
}

TEST_F(MailCommandsTest, SendMenuItemMovesToItsFolderAndKeepsTheBoxText) {
    MainFrame& f = StartWith({{"受信ﾄﾚｲ", Mailbox(2)}, {"alpha", ""}, {"beta", ""}});
    Caret(1);
    f.FolderBox()->setCurrentText("typed");
    f.ExecuteCommand(kSendToUserFirst + 1);  // the second user folder
    Pump();
    // The command has a target of its own, so the name typed in the box is neither used nor
    // replaced.
    EXPECT_EQ(f.FolderBox()->currentText(), "typed");
    EXPECT_EQ(Box("beta"), Message(1));
    EXPECT_EQ(Box("alpha"), "");
    EXPECT_EQ(List().Count(), 1);
}

TEST_F(MailCommandsTest, QuotedCopyPrefixesEachSelectedPart) {
    MainFrame& f = StartWith(
        {{"受信ﾄﾚｲ", BodyMessage(0, "first line here\r\nsecond line\r\nthird line end")}});
    Caret(0);
    const int first = BodyLineOf("first line here");
    ASSERT_GE(first, 0);
    QPlainTextEdit& body = Panes().BodyView();
    const QTextBlock a = body.document()->findBlockByNumber(first);
    const QTextBlock c = body.document()->findBlockByNumber(first + 2);
    QTextCursor cur(body.document());
    // Column 6 skips "first " and column 5 of the third line ends after "third". The selection
    // thus covers two lines in part and one in full, and each of the three pieces gets its own ">
    // ".
    cur.setPosition(a.position() + 6);
    cur.setPosition(c.position() + 5, QTextCursor::KeepAnchor);
    body.setTextCursor(cur);
    f.ExecuteCommand(kQuoteCopy);
    EXPECT_EQ(QApplication::clipboard()->text(), "> line here\r\n> second line\r\n> third\r\n");
    EXPECT_FALSE(body.textCursor().hasSelection());
}

TEST_F(MailCommandsTest, BrowserGetsTheUrlAsItsOneArgument) {
    const std::string record = dir_.File("argv.txt");
    // The script writes each argument in brackets on a line of its own. It writes to a side file
    // and renames that at the end, so once the record exists its text is complete and the wait
    // cannot catch it half written.
    const std::string script =
        dir_.Write("browser.sh", "#!/bin/sh\nfor a in \"$@\"; do printf '[%s]\\n' \"$a\"; done > " +
                                     record + ".part\nmv " + record + ".part " + record + "\n");
    chmod(script.c_str(), 0755);
    // Holds a blank and characters that a shell would interpret. The address must arrive unchanged
    // and as a single argument.
    const std::string url = "http://x.jp/a?b=1&c=$(touch /tmp/p2ops-pwned);rm";
    MainFrame& f = StartWith({{"受信ﾄﾚｲ", BodyMessage(0, "see " + url + " now")}},
                             "[Browser]\r\nPath=" + script + "\r\n");
    Caret(0);
    const int line = BodyLineOf("see http");
    ASSERT_GE(line, 0);
    // "see " takes four columns, so the selection is exactly the address.
    SelectInBody(line, 4, 4 + static_cast<int>(url.size()));
    f.ExecuteCommand(kOpenUrl);
    ASSERT_TRUE(PumpUntil([&] { return FileExists(record); }));
    std::string got;
    ReadFile(record, got);
    EXPECT_EQ(got, "[" + url + "]\n");
    EXPECT_FALSE(FileExists("/tmp/p2ops-pwned"));

    // A double click on the address opens the blank-free run around it.
    RemoveFile(record);
    QPlainTextEdit& body = Panes().BodyView();
    const QTextBlock b = body.document()->findBlockByNumber(line);
    QTextCursor c(body.document());
    // Column 10 lies inside the address, which starts at column 4. The cursor is put there just to
    // learn from cursorRect where on the screen to double-click.
    c.setPosition(b.position() + 10);
    body.setTextCursor(c);
    const QRect r = body.cursorRect();
    QTest::mouseDClick(body.viewport(), Qt::LeftButton, {}, r.center());
    ASSERT_TRUE(PumpUntil([&] { return FileExists(record); }));
    ReadFile(record, got);
    // The run under the pointer ends at the first blank.
    EXPECT_EQ(got, "[http://x.jp/a?b=1&c=$(touch]\n");
}

TEST_F(MailCommandsTest, NoBrowserAndNoOpenerShows321AndMailtoReachesTheHook) {
    MainFrame& f = StartWith({{"受信ﾄﾚｲ", BodyMessage(0, "http://x.jp/\r\nMAILTO:hana@x.jp")}});
    Caret(0);
    std::string address;
    // The hook receives the address in place of a new compose window. It refers to a local
    // variable, so it has to be taken out again before the test returns.
    SetNewMessageToAddressHook([&](const std::string& a) { address = a; });
    // Copied into a string because the text getenv points to may change with the setenv below, and
    // the old value is needed to restore PATH.
    const std::string path = getenv("PATH") ? getenv("PATH") : "";
    // With PATH reduced to the test's own directory, no program that opens links can be found,
    // which leaves the message as the outcome.
    setenv("PATH", dir_.Path().c_str(), 1);
    {
        ScriptedMessageBox box;
        box.Expect(res::Sjis("ﾌﾞﾗｳｻﾞが設定されていません。"));
        SelectInBody(BodyLineOf("http://x.jp/"), 0, 12);
        f.ExecuteCommand(kOpenUrl);
    }
    setenv("PATH", path.c_str(), 1);
    SelectInBody(BodyLineOf("MAILTO:"), 0, 16);
    f.ExecuteCommand(kOpenUrl);
    EXPECT_EQ(address, "hana@x.jp");
    address.clear();
    SelectInBody(BodyLineOf("MAILTO:"), 7, 16);
    f.ExecuteCommand(kMailToSelection);
    EXPECT_EQ(address, "hana@x.jp");
    SetNewMessageToAddressHook(nullptr);
}

TEST_F(MailCommandsTest, MailToSelectionOpensOneComposeWindowWithToFilled) {
    const std::string link = "mailto:jiro@x.jp?subject=%E4%BC%9A%E8%AD%B0&body=a%0D%0Ab";
    MainFrame& f = StartWith({{"受信ﾄﾚｲ", BodyMessage(0, "MAILTO:hana@x.jp\r\n" + link)}});
    Caret(0);
    // Collects the visible compose windows, so the tests below can tell one window from two; a
    // hidden one is not counted.
    auto windows = [] {
        std::vector<compose::CMavoSend*> out;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* c = qobject_cast<compose::CMavoSend*>(w); c && c->isVisible())
                out.push_back(c);
        return out;
    };
    SelectInBody(BodyLineOf("MAILTO:"), 7, 16);
    f.ExecuteCommand(kMailToSelection);
    Pump();
    ASSERT_EQ(windows().size(), 1u);
    compose::CMavoSend* w = windows().front();
    EXPECT_EQ(w->HeaderBar()->Text(compose::HeaderField::To), "hana@x.jp");
    // While it exists the command brings it forward instead of another.
    f.ExecuteCommand(kMailToSelection);
    Pump();
    // Compares pointers: it must be the same window object as before, not a new one with equal
    // contents.
    EXPECT_EQ(windows(), std::vector<compose::CMavoSend*>{w});
    w->CloseByProgram();
    Pump();

    // A link with fields of its own fills them, as a link of the desktop does.
    SelectInBody(BodyLineOf("mailto:jiro"), 0, int(link.size()));
    f.ExecuteCommand(kOpenUrl);
    Pump();
    ASSERT_EQ(windows().size(), 1u);
    w = windows().front();
    EXPECT_EQ(w->HeaderBar()->Text(compose::HeaderField::To), "jiro@x.jp");
    EXPECT_EQ(w->HeaderBar()->Text(compose::HeaderField::Subject), res::Sjis("会議"));
    EXPECT_EQ(w->Body()->toPlainText(), "a\nb\n");
    w->CloseByProgram();
    Pump();
}

// The save dialog of the extraction: records the request, answers a path.
class SaveAnswer : public qt::QtCommonDialogs {
  public:
    // Notes what the program proposed and returns the prepared path, so an extraction runs without
    // a real dialog. The requests stay in order for the test to check.
    std::optional<std::string> SaveFile(const FileRequest& r) override {
        requests.push_back(r);
        return answer;
    }
    std::string answer;
    std::vector<FileRequest> requests;
};

TEST_F(MailCommandsTest, ExtractChoosesFromDialog1557AndProposesASafeName) {
    // "QUJD" is "ABC", "eHl6" is "xyz", "MTIz" is "123".
    const std::string msg =
        "From: a@x.jp\r\nSubject: files\r\nContent-Type: multipart/mixed; "
        "boundary=\"B\"\r\n\r\n--B\r\nContent-Type: text/plain\r\n\r\nhi\r\n"
        "--B\r\nContent-Type: application/octet-stream; name=\"../../evil.bin\"\r\n"
        "Content-Transfer-Encoding: base64\r\n\r\nQUJD\r\n\r\n"
        "--B\r\nContent-Type: application/octet-stream; name=\"\"\r\n"
        "Content-Transfer-Encoding: base64\r\n\r\neHl6\r\n\r\n"
        "--B\r\nContent-Type: application/octet-stream; name=\"c.txt\"\r\n"
        "Content-Transfer-Encoding: base64\r\n\r\nMTIz\r\n\r\n--B--\r\n.\r\n";
    MainFrame& f = StartWith({{"受信ﾄﾚｲ", msg}});
    Caret(0);
    // The text part is shown as the body and does not count; the three parts with a file type do,
    // even the one whose name is empty.
    ASSERT_EQ(Panes().ShownAttachmentCount(), 3);
    SaveAnswer save;
    save.answer = dir_.File("out.bin");
    // The call hands back the dialogs used until now. They must be restored before `save` goes out
    // of scope, or the program would keep a pointer to a destroyed object.
    qt::CommonDialogs* previous = qt::SetCommonDialogs(&save);
    // No desktop association can be found: nothing asks to open the file.
    const std::string path = getenv("PATH") ? getenv("PATH") : "";
    setenv("PATH", dir_.Path().c_str(), 1);
    std::vector<std::string> listed;
    script_.Then([&](QDialog& d) {
        EXPECT_EQ(d.objectName(), "AttachmentDialog");
        auto* list = d.findChild<QListWidget*>("attachmentList");
        for (int k = 0; k < list->count(); ++k)
            listed.push_back(list->item(k)->text().toStdString());
        {
            ScriptedMessageBox box;
            // The first OK comes with no row chosen: the program shows this message and the dialog
            // stays open, which PressOk reports as -1. A row is then set and OK pressed again.
            box.Expect(res::Sjis("展開ﾌｧｲﾙが指定されていません。"));
            EXPECT_EQ(PressOk(d), -1);
        }
        list->setCurrentRow(0);
        return PressOk(d);
    });
    f.ExecuteCommand(kExtract);
    setenv("PATH", path.c_str(), 1);
    qt::SetCommonDialogs(previous);
    // The list shows the names as the message gives them; a part with an empty name is listed by
    // its place instead, here the second.
    EXPECT_EQ(listed, (std::vector<std::string>{"../../evil.bin", "Encoding File(2)", "c.txt"}));
    ASSERT_EQ(save.requests.size(), 1u);
    // Just the last component of the given name is proposed, and the directory comes from the
    // program's home.
    EXPECT_EQ(save.requests[0].initialName, "evil.bin");
    EXPECT_EQ(save.requests[0].initialDir, Home() + "/DECODE");
    EXPECT_TRUE(IsDirectory(Home() + "/DECODE"));
    std::string out;
    ASSERT_TRUE(ReadFile(save.answer, out));
    EXPECT_EQ(out, "ABC");
}

// Today's mail: a PDF beside an alternative under a boundary written
// without quotes.
std::string ReportWithPdf() {
    // "JVBERi0xLjQKJeLjz9M=" is "%PDF-1.4\n%\xe2\xe3\xcf\xd3".
    return "From: a@x.jp\r\nSubject: report\r\nMIME-Version: 1.0\r\n"
           "Content-Type: multipart/mixed; boundary=OUT\r\n\r\n--OUT\r\n"
           "Content-Type: multipart/alternative; boundary=\"ALT\"\r\n\r\n--ALT\r\n"
           "Content-Type: text/plain; charset=UTF-8\r\n\r\n資料です 🍣\r\n--ALT\r\n"
           "Content-Type: text/html; charset=UTF-8\r\n\r\n<p>資料です <img "
           "src=\"http://x.jp/t.png\"></p>\r\n--ALT--\r\n\r\n--OUT\r\n"
           "Content-Type: application/pdf; name=\"report.pdf\"\r\n"
           "Content-Transfer-Encoding: base64\r\n\r\nJVBERi0xLjQKJeLjz9M=\r\n--OUT--\r\n.\r\n";
}

TEST_F(MailCommandsTest, OneNestedPdfExtractsAndDeletesByItsPlace) {
    MainFrame& f = StartWith({{"受信ﾄﾚｲ", ReportWithPdf()}});
    Caret(0);
    // The text and HTML alternatives are two forms of the body, so the PDF is the one attachment
    // even though it stands beside a nested multipart.
    ASSERT_EQ(Panes().ShownAttachmentCount(), 1);
    SaveAnswer save;
    save.answer = dir_.File("report.pdf");
    qt::CommonDialogs* previous = qt::SetCommonDialogs(&save);
    const std::string path = getenv("PATH") ? getenv("PATH") : "";
    setenv("PATH", dir_.Path().c_str(), 1);
    f.ExecuteCommand(kExtract);  // no dialog 1557, no message 189
    setenv("PATH", path.c_str(), 1);
    qt::SetCommonDialogs(previous);
    ASSERT_EQ(save.requests.size(), 1u);
    EXPECT_EQ(save.requests[0].initialName, "report.pdf");
    std::string out;
    ASSERT_TRUE(ReadFile(save.answer, out));
    EXPECT_EQ(out, "%PDF-1.4\n%\xe2\xe3\xcf\xd3");

    ScriptedMessageBox box;
    box.Expect(res::Sjis("添付ﾌｧｲﾙを削除します。\nよろしいですか。"), IDYES);
    f.ExecuteCommand(kExtractDelete);
    Pump();
    store::MailStore& st = app_->CurrentFolder();
    ASSERT_EQ(st.Count(), 1);
    std::string text;
    ASSERT_TRUE(st.MessageText(0, text));
    // The PDF part is gone, while the closing lines of the inner and the outer boundary are both
    // still there, so the nesting of the remaining parts is intact.
    EXPECT_EQ(text.find("report.pdf"), std::string::npos);
    EXPECT_NE(text.find("--ALT--"), std::string::npos);
    EXPECT_NE(text.find("--OUT--"), std::string::npos);
    EXPECT_EQ(Panes().ShownAttachmentCount(), 0);
}

// Mail written elsewhere, as received: a Japanese message with a photo and a
// chart, a forwarded message with a PDF inside, and a message that is one
// photo. Each file is offered under its name and saved.
TEST_F(MailCommandsTest, PhotosAndFilesOfAttachedMessagesExtract) {
    std::string box;
    for (const char* name : {"jis_photo_chart.eml", "forwarded.eml", "image_only.eml"}) {
        std::string sent;
        ASSERT_TRUE(
            ReadFile(MAVO_SOURCE_DIR "/tests/mavo3/reader/mail/" + std::string(name), sent));
        // The three mails are joined into one folder file, so each needs the closing dot line that
        // separates it from the next.
        box += Crlf(StoredAsReceived(sent)) + ".\r\n";
    }
    MainFrame& f = StartWith({{"受信ﾄﾚｲ", box}});
    SaveAnswer save;
    qt::CommonDialogs* previous = qt::SetCommonDialogs(&save);
    const std::string path = getenv("PATH") ? getenv("PATH") : "";
    setenv("PATH", dir_.Path().c_str(), 1);
    const struct {
        int32_t message;
        int chosen;  // the row of dialog 1557, -1 when there is none
        std::string name;
        std::string head;  // the saved file's first bytes
        size_t size;
    } files[] = {
        {0, 1, Utf8ToSjis("マイルストーン表示.bmp"), "BM", 18486},
        {1, -1, "agenda.pdf", "%PDF-1.4\n", 65},
        {2, -1, "image.png", "\x89PNG\r\n\x1a\n", 70},
    };
    std::vector<std::string> listed;
    for (const auto& file : files) {
        SCOPED_TRACE(file.name);
        // The table gives message numbers in the store, and the list may show them in another
        // order, so the number is turned into a position.
        Caret(app_->CurrentFolder().PositionOf(file.message));
        save.answer = dir_.File("out" + std::to_string(file.message));
        if (file.chosen >= 0) {
            // Refers to the loop's variables, which is fine because the dialog runs inside the
            // ExecuteCommand below, in the same pass.
            script_.Then([&](QDialog& d) {
                auto* list = d.findChild<QListWidget*>("attachmentList");
                for (int k = 0; k < list->count(); ++k)
                    listed.push_back(list->item(k)->text().toStdString());
                list->setCurrentRow(file.chosen);
                return PressOk(d);
            });
        }
        f.ExecuteCommand(kExtract);
        ASSERT_FALSE(save.requests.empty());
        EXPECT_EQ(save.requests.back().initialName, file.name);
        std::string out;
        ASSERT_TRUE(ReadFile(save.answer, out));
        EXPECT_TRUE(out.starts_with(file.head));
        EXPECT_EQ(out.size(), file.size);
    }
    setenv("PATH", path.c_str(), 1);
    qt::SetCommonDialogs(previous);
    // Filled by the first mail alone; the other two have one file each and bring up no dialog.
    EXPECT_EQ(listed, (std::vector<std::string>{"photo.jpg", "マイルストーン表示.bmp"}));

    // The message that is one photo goes whole, after the binary mail's
    // question.
    ScriptedMessageBox question;
    // The caret is still on the last message of the loop, the one that is a single photo. There is
    // no text to keep, so the question speaks of the whole mail.
    question.Expect(res::Sjis("ﾊﾞｲﾅﾘﾒｰﾙのためﾒｰﾙ本体を削除します。\nよろしいですか。"), IDYES);
    f.ExecuteCommand(kExtractDelete);
    Pump();
    EXPECT_EQ(app_->CurrentFolder().Count(), 2);
}

TEST_F(MailCommandsTest, TheProfileTurnsTheBodysImagesOff) {
    std::string sent;
    ASSERT_TRUE(ReadFile(MAVO_SOURCE_DIR "/tests/mavo3/reader/mail/jis_photo_chart.eml", sent));
    const std::string box = Crlf(StoredAsReceived(sent)) + ".\r\n";
    for (const bool on : {true, false}) {
        SCOPED_TRACE(on);
        StartWith({{"受信ﾄﾚｲ", box}}, on ? "" : "BodyImages=0\r\n");
        Caret(0);
        // The setting concerns the display alone: both files still count as attachments when the
        // images are switched off.
        EXPECT_EQ(Panes().ShownAttachmentCount(), 2);
        EXPECT_EQ(Panes().BodyView().Images().isVisible(), on);
        EXPECT_EQ(Panes().BodyView().Images().count(), on ? 2 : 0);
        // Ends the program so that the next pass starts it again and reads the changed profile.
        app_.reset();
    }
}

TEST_F(MailCommandsTest, HtmlGoesToTheBrowserAsAPrivateFile) {
    const std::string record = dir_.File("browser.txt");
    // Records the number of arguments, the access rights of the file and of its directory, and the
    // file's text. The path goes to a second file, written before the rename, so both are complete
    // once the record appears.
    const std::string script =
        dir_.Write("browser.sh",
                   "#!/bin/sh\n{ echo \"$#\"; stat -c %a \"$1\"; stat -c %a \"$(dirname "
                   "\"$1\")\"; cat \"$1\"; } > " +
                       record + ".part\necho \"$1\" > " + record + ".path\nmv " + record +
                       ".part " + record + "\n");
    chmod(script.c_str(), 0755);
    MainFrame& f = StartWith({{"受信ﾄﾚｲ", BodyMessage(0, "plain") + ReportWithPdf()}},
                             "[Browser]\r\nPath=" + script + "\r\n");
    Caret(0);
    EXPECT_FALSE(CommandEnabled(kOpenHtml, f.Context()));
    Caret(1);
    EXPECT_TRUE(CommandEnabled(kOpenHtml, f.Context()));
    f.ExecuteCommand(kOpenHtml);
    ASSERT_TRUE(PumpUntil([&] { return FileExists(record); }));
    std::string got;
    ReadFile(record, got);
    // One argument, a file and a directory open to the owner alone, then the HTML part unchanged
    // behind a UTF-8 byte order mark. The part's charset header is not in the file, so the mark
    // carries the encoding.
    EXPECT_EQ(got, "1\n600\n700\n\xEF\xBB\xBF<p>資料です <img src=\"http://x.jp/t.png\"></p>");
    std::string file;
    ReadFile(record + ".path", file);
    // Removes the newline that echo put after the path.
    file.pop_back();
    EXPECT_TRUE(FileExists(file));
    // The files and their directory go with the program.
    app_.reset();
    EXPECT_FALSE(FileExists(file));
    EXPECT_FALSE(IsDirectory(file.substr(0, file.rfind('/'))));
}

TEST_F(MailCommandsTest, CharactersShiftJisLacksSurviveCopyAndSearch) {
    MainFrame& f = StartWith({{"受信ﾄﾚｲ", ReportWithPdf()}});
    Caret(0);
    const int line = BodyLineOf(QString::fromUtf8("資料です"));
    ASSERT_GE(line, 0);
    // Four characters, a blank and the emoji make seven columns, because Qt counts the emoji as
    // two UTF-16 units. Columns 5 to 7 are therefore the emoji alone.
    SelectInBody(line, 0, 7);
    f.ExecuteCommand(kQuoteCopy);
    EXPECT_TRUE(QApplication::clipboard()->text().contains(QString::fromUtf8("資料です 🍣\r\n")));
    SelectInBody(line, 5, 7);
    f.ExecuteCommand(kCopy);
    EXPECT_EQ(QApplication::clipboard()->text(), QString::fromUtf8("🍣"));

    // The search's form of a pane line: the emoji is one byte no search
    // text holds (not "?"), and byte offsets map back to the pane's columns.
    const QString pane = QString::fromUtf8("a🍣b?漢");
    // The literal is split after \x01 because a "b" directly behind it would be read as another
    // hex digit.
    EXPECT_EQ(BodyLineBytes(pane),
              "a\x01"
              "b?" +
                  Utf8ToSjis("漢"));
    EXPECT_EQ(BodyLineColumn(pane, 2), 3);
    EXPECT_EQ(BodyLineColumn(pane, 4), 5);
    EXPECT_EQ(BodyLineColumn(pane, 6), 6);
}

TEST_F(MailCommandsTest, ExtractRefusesTheOutbox) {
    // The message consists of one file and could be extracted elsewhere, so the refusal below is
    // due to the folder it lies in.
    const std::string bin =
        "From: a@x.jp\r\nContent-Type: application/octet-stream; name=\"a\"\r\n"
        "Content-Transfer-Encoding: base64\r\n\r\nQUJD\r\n.\r\n";
    MainFrame& f = StartWith({{"送信ﾄﾚｲ", bin}});
    Open(3);
    Caret(0);
    ScriptedMessageBox box;
    box.Expect(res::Sjis("送信ﾄﾚｲのﾒｰﾙは展開できません。"));
    f.ExecuteCommand(kExtract);
}

TEST_F(MailCommandsTest, TheLastOfTheFortyEightSendItemsReachesItsFolder) {
    std::vector<std::pair<std::string, std::string>> folders = {{"受信ﾄﾚｲ", Mailbox(1)}};
    // Two-digit names keep the numeric and the alphabetic order the same, so f00 is the first user
    // folder and f49 the fiftieth.
    for (int k = 0; k < 50; ++k)
        folders.push_back({"f" + std::string(k < 10 ? "0" : "") + std::to_string(k), ""});
    MainFrame& f = StartWith(folders);
    QMenu menu;
    f.FillFolderSendMenu(&menu);
    int items = 0;
    for (QAction* a : menu.actions())
        items += a->isSeparator() ? 0 : 1;
    EXPECT_EQ(items, 2 + 48 + 1);  // inbox, storage, 48 folders, new folder
    Caret(0);
    f.ExecuteCommand(kSendToLast);
    Pump();
    // The 48 items cover f00 to f47, so the last of them leads to f47 although two more folders
    // exist.
    EXPECT_EQ(Box("f47"), Message(0));
    EXPECT_EQ(app_->CurrentFolder().Count(), 0);
}

TEST_F(MailCommandsTest, DeletingTheMiddlePartRewritesTheMessageAsTheNewest) {
    const std::string three =
        "From: a@x.jp\r\nSubject: files\r\nContent-Type: multipart/mixed; "
        "boundary=\"B\"\r\n\r\n--B\r\nContent-Type: text/plain\r\n\r\nhi\r\n"
        "--B\r\nContent-Type: application/octet-stream; name=\"a\"\r\n"
        "Content-Transfer-Encoding: base64\r\n\r\nQUJD\r\n\r\n"
        "--B\r\nContent-Type: application/octet-stream; name=\"b\"\r\n"
        "Content-Transfer-Encoding: base64\r\n\r\neHl6\r\n\r\n"
        "--B\r\nContent-Type: application/octet-stream; name=\"c\"\r\n"
        "Content-Transfer-Encoding: base64\r\n\r\nMTIz\r\n\r\n--B--\r\n.\r\n";
    const std::string single =
        "From: a@x.jp\r\nSubject: bin\r\nContent-Type: application/octet-stream; name=\"s\"\r\n"
        "Content-Transfer-Encoding: base64\r\n\r\nQUJD\r\n.\r\n";
    // The messages are numbered 0, 1 and 2 as joined here. The list is sorted by the profile's
    // setting, so the test finds each one through PositionOf.
    MainFrame& f =
        StartWith({{"受信ﾄﾚｲ", three + Message(1) + single}}, "[Window]\r\nMailSortType=3\r\n");
    const int32_t m0 = app_->CurrentFolder().PositionOf(0);
    Caret(m0);
    ASSERT_EQ(Panes().ShownAttachmentCount(), 3);
    ScriptedMessageBox box;
    box.Expect(res::Sjis("添付ﾌｧｲﾙを削除します。\nよろしいですか。"), IDYES);
    script_.Then([](QDialog& d) {
        d.findChild<QListWidget*>("attachmentList")->setCurrentRow(1);
        return PressOk(d);
    });
    f.ExecuteCommand(kExtractDelete);
    Pump();
    store::MailStore& st = app_->CurrentFolder();
    ASSERT_EQ(st.Count(), 3);
    std::string text;
    // The rewritten message 0 is now the last, number 2, and the other two have moved down by one.
    // The count stays at 3, and the caret follows the message to its new position.
    ASSERT_TRUE(st.MessageText(2, text));
    EXPECT_EQ(text.find("name=\"b\""), std::string::npos);
    EXPECT_NE(text.find("name=\"c\""), std::string::npos);
    EXPECT_EQ(List().Caret(), st.PositionOf(2));
    ASSERT_EQ(Panes().ShownAttachmentCount(), 2);

    // The last attachment still extracts from the rewritten message.
    SaveAnswer save;
    save.answer = dir_.File("c.bin");
    qt::CommonDialogs* previous = qt::SetCommonDialogs(&save);
    const std::string path = getenv("PATH") ? getenv("PATH") : "";
    setenv("PATH", dir_.Path().c_str(), 1);
    script_.Then([](QDialog& d) {
        // With "b" gone, row 1 is "c", whose content is "123". This shows that the rows match the
        // parts of the rewritten message.
        d.findChild<QListWidget*>("attachmentList")->setCurrentRow(1);
        return PressOk(d);
    });
    f.ExecuteCommand(kExtract);
    setenv("PATH", path.c_str(), 1);
    qt::SetCommonDialogs(previous);
    std::string out;
    ASSERT_TRUE(ReadFile(save.answer, out));
    EXPECT_EQ(out, "123");

    // A single-part binary message goes whole after its own question.
    Caret(st.PositionOf(1));
    ASSERT_EQ(Panes().ShownAttachmentCount(), 1);
    box.Expect(res::Sjis("ﾊﾞｲﾅﾘﾒｰﾙのためﾒｰﾙ本体を削除します。\nよろしいですか。"), IDYES);
    f.ExecuteCommand(kExtractDelete);
    Pump();
    // st refers to the folder the program has open, so it shows the deletion without being opened
    // again.
    EXPECT_EQ(st.Count(), 2);
    EXPECT_EQ(List().Count(), 2);
}

TEST_F(MailCommandsTest, SaveAsAddsTheDefaultExtensionAndAddressesGoToTheBook) {
    MainFrame& f = StartWith(
        {{"受信ﾄﾚｲ",
          "From: a@x.jp\r\nReply-To: r@x.jp\r\nTo: t@x.jp\r\n\r\n..dot\r\n.\r\n" + Message(1)}});
    Caret(0);
    SaveAnswer save;
    // Given without an extension; the program adds ".txt", which is why the file is read back as
    // body.txt.
    save.answer = dir_.File("body");
    qt::CommonDialogs* previous = qt::SetCommonDialogs(&save);
    f.ExecuteCommand(kSaveAs);
    qt::SetCommonDialogs(previous);
    std::string out;
    ASSERT_TRUE(ReadFile(dir_.File("body.txt"), out));
    // Only the body is saved. The doubled dot of the stored form is single again, and the closing
    // dot line is left out.
    EXPECT_EQ(out, ".dot\r\n");
    EXPECT_EQ(save.requests.at(0).initialDir, Home());

    std::string candidates;
    SetAddToAddressBookHook([&](const std::string& c) { candidates = c; });
    const int32_t first = List().Caret();
    f.ExecuteCommand(kAddToAddressBook);
    EXPECT_EQ(candidates, "r@x.jp,t@x.jp");
    // The hook refers to the local `candidates`, so it is removed before that string is destroyed.
    SetAddToAddressBookHook(nullptr);
    (void)first;
}

}  // namespace
}  // namespace mavo::testing
