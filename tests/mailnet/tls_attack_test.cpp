// TLS, STARTTLS, AUTH and APOP against scripted servers: the attacks and
// refusals real servers do not stage, and the exact commands sent.
#include <gtest/gtest.h>

#include <openssl/evp.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/file.h"
#include "platform/testing/scripted_ui.h"
#include "platform/testing/server_fixture.h"
#include "scripted_server.h"
#include "test_certs.h"
#include "test_support.h"

namespace {

using mailnet::testing::CertFiles;
using mailnet::testing::Msg;
using mailnet::testing::ScriptedConnection;
using mailnet::testing::ScriptedServer;
using mailnet::testing::Slot;
using mailnet::testing::TestCertificates;
using mailnet::testing::TestOwner;
using mavo::testing::ScriptedMessageBox;

// Puts every security setting back to its default at the end of a test.
struct SecurityScope {
    // Makes the test CA the trust anchor, so that its leaves pass and the self-signed ones do not.
    // As a fixture member this runs before SetUp, which means the certificates are generated here
    // on first use.
    SecurityScope() { SETTRUSTANCHORFILE(TestCertificates::Get().caFile.c_str()); }
    // The settings are shared by the whole process. A destructor puts them back even when an
    // ASSERT leaves the test early.
    ~SecurityScope() {
        SETSERVICESECURITY("pop3", 0);
        SETSERVICESECURITY("smtp", 0);
        SETSMTPAUTH(0);
        SETAPOP(0);
        SETCERTPINFILE(nullptr);
        SETTRUSTANCHORFILE(nullptr);
    }
};

// The SHA-256 fingerprint as openssl prints it.
std::string Fingerprint(const std::string& certFile) {
    // The expected value comes from the openssl tool and not from the mail code, so the two are
    // computed independently.
    std::string cmd = "openssl x509 -noout -fingerprint -sha256 -in " + certFile;
    std::string out;
    if (FILE* p = popen(cmd.c_str(), "r")) {
        char buf[512];
        while (fgets(buf, sizeof buf, p))
            out += buf;
        pclose(p);
    }
    // The tool prints a label, "=", then the fingerprint. Without a "=", as when the command
    // failed, the result is empty.
    size_t eq = out.find('=');
    out = eq == std::string::npos ? "" : out.substr(eq + 1);
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r'))
        out.pop_back();
    return out;
}

// Sized for 4 characters per started group of 3 bytes, plus the NUL that EVP_EncodeBlock appends.
// For "user", 4 bytes make 2 groups, so 9 bytes are reserved and n is 8.
std::string Base64(const std::string& in) {
    std::string out(4 * ((in.size() + 2) / 3) + 1, '\0');
    int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                            reinterpret_cast<const unsigned char*>(in.data()),
                            static_cast<int>(in.size()));
    // The returned length leaves out the NUL, so this cuts it off; otherwise comparisons with
    // received lines would fail.
    out.resize(static_cast<size_t>(n));
    return out;
}

// Searching backwards from position 0 can match only at the start of the line, so a prefix found
// further in does not count.
bool AnyStartsWith(const std::vector<std::string>& lines, const std::string& prefix) {
    return std::any_of(lines.begin(), lines.end(),
                       [&](const std::string& l) { return l.rfind(prefix, 0) == 0; });
}

// Reads with an owner window, so questions and warnings can be shown. The count is dropped because
// these tests look only at the return value, the boxes and the lines sent.
int16_t PopRead(int16_t slot) {
    int16_t count = 0;
    return POPREAD(slot, TestOwner(), nullptr, 0, 0, &count);
}

// Builds the full text of the trust question, which has to match character for character. The port
// and the fingerprint are plain ASCII and go in unconverted; the other parts become Shift_JIS
// through Msg.
std::string CertQuestion(uint16_t port, const char* reasonUtf8, const std::string& fp) {
    return Msg("pop3ｻｰﾊﾞｰ(127.0.0.1 ﾎﾟｰﾄ ") + std::to_string(port) +
           Msg(")の証明書を確認できません。(") + Msg(reasonUtf8) +
           Msg(")\n\nSHA-256 ﾌｨﾝｶﾞｰﾌﾟﾘﾝﾄ:\n") + fp +
           Msg("\n\nこのｻｰﾊﾞｰの証明書として信頼しますか？");
}

