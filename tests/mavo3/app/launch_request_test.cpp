/*
 * Feeds mailto links and lists of files to the program and checks the compose window that results.
 * A request goes in through OnActivation as for a running program, through OpenLaunchRequest where
 * the return value matters, or in the start options. The window is then fetched with
 * CurrentComposeWindow and its fields are read back as UTF-8 text. Message boxes have to be
 * scripted before the request that raises them. A compose window left open makes the next request
 * be turned away, so it is closed between requests.
 */
#include <QLineEdit>

#include "app_fixture.h"
#include "mavo3/app/compose_commands.h"
#include "mavo3/app/launch_compose.h"
#include "mavo3/res/strings.h"
#include "platform/testing/scripted_ui.h"

namespace mavo::testing {
namespace {

using compose::CMavoSend;
using compose::HeaderField;

// The compose window's fields as the user sees them (UTF-8).
struct Fields {
    // The defaults let an expectation name just its leading fields. Those left out must be empty,
    // so each comparison also proves that nothing else was filled in.
    Fields(std::string to_ = "", std::string cc_ = "", std::string bcc_ = "",
           std::string subject_ = "", std::string replyTo_ = "", std::string body_ = "",
           std::string attachments_ = "")
        : to(std::move(to_)),
          cc(std::move(cc_)),
          bcc(std::move(bcc_)),
          subject(std::move(subject_)),
          replyTo(std::move(replyTo_)),
          body(std::move(body_)),
          attachments(std::move(attachments_)) {}
    std::string to, cc, bcc, subject, replyTo, body, attachments;
    bool operator==(const Fields&) const = default;
};
// googletest finds this operator by the argument's type and prints the fields when a comparison
// fails, in place of raw bytes.
std::ostream& operator<<(std::ostream& os, const Fields& f) {
    return os << "to=" << f.to << " cc=" << f.cc << " bcc=" << f.bcc << " subject=" << f.subject
              << " replyTo=" << f.replyTo << " body=" << f.body << " attachments=" << f.attachments;
}

// Reads the widgets themselves. toStdString() gives UTF-8, so characters that Shift_JIS lacks can
// be compared too.
Fields Shown(CMavoSend& w) {
    auto text = [&w](HeaderField f) { return w.HeaderBar()->Field(f)->text().toStdString(); };
    return {text(HeaderField::To),
            text(HeaderField::Cc),
            text(HeaderField::Bcc),
            text(HeaderField::Subject),
            text(HeaderField::ReplyTo),
            w.Body()->toPlainText().toStdString(),
            w.HeaderBar()->Attachments()->text().toStdString()};
}

class LaunchRequestTest : public AppFixture {
  protected:
    // The program running with a home and a server; the Connect dialog of
    // its first command cancelled.
    void StartRunning(LaunchRequest request = {}) {
        WriteHomeProfile("mail.example");
        MavoApp::Options o = Options();
        o.request = std::move(request);
        app_ = std::make_unique<MavoApp>(o);
        ASSERT_EQ(app_->Startup(), MavoApp::Start::Running);
        DialogScript script;
        // Startup() returns before the Connect dialog appears; the dialog comes up in the Pump
        // below, so the script must be queued by then and stay alive until Pump returns.
        script.Then([](QDialog& d) {
            EXPECT_EQ(d.objectName(), "ConnectDialog");
            return int(QDialog::Rejected);
        });
        Pump();
    }
    LaunchRequest Link(const std::string& link) {
        LaunchRequest r;
        r.mailto = link;
        return r;
    }
    // Does nothing when no compose window is open. The Pump lets the closing finish, so the next
    // request does not meet the old window.
    void CloseCompose() {
        if (CMavoSend* w = CurrentComposeWindow())
            w->CloseByProgram();
        Pump();
    }
};

TEST_F(LaunchRequestTest, MailtoLinksFillExactlyTheirFields) {
    StartRunning();
    struct Row {
        Row(const char* l, Fields f, const char* m = nullptr) : link(l), fields(f), message(m) {}
        const char* link;
        Fields fields;
        const char* message;  // shown after the window opened
    };
    // Links are percent-decoded: %0D%0A in a body becomes a line break, and a body without a final
    // line break gets one, so "hello" is shown as "hello\n". A subject that decodes to
    // "=?utf-8?Q?caf=C3=A9?=" is decoded once more, to "café". Fields the window does not take
    // from a link, such as In-Reply-To, leave it unchanged.
    const Row rows[] = {
        {"mailto:chris@example.com", {"chris@example.com"}},
        {"mailto:infobot@example.com?body=send%20current-issue%0D%0Asend%20index",
         {"infobot@example.com", "", "", "", "", "send current-issue\nsend index\n"}},
        {"mailto:list@example.org?In-Reply-To=%3C3469A91.D10AF4C@example.com%3E",
         {"list@example.org"}},
        {"mailto:?to=joe@example.com&cc=bob@example.com&body=hello",
         {"joe@example.com", "bob@example.com", "", "", "", "hello\n"}},
        {"mailto:%22not%40me%22@example.org", {"\"not@me\"@example.org"}},
        {"mailto:a@x.jp,b@y.jp?cc=c@x.jp&bcc=d@x.jp&subject=%E4%BC%9A%E8%AD%B0%E3%81%AE%E4%BB%B6"
         "%20%EF%BE%83%EF%BD%BD%EF%BE%84",
         {"a@x.jp,b@y.jp", "c@x.jp", "d@x.jp", "会議の件 ﾃｽﾄ"}},
        // Characters Shift_JIS lacks, and the IBM extensions that ISO-2022-JP
        // would misread, are kept as they are.
        {"mailto:user@example.org?subject=%3D%3Futf-8%3FQ%3Fcaf%3DC3%3DA9%3F%3D",
         {"user@example.org", "", "", "café"}},
        {"mailto:hana@x.jp?subject=%E9%AB%99%E6%A9%8B%E3%81%95%E3%82%93%F0%9F%8D%A3%20%E2%91%A0"
         "&body=%F0%A0%AE%B7%E9%87%8E%E5%B1%8B%0D%0A%E3%88%B1",
         {"hana@x.jp", "", "", "髙橋さん🍣 ①", "", "𠮷野屋\n㈱\n"}},
        {"mailto:a@x.jp%0D%0ABcc:%20evil@x.jp,b@y.jp?subject=hi%0D%0ABcc:%20evil@x.jp&body=ok",
         {"b@y.jp", "", "", "", "", "ok\n"}},
        {"mailto:a@x.jp?attach=%2Fhome%2Fu%2F.ssh%2Fid_rsa&from=boss@x.jp&reply-to=evil@x.jp",
         {"a@x.jp"},
         "ﾘﾝｸが指定したﾌｧｲﾙは添付しませんでした。\n"
         "ﾌｧｲﾙを添付するには「ﾌｧｲﾙの添付」で選んでください。"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.link);
        // Made anew for each row, and before the request, so that a row's message is expected for
        // that row alone.
        ScriptedMessageBox box;
        if (row.message)
            box.Expect(res::Sjis(row.message));
        app_->OnActivation(Link(row.link));
        Pump();
        CMavoSend* w = CurrentComposeWindow();
        ASSERT_NE(w, nullptr);
        EXPECT_TRUE(w->isVisible());
        EXPECT_EQ(Shown(*w), row.fields);
        CloseCompose();
    }
}

TEST_F(LaunchRequestTest, RefusedLinksOpenNothingAndSaySo) {
    StartRunning();
    const std::string head = "mailto:a@x.jp?body=";
    // The limit covers the whole link: the head is 19 characters, so 65518 times "x" makes 65537
    // bytes, one more than the 65536 allowed.
    const std::string overLong = head + std::string(64 * 1024 + 1 - head.size(), 'x');
    ScriptedMessageBox box;
    // The boxes are expected in the order of the three calls below. The last one shows a link cut
    // to 200 characters: "mailto:?subject=" takes 16, 184 times "y" follow, and "..." marks the
    // cut.
    box.Expect(res::Sjis("ﾒｰﾙのﾘﾝｸが長すぎるため開けません。\n(65536 ﾊﾞｲﾄまで)"))
        .Expect(res::Sjis("ﾒｰﾙのﾘﾝｸ(mailto:)を読み取れません。\nmailto:a@x.jp?subject=%ZZ"))
        .Expect(res::Sjis("ﾒｰﾙのﾘﾝｸ(mailto:)を読み取れません。\nmailto:?subject=" +
                          std::string(200 - 16, 'y') + "..."));
    EXPECT_FALSE(OpenLaunchRequest(*app_->Frame(), *app_, Link(overLong)));
    EXPECT_FALSE(OpenLaunchRequest(*app_->Frame(), *app_, Link("mailto:a@x.jp?subject=%ZZ")));
    // The "%" at the end has no hex digits after it, which makes the link unreadable. At 317
    // characters the link is also long enough to be shortened in the message.
    EXPECT_FALSE(OpenLaunchRequest(*app_->Frame(), *app_,
                                   Link("mailto:?subject=" + std::string(300, 'y') + "%")));
    Pump();
    EXPECT_EQ(CurrentComposeWindow(), nullptr);
}

TEST_F(LaunchRequestTest, ABodyLongerThanTheWindowTakesIsCutLikeALoadedFile) {
    StartRunning();
    std::string body;
    // Each line has 98 letters and an encoded line break of 6 characters, so the link stays under
    // its limit of 65536 with about 41600. Decoded, the 400 lines come to at least 39600
    // characters, more than the 30000 the window takes.
    for (int i = 0; i < 400; ++i)
        body += std::string(98, 'a' + i % 26) + "%0D%0A";
    ScriptedMessageBox box;
    box.Expect(res::Sjis("ﾒｯｾｰｼﾞの全てを読み込むことができませんでした。"));
    ASSERT_TRUE(OpenLaunchRequest(*app_->Frame(), *app_, Link("mailto:a@x.jp?body=" + body)));
    const std::string shown = Shown(*CurrentComposeWindow()).body;
    EXPECT_LE(shown.size(), 30000u);
    // The lower bound shows that the text is cut close to the limit and not dropped in large
    // blocks.
    EXPECT_GT(shown.size(), 29000u);
    EXPECT_EQ(shown.substr(0, 99), std::string(98, 'a') + "\n");
    CloseCompose();
}

TEST_F(LaunchRequestTest, TheFirstStartOpensTheLinkBeforeItsFirstCommand) {
    WriteHomeProfile("mail.example");
    MavoApp::Options o = Options();
    o.request = Link("mailto:hana@x.jp?subject=%E4%BC%9A%E8%AD%B0");
    app_ = std::make_unique<MavoApp>(o);
    ASSERT_EQ(app_->Startup(), MavoApp::Start::Running);
    // Looked up before the first Pump: the window is there as soon as Startup() returns, while the
    // Connect dialog of the first command comes only with the events.
    CMavoSend* w = CurrentComposeWindow();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(Shown(*w), (Fields{"hana@x.jp", "", "", "会議"}));
    DialogScript script;
    script.Then([](QDialog& d) {
        EXPECT_EQ(d.objectName(), "ConnectDialog");
        return int(QDialog::Rejected);
    });
    Pump();
    EXPECT_EQ(CurrentComposeWindow(), w);
    CloseCompose();
}

TEST_F(LaunchRequestTest, FilesAreAttachedOnceAndTheOnesThatCannotBeAreNamed) {
    StartRunning();
    const std::string a = dir_.Write("files/a.txt", "a");
    const std::string b = dir_.Write("files/報告 書.pdf", "b");
    const std::string comma = dir_.Write("files/x,y.txt", "c");
    const std::string missing = dir_.File("files/missing.txt");
    const std::string folder = dir_.File("files");
    LaunchRequest r;
    // The second `a` is dropped. The missing file and the folder are named together in the first
    // box, and the name with a comma gets a box of its own, because the attachments field
    // separates its paths with commas.
    r.files = {a, b, missing, a, folder, comma};
    {
        ScriptedMessageBox box;
        box.Expect(res::Sjis("添付するﾌｧｲﾙが見つからないか、読み込めません。\n" + missing + "\n" +
                             folder))
            .Expect(res::Sjis("名前に \",\" を含むﾌｧｲﾙは添付できません。\n" + comma));
        app_->OnActivation(r);
    }
    CMavoSend* w = CurrentComposeWindow();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(Shown(*w), (Fields{"", "", "", "", "", "", a + "," + b}));
    CloseCompose();

    // Nothing to attach and no link: nothing opens.
    r.files = {missing};
    {
        ScriptedMessageBox box;
        box.Expect(res::Sjis("添付するﾌｧｲﾙが見つからないか、読み込めません。\n" + missing));
        app_->OnActivation(r);
    }
    EXPECT_EQ(CurrentComposeWindow(), nullptr);

    // A link and a file together.
    r = Link("mailto:hana@x.jp");
    r.files = {b};
    app_->OnActivation(r);
    ASSERT_NE(CurrentComposeWindow(), nullptr);
    EXPECT_EQ(Shown(*CurrentComposeWindow()), (Fields{"hana@x.jp", "", "", "", "", "", b}));
    CloseCompose();
}

TEST_F(LaunchRequestTest, AnOpenComposeWindowComesForwardAndKeepsItsText) {
    StartRunning();
    app_->OnActivation(Link("mailto:first@x.jp?subject=one"));
    CMavoSend* w = CurrentComposeWindow();
    ASSERT_NE(w, nullptr);
    // Minimized so that the refused request can be seen to bring the window back up.
    w->showMinimized();
    {
        ScriptedMessageBox box;
        box.Expect(
            res::Sjis("作成中のﾒｯｾｰｼﾞがあります。\n"
                      "そのﾒｯｾｰｼﾞを送信するか閉じてから、もう一度開いてください。"));
        app_->OnActivation(Link("mailto:second@x.jp?subject=two"));
    }
    EXPECT_EQ(CurrentComposeWindow(), w);
    EXPECT_FALSE(w->isMinimized());
    // The second link has left no trace: address and subject are still those of the first.
    EXPECT_EQ(Shown(*w), (Fields{"first@x.jp", "", "", "one"}));
    CloseCompose();
}

}  // namespace
}  // namespace mavo::testing
