// SMTPLOGIN, SMTPMAIL and SMTPLOGOUT against a real SMTP server (aiosmtpd);
// what arrived is judged by Python's email package.
#include <gtest/gtest.h>

#include <ctime>
#include <regex>
#include <string>
#include <vector>

#include "japanese.h"
#include "jcodec/jcodec.h"
#include "platform/encoding.h"
#include "platform/file.h"
#include "platform/testing/scripted_ui.h"
#include "platform/testing/server_fixture.h"
#include "python_servers.h"
#include "test_support.h"

namespace {

using mailnet::testing::Crlf;
using mailnet::testing::MailFacts;
using mailnet::testing::Msg;
using mailnet::testing::Sjis;
using mailnet::testing::Slot;
using mailnet::testing::SmtpSink;
using mailnet::testing::TestOwner;
using mavo::testing::ScriptedMessageBox;

// Passed to SMTPMAIL as the mailer and expected back unchanged in X-Mailer.
const char* const kMailer = "Mavo3 for Linux";

// The texts of one message; the record points into it.
struct Mail {
    std::string from = "from@example.com";
    std::string to = "to@example.com";
    std::string cc, bcc, replyTo;
    // The default texts are Shift_JIS, which suits codes 0 to 2. A test with code 3 must replace
    // them with UTF-8.
    std::string realName = Sjis("山田太郎");
    std::string subject = Sjis("会議のお知らせ");
    std::string body, signature, attach;
    // 0 is EUC-JP, 1 ISO-2022-JP, 2 Shift_JIS and 3 UTF-8.
    int16_t code = 1;
    // 0 sends the body as text, 1 sends an already encoded file as the whole message, and 2 makes
    // a multipart message with attachments.
    int16_t type = 0;

    // The record borrows the characters of these strings, so this Mail must outlive it and stay
    // unchanged meanwhile. An empty signature or attachment path becomes a null pointer; the other
    // empty texts are passed as "".
    MailRecord Record() const {
        return MailRecord{from.c_str(),
                          to.c_str(),
                          cc.c_str(),
                          bcc.c_str(),
                          replyTo.c_str(),
                          realName.c_str(),
                          subject.c_str(),
                          body.c_str(),
                          signature.empty() ? nullptr : signature.c_str(),
                          attach.empty() ? nullptr : attach.c_str(),
                          code,
                          type};
    }
};

class SmtpTest : public ::testing::Test {
  protected:
    // The server has to run before its port can be asked for and set. A failed ASSERT here keeps
    // the test body from running.
    void SetUp() override {
        ASSERT_TRUE(sink_.Start()) << sink_.Log();
        SETSERVICEPORT("smtp", sink_.Port());
    }
    // Writes a Shift_JIS text file given in UTF-8 (LF becomes CR LF).
    std::string TextFile(const std::string& name, const std::string& utf8) {
        std::string path = dir_.File(name);
        mavo::File f;
        EXPECT_TRUE(f.Open(path, mavo::File::kWriteText));
        f.Write(Sjis(utf8));
        f.Close();
        return path;
    }
    // Sends one message on a connection of its own.
    int16_t Send(const Mail& m, MAVO_HWND owner = TestOwner()) {
        Slot slot("", "");
        // -9 is none of the results the tests expect from SMTPMAIL, so a failed login cannot pass
        // for a refused message.
        if (SMTPLOGIN(*slot, owner) != 0)
            return -9;
        MailRecord rec = m.Record();
        int16_t r = SMTPMAIL(*slot, owner, &rec, kMailer);
        // Logs out whatever the result, so each call leaves no session behind.
        SMTPLOGOUT(*slot);
        return r;
    }