// Each test gets a new fixture object, and with it a fresh directory and fresh security settings.
class TlsAttackTest : public ::testing::Test {
  protected:
    // A fatal failure in SetUp keeps the test body from running, so no test works with certificate
    // files that were never made.
    void SetUp() override { ASSERT_TRUE(TestCertificates::Get().ok) << "openssl failed"; }
    SecurityScope scope_;
    mavo::testing::TempDir dir_{"mavotls"};
};

// Service mode 1 asks for the upgrade after a greeting in the clear. When the server refuses it
// (POP3) or does not list it (SMTP), the client must give up instead of going on unencrypted.
TEST_F(TlsAttackTest, HiddenStartTlsEndsBeforeAnyLogin) {
    {
        SETSERVICESECURITY("pop3", 1);
        ScriptedServer server([](ScriptedConnection& c) {
            c.Send("+OK ready\r\n");
            if (c.ReadLine())
                c.Send("-ERR unknown command\r\n");
            // Keeps the connection open so that anything more the client sends is still received;
            // a server that closed here could hide a login sent too late.
            c.WaitForClose(3000);
        });
        SETSERVICEPORT("pop3", server.Port());
        ScriptedMessageBox box;
        box.Expect(Msg(
            "pop3ｻｰﾊﾞｰ(127.0.0.1)は暗号化通信(STARTTLS)に対応していません。接続を中止しました。"));
        Slot slot("user", "secret");
        EXPECT_EQ(PopRead(*slot), -1);
        // The comparison is exact: not even QUIT may follow the refused STLS.
        EXPECT_EQ(server.Join(), std::vector<std::string>{"STLS"});
    }
    {
        SETSERVICESECURITY("smtp", 1);
        SETSMTPAUTH(1);
        ScriptedServer server([](ScriptedConnection& c) {
            c.Send("220 ready\r\n");
            // The reply offers AUTH but not STARTTLS, and authentication is switched on, so a
            // client that ignored the missing upgrade would have a mechanism ready to use.
            if (c.ReadLine())
                c.Send("250-mail.example\r\n250-AUTH PLAIN LOGIN\r\n250 8BITMIME\r\n");
            c.WaitForClose(3000);
        });
        SETSERVICEPORT("smtp", server.Port());
        ScriptedMessageBox box;
        box.Expect(Msg(
            "smtpｻｰﾊﾞｰ(127.0.0.1)は暗号化通信(STARTTLS)に対応していません。接続を中止しました。"));
        Slot slot("user", "secret");
        EXPECT_EQ(SMTPLOGIN(*slot, TestOwner()), -1);
        std::vector<std::string> lines = server.Join();
        // Fatal, because the next line indexes into the list.
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0].rfind("EHLO ", 0), 0u);
    }
}

