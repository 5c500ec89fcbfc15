// Every way a message leaves the program, against aiosmtpd that requires
// STARTTLS and a login: sent at once from the compose window, queued and sent
// with the outbox, the send-file command, and the recipients list one person
// at a time and combined. One row per path and kind of text; Python's email
// package (default policy) judges what arrived against what was typed.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>

#include "compose_window_fixture.h"
#include "mailnet/mailnet.h"
#include "mavo3/compose/message_lines.h"
#include "mavo3/compose/outbox_readers.h"
#include "mavo3/compose/recipients_list.h"
#include "mavo3/compose/reply_draft.h"
#include "mavo3/compose/send_engine.h"
#include "mavo3/compose/send_file.h"
#include "mavo3/res/command_ids.h"
#include "mavo3/store/line_sink.h"
#include "mavo3/store/mail_store.h"
#include "mavo3/store/message_text.h"
#include "platform/testing/scripted_ui.h"
#include "platform/text_form.h"
#include "python_servers.h"
#include "test_certs.h"
#include "tests/support/gui_support.h"

namespace mavo::compose {
namespace {

using mailnet::testing::MailFacts;
using mailnet::testing::SmtpSink;
using mailnet::testing::TestCertificates;
using testing::Commit;
using testing::FakeHost;
using testing::Home;
using testing::Q;
using testing::S;

// The server demands this login, and both the window's settings and the sessions opened by hand
// use it, so the three must agree.
constexpr const char* kUser = "hanako";
constexpr const char* kPassword = "s3cret";

enum class Path { kAtOnce, kOutbox, kSendFile, kPerPerson, kCombined };
// EveryPath walks this list and expects five messages at the server. A new path needs an entry
// here, a name, a case in Send and a higher count there.
const Path kPaths[] = {Path::kAtOnce, Path::kOutbox, Path::kSendFile, Path::kPerPerson,
                       Path::kCombined};
const char* Name(Path p) {
    switch (p) {
        case Path::kAtOnce:
            return "sent at once";
        case Path::kOutbox:
            return "from the outbox";
        case Path::kSendFile:
            return "send-file command";
        case Path::kPerPerson:
            return "recipients list, one by one";
        case Path::kCombined:
            return "recipients list, combined";
    }
    return "";
}

// What the user types (UTF-8) and what the reader must see of it.
struct TextKind {
    const char* name;
    // Held in UTF-8 like the other texts. Write converts it with TextFromUtf8 for the settings,
    // and Judge compares the decoded From header with this original.
    const char* realName;
    const char* subject;
    const char* line1;
    const char* line2;
    const char* signature;  // the file's text
    const char* fileName;   // of the attachment, and of the file sent alone
    // As it arrives: half-width katakana travel wide in ISO-2022-JP.
    const char* subjectSeen;
    // Line ends are \r\n as in the message that arrives, so a comparison with stored text has to
    // drop the \r first.
    const char* bodySeen;  // both lines, the signature block after them
    // Searched for in the raw message, so the letter case counts: iso-2022-jp but UTF-8.
    const char* charset;   // of the text part
};

// ｶﾞｲﾄﾞ in the subject arrives as ガイド: five half-width characters become three wide ones, because
// a sound mark joins the kana before it. The text of the first line and the file name hold no
// half-width kana and arrive unchanged.
const TextKind kPlainJapanese = {
    "plain Japanese",
    "鈴木花子",
    "来週の会議についてｶﾞｲﾄﾞ",
    "山田様、来週の会議は十時からです。",
    "資料を添付します。ｶﾀｶﾅも。",
    "鈴木花子 ﾊﾟﾝ\n",
    "報告書.pdf",
    "来週の会議についてガイド",
    "山田様、来週の会議は十時からです。\r\n資料を添付します。カタカナも。\r\n"
    "\r\n---\r\n鈴木花子 パン\r\n",
    "iso-2022-jp",
};

// What a keyboard and an emoji picker of today give: characters outside
// JIS X 0208 (IBM and NEC extensions, a character beyond the BMP) beside
// half-width katakana, all of which arrive as typed.
const TextKind kTodaysText = {
    "today's text",
    "𠮷田 髙橋ﾊﾅｺ🍣",
    "髙橋さんへ🍣 ①の件 Ⅱ ㈱ 山﨑 ｶﾞｲﾄﾞ",
    "山﨑様、①の件です。🍣",
    "Ⅱ期 ㈱𠮷野家 ｶﾞｲﾄﾞ",
    "髙橋 ﾊﾟﾝ 😀\n",
    "髙橋①𠮷🍣ｶﾞ.pdf",
    "髙橋さんへ🍣 ①の件 Ⅱ ㈱ 山﨑 ｶﾞｲﾄﾞ",
    "山﨑様、①の件です。🍣\r\nⅡ期 ㈱𠮷野家 ｶﾞｲﾄﾞ\r\n\r\n---\r\n髙橋 ﾊﾟﾝ 😀\r\n",
    "UTF-8",
};

// A host that has a recipients list, from which the list sends take their people.
class ListHost : public FakeHost {
  public:
    using FakeHost::FakeHost;
    RecipientsList* Recipients() const override { return &list; }
    // Recipients() is const but hands out a pointer through which the list can be changed, hence
    // mutable.
    mutable RecipientsList list;
};

// Write fills in a compose window, Send takes a message along one path, and Judge compares the
// newest message at the server with what was typed. Home, host and server last for one test, so
// messages and saved copies pile up over several sends within it. The mail library's settings
// belong to the whole process instead and have to be set and undone for each test.
class OutgoingPathsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        mavo::testing::App();
        const TestCertificates& certs = TestCertificates::Get();
        ASSERT_TRUE(certs.ok);
        // Lets the client accept the server's test certificate, without which the TLS step could
        // not succeed.
        SETTRUSTANCHORFILE(certs.caFile.c_str());
        sink_ = std::make_unique<SmtpSink>(std::vector<std::string>{
            "--tls", certs.good.cert, certs.good.key, "--auth", kUser, kPassword});
        ASSERT_TRUE(sink_->Start()) << sink_->Log();
        // Asked of the running server, so it has to come after Start().
        SETSERVICEPORT("smtp", sink_->Port());
        SETSERVICESECURITY("smtp", 1);
        SETSMTPAUTH(1);
        host_.settings.SetBoth(ConnValue::Server, "127.0.0.1");
        host_.settings.SetBoth(ConnValue::UserName, kUser);
        host_.settings.SetBoth(ConnValue::MailAdr, "hanako@example.jp");
        // Just the name is set here. Write puts the file into the home directory, with the
        // signature of the text kind being sent.
        host_.settings.Set(StrSetting::Signature, "hanako.sig");
        host_.settings.Set(IntSetting::AddSignature, 1);
        // The one saved copy that EveryPath expects of a window or outbox send depends on this.
        host_.settings.Set(IntSetting::OutBoxSave, 1);
        host_.password = kPassword;
    }
    void TearDown() override {
        // Null when the window has already closed itself after a send; still set when a test
        // leaves one open.
        if (window_)
            window_->CloseByProgram();
        QApplication::processEvents();
        // processEvents() does not deliver deferred deletes outside an event loop, so they are
        // sent explicitly. The window was built on host_ and has to go before the fixture's
        // members do.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // These settings outlive the fixture, and a later test in the same process would otherwise
        // inherit them.
        SETSERVICESECURITY("smtp", 0);
        SETSMTPAUTH(0);
        SETTRUSTANCHORFILE(nullptr);
    }

