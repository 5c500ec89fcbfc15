// PROBESTARTTLS against scripted servers: what each answer says, and that
// nothing but the question and QUIT is ever sent.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mailnet/mailnet.h"
#include "scripted_server.h"
#include "test_support.h"

namespace {

using mailnet::testing::ScriptedConnection;
using mailnet::testing::ScriptedServer;
using mailnet::testing::Slot;

// One scripted conversation and the verdict wanted for it: 1 when the answer offers TLS, 0 when it
// does not or is refused or incomplete, -1 when the greeting is absent or refused.
struct Row {
    const char* name;
    const char* service;
    std::string greeting;  // empty: the server closes at once
    std::string answer;    // to CAPA or EHLO
    int16_t expected;
};

// The rows also fix how a list is read: "stls" in lower case counts, "STLSX" does not, and a CAPA
// list with STLS but without its closing "." gives 0.
TEST(StartTlsProbe, TellsWhatTheServerOffersAndSendsNoLogin) {
    const Row rows[] = {
        {"POP3 with STLS", "pop3", "+OK ready\r\n",
         "+OK list\r\nTOP\r\nUIDL\r\nstls\r\nSASL PLAIN\r\n.\r\n", 1},
        {"POP3 without STLS", "pop3", "+OK ready\r\n", "+OK list\r\nTOP\r\nSTLSX\r\nUIDL\r\n.\r\n",
         0},
        {"POP3 refusing CAPA", "pop3", "+OK ready\r\n", "-ERR unknown command\r\n", 0},
        {"POP3 answer cut off", "pop3", "+OK ready\r\n", "+OK list\r\nSTLS\r\n", 0},
        {"SMTP with STARTTLS", "smtp", "220 mx ESMTP\r\n",
         "250-mx\r\n250-PIPELINING\r\n250-STARTTLS\r\n250 8BITMIME\r\n", 1},
        {"SMTP without STARTTLS", "smtp", "220 mx ESMTP\r\n",
         "250-mx\r\n250-AUTH PLAIN\r\n250 8BITMIME\r\n", 0},
        {"SMTP refusing EHLO", "smtp", "220 mx\r\n", "502 not implemented\r\n", 0},
        {"no greeting", "pop3", "", "", -1},
        {"SMTP greeting refused", "smtp", "554 go away\r\n", "", -1},
    };
    // The probe speaks in the clear whatever the security settings say.
    SETSERVICESECURITY("pop3", 2);
    SETSERVICESECURITY("smtp", 1);
    // In the cut-off row the server falls silent with the connection still open, so the probe has
    // to run into its time-out; two seconds keeps that short.
    mailnet::testing::TimeoutScope timeout(2000);
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        ScriptedServer server([&](ScriptedConnection& c) {
            if (r.greeting.empty())
                return c.Close();
            c.Send(r.greeting);
            while (auto line = c.ReadLine()) {
                if (*line == "QUIT") {
                    // Building a std::string makes this compare text; two plain pointers would
                    // compare addresses.
                    c.Send(r.service == std::string("pop3") ? "+OK bye\r\n" : "221 bye\r\n");
                    return c.Close();
                }
                if (*line == "CAPA" || line->rfind("EHLO ", 0) == 0)
                    c.Send(r.answer);
                else
                    c.Send(r.service == std::string("pop3") ? "-ERR\r\n" : "500 no\r\n");
            }
        });
        // The port is known only once the server exists, and must be set before the probe
        // connects.
        SETSERVICEPORT(r.service, server.Port());
        Slot slot("user", "secret");
        EXPECT_EQ(PROBESTARTTLS(*slot, r.service), r.expected);
        // Join hands back the lines the server received, so it comes after the probe.
        for (const std::string& line : server.Join()) {
            EXPECT_TRUE(line == "CAPA" || line.rfind("EHLO ", 0) == 0 || line == "QUIT") << line;
            EXPECT_EQ(line.find("secret"), std::string::npos);
        }
    }
    // The settings outlive this test, so later ones would inherit them.
    SETSERVICESECURITY("pop3", 0);
    SETSERVICESECURITY("smtp", 0);
}

// No server is started: each of these calls must fail on its arguments alone.
TEST(StartTlsProbe, RefusesWhatItCannotAsk) {
    Slot slot("user", "secret");
    EXPECT_EQ(PROBESTARTTLS(*slot, "ftp"), -1);
    EXPECT_EQ(PROBESTARTTLS(*slot, nullptr), -1);
    EXPECT_EQ(PROBESTARTTLS(-1, "pop3"), -1);
    EXPECT_EQ(PROBESTARTTLS(12345, "pop3"), -1);
}

}  // namespace
