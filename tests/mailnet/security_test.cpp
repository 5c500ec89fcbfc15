// The pieces of securing a connection and logging in that need no peer:
// the pin file, the choice of AUTH mechanism and the login digests.
#include <gtest/gtest.h>

#include <string>

#include "mailnet/cert_pins.h"
#include "mailnet/pop3_login.h"
#include "mailnet/smtp_session.h"
#include "platform/file.h"
#include "platform/testing/server_fixture.h"

namespace {

using mailnet::AuthMechanism;
using mailnet::SmtpAuth;

TEST(CertPinsTest, FindAddAndReplaceKeepOtherLines) {
    mavo::testing::TempDir dir("mavopins");
    const std::string path = dir.File("MAVOPINS.TXT");
    {
        // The file does not exist yet: Find reports no pin, and the first Add creates it.
        mailnet::CertPins none(path);
        EXPECT_FALSE(none.Find("host", 995));
        EXPECT_TRUE(none.Add("Mail.Example.COM", 995, "AA:BB"));
        EXPECT_TRUE(none.Add("other", 465, "CC"));
        // Host names are compared without regard to case and stored in lower case. The replaced
        // entry moves to the end, which is why "other" comes first in the file below.
        EXPECT_TRUE(none.Add("mail.example.com", 995, "DD"));  // replaces
        // A blank separates the fields of a line, so a host containing one is turned down.
        EXPECT_FALSE(none.Add("bad host", 1, "EE"));
    }
    std::string text;
    ASSERT_TRUE(mavo::ReadFile(path, text));
    EXPECT_EQ(text, "other 465 CC\nmail.example.com 995 DD\n");
    // A line that is no pin is passed over, and a CR before the LF does not become part of the
    // pin. One host can have a different pin for each port.
    dir.Write("MAVOPINS.TXT",
              "garbage line\r\nmail.example.com 995 DD\r\nmail.example.com 110 FF\n");
    mailnet::CertPins pins(path);
    EXPECT_EQ(pins.Find("MAIL.example.com", 995), "DD");
    EXPECT_EQ(pins.Find("mail.example.com", 110), "FF");
    EXPECT_FALSE(pins.Find("mail.example.com", 25));
    EXPECT_FALSE(mailnet::CertPins("").Add("h", 1, "AA")) << "no file, no pin";
}

// Under TLS PLAIN is preferred. In the clear CRAM-MD5 comes first even where kAlsoClear would
// permit PLAIN, as it does not send the password itself; kTlsOnly still allows it there. Names
// match as whole words in either case, so "login" counts and "PLAINX" does not.
TEST(SmtpAuthTest, MechanismChoice) {
    struct Case {
        const char* offered;
        bool tls;
        SmtpAuth mode;
        AuthMechanism want;
    };
    const Case cases[] = {
        {"PLAIN LOGIN CRAM-MD5", true, SmtpAuth::kTlsOnly, AuthMechanism::kPlain},
        {"login", true, SmtpAuth::kTlsOnly, AuthMechanism::kLogin},
        {"CRAM-MD5", true, SmtpAuth::kTlsOnly, AuthMechanism::kCramMd5},
        {"PLAIN LOGIN", false, SmtpAuth::kTlsOnly, AuthMechanism::kNone},
        {"PLAIN CRAM-MD5", false, SmtpAuth::kTlsOnly, AuthMechanism::kCramMd5},
        {"PLAIN CRAM-MD5", false, SmtpAuth::kAlsoClear, AuthMechanism::kCramMd5},
        {"LOGIN", false, SmtpAuth::kAlsoClear, AuthMechanism::kLogin},
        {"PLAIN", true, SmtpAuth::kOff, AuthMechanism::kNone},
        {"GSSAPI XOAUTH2", true, SmtpAuth::kTlsOnly, AuthMechanism::kNone},
        {"PLAINX", true, SmtpAuth::kTlsOnly, AuthMechanism::kNone},
    };
    for (const Case& c : cases)
        EXPECT_EQ(mailnet::ChooseMechanism(c.offered, c.tls, c.mode), c.want)
            << c.offered << " tls=" << c.tls;
}

// Mind the argument order: CRAM-MD5 takes name, password, challenge, but APOP takes name, stamp,
// password. The first digest is an HMAC keyed with the password, the second an MD5 of the stamp
// with the password appended. The CRAM-MD5 texts are without the base64 used on the wire.
TEST(LoginDigestTest, ExamplesOfTheirRfcs) {
    EXPECT_EQ(mailnet::CramMd5Answer("tim", "tanstaaftanstaaf",
                                     "<1896.697170952@postoffice.reston.mci.net>"),
              "tim b913a602c7eda7a495b4e6e7334d3890");
    EXPECT_EQ(mailnet::ApopCommand("mrose", "<1896.697170952@dbc.mtview.ca.us>", "tanstaaf"),
              "APOP mrose c4c9334bac560ecc979e58001b3e22fb");
}

// The time stamp is the last "<...>" holding an "@": stray angle brackets,
// stamps without "@" and other text around it do not hide it.
TEST(LoginDigestTest, ApopTimeStampOfAGreeting) {
    // A blank or control character inside the brackets rules a stamp out, and "<<q@r>>" yields the
    // inner pair. "<a b@c> <d@e" gives nothing, since its first stamp has a blank and its second
    // is not closed.
    struct Case {
        const char* greeting;
        const char* stamp;
    } cases[] = {
        {"+OK POP3 server ready <1896.697170952@dbc.mtview.ca.us>",
         "<1896.697170952@dbc.mtview.ca.us>"},
        {"+OK ready <1.2@host> now", "<1.2@host>"},
        {"+OK >oops< <q@r>", "<q@r>"},
        {"+OK <q@r> >oops<", "<q@r>"},
        {"+OK <no-at> <q@r>", "<q@r>"},
        {"+OK <q@r> <no-at>", "<q@r>"},
        {"+OK <a@b> <c@d>", "<c@d>"},
        {"+OK <<q@r>>", "<q@r>"},
        {"+OK <a b@c> <d@e", ""},
        {"+OK ready <no-at-sign>", ""},
        {"+OK <broken@", ""},
        {"+OK q@r>", ""},
        {"+OK <a b@c>", ""},
        {"+OK <a@b\x01>", ""},
        {"+OK", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(mailnet::ApopTimestamp(c.greeting), c.stamp) << c.greeting;
}

}  // namespace