    // The attachment of the kind, written into the home directory; its
    // program path.
    std::string Attachment(const TextKind& k) {
        // The UTF-8 name is joined to the directory first and then turned into the program's own
        // form of a path, which must also carry names such as 髙橋①𠮷🍣ｶﾞ.pdf.
        const std::string path = FromFsName(home_.Path() + "/" + k.fileName);
        // A second call for the same kind writes the same bytes and gives the same path, so it
        // also serves to state the expected path later.
        EXPECT_TRUE(WriteFileAtomic(path, attachment_));
        return path;
    }

    // Opens the window and types the message as the user would.
    void Write(const TextKind& k, ComposePreset preset = {}) {
        // Name and signature file are in place before the window exists, so it does not matter
        // when the window reads them.
        host_.settings.Set(StrSetting::RealUserName, TextFromUtf8(k.realName));
        home_.TextFile("hanako.sig", TextFromUtf8(k.signature));
        // No code here deletes the window. It goes away after closing, and the QPointer then turns
        // null, which is what WaitClosed looks for.
        window_ = new CMavoSend(host_, std::move(preset));
        ASSERT_TRUE(window_->Create());
        window_->ShowWindow();
        window_->resize(800, 600);
        QApplication::processEvents();
        ComposeHeaderBar* bar = window_->HeaderBar();
        // In list mode the recipients come from the host's list, so no To is typed.
        if (!window_->ListMode())
            Commit(bar->Field(HeaderField::To), Q("taro@example.jp"));
        Commit(bar->Field(HeaderField::Subject), Q(k.subject));
        Commit(window_->Body(), Q(k.line1));
        // The line break goes in as a key press and not as part of the text, so the editor's own
        // key handling takes part.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, "\r");
        QApplication::sendEvent(window_->Body(), &press);
        Commit(window_->Body(), Q(k.line2));
        bar->Attachments()->setText(qt::PathToQ(Attachment(k)));
    }
    // Keeps events running, which the window needs in order to finish and be deleted. A window
    // still there at the end of the time allowed fails the test.
    void WaitClosed() {
        EXPECT_TRUE(mavo::testing::PumpUntil([&] { return window_.isNull(); }, 5000));
    }

