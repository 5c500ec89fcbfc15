// POP3 and SMTP over TLS and STARTTLS with a login against the real peers
// (dovecot with ssl = required, aiosmtpd with STARTTLS and AUTH), over IPv4
// and IPv6: the same mail arrives as in the clear.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "platform/file.h"
#include "platform/testing/scripted_ui.h"
#include "platform/testing/server_fixture.h"
#include "pop3_fixture.h"
#include "python_servers.h"
#include "test_certs.h"
#include "test_support.h"

namespace {

using mailnet::testing::Msg;
using mailnet::testing::Pop3Server;
using mailnet::testing::Slot;
using mailnet::testing::SmtpSink;
using mailnet::testing::TestCertificates;
using mailnet::testing::TestOwner;
using mavo::testing::ScriptedMessageBox;

// Every way out of a test runs the destructor, a failed ASSERT included, so the next test in the
// process starts with both services at security 0, no SMTP login and no trust anchor. The
// constructor names the CA file before the first connection, because the servers show certificates
// from the same test set.
struct SecurityScope {
    SecurityScope() { SETTRUSTANCHORFILE(TestCertificates::Get().caFile.c_str()); }
    ~SecurityScope() {
        SETSERVICESECURITY("pop3", 0);
        SETSERVICESECURITY("smtp", 0);
        SETSMTPAUTH(0);
        SETTRUSTANCHORFILE(nullptr);
    }
};

// Each message carries one case that a transport could spoil: a line that starts with a dot, which
// POP3 sends with the dot doubled; a single line of 20000 characters; and ISO-2022-JP text with
// its escape bytes. Fetch expects exactly three messages, so its number must change together with
// this list.
const std::vector<std::string> kMessages = {
    "From: a@example.com\r\nSubject: one\r\n\r\nfirst body\r\n.leading dot\r\n",
    "From: b@example.com\r\nSubject: two\r\n\r\n" + std::string(20000, 'y') + "\r\nend\r\n",
    "From: c@example.com\r\nSubject: three\r\n\r\n\x1b$B$3$s$K$A$O\x1b(B\r\n",
};

// The spool of one POPREAD from the host on the current port; "" on failure.
std::string Fetch(const mavo::testing::TempDir& dir, const char* host, const char* name) {
    // Each caller passes a different name, so the spool of one run cannot be taken for that of
    // another in the same directory.
    std::string spool = dir.File(name);
    Slot slot("alice", Pop3Server::kPassword, host);
    int16_t count = 0;
    // The result is the number of messages read, here the size of kMessages. A partial read such
    // as 2 counts as a failure too.
    if (POPREAD(*slot, TestOwner(), spool.c_str(), 0, 0, &count) != 3)
        return "";
    std::string data;
    mavo::ReadFile(spool, data);
    return data;
}

// The clear connection sets the standard: its spool is compared byte for byte with those read
// through TLS, so the protocol under test may change nothing in the mail.
TEST(TlsTest, Pop3sAndStlsAgainstDovecotGiveTheSpoolOfTheClear) {
    ASSERT_TRUE(TestCertificates::Get().ok);
    SecurityScope scope;
    mavo::testing::TempDir dir("mavotlspop");
    ScriptedMessageBox box;  // any box fails the test

    Pop3Server clear;
    clear.AlsoIpv6();
    clear.Seed("alice", kMessages);
    ASSERT_TRUE(clear.Start()) << clear.Log();
    SETSERVICEPORT("pop3", clear.Port());
    const std::string expected = Fetch(dir, "127.0.0.1", "clear");
    // Fetch returns "" on failure, and two failures would compare as equal. Stopping here keeps
    // the comparisons below meaningful.
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(Fetch(dir, "::1", "clear6"), expected);

    Pop3Server tls;
    tls.UseTls(TestCertificates::Get().good.cert, TestCertificates::Get().good.key);
    tls.AlsoIpv6();
    tls.Seed("alice", kMessages);
    ASSERT_TRUE(tls.Start()) << tls.Log();
    // Security and port change as a pair. Mode 2 speaks TLS from the first byte and needs the
    // server's TLS port; mode 1 starts in the clear on the ordinary port and upgrades with STLS.
    SETSERVICESECURITY("pop3", 2);
    SETSERVICEPORT("pop3", tls.TlsPort());
    EXPECT_EQ(Fetch(dir, "127.0.0.1", "pop3s"), expected);
    SETSERVICESECURITY("pop3", 1);
    SETSERVICEPORT("pop3", tls.Port());
    EXPECT_EQ(Fetch(dir, "127.0.0.1", "stls"), expected);
    EXPECT_EQ(Fetch(dir, "::1", "stls6"), expected);
}

// The DATA without the lines that differ from one sending to the next.
std::string Stable(const std::string& data) {
    // getline cuts at the line feed only, so a carriage return stays in the line and a lost one
    // would still show up as a difference. The filter looks at the start of every line, in the
    // body as well as in the header.
    std::istringstream in(data);
    std::string line, out;
    while (std::getline(in, line))
        if (line.rfind("Date:", 0) != 0 && line.rfind("Message-ID:", 0) != 0 &&
            line.rfind("Message-Id:", 0) != 0)
            out += line + "\n";
    return out;
}

// Sends one text message from `host`; 0 on success.
int16_t SendOne(const mavo::testing::TempDir& dir, const char* user, const char* pass,
                const char* host) {
    // The second line begins with a dot, which SMTP doubles on the way and the receiver has to
    // undo. The named string also keeps the path valid until SMTPMAIL has returned.
    std::string body = dir.Write("body.txt", "line one\r\n.dot line\r\nline three\r\n");
    Slot slot(user, pass, host);
    // The value -9 is this helper's own mark for a refused login. The wrong password case below
    // expects it, which shows that the attempt ended before SMTPMAIL.
    if (SMTPLOGIN(*slot, TestOwner()) != 0)
        return -9;
    MailRecord rec{"from@example.com", "to@example.com", "",      "",      "", "",
                   "subject",          body.c_str(),     nullptr, nullptr, 2,  0};
    int16_t r = SMTPMAIL(*slot, TestOwner(), &rec, "Mavo3 for Linux");
    SMTPLOGOUT(*slot);
    return r;
}

// Three sinks run in turn: clear, STARTTLS with a login, and TLS from the start with a login. What
// the first one received is the standard for the other two.
TEST(TlsTest, StartTlsSmtpsAndAuthAgainstAiosmtpd) {
    ASSERT_TRUE(TestCertificates::Get().ok);
    SecurityScope scope;
    mavo::testing::TempDir dir("mavotlssmtp");
    const auto& good = TestCertificates::Get().good;

    SmtpSink clear({"--v6"});
    ASSERT_TRUE(clear.Start()) << clear.Log();
    SETSERVICEPORT("smtp", clear.Port());
    {
        ScriptedMessageBox box;
        ASSERT_EQ(SendOne(dir, "", "", "127.0.0.1"), 0);
        ASSERT_EQ(SendOne(dir, "", "", "::1"), 0);
    }
    // DataOf counts from 1, so the number of messages is asserted before the first and second are
    // read.
    ASSERT_EQ(clear.Count(), 2);
    const std::string expected = Stable(clear.DataOf(1));
    EXPECT_EQ(Stable(clear.DataOf(2)), expected);

    SmtpSink starttls({"--tls", good.cert, good.key, "--auth", "alice", "pw", "--v6"});
    ASSERT_TRUE(starttls.Start()) << starttls.Log();
    // Port, security mode and login are set together before the first sending, since the next
    // connections take all three from these settings.
    SETSERVICEPORT("smtp", starttls.Port());
    SETSERVICESECURITY("smtp", 1);
    SETSMTPAUTH(1);
    {
        ScriptedMessageBox box;
        EXPECT_EQ(SendOne(dir, "alice", "pw", "127.0.0.1"), 0);
        EXPECT_EQ(SendOne(dir, "alice", "pw", "::1"), 0);
    }
    {
        // This box has a scope of its own, so the expected text covers the wrong password alone; a
        // box during the two good sendings above would still fail the test.
        ScriptedMessageBox box;
        box.Expect(
            Msg("smtpｻｰﾊﾞｰ(127.0.0.1)にﾛｸﾞｲﾝできませんでした。ﾛｸﾞｲﾝ名、又はﾊﾟｽﾜｰﾄﾞが不正です。"));
        EXPECT_EQ(SendOne(dir, "alice", "wrong", "127.0.0.1"), -9);
    }
    // Three attempts were made but two messages arrived: the refused login left no mail behind.
    ASSERT_EQ(starttls.Count(), 2) << starttls.Log();
    EXPECT_EQ(Stable(starttls.DataOf(1)), expected);
    EXPECT_EQ(Stable(starttls.DataOf(2)), expected);

    // This sink is started without --v6, so it is tried over IPv4 only. The login setting of 1
    // from above still holds.
    SmtpSink smtps({"--tls", good.cert, good.key, "--smtps", "--auth", "alice", "pw"});
    ASSERT_TRUE(smtps.Start()) << smtps.Log();
    SETSERVICEPORT("smtp", smtps.Port());
    SETSERVICESECURITY("smtp", 2);
    {
        ScriptedMessageBox box;
        EXPECT_EQ(SendOne(dir, "alice", "pw", "127.0.0.1"), 0);
    }
    ASSERT_EQ(smtps.Count(), 1) << smtps.Log();
    EXPECT_EQ(Stable(smtps.DataOf(1)), expected);
}

}  // namespace