// Reply lines sent in the same packet as the answer to STARTTLS must not be
// taken as answers inside TLS.
TEST_F(TlsAttackTest, BytesBeforeTheHandshakeAreDropped) {
    const CertFiles& good = TestCertificates::Get().good;
    {
        SETSERVICESECURITY("pop3", 1);
        ScriptedServer server([&](ScriptedConnection& c) {
            c.Send("+OK ready\r\n");
            if (!c.ReadLine())
                return;
            // The two extra replies arrive in the clear. If they survived the handshake, they
            // would be taken as the answers to USER and PASS, and the password would go out
            // although the real server refuses the user.
            c.Send("+OK begin TLS\r\n+OK injected\r\n+OK injected\r\n");
            if (!c.StartTls(good.cert, good.key))
                return;
            if (c.ReadLine())
                c.Send("-ERR no such user\r\n");
            c.WaitForClose(3000);
        });
        SETSERVICEPORT("pop3", server.Port());
        ScriptedMessageBox box;
        box.Expect(Msg("ﾛｸﾞｲﾝ名が不正です。"));
        Slot slot("user", "secret");
        EXPECT_EQ(PopRead(*slot), -1);
        std::vector<std::string> lines = server.Join();
        // At least two, not exactly two, since the client may still say goodbye after the refusal.
        ASSERT_GE(lines.size(), 2u);
        EXPECT_EQ(lines[0], "STLS");
        EXPECT_EQ(lines[1], "USER user");
        EXPECT_FALSE(AnyStartsWith(lines, "PASS"));
    }
    {
        SETSERVICESECURITY("smtp", 1);
        SETSMTPAUTH(1);
        ScriptedServer server([&](ScriptedConnection& c) {
            c.Send("220 ready\r\n");
            if (!c.ReadLine())
                return;
            // AUTH is left out here, so the client can learn of it only from a later EHLO reply.
            c.Send("250-mail.example\r\n250 STARTTLS\r\n");
            if (!c.ReadLine())
                return;
            // Behind the go-ahead comes a complete EHLO reply in the clear. Kept, it would answer
            // the EHLO sent inside TLS, and the real reply would then be read as the answer to
            // AUTH, which is 250 where 235 is needed.
            c.Send("220 go ahead\r\n250-mail.example\r\n250 AUTH PLAIN\r\n");
            if (!c.StartTls(good.cert, good.key))
                return;
            if (!c.ReadLine())  // EHLO
                return;
            c.Send("250-mail.example\r\n250 AUTH PLAIN\r\n");
            if (c.ReadLine())  // AUTH
                c.Send("235 accepted\r\n");
            c.WaitForClose(3000);
        });
        SETSERVICEPORT("smtp", server.Port());
        Slot slot("user", "secret");
        EXPECT_EQ(SMTPLOGIN(*slot, TestOwner()), 0);
        SMTPLOGOUT(*slot);
        std::vector<std::string> lines = server.Join();
        ASSERT_GE(lines.size(), 4u);
        EXPECT_EQ(lines[1], "STARTTLS");
        EXPECT_EQ(lines[2].rfind("EHLO ", 0), 0u);
        // The explicit length is needed because the text starts with a NUL and has another inside:
        // 1 + 4 + 1 + 6 = 12 bytes. Without it the string would be empty.
        EXPECT_EQ(lines[3], "AUTH PLAIN " + Base64(std::string("\0user\0secret", 12)));
    }
}

// Certificates the trust store does not vouch for: the question names the
// reason and the fingerprint; "No" ends the connection before the login.
TEST_F(TlsAttackTest, UntrustedCertificatesAreRefusedWithoutTheLogin) {
    const TestCertificates& certs = TestCertificates::Get();
    struct Case {
        const char* name;
        CertFiles files;
        const char* reason;
    };
    // Each certificate fails in one way only: the first two are signed by the test CA, and the
    // expired and self-signed ones carry the right names. The reason shown therefore has to be the
    // exact one.
    const Case cases[] = {
        {"other host", certs.otherHost, "別のﾎｽﾄ名の証明書です"},
        {"expired", certs.expired, "有効期限外です"},
        {"self-signed", certs.selfA, "発行者を確認できません"},
    };
    // In mode 2 TLS starts with the first byte, which is why the server shakes hands before it
    // sends its greeting.
    SETSERVICESECURITY("pop3", 2);
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        ScriptedServer server([&](ScriptedConnection& c) {
            if (!c.StartTls(k.files.cert, k.files.key))
                return;
            c.Send("+OK ready\r\n");
            c.WaitForClose(3000);
        });
        SETSERVICEPORT("pop3", server.Port());
        ScriptedMessageBox box;
        // The question has to come first and the notice second; the port is part of the text, so
        // the expectation is built after the server.
        box.Expect(CertQuestion(server.Port(), k.reason, Fingerprint(k.files.cert)), mavo::IDNO);
        box.Expect(Msg("pop3ｻｰﾊﾞｰ(127.0.0.1)の証明書を信頼できないため、接続を中止しました。"));
        Slot slot("user", "secret");
        EXPECT_EQ(PopRead(*slot), -1);
        // Nothing at all may reach the server once the answer is "No", neither USER nor QUIT.
        EXPECT_TRUE(server.Join().empty());
    }
    // Without an owner window nobody can be asked: refused, nothing shown.
    ScriptedServer server([&](ScriptedConnection& c) {
        if (c.StartTls(certs.selfA.cert, certs.selfA.key))
            c.WaitForClose(3000);
    });
    SETSERVICEPORT("pop3", server.Port());
    // No box is expected here, so the refusal must be silent.
    ScriptedMessageBox box;
    Slot slot("user", "secret");
    int16_t count = 0;
    EXPECT_EQ(POPREAD(*slot, nullptr, nullptr, 0, 0, &count), -1);
    EXPECT_TRUE(server.Join().empty());
}