    // A session that logs in as the main connection does.
    void SendOutbox() {
        // The slot is negative when no session can be had. A valid one stays taken until
        // ENDSOCKCTRL gives it back, which is done before the result is checked.
        const int16_t slot = INITSOCKCTRL(kUser, kPassword, "127.0.0.1");
        ASSERT_GE(slot, 0);
        MailnetSmtp smtp(slot, nullptr);
        SendAllOptions options;
        options.home = home_.Path();
        options.fromAddress = host_.settings.MailAddress();
        // Taken from the settings, so RealUserName must be set beforehand, by Write or by the test
        // itself.
        options.realName = host_.settings.Get(StrSetting::RealUserName);
        const SendAllResult r = SendAll(smtp, options);
        ENDSOCKCTRL(slot);
        EXPECT_EQ(r.status, SendAllResult::Status::kDone);
        // The outbox must hold exactly one message waiting to be sent when this is called.
        EXPECT_EQ(r.sent, 1);
    }

    // Sends the kind's message by `path`; the number of saved copies filed.
    int Send(Path path, const TextKind& k) {
        // Declared ahead of the switch so that it answers message boxes until the send is over.
        mavo::testing::ScriptedMessageBox boxes;
        // Earlier sends of the same test have left copies in the folder, so the result is the
        // difference and not the total.
        const int copies = home_.Count(testing::Storage());
        switch (path) {
            case Path::kAtOnce:
                // The same Send command mails at once in state 1 and queues in state 0; the
                // expected message box tells which of the two happened.
                host_.settings.SetConnectionState(1);
                Write(k);
                // Set before the command, because the box comes up while the command runs.
                boxes.Expect(S("ﾒｰﾙの送信を開始します。"), IDOK);
                window_->ExecuteCommand(cmd::kSend);
                WaitClosed();
                break;
            case Path::kOutbox:
                host_.settings.SetConnectionState(0);
                Write(k);
                boxes.Expect(S("ﾒｰﾙを送信ﾄﾚｲに転送します。"), IDOK);
                window_->ExecuteCommand(cmd::kSend);
                WaitClosed();
                // Comes after the window has closed, when the message is in the outbox.
                SendOutbox();
                break;
            case Path::kSendFile: {
                host_.settings.Set(StrSetting::RealUserName, TextFromUtf8(k.realName));
                const std::string file = Attachment(k);
                // The encoded file is left at the scratch path, from where SendFileNow sends it,
                // so this step must come first. No compose window takes part.
                EXPECT_TRUE(EncodeFileForSending(nullptr, file, host_.scratch.Path()));
                const int16_t slot = INITSOCKCTRL(kUser, kPassword, "127.0.0.1");
                MailnetSmtp smtp(slot, nullptr);
                SendFileFields f;
                f.to = "taro@example.jp";
                f.subject = SendFileSubject(file);
                // The sender asks for a copy, yet EveryPath expects none: this path files nothing.
                const SenderInfo sender{TextFromUtf8(k.realName), "hanako@example.jp", true};
                EXPECT_EQ(SendFileNow(smtp, f, sender, host_.scratch.Path()),
                          SendFileResult::kSent);
                ENDSOCKCTRL(slot);
                break;
            }
            case Path::kPerPerson:
            case Path::kCombined: {
                host_.settings.SetConnectionState(1);
                host_.settings.Set(IntSetting::SendMailAll, path == Path::kCombined ? 1 : 0);
                // An entry is name!address. EveryPath comes here twice with the same list and adds
                // the same person again, and the combined send is still expected to name that
                // address once in its envelope.
                host_.list.Add(S("太郎!taro@example.jp"));
                ComposePreset preset;
                preset.listMode = true;
                Write(k, preset);
                boxes.Expect(S("ﾒｰﾙの送信を開始します。"), IDOK);
                mavo::testing::DialogScript dialogs;
                // Sending one by one opens a dialog, which is run in the normal way. The combined
                // send gets no script because no dialog is expected.
                if (path == Path::kPerPerson)
                    dialogs.Then([](QDialog& d) { return d.exec(); });
                window_->ExecuteCommand(cmd::kSend);
                WaitClosed();
                break;
            }
        }
        return home_.Count(testing::Storage()) - copies;
    }