    // Numbers the messages it accepted from 1; a refused one takes no number.
    SmtpSink sink_;
    mavo::testing::TempDir dir_{"mavosend"};
};

// Holds the lines that need care in transit: a lone ".", a line starting with "From " and a line
// "..". The last line has no line break, so the sender has to add one.
const char* const kBody = "本文です。\n.\nFrom here on\n..\n最後の行";
const char* const kSignature = "--\n山田太郎\n.sig";
// The body and signature as a reader sees them (dots and ">From " as sent).
const char* const kBodyAsRead =
    "本文です。\r\n.\r\n>From here on\r\n..\r\n最後の行\r\n\r\n---\r\n--\r\n山田太郎\r\n.sig\r\n";

// Sends the same Shift_JIS texts in each code and expects the same text back, so a difference
// points to the conversion.
TEST_F(SmtpTest, TextMessageInEveryKanjiCode) {
    struct Row {
        int16_t code;
        const char* codec;     // Python's name
        const char* encoding;  // iconv's name
        const char* contentType;
    } rows[] = {
        {0, "euc_jp", "EUC-JP", "text/plain"},
        {1, "iso2022_jp", "ISO-2022-JP", "text/plain; charset=iso-2022-jp"},
        {2, "shift_jis", "SHIFT_JIS", "text/plain"},
    };
    ScriptedMessageBox boxes;
    int n = 0;
    for (const Row& r : rows) {
        SCOPED_TRACE(r.codec);
        Mail m;
        // Bcc addresses must appear among the envelope's recipients but in no header, which the
        // list of header names below confirms.
        m.bcc = "b1@example.com, b2@example.com";
        m.body = TextFile("body.txt", kBody);
        m.signature = TextFile("sig.txt", kSignature);
        m.code = r.code;
        ASSERT_EQ(Send(m), 0);
        ++n;
        ASSERT_EQ(sink_.Count(), n);

        SmtpSink::Envelope env = sink_.EnvelopeOf(n);
        EXPECT_EQ(env.from, "from@example.com");
        EXPECT_EQ(env.rcpts,
                  (std::vector<std::string>{"to@example.com", "b1@example.com", "b2@example.com"}));
        // Only code 1 names a charset in Content-Type, so the codec has to be handed over for the
        // body to be decoded.
        MailFacts facts(sink_.DataPath(n), r.codec);
        ASSERT_EQ(facts.Error(), "");
        EXPECT_EQ(facts.HeaderNames(),
                  (std::vector<std::string>{"From", "Date", "Message-ID", "To", "MIME-Version",
                                            "Subject", "Content-Type", "X-Mailer"}));
        EXPECT_EQ(facts.HeaderText("From"), "山田太郎 <from@example.com>");
        EXPECT_EQ(facts.HeaderRaw("To"), "to@example.com");
        EXPECT_EQ(facts.HeaderText("Subject"), "会議のお知らせ");
        // Checked on the raw value, since the decoded text would look the same in any code.
        EXPECT_NE(facts.HeaderRaw("Subject").find("=?ISO-2022-JP?B?"), std::string::npos)
            << "header words are JIS whatever the body's code";
        EXPECT_EQ(facts.HeaderRaw("Content-Type"), r.contentType);
        EXPECT_EQ(facts.HeaderRaw("X-Mailer"), kMailer);
        // The receiving side undoes the doubled dots, so "." and ".." read as written, while the
        // ">" before "From " stays in the text.
        EXPECT_EQ(facts.Get("part.0.text"), kBodyAsRead);
        // The body bytes are in the chosen code, line by line.
        EXPECT_EQ(facts.Get("part.0.bytes"), mailnet::testing::Encode(kBodyAsRead, r.encoding));
    }
}

// Encodes files with MIME_FILEENCODE, as the compose window does.
std::string EncodeAttachments(const std::string& list, const std::string& out) {
    // `list` may name several files separated by commas; they all go into the one file `out`. The
    // result 1 means success. The path is returned so that a caller can put it straight into a
    // Mail.
    EXPECT_EQ(MIME_FILEENCODE(nullptr, list.c_str(), out.c_str()), 1);
    return out;
}

// 131 is odd, so any 256 bytes in a row contain each byte value once, NUL, CR and LF included.
// With seed 7 the bytes start 7, 138, 13 (269 & 0xFF).
std::string Bytes(size_t n, unsigned seed) {
    std::string s;
    for (size_t i = 0; i < n; ++i)
        s.push_back(static_cast<char>((i * 131 + seed) & 0xFF));
    return s;
}

TEST_F(SmtpTest, MultipartWithAttachments) {
    std::string binary = Bytes(5000, 7);
    // Mixes LF and CR LF endings with lines starting with "." and "From ". As an attachment it
    // must come back byte for byte, with none of the changes made to body text.
    std::string text = Sjis("添付の資料です。\n") + ".dot\r\nFrom me\r\n";
    std::string binPath = dir_.Write("data.bin", binary);
    // The second file has a Japanese name (a Shift_JIS path in the program).
    dir_.Write("資料.txt", text);
    // The file is created under its UTF-8 name, but the attachment list takes the path in
    // Shift_JIS.
    std::string jpPath = Sjis(dir_.File("資料.txt"));
    Mail m;
    m.cc = "cc@example.com";
    m.replyTo = "reply@example.com";
    m.body = TextFile("body.txt", "添付ファイルを送ります。");
    m.signature = TextFile("sig.txt", "山田");
    // The order of the list decides the order of the parts: data.bin is part 2 and 資料.txt part 3.
    m.attach = EncodeAttachments(binPath + "," + jpPath, dir_.File("attach.enc"));
    m.type = 2;
    ScriptedMessageBox boxes;
    ASSERT_EQ(Send(m), 0);

    MailFacts facts(sink_.DataPath(1), "iso2022_jp");
    ASSERT_EQ(facts.Error(), "");
    EXPECT_EQ(facts.HeaderNames(),
              (std::vector<std::string>{"From", "Date", "Message-ID", "To", "Cc", "Reply-To",
                                        "MIME-Version", "Subject", "Content-Type", "X-Mailer"}));
    EXPECT_EQ(facts.Get("type"), "multipart/mixed");
    // The boundary ends in "--" itself, so an ordinary separator line already looks like a closing
    // one; "closed" is therefore checked separately.
    EXPECT_TRUE(std::regex_match(facts.Get("boundary"), std::regex("--------MV[0-9]+-[0-9]+--")))
        << facts.Get("boundary");
    EXPECT_EQ(facts.Get("closed"), "1");
    EXPECT_EQ(facts.Get("part.1.type"), "text/plain");
    // The body had no final line break. One is added, then an empty line and "---" before the
    // signature, which is ended the same way.
    EXPECT_EQ(facts.Get("part.1.text"), "添付ファイルを送ります。\r\n\r\n---\r\n山田\r\n");
    EXPECT_EQ(facts.Get("part.2.type"), "application/octet-stream");
    EXPECT_EQ(facts.Get("part.2.filename"), "data.bin");
    EXPECT_EQ(facts.Get("part.2.bytes"), binary);
    EXPECT_EQ(facts.Get("part.3.filename"), "資料.txt");
    EXPECT_EQ(facts.Get("part.3.bytes"), text);
    EXPECT_FALSE(facts.Has("part.4.type"));
    // The Cc address follows To in the envelope; the Reply-To address is a header only and
    // receives nothing.
    EXPECT_EQ(sink_.EnvelopeOf(1).rcpts,
              (std::vector<std::string>{"to@example.com", "cc@example.com"}));
}

// A missing attachment or signature file does not stop the message, whereas a missing body file
// does (see MissingBodyFile).
TEST_F(SmtpTest, MultipartWithoutItsAttachmentFileStillCloses) {
    Mail m;
    m.body = TextFile("body.txt", "本文だけ");
    m.attach = dir_.File("never-written.enc");
    m.signature = dir_.File("no-such.sig");  // left out without notice
    m.type = 2;
    ScriptedMessageBox boxes;
    ASSERT_EQ(Send(m), 0);
    MailFacts facts(sink_.DataPath(1), "iso2022_jp");
    EXPECT_EQ(facts.Get("type"), "multipart/mixed");
    EXPECT_EQ(facts.Get("closed"), "1");
    // With the signature left out, its "---" line goes too.
    EXPECT_EQ(facts.Get("part.1.text"), "本文だけ\r\n");
    // No empty part stands in for the missing attachment.
    EXPECT_FALSE(facts.Has("part.2.type"));
}

TEST_F(SmtpTest, BinaryMessageIsTheEncodedFile) {
    std::string binary = Bytes(3000, 3);
    std::string path = dir_.Write("report.pdf", binary);
    Mail m;
    m.subject = "report.pdf";
    // With type 1 the body path names the output of MIME_FILEENCODE and not a text file.
    m.body = EncodeAttachments(path, dir_.File("bin.enc"));
    // A real, readable file, so its absence from the message is due to the type and not to a
    // failed open.
    m.signature = TextFile("sig.txt", "not sent with BIN");
    m.type = 1;
    m.code = 2;
    ScriptedMessageBox boxes;
    ASSERT_EQ(Send(m), 0);
    MailFacts facts(sink_.DataPath(1), "iso2022_jp");
    EXPECT_EQ(
        facts.HeaderNames(),
        (std::vector<std::string>{"From", "Date", "Message-ID", "To", "MIME-Version", "Subject",
                                  "Content-Transfer-Encoding", "Content-Type", "X-Mailer"}));
    EXPECT_EQ(facts.HeaderRaw("Content-Transfer-Encoding"), "base64");
    EXPECT_EQ(facts.Get("part.0.type"), "application/octet-stream");
    EXPECT_EQ(facts.Get("part.0.filename"), "report.pdf");
    // Equality with the whole file also shows that no signature text was added after the data.
    EXPECT_EQ(facts.Get("part.0.bytes"), binary);
}

// Kanji code 3: the texts are UTF-8 and go as UTF-8, the text part in the
// transfer encoding that suits it, file names in both RFC 2231 and RFC 2047
// forms.
TEST_F(SmtpTest, Utf8MessagesOfEveryType) {
    // Eight characters, 24 bytes in UTF-8, repeated 25 times make 600 bytes. One encoded word may
    // be at most 75 characters long, so the subject must be split, and no split may damage a
    // character.
    std::string subject;
    for (int i = 0; i < 25; ++i)
        subject += "髙橋🍣①ｶﾞ𠮷a";  // 200 characters
    // 𠮷 does not exist in Shift_JIS, so this name survives only if it stays UTF-8 all the way.
    const std::string file = "𠮷野家のお品書き①.txt";
    dir_.Write(file, "menu\n");
    const std::string attach =
        EncodeAttachments(mavo::FromFsName(dir_.File(file)), dir_.File("attach.enc"));
    struct Row {
        const char* body;
        int16_t type;
        // Mostly Japanese text is expected in base64, mostly ASCII text in quoted-printable. It is
        // null for type 1, which has no text part.
        const char* transfer;
    } rows[] = {
        {"山田様、来週の会議は十時からです。\n資料をふたつ。", 0, "base64"},
        {"Hello, the meeting is at ten tomorrow in the usual room. \xF0\x9F\x8D\xA3\n"
         "From there on = fine; we walk to the station together afterwards.",
         2, "quoted-printable"},
        {nullptr, 1, nullptr},
    };
    ScriptedMessageBox boxes;
    int n = 0;
    for (const Row& r : rows) {
        SCOPED_TRACE(r.type);
        Mail m;
        m.code = 3;
        m.type = r.type;
        m.realName = "鈴木🍣花子";
        m.subject = r.type == 1 ? file : subject;
        if (r.body) {
            // Written as UTF-8 bytes with plain LF, without the conversion that TextFile makes.
            m.body = dir_.Write("body.txt", r.body);
            m.signature = dir_.Write("sig.txt", "ﾊﾟﾝ 𠮷\n");
        } else {
            m.body = attach;
        }
        if (r.type == 2)
            m.attach = attach;
        ASSERT_EQ(Send(m), 0);
        // n is raised inside the check, so from here on it is the number of the message just sent.
        ASSERT_EQ(sink_.Count(), ++n);
        MailFacts facts(sink_.DataPath(n), "ascii");
        ASSERT_EQ(facts.Error(), "");
        EXPECT_EQ(facts.Get("strict.from"), "鈴木🍣花子 <from@example.com>");
        EXPECT_EQ(facts.Get("strict.from.defects"), "0");
        EXPECT_EQ(facts.Get("strict.subject"), m.subject);
        EXPECT_EQ(facts.Get("strict.subject.defects"), "0");
        // The encoded file is the whole message here, so the text checks below do not apply.
        if (!r.body) {
            EXPECT_EQ(facts.Get("strict.part.0.filename"), file);
            EXPECT_EQ(facts.Get("strict.part.0.bytes"), "menu\n");
            continue;
        }
        // The expected text holds r.body unchanged: unlike with code 1, the line starting with
        // "From " must come back without a ">".
        const std::string text = std::string(r.body) + "\n\n---\nﾊﾟﾝ 𠮷\n";
        std::string crlf;
        for (char c : text)
            crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
        EXPECT_EQ(facts.Get("strict.part.0.text"), crlf);
        EXPECT_EQ(facts.Get("strict.part.0.defects"), "0");
        // The raw data is searched because the two lines must stand together, and for type 2 they
        // are in the part's header and not the message's.
        const std::string data = sink_.DataOf(n);
        EXPECT_NE(data.find("Content-Type: text/plain; charset=UTF-8\r\n"
                            "Content-Transfer-Encoding: " +
                            std::string(r.transfer) + "\r\n"),
                  std::string::npos)
            << data;
        if (r.type == 2) {
            // The "strict" keys count the parts from 0 without the multipart container, so the
            // attachment is 1 here and 2 under the plain keys.
            EXPECT_EQ(facts.Get("strict.part.1.filename"), file);
            EXPECT_EQ(facts.Get("strict.part.1.bytes"), "menu\n");
            EXPECT_EQ(facts.Get("part.2.filename"), file) << "the name= form for older readers";
        }
    }
}

TEST_F(SmtpTest, SeveralMessagesOnOneConnectionAndARefusedRecipient) {
    Slot slot("", "");
    ASSERT_EQ(SMTPLOGIN(*slot, nullptr), 0);
    Mail first, refused, third;
    first.body = refused.body = third.body = TextFile("body.txt", "こんにちは");
    refused.to = "refuse@example.com";
    third.to = "third@example.com";
    ScriptedMessageBox boxes;
    // The failure is shown even without an owner window.
    boxes.Expect(Msg("ﾒｰﾙの送信に失敗しました。(refuse@example.com)"));
    // All three records are made up front; they point into the Mail objects above, which live to
    // the end of the test.
    MailRecord r1 = first.Record(), r2 = refused.Record(), r3 = third.Record();
    EXPECT_EQ(SMTPMAIL(*slot, nullptr, &r1, nullptr), 0);
    EXPECT_EQ(SMTPMAIL(*slot, nullptr, &r2, nullptr), -1);
    EXPECT_EQ(SMTPMAIL(*slot, nullptr, &r3, nullptr), 0) << "the connection stays usable";
    SMTPLOGOUT(*slot);
    // Two and not three: the refused message was never accepted, so the third one is number 2.
    ASSERT_EQ(sink_.Count(), 2);
    SmtpSink::Envelope e1 = sink_.EnvelopeOf(1), e2 = sink_.EnvelopeOf(2);
    EXPECT_EQ(e1.session, e2.session);
    EXPECT_EQ(e1.helosInSession, 1);
    // The refused message sent its HELO too, which makes three in the session by the time the last
    // one arrives.
    EXPECT_EQ(e2.helosInSession, 3) << "every message starts with its own HELO";
    EXPECT_EQ(e2.rcpts, (std::vector<std::string>{"third@example.com"}));
    // No mailer given: no X-Mailer line.
    EXPECT_EQ(MailFacts(sink_.DataPath(1), "iso2022_jp").HeaderRaw("X-Mailer"), "");
}

TEST_F(SmtpTest, LongRecipientLinesGoOutWhole) {
    // A grouped To text of 768 characters fits one line; a Cc of some 1,900
    // characters is folded between addresses and loses none of them.
    std::string to, cc;
    std::vector<std::string> all;
    // Each address has 22 characters and a comma. 33 of them make 758, and a 34th would make 781,
    // so the break stops the loop at 33.
    for (int i = 0; to.size() < 768; ++i) {
        std::string a = "member" + std::to_string(1000 + i) + "@example.com";
        std::string next = to.empty() ? a : to + "," + a;
        if (next.size() > 768)
            break;
        to = next;
        all.push_back(a);
    }
    // Ten spaces bring 758 up to exactly 768. The To header must later come back with them, and
    // they must not turn into a recipient.
    to += std::string(768 - to.size(), ' ');
    for (int i = 0; i < 80; ++i) {
        std::string a = "copy" + std::to_string(100 + i) + "@example.com";
        // The separators alternate between "," and ", ", so both ways of writing a list are split
        // and folded.
        cc += (cc.empty() ? "" : (i % 2 ? ", " : ",")) + a;
        all.push_back(a);
    }
    Mail m;
    m.to = to;
    m.cc = cc;
    m.body = TextFile("body.txt", "皆様へ");
    ScriptedMessageBox boxes;
    ASSERT_EQ(Send(m), 0);
    // To addresses come first and then Cc, each in its written order, which is the order `all` was
    // filled in.
    EXPECT_EQ(sink_.EnvelopeOf(1).rcpts, all);
    std::string data = sink_.DataOf(1);
    // 998 is the limit RFC 5322 sets for a line without its CR LF, and lf - at is exactly that
    // length.
    for (size_t at = 0, lf; (lf = data.find("\r\n", at)) != std::string::npos; at = lf + 2)
        EXPECT_LE(lf - at, 998u);
    MailFacts facts(sink_.DataPath(1), "iso2022_jp");
    EXPECT_EQ(facts.HeaderRaw("To"), to);
    // Unfolded, the Cc value names the same addresses in the same order.
    std::string unfolded = std::regex_replace(facts.HeaderRaw("Cc"), std::regex("\r\n"), "");
    std::vector<std::string> names;
    std::smatch hit;
    for (std::string rest = unfolded;
         std::regex_search(rest, hit, std::regex("copy[0-9]+@example\\.com")); rest = hit.suffix())
        names.push_back(hit.str());
    // The last 80 entries of `all` are the Cc addresses; the To addresses were added before them.
    EXPECT_EQ(names, std::vector<std::string>(all.end() - 80, all.end()));
}

TEST_F(SmtpTest, DateAndMessageIdFollowFrom) {
    Mail m;
    m.from = "taro@mail.example.co.jp";
    m.body = TextFile("body.txt", "日付と識別子");
    ScriptedMessageBox boxes;
    // Taken before the first message and again after the last, so the time in each Date header
    // must lie between the two.
    const std::time_t before = std::time(nullptr);
    ASSERT_EQ(Send(m), 0);
    ASSERT_EQ(Send(m), 0);
    Slot slot("", "");
    ASSERT_EQ(SMTPLOGIN(*slot, nullptr), 0);
    MailRecord rec = m.Record();
    EXPECT_EQ(SMTPMAILID(*slot, nullptr, &rec, kMailer, "<given.1@journal.example>"), 0);
    // An id that would change the header is refused before anything is sent.
    for (const char* bad : {"<a@b>\r\nBcc: x@y", "no-brackets@x", "<two@at@x>", "<sp ace@x>"})
        EXPECT_EQ(SMTPMAILID(*slot, nullptr, &rec, kMailer, bad), -1) << bad;
    // The refused ids have left the connection usable, so this message goes out as the fourth.
    EXPECT_EQ(SMTPMAILID(*slot, nullptr, &rec, kMailer, nullptr), 0);  // made as SMTPMAIL does
    SMTPLOGOUT(*slot);
    const std::time_t after = std::time(nullptr);
    // Two from Send(), the one with the given id and the one with a null id; none of the four
    // refused ids got through.
    ASSERT_EQ(sink_.Count(), 4);

    std::vector<std::string> ids;
    for (int n = 1; n <= 4; ++n) {
        SCOPED_TRACE(n);
        MailFacts facts(sink_.DataPath(n), "iso2022_jp");
        ASSERT_EQ(facts.Error(), "");
        std::vector<std::string> names = facts.HeaderNames();
        ASSERT_GE(names.size(), 3u);
        EXPECT_EQ(names[1], "Date");
        EXPECT_EQ(names[2], "Message-ID");
        // RFC 5322 form with a numeric zone, read back as the sending time.
        EXPECT_TRUE(std::regex_match(
            facts.HeaderRaw("Date"),
            std::regex("(Mon|Tue|Wed|Thu|Fri|Sat|Sun), [0-9]{1,2} "
                       "(Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec) [0-9]{4} "
                       "[0-9]{2}:[0-9]{2}:[0-9]{2} [+-][0-9]{4}")))
            << facts.HeaderRaw("Date");
        ASSERT_TRUE(facts.Has("date.epoch"));
        const long epoch = std::stol(facts.Get("date.epoch"));
        // The header has whole seconds, as time() does, so a message sent within the same second
        // equals the bound.
        EXPECT_GE(epoch, before);
        EXPECT_LE(epoch, after);
        EXPECT_EQ(facts.Get("msgid.defects"), "0");
        ids.push_back(facts.Get("msgid.id"));
    }
    // Messages count from 1 but ids from 0, so the third message, sent with its own id, is ids[2].
    EXPECT_EQ(ids[2], "<given.1@journal.example>");
    for (int n : {0, 1, 3})
        EXPECT_TRUE(std::regex_match(
            ids[n], std::regex("<[0-9a-f]+\\.[0-9a-f]{16}@mail\\.example\\.co\\.jp>")))
            << ids[n];
    // The two messages go out one after the other, quite possibly in the same second, and must
    // still get different ids.
    EXPECT_NE(ids[0], ids[1]);
    EXPECT_NE(ids[0], ids[3]);
}

TEST_F(SmtpTest, MissingBodyFile) {
    Mail m;
    m.body = dir_.File("nothing.txt");
    {
        ScriptedMessageBox boxes;
        // This is the text for a file that cannot be opened, without a recipient, and not the one
        // for a failed delivery.
        boxes.Expect(Msg("ﾌｧｲﾙのｵｰﾌﾟﾝに失敗しました。"));
        EXPECT_EQ(Send(m), -1);
    }
    {
        ScriptedMessageBox boxes;  // none without an owner
        // The result is the same without an owner but no box appears, whereas a refused recipient
        // is reported even then.
        EXPECT_EQ(Send(m, nullptr), -1);
    }
    // The server accepted no message in either case, so the missing file did not lead to an empty
    // mail.
    EXPECT_EQ(sink_.Count(), 0);
}

}  // namespace
