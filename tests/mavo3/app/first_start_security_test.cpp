// The security of a new profile's first server: when it is asked, what the
// answers decide, and a probe of scripted servers kept in the profile.
#include "mavo3/app/first_start_security.h"

#include <gtest/gtest.h>

#include <string>

#include "mailnet/mailnet.h"
#include "mavo3/settings/settings_store.h"
#include "platform/file.h"
#include "platform/testing/server_fixture.h"
#include "scripted_server.h"

namespace mavo {
namespace {

using mailnet::testing::ScriptedConnection;
using mailnet::testing::ScriptedServer;

// The question is asked when the server goes from empty to named and no security key is set. An
// smtpSecurity of 0 counts as set, since 0 is an answer too, so the last row does not ask.
TEST(FirstStartSecurityTest, AsksOnlyAtTheFirstServerOfAnUndecidedProfile) {
    NetSecurity undecided, decided;
    decided.smtpSecurity = 0;
    struct Row {
        const char* name;
        const NetSecurity& s;
        const char* before;
        const char* after;
        bool asks;
    } rows[] = {
        {"first server", undecided, "", "mail.example", true},
        {"server changed", undecided, "old.example", "mail.example", false},
        {"server left empty", undecided, "", "", false},
        {"a key already set", decided, "", "mail.example", false},
    };
    for (const Row& r : rows)
        EXPECT_EQ(WantsSecurityProbe(r.s, r.before, r.after), r.asks) << r.name;
}

TEST(FirstStartSecurityTest, AnswersDecideEachServiceAndKeepTheOtherKeys) {
    NetSecurity s;
    s.smtpAuth = 1;
    s.smtpUser = "sender";
    // The answers come in the order POP3, SMTP: 1 and 0 are stored as given, and -1 stores
    // nothing.
    NetSecurity d = ProbedSecurity(s, 1, 0);
    EXPECT_EQ(d.pop3Security, 1);
    EXPECT_EQ(d.smtpSecurity, 0);
    EXPECT_EQ(d.smtpAuth, 1);
    EXPECT_EQ(d.SmtpUser(), "sender");
    // Starts again from s, not d, so pop3Security is unset beforehand and a missing answer can be
    // seen to leave it so.
    d = ProbedSecurity(s, -1, 1);
    EXPECT_FALSE(d.pop3Security) << "no answer leaves the service undecided";
    EXPECT_EQ(d.smtpSecurity, 1);
}

// POP3 offers STLS, SMTP does not: the profile keeps Pop3Security=1 and
// SmtpSecurity=0, and nothing but the questions went to the servers.
TEST(FirstStartSecurityTest, ProbeOfTheServersIsKeptInTheProfile) {
    ScriptedServer pop3([](ScriptedConnection& c) {
        c.Send("+OK ready\r\n");
        while (auto line = c.ReadLine()) {
            // A multi-line POP3 reply ends with a line holding a single dot, which tells the
            // client that the list is complete.
            if (*line == "CAPA")
                c.Send("+OK\r\nUIDL\r\nSTLS\r\n.\r\n");
            else if (*line == "QUIT")
                return c.Send("+OK bye\r\n");
        }
    });
    ScriptedServer smtp([](ScriptedConnection& c) {
        c.Send("220 mx ESMTP\r\n");
        while (auto line = c.ReadLine()) {
            // Matched by prefix because a name follows EHLO. The hyphen in 250- says that more
            // lines follow, and the last line has a space instead. STARTTLS is not listed, which
            // is what yields the 0 for SMTP.
            if (line->rfind("EHLO ", 0) == 0)
                c.Send("250-mx\r\n250 AUTH PLAIN\r\n");
            else if (*line == "QUIT")
                return c.Send("221 bye\r\n");
        }
    });
    // The scripted servers have ports of their own, so the library must be pointed at them before
    // the probe runs.
    SETSERVICEPORT("pop3", pop3.Port());
    SETSERVICEPORT("smtp", smtp.Port());
    testing::TempDir dir;
    const std::string path = dir.Write("MAVO3.INI", "[Host]\r\n");
    {
        Profile p(path);
        SettingsStore s(p);
        s.LoadSettings();
        s.SetBoth(ConnValue::Server, "127.0.0.1");
        int calls = 0;
        // Runs each question at once and counts it: one for POP3 and one for SMTP make 2. The
        // second probe must ask nothing, so the count stays there.
        auto direct = [&](const std::function<int16_t()>& call) {
            ++calls;
            return call();
        };
        EXPECT_TRUE(ProbeSecurityAtFirstServer(s, "", direct));
        EXPECT_EQ(calls, 2);
        EXPECT_EQ(s.Security().pop3Security, 1);
        EXPECT_EQ(s.Security().smtpSecurity, 0);
        EXPECT_FALSE(ProbeSecurityAtFirstServer(s, "", direct)) << "decided now";
        EXPECT_EQ(calls, 2);
        s.SaveSettings({});
    }
    const auto pop3Lines = pop3.Join();
    EXPECT_EQ(pop3Lines, (std::vector<std::string>{"CAPA", "QUIT"}));
    const auto smtpLines = smtp.Join();
    ASSERT_EQ(smtpLines.size(), 2u);
    EXPECT_EQ(smtpLines[1], "QUIT");
    // Read through a new Profile once the first is gone, so the values come from what was saved.
    // The default of -1 tells a missing key from a stored 0.
    Profile again(path);
    EXPECT_EQ(again.GetInt("Host", "Pop3Security", -1), 1);
    EXPECT_EQ(again.GetInt("Host", "SmtpSecurity", -1), 0);
    // The settings reached MAILNET; back to the clear for the other tests.
    SETSERVICESECURITY("pop3", 0);
    SETSERVICESECURITY("smtp", 0);
}

}  // namespace
}  // namespace mavo