    // The last message the server took, against what was typed.
    void Judge(Path path, const TextKind& k) {
        // Messages are numbered from 1, so the count is also the number of the newest one.
        const int n = sink_->Count();
        ASSERT_GE(n, 1) << sink_->Log();
        EXPECT_EQ(sink_->EnvelopeOf(n).from, "hanako@example.jp");
        // The envelope holds the bare address, even where the list entry carries a name as well.
        EXPECT_EQ(sink_->EnvelopeOf(n).rcpts, std::vector<std::string>{"taro@example.jp"});
        MailFacts m(sink_->DataPath(n), "ascii");
        // Checked first, because the facts below mean nothing if the message could not be parsed.
        ASSERT_EQ(m.Error(), "");
        EXPECT_EQ(m.Get("strict.from"), std::string(k.realName) + " <hanako@example.jp>");
        EXPECT_EQ(m.Get("strict.from.defects"), "0");
        EXPECT_EQ(m.Get("strict.subject.defects"), "0");
        // This message has no text part, so part 0 is the file itself. Subject and file name are
        // compared with the original name, and the text checks further down do not apply.
        if (path == Path::kSendFile) {
            // The file alone, named in the subject.
            EXPECT_EQ(m.Get("strict.subject"), k.fileName);
            EXPECT_EQ(m.Get("strict.part.0.filename"), k.fileName);
            EXPECT_EQ(m.Get("strict.part.0.bytes"), attachment_);
            return;
        }
        EXPECT_EQ(m.Get("strict.subject"), k.subjectSeen);
        // Looked up in the raw data, since the decoded text would read the same whichever charset
        // carried it.
        EXPECT_NE(sink_->DataOf(n).find(std::string("text/plain; charset=") + k.charset),
                  std::string::npos);
        EXPECT_EQ(m.Get("type"), "multipart/mixed");
        EXPECT_EQ(m.Get("strict.part.0.defects"), "0");
        // The outbox ends the text with one more empty line.
        EXPECT_EQ(m.Get("strict.part.0.text"),
                  std::string(k.bodySeen) + (path == Path::kOutbox ? "\r\n" : ""));
        // Part 0 is the typed text and part 1 the attachment. Comparing its bytes shows that
        // encoding and decoding lost nothing.
        EXPECT_EQ(m.Get("strict.part.1.filename"), k.fileName);
        EXPECT_EQ(m.Get("strict.part.1.bytes"), attachment_);
    }

