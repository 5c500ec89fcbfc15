// Today's mail end to end in the running program: received from a real
// dovecot through POPREAD into the inbox, listed with its decoded subject,
// shown in the body pane, its HTML opened, and its attachments extracted
// byte for byte.
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QtTest/QTest>

#include "app_fixture.h"
#include "corpus.h"  // the mail text library's corpus of today's mail
#include "japanese.h"
#include "mavo3/app/reader_panes.h"
#include "mavo3/reader/cm_body_view.h"
#include "mavo3/reader/cm_list_view.h"
#include "mavo3/res/command_ids.h"
#include "mavo3/store/mail_store.h"
#include "platform/encoding.h"
#include "platform/file.h"
#include "platform/qt/common_dialogs.h"
#include "platform/testing/scripted_ui.h"
#include "pop3_fixture.h"

namespace mavo::testing {
namespace {

namespace corpus = mailtext::corpus;
using mailnet::testing::Crlf;
using mailnet::testing::Pop3Server;

// Removes each CR before calling Crlf, so a corpus text with LF or CR LF line ends reaches it in
// one form: "a\r\nb" is passed on as "a\nb".
std::string Wire(std::string_view text) {
    std::string lf;
    for (char c : text)
        if (c != '\r')
            lf.push_back(c);
    return Crlf(lf);
}

// Replaces the save dialog. SaveFile records the proposed name and returns answer at once, so
// answer must be set before each extraction, and names keeps the order of the requests.
class SaveAnswer : public qt::QtCommonDialogs {
  public:
    std::optional<std::string> SaveFile(const FileRequest& r) override {
        names.push_back(r.initialName);
        return answer;
    }
    std::string answer;
    std::vector<std::string> names;
};

class TodayArrivalTest : public AppFixture {
  protected:
    ReaderPanes& Panes() { return dynamic_cast<ReaderPanes&>(app_->Frame()->Panes()); }
    std::string BodyText() { return Panes().BodyView().toPlainText().toStdString(); }
    // Takes a mail number of the store, while the list works by position; PositionOf converts it,
    // as under sorting the two can differ.
    void Show(int32_t m) {
        const int position = app_->CurrentFolder().PositionOf(m);
        Panes().List().SelectOnly(position);
        Panes().ShowMail(position);
        Pump();
    }

    Pop3Server server_;
    DialogScript script_;
};

TEST_F(TodayArrivalTest, CorpusArrivesListsShowsAndExtracts) {
    struct Row {
        const char* mail;
        const char* subject;  // as listed
        const char* body;     // a text the pane shows
    } rows[] = {
        {corpus::kUtf8Base64Plain, "件名テスト", "日本語の本文😀"},
        {corpus::kQpPlain, "QP 本文", "こんにちは、長い行です。\na=b"},
        {corpus::kAlternative, "alt", "プレーン"},
        {corpus::kMixedAroundAlternative, "mixed", "本文"},
        {corpus::kHtmlOnly, "日本語", "A & B"},
        {corpus::kEucKana, "euc", "日本 ｱｲ"},
        {corpus::kJisKana, "jis", "日本ｱｲ"},
        {corpus::kUndeclaredUtf8, "undeclared", "宣言のない本文です"},
    };
    // The order of rows is also the order of seeding, and the loop below relies on it: mail m of
    // the store is compared with rows[m].
    std::vector<std::string> mails;
    for (const Row& r : rows)
        mails.push_back(Wire(r.mail));
    server_.Seed("hana", mails);
    ASSERT_TRUE(server_.Start()) << server_.Log();
    MakeHome();
    // The port is known once the server has started, and the program needs the profile when it
    // starts, so the profile is written between the two.
    WriteProfile("[Host]\r\nServer=127.0.0.1\r\nUserName=hana\r\nPop3Port=" +
                 std::to_string(server_.Port()) + "\r\nTimeout=10\r\n[User]\r\nHomeDir=" + Home() +
                 "\r\n[Window]\r\nMailSortType=3\r\n");
    // Queued before Start so that the answer is waiting when the password dialog opens; Pending
    // falls to zero once it has been used.
    script_.Then([](QDialog& d) {
        d.findChild<QLineEdit*>("password")->setText(Pop3Server::kPassword);
        return PressOk(d);
    });
    MainFrame& f = Start();
    auto boxes = std::make_unique<ScriptedMessageBox>();  // no box may appear
    PumpUntil([&] { return script_.Pending() == 0; });
    Pump();
    f.ExecuteCommand(cmd::kReceive);
    Pump();
    store::MailStore& st = app_->CurrentFolder();
    ASSERT_EQ(st.Count(), int32_t(std::size(rows)));

    for (int32_t m = 0; m < st.Count(); ++m) {
        const Row& r = rows[m];
        // List lines are Shift_JIS while the table is UTF-8, so the line is converted before the
        // search.
        EXPECT_NE(SjisToUtf8(st.ListLine(st.PositionOf(m))).find(r.subject), std::string::npos)
            << m << ": " << SjisToUtf8(st.ListLine(st.PositionOf(m)));
        Show(m);
        EXPECT_NE(BodyText().find(r.body), std::string::npos) << m << ": " << BodyText();
    }
    // The UTF-8 text part is stored exactly as it was sent.
    std::string stored;
    ASSERT_TRUE(st.MessageText(0, stored));
    // The store keeps a closing line with a single dot after the mail, so the expected text is the
    // sent bytes plus that line.
    EXPECT_EQ(stored, mails[0] + ".\r\n");

    // The mixed message's two files, byte for byte as sent.
    Show(3);
    ASSERT_EQ(Panes().ShownAttachmentCount(), 2);
    SaveAnswer save;
    qt::CommonDialogs* previous = qt::SetCommonDialogs(&save);
    // Copied into a string before setenv changes the environment; an unset PATH becomes an empty
    // string, since a null pointer cannot build one.
    const std::string path = getenv("PATH") ? getenv("PATH") : "";
    setenv("PATH", dir_.Path().c_str(), 1);  // no desktop association asks to open
    const struct {
        int row;
        std::string bytes;
    } files[] = {{0, "\x89PNG\r\n\x1a\n"}, {1, "%PDF-1.4\n"}};
    for (const auto& file : files) {
        save.answer = dir_.File("out" + std::to_string(file.row));
        // The command opens the attachment dialog, so its answer is queued first. The lambda holds
        // file by reference and has to run within this pass of the loop.
        script_.Then([&](QDialog& d) {
            d.findChild<QListWidget*>("attachmentList")->setCurrentRow(file.row);
            return PressOk(d);
        });
        f.ExecuteCommand(cmd::kExtract);
        std::string out;
        ASSERT_TRUE(ReadFile(save.answer, out)) << file.row;
        EXPECT_EQ(out, file.bytes) << file.row;
    }
    setenv("PATH", path.c_str(), 1);
    qt::SetCommonDialogs(previous);
    EXPECT_EQ(save.names, (std::vector<std::string>{"logo.png", Utf8ToSjis("資料.pdf")}));
}

}  // namespace
}  // namespace mavo::testing