TEST_F(TlsAttackTest, TrustedCertificateIsPinnedAndAChangedOneRefused) {
    const TestCertificates& certs = TestCertificates::Get();
    const std::string pins = dir_.File("MAVOPINS.TXT");
    SETCERTPINFILE(pins.c_str());
    SETSERVICESECURITY("pop3", 2);
    // Declared ahead of the server because its script holds a reference to it.
    int n = 0;
    ScriptedServer server(
        [&](ScriptedConnection& c) {
            // Counts connections: 1 and 2 get selfA, 3 gets selfB. One server takes all three, so
            // host and port stay the same and only the certificate changes.
            const CertFiles& f = ++n < 3 ? certs.selfA : certs.selfB;
            if (!c.StartTls(f.cert, f.key))
                return;
            c.Send("+OK ready\r\n");
            if (c.ReadLine())
                c.Send("-ERR no such user\r\n");
            c.WaitForClose(3000);
        },
        3);
    SETSERVICEPORT("pop3", server.Port());
    const std::string fpA = Fingerprint(certs.selfA.cert);
    const std::string port = std::to_string(server.Port());
    {
        ScriptedMessageBox box;
        // After "Yes" the login goes on as far as USER, which the server refuses; the second box
        // shows that the connection was really used.
        box.Expect(CertQuestion(server.Port(), "発行者を確認できません", fpA), mavo::IDYES);
        box.Expect(Msg("ﾛｸﾞｲﾝ名が不正です。"));
        Slot slot("user", "secret");
        EXPECT_EQ(PopRead(*slot), -1);
    }
    std::string kept;
    ASSERT_TRUE(mavo::ReadFile(pins, kept));
    // One line for each trusted server: host, port and fingerprint, separated by spaces.
    EXPECT_EQ(kept, "127.0.0.1 " + port + " " + fpA + "\n");
    {
        ScriptedMessageBox box;  // no question the second time
        box.Expect(Msg("ﾛｸﾞｲﾝ名が不正です。"));
        Slot slot("user", "secret");
        EXPECT_EQ(PopRead(*slot), -1);
    }
    {
        // A changed certificate brings a notice and no question, so the user cannot accept it from
        // here.
        ScriptedMessageBox box;
        box.Expect(Msg("pop3ｻｰﾊﾞｰ(127.0.0.1 ﾎﾟｰﾄ ") + port +
                   Msg(")の証明書が、以前に信頼した証明書と異なります。接続を中止しました。\n\n"
                       "SHA-256 ﾌｨﾝｶﾞｰﾌﾟﾘﾝﾄ:\n") +
                   Fingerprint(certs.selfB.cert));
        Slot slot("user", "secret");
        EXPECT_EQ(PopRead(*slot), -1);
    }
    std::vector<std::string> lines = server.Join();
    // Three connections but two USER lines: the third ended before the login.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "USER user"), 2);
}