    void EveryPath(const TextKind& k) {
        for (Path p : kPaths) {
            SCOPED_TRACE(std::string(k.name) + ", " + Name(p));
            // Must come before Judge, which looks at the newest message and would otherwise judge
            // that of the path before.
            const int copies = Send(p, k);
            Judge(p, k);
            EXPECT_EQ(copies, p == Path::kSendFile ? 0 : 1);
        }
        // A path that sent its message twice would still satisfy Judge, which sees just the last
        // one; the total of five shows it up.
        EXPECT_EQ(sink_->Count(), 5);
    }

    // Declared before host_, whose initialiser uses its path.
    Home home_;
    ListHost host_{home_.Path()};
    std::unique_ptr<SmtpSink> sink_;
    QPointer<CMavoSend> window_;
    // The length is given because the NUL after the first line would otherwise end the string: 9
    // bytes of first line, 3 raw bytes, 7 of " binary" and 2 of line end make 21. NUL, 0xFF and
    // \r\n are bytes that handling the file as text would damage.
    std::string attachment_ = std::string("%PDF-1.4\n\x00\x01\xff binary\r\n", 21);
};

TEST_F(OutgoingPathsTest, PlainJapaneseByEveryPath) {
    EveryPath(kPlainJapanese);
}

TEST_F(OutgoingPathsTest, TodaysTextByEveryPath) {
    EveryPath(kTodaysText);
}

// The copy filed of a message that went as UTF-8 reads as it was written;
// the message queued in the outbox comes back into the compose window whole.
TEST_F(OutgoingPathsTest, TodaysTextInTheSavedCopyAndBackFromTheOutbox) {
    const TextKind& k = kTodaysText;
    Send(Path::kAtOnce, k);
    {
        // A block of its own, so that this store is gone before the next message is written.
        store::MailStore box(home_.Path());
        ASSERT_TRUE(box.Open(testing::Storage()));
        store::StoredMessage copy;
        ASSERT_TRUE(store::ReadStoredMessage(box, 0, copy));
        EXPECT_TRUE(store::NeedsMimeReading(copy));
        std::string body = k.bodySeen;
        // The stored text reads back with bare \n, while bodySeen has \r\n.
        std::erase(body, '\r');
        EXPECT_TRUE(store::ReadableBodyUtf8(copy).starts_with(body))
            << store::ReadableBodyUtf8(copy);
        const std::string header = store::DecodedHeaderUtf8(copy.Header());
        // Compared with the subject as typed. UTF-8 can carry half-width katakana, so ｶﾞｲﾄﾞ has to
        // stay narrow here.
        EXPECT_NE(header.find(std::string("Subject: ") + k.subject + "\n"), std::string::npos)
            << header;
        EXPECT_NE(header.find(std::string("From: ") + k.realName + " <hanako@example.jp>\n"),
                  std::string::npos)
            << header;
    }

    // Queued, then taken back for editing.
    host_.settings.SetConnectionState(0);
    Write(k);
    // Bcc is no part of the text kind, so it is set here. Its half-width kana show whether this
    // field also survives the outbox unchanged.
    window_->HeaderBar()->SetText(HeaderField::Bcc, TextFromUtf8("ﾁｰﾑ <team@example.jp>"));
    {
        mavo::testing::ScriptedMessageBox boxes;
        boxes.Expect(S("ﾒｰﾙを送信ﾄﾚｲに転送します。"), IDOK);
        window_->ExecuteCommand(cmd::kSend);
        WaitClosed();
    }
    store::MailStore outbox(home_.Path());
    ASSERT_TRUE(outbox.Open(testing::Outbox()));
    ComposePreset preset;
    {
        // PrepareReEdit writes the body into this file through the sink. The preset carries no
        // body text, so the block closes the file before the new window is made.
        File scratch;
        ASSERT_TRUE(scratch.OpenFs(host_.scratch.Path(), File::kWriteText));
        store::FileLineSink sink(scratch);
        const Draft d = PrepareReEdit(outbox, 0, sink);
        ASSERT_EQ(d.status, Draft::Status::Ready);
        OutboxHeader h;
        ASSERT_TRUE(ReadOutboxHeader(outbox, 0, h));
        // The text holds characters that Shift_JIS lacks, and the header reader must report that
        // the message was queued as UTF-8.
        EXPECT_TRUE(h.utf8);
        // Filled by position, so the member order of ComposePreset matters. To and Cc come from
        // the draft, subject and the other fields from the outbox header.
        preset = {d.to,          d.cc,  h.subject, h.bcc,      h.replyTo,
                  h.attachments, false, true,      h.keepCopy, h.kanjiCode};
    }
    outbox.Close();
    window_ = new CMavoSend(host_, preset);
    ASSERT_TRUE(window_->Create());
    ComposeHeaderBar* bar = window_->HeaderBar();
    EXPECT_EQ(bar->Field(HeaderField::Subject)->text(), Q(k.subject));
    EXPECT_EQ(bar->Field(HeaderField::Bcc)->text(), Q("ﾁｰﾑ <team@example.jp>"));
    EXPECT_EQ(bar->Attachments()->text(), qt::PathToQ(Attachment(k)));
    // The signature comes back as part of the body, and the last \n is the empty line the outbox
    // writer added.
    EXPECT_EQ(window_->Body()->toPlainText(),
              Q(k.line1) + "\n" + Q(k.line2) + "\n\n---\n" + Q(k.signature) + "\n");
}