TEST_F(TlsAttackTest, SmtpLoginRules) {
    const CertFiles& good = TestCertificates::Get().good;
    // A refused login: nothing but QUIT after it.
    {
        SETSERVICESECURITY("smtp", 2);
        SETSMTPAUTH(1);
        ScriptedServer server([&](ScriptedConnection& c) {
            if (!c.StartTls(good.cert, good.key))
                return;
            c.Send("220 ready\r\n");
            if (c.ReadLine())
                c.Send("250-mail.example\r\n250 AUTH LOGIN\r\n");
            if (c.ReadLine())
                c.Send("334 VXNlcm5hbWU6\r\n");
            if (c.ReadLine())
                c.Send("334 UGFzc3dvcmQ6\r\n");
            if (c.ReadLine())
                c.Send("535 5.7.8 authentication failed\r\n");
            // The script has read four lines by now; the QUIT checked below is received during
            // this wait.
            c.WaitForClose(3000);
        });
        SETSERVICEPORT("smtp", server.Port());
        ScriptedMessageBox box;
        box.Expect(
            Msg("smtpｻｰﾊﾞｰ(127.0.0.1)にﾛｸﾞｲﾝできませんでした。ﾛｸﾞｲﾝ名、又はﾊﾟｽﾜｰﾄﾞが不正です。"));
        Slot slot("user", "secret");
        EXPECT_EQ(SMTPLOGIN(*slot, TestOwner()), -1);
        std::vector<std::string> lines = server.Join();
        // EHLO, AUTH LOGIN, the user name, the password and QUIT. An exact count rules out a
        // second attempt after the 535.
        ASSERT_EQ(lines.size(), 5u);
        EXPECT_EQ(lines[1], "AUTH LOGIN");
        EXPECT_EQ(lines[2], Base64("user"));
        EXPECT_EQ(lines[3], Base64("secret"));
        EXPECT_EQ(lines[4], "QUIT");
    }
    // In the clear a password-revealing mechanism is not used unless allowed.
    SETSERVICESECURITY("smtp", 0);
    // Both modes meet the same server in the clear: 1 must refuse PLAIN and LOGIN and show a
    // warning, 2 may use PLAIN.
    for (int mode : {1, 2}) {
        SCOPED_TRACE(mode);
        SETSMTPAUTH(static_cast<int16_t>(mode));
        ScriptedServer server([&](ScriptedConnection& c) {
            c.Send("220 ready\r\n");
            if (c.ReadLine())
                c.Send("250-mail.example\r\n250 AUTH PLAIN LOGIN\r\n");
            // In mode 1 no AUTH line comes, so the script accepts another line, or none, without
            // answering 235.
            if (auto l = c.ReadLine(); l && l->rfind("AUTH", 0) == 0)
                c.Send("235 ok\r\n");
            c.WaitForClose(3000);
        });
        SETSERVICEPORT("smtp", server.Port());
        ScriptedMessageBox box;
        if (mode == 1)
            box.Expect(
                Msg("smtpｻｰﾊﾞｰ(127.0.0.1)では、暗号化された接続で使える認証方式がないため、"
                    "ﾛｸﾞｲﾝできません。"));
        Slot slot("user", "secret");
        EXPECT_EQ(SMTPLOGIN(*slot, TestOwner()), mode == 1 ? -1 : 0);
        // Called after the failed login of mode 1 as well as after the successful one of mode 2.
        SMTPLOGOUT(*slot);
        std::vector<std::string> lines = server.Join();
        EXPECT_EQ(AnyStartsWith(lines, "AUTH PLAIN"), mode == 2);
    }
    // CRAM-MD5 in the clear (the example exchange of RFC 2195).
    {
        // Mode 1 again, yet the login succeeds without TLS: CRAM-MD5 sends a digest and not the
        // password. PLAIN is offered first in the list and must be passed over.
        SETSMTPAUTH(1);
        ScriptedServer server([&](ScriptedConnection& c) {
            c.Send("220 ready\r\n");
            if (c.ReadLine())
                c.Send("250-mail.example\r\n250 AUTH PLAIN CRAM-MD5\r\n");
            if (c.ReadLine())
                c.Send("334 " + Base64("<1896.697170952@postoffice.reston.mci.net>") + "\r\n");
            if (c.ReadLine())
                c.Send("235 ok\r\n");
            c.WaitForClose(3000);
        });
        SETSERVICEPORT("smtp", server.Port());
        Slot slot("tim", "tanstaaftanstaaf");
        EXPECT_EQ(SMTPLOGIN(*slot, TestOwner()), 0);
        SMTPLOGOUT(*slot);
        std::vector<std::string> lines = server.Join();
        ASSERT_GE(lines.size(), 3u);
        EXPECT_EQ(lines[1], "AUTH CRAM-MD5");
        // The answer is the user name, a space and the HMAC-MD5 of the challenge, keyed with the
        // password, in hex; all of it is then encoded as Base64.
        EXPECT_EQ(lines[2], Base64("tim b913a602c7eda7a495b4e6e7334d3890"));
    }
}