// The wire form with the lines that change from send to send (the date, the
// message id, the boundary) made constant.
std::string Stable(std::string data) {
    auto replaceLine = [&data](const std::string& start, const std::string& with) {
        // start begins with \r\n, so it matches at the beginning of a line and not inside one. The
        // replacement contains start again, so the search goes on behind it; starting at the same
        // place would find it forever.
        for (size_t at = data.find(start); at != std::string::npos;
             at = data.find(start, at + with.size())) {
            // Skips the \r\n that start begins with, to find the one that ends the line.
            const size_t end = data.find("\r\n", at + 2);
            data.replace(at, end - at, with);
        }
    };
    replaceLine("\r\nDate: ", "\r\nDate: (date)");
    replaceLine("\r\nMessage-ID: ", "\r\nMessage-ID: (id)");
    const size_t b = data.find("boundary=\"");
    if (b != std::string::npos) {
        // 10 is the length of boundary=" and the value runs to the next quote. The loop then
        // replaces it in the header and in the delimiter lines alike.
        const std::string boundary = data.substr(b + 10, data.find('"', b + 10) - b - 10);
        for (size_t at = data.find(boundary); at != std::string::npos; at = data.find(boundary, at))
            data.replace(at, boundary.size(), "(boundary)");
    }
    return data;
}

// An outbox message as this program has always written it goes out as it
// always went, byte for byte.
TEST_F(OutgoingPathsTest, AnOutboxFileOfBeforeSendsAsBefore) {
    const std::string file = Attachment(kPlainJapanese);
    // Written out by hand in stored form instead of by the current outbox writer, so a change of
    // that writer cannot change the input of this test.
    const std::string queued =
        "MailCode: JIS\nType: MULTI\nContent-Type: multipart/mixed\nAddFile: " + file +
        "\nOutBoxSave: OFF\nDate: Tue, 03 Feb 1998 09:05:07 +0900\n" +
        S("From: 鈴木花子 <hanako@example.jp>\nTo: taro@example.jp\n"
          "Subject: 来週の会議についてｶﾞｲﾄﾞ\n\n山田様、\n..点から\nFrom ここ\n"
          "\n---\n鈴木花子 ﾊﾟﾝ\n\n.\n");
    ASSERT_TRUE(AppendToFolder(home_.Path(), testing::Outbox(), home_.TextFile("q", queued)));
    // No window is opened here, so the name that SendOutbox passes on has to be set directly.
    host_.settings.Set(StrSetting::RealUserName, S("鈴木花子"));
    SendOutbox();
    ASSERT_EQ(sink_->Count(), 1);
    // Compared with the stored text, the option lines are gone, name and subject are encoded, and
    // ..点から is back to one dot. From ここ has a > in front, and ﾊﾟﾝ has become wide. In the
    // attachment's name the ASCII ending .pdf stays outside the encoded part.
    const std::string expected =
        "From: =?ISO-2022-JP?B?GyRCTmtMWjJWO1IbKEI=?= <hanako@example.jp>\r\n"
        "Date: (date)\r\n"
        "Message-ID: (id)\r\n"
        "To: taro@example.jp\r\n"
        "MIME-Version: 1.0\r\n"
        "Subject: =?ISO-2022-JP?B?GyRCTWg9NSROMnE1RCRLJEQkJCRGJSwlJCVJGyhC?=\r\n"
        "Content-Type: multipart/mixed; boundary=\"(boundary)\"\r\n"
        "X-Mailer: Mavo3 for Windows 16Bit [Version 2.21]\r\n"
        "\r\n"
        "--(boundary)\r\n"
        "Content-Type: text/plain; charset=iso-2022-jp\r\n"
        "\r\n"
        "\x1b$B;3EDMM!\"\x1b(B\r\n"
        ".\x1b$BE@$+$i\x1b(B\r\n"
        ">From \x1b$B$3$3\x1b(B\r\n"
        "\r\n"
        "---\r\n"
        "\x1b$BNkLZ2V;R\x1b(B \x1b$B%Q%s\x1b(B\r\n"
        "\r\n"
        "\r\n"
        "--(boundary)\r\n"
        "Content-Transfer-Encoding: base64\r\n"
        "Content-Type: application/octet-stream; "
        "name=\"=?ISO-2022-JP?B?GyRCSnM5cD1xGyhC?=.pdf\"\r\n"
        "\r\n"
        "JVBERi0xLjQKAAH/IGJpbmFyeQ0K\r\n"
        "\r\n"
        "--(boundary)--\r\n";
    EXPECT_EQ(Stable(sink_->DataOf(1)), expected);
}

// A list send the server refuses files no copy; the copy of a run names
// only those who were sent the message.
TEST_F(OutgoingPathsTest, ListCopiesFollowTheSend) {
    host_.settings.SetConnectionState(1);
    // The combined send goes first because the counts below are totals: it must leave the folder
    // empty, and the second round then adds the one copy.
    for (bool combined : {true, false}) {
        SCOPED_TRACE(combined ? "combined" : "one by one");
        host_.settings.Set(IntSetting::SendMailAll, combined ? 1 : 0);
        host_.list.Clear();
        host_.list.Add("a!a@example.jp");
        // The server turns this recipient down. In the combined send that stops the message for
        // both; one by one, the first person still gets it.
        host_.list.Add("r!refuse@example.jp");
        ComposePreset preset;
        preset.listMode = true;
        Write(kPlainJapanese, preset);
        mavo::testing::ScriptedMessageBox boxes;
        // What the boxes say is not under test here, so whatever comes up is accepted.
        boxes.AllowAny();
        mavo::testing::DialogScript dialogs;
        if (!combined)
            dialogs.Then([](QDialog& d) { return d.exec(); });
        window_->ExecuteCommand(cmd::kSend);
        mavo::testing::Pump();
        // With a refused recipient the window stays open, so WaitClosed would be the wrong thing
        // to wait for.
        ASSERT_TRUE(window_);
        if (combined) {
            EXPECT_EQ(home_.Count(testing::Storage()), 0);
        } else {
            ASSERT_EQ(home_.Count(testing::Storage()), 1);
            const std::string copy = home_.Message(testing::Storage(), 0);
            EXPECT_NE(copy.find("To: a@example.jp\r\n"), std::string::npos) << copy;
            // The refused address must not appear anywhere in the copy, not just be missing from
            // its To line.
            EXPECT_EQ(copy.find("refuse"), std::string::npos) << copy;
        }
        // The next round puts a new window into window_, so the old one is closed and deleted
        // first.
        window_->CloseByProgram();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

}  // namespace
}  // namespace mavo::compose