// APOP as the user asked for it: with the greeting's time stamp (a stray
// "<" before it changes nothing), and without one no password in the
// clear, only a warning; over TLS USER and PASS may go on.
TEST_F(TlsAttackTest, ApopWhenWantedAndTheGreetingHasATimeStamp) {
    const char* noApop =
        "pop3ｻｰﾊﾞｰ(127.0.0.1)がAPOPに対応していないため、ﾛｸﾞｲﾝを中止しました。"
        "ﾊﾟｽﾜｰﾄﾞは送信していません。";
    const char* refused = "ﾛｸﾞｲﾝ名、又はﾊﾟｽﾜｰﾄﾞが不正です。";
    struct Case {
        bool wanted;
        const char* greeting;
        const char* first;    // the first line the client sends
        const char* message;  // the warning shown
    };
    // The digest is the MD5 of the time stamp, angle brackets included, followed by the password.
    // The first three rows share one digest, so the same stamp must be picked each time: "<x>" and
    // "<y>" lack an "@". In the last row a space rules out "<a b@c>".
    const Case cases[] = {
        {true, "+OK POP3 server ready <1896.697170952@dbc.mtview.ca.us>\r\n",
         "APOP mrose c4c9334bac560ecc979e58001b3e22fb", refused},
        {true, "+OK >oops< <1896.697170952@dbc.mtview.ca.us>\r\n",
         "APOP mrose c4c9334bac560ecc979e58001b3e22fb", refused},
        {true, "+OK <x> <1896.697170952@dbc.mtview.ca.us> <y>\r\n",
         "APOP mrose c4c9334bac560ecc979e58001b3e22fb", refused},
        {false, "+OK POP3 server ready <1896.697170952@dbc.mtview.ca.us>\r\n", "USER mrose",
         "ﾛｸﾞｲﾝ名が不正です。"},
        {true, "+OK POP3 server ready\r\n", "QUIT", noApop},
        {true, "+OK ready <no-at-sign>\r\n", "QUIT", noApop},
        {true, "+OK ready <a b@c>\r\n", "QUIT", noApop},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.greeting);
        SETAPOP(k.wanted ? 1 : 0);
        ScriptedServer server([&](ScriptedConnection& c) {
            c.Send(k.greeting);
            while (auto line = c.ReadLine()) {
                if (*line == "QUIT")
                    return c.Send("+OK bye\r\n");
                // Everything but QUIT is refused, so the warning tells which command was tried: a
                // refused APOP and a refused USER have different texts.
                c.Send("-ERR refused\r\n");
            }
        });
        SETSERVICEPORT("pop3", server.Port());
        ScriptedMessageBox box;
        box.Expect(Msg(k.message));
        Slot slot("mrose", "tanstaaf");
        EXPECT_EQ(PopRead(*slot), -1);
        std::vector<std::string> lines = server.Join();
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines[0], k.first);
        // Holds for every row, those that ask for APOP and get no stamp included.
        EXPECT_FALSE(AnyStartsWith(lines, "PASS"));
    }
    {
        SCOPED_TRACE("no time stamp, over TLS");
        const CertFiles& good = TestCertificates::Get().good;
        SETAPOP(1);
        SETSERVICESECURITY("pop3", 1);
        ScriptedServer server([&](ScriptedConnection& c) {
            c.Send("+OK ready\r\n");
            if (!c.ReadLine())
                return;
            c.Send("+OK begin TLS\r\n");
            if (!c.StartTls(good.cert, good.key))
                return;
            while (auto line = c.ReadLine()) {
                // USER is accepted so that the client goes on to PASS, which is then refused; this
                // ends the session with a known warning.
                c.Send(line->rfind("PASS", 0) == 0 ? "-ERR refused\r\n" : "+OK\r\n");
                if (*line == "QUIT")
                    return;
            }
        });
        SETSERVICEPORT("pop3", server.Port());
        ScriptedMessageBox box;
        box.Expect(Msg(refused));
        Slot slot("mrose", "tanstaaf");
        EXPECT_EQ(PopRead(*slot), -1);
        std::vector<std::string> lines = server.Join();
        ASSERT_GE(lines.size(), 3u);
        EXPECT_EQ(lines[1], "USER mrose");
        EXPECT_EQ(lines[2], "PASS tanstaaf");
    }
}

// A reply that never ends, by trickling or by endless lines, fails within
// about one time-out with the lost-connection message.
TEST_F(TlsAttackTest, NoReplyWithoutAnEnd) {
    mailnet::testing::TimeoutScope timeout(500);
    auto trickle = [](const std::string& text) {
        // The text is captured by value because the script runs after this function has returned.
        return [text](ScriptedConnection& c) {
            for (char ch : text) {
                c.Send(std::string(1, ch));
                // Waits up to 100 ms between characters, well inside the 500 ms time-out, so a
                // limit that started afresh with each byte received would never be reached.
                if (c.ReadLine(100))  // the client gave up and sent something
                    break;
            }
            c.Close();
        };
    };
    // Makes the POP3 greeting 4 + 120 + 2 = 126 characters, about 12.6 seconds at this pace.
    const std::string longGreeting(120, 'x');
    struct Case {
        const char* service;
        std::string greeting;
        const char* message;
    };
    const Case cases[] = {
        {"pop3", "+OK " + longGreeting + "\r\n", "pop3ｻｰﾊﾞｰとの接続が切れました。"},
        {"ftp", "220 " + longGreeting + "\r\n", "ftpｻｰﾊﾞｰとの接続が切れました。"},
        {"smtp", "220 " + longGreeting + "\r\n", "smtpｻｰﾊﾞｰ(127.0.0.1)に接続できませんでした。"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.service);
        ScriptedServer server(trickle(k.greeting));
        SETSERVICEPORT(k.service, server.Port());
        ScriptedMessageBox box;
        box.Expect(Msg(k.message));
        Slot slot("user", "secret");
        auto start = std::chrono::steady_clock::now();
        int16_t r = std::string(k.service) == "pop3"  ? PopRead(*slot)
                    : std::string(k.service) == "ftp" ? FTPTEXTFILE(*slot, TestOwner(), "a", "b")
                                                      : SMTPLOGIN(*slot, TestOwner());
        EXPECT_EQ(r, -1);
        // Five seconds leaves a slow machine ample room above the 500 ms time-out, yet is far
        // below the time the whole greeting would take.
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
        server.Join();
    }
    // An endless multi-line reply, as fast as the line goes.
    ScriptedServer server([](ScriptedConnection& c) {
        c.Send("220 ready\r\n");
        if (!c.ReadLine())
            return;
        std::string lines;
        // The hyphen after 250 marks a reply that goes on, and no line with a space ever closes
        // it. At 10 bytes a line this is 15000 bytes.
        for (int i = 0; i < 1500; ++i)
            lines += "250-more\r\n";
        c.Send(lines);
        c.WaitForClose(3000);
    });
    SETSERVICEPORT("smtp", server.Port());
    ScriptedMessageBox box;
    box.Expect(Msg("ﾒｰﾙの送信に失敗しました。(to@example.com)"));
    Slot slot("", "");
    // The login has to succeed on the greeting alone: the endless reply answers the first command
    // the client sends, and the box expected above belongs to the mail.
    ASSERT_EQ(SMTPLOGIN(*slot, TestOwner()), 0);
    std::string body = dir_.Write("body.txt", "text\r\n");
    // The record points into body, which must stay alive and unchanged until SMTPMAIL returns.
    MailRecord rec{"a@example.com", "to@example.com", "",      "", "", "", "s",
                   body.c_str(),    nullptr,          nullptr, 2,  0};
    EXPECT_EQ(SMTPMAIL(*slot, TestOwner(), &rec, nullptr), -1);
    SMTPLOGOUT(*slot);
    server.Join();
}

}  // namespace
