// The Host keys of connection security: absent keys stay absent, present
// ones survive a save, and the ports a mode usually has.
#include "mavo3/settings/net_security.h"

#include <gtest/gtest.h>

#include "mavo3/settings/settings_store.h"
#include "platform/file.h"
#include "platform/testing/server_fixture.h"

namespace mavo {
namespace {

TEST(NetSecurityTest, ProfileWithoutTheKeysStaysWithoutThem) {
    testing::TempDir dir;
    std::string path = dir.Write("MAVO3.INI", "[Host]\r\nServer=mail\r\n");
    Profile p(path);
    SettingsStore s(p);
    s.LoadSettings();
    // The accessors give 0 for a missing key, so a caller cannot tell absent from off by them.
    EXPECT_EQ(s.Security().Pop3(), 0);
    EXPECT_EQ(s.Security().Smtp(), 0);
    EXPECT_EQ(s.Security().Auth(), 0);
    EXPECT_FALSE(s.Security().Apop());
    s.SaveSettings({});
    std::string text;
    ReadFile(path, text);
    // Searches the whole text, so a key written with an empty or zero value fails as well.
    for (const char* key : {"Pop3Security", "SmtpSecurity", "SmtpAuth", "Apop", "SmtpUser"})
        EXPECT_EQ(text.find(key), std::string::npos) << key;
}

TEST(NetSecurityTest, KeysRoundTripAndBadValuesReadAsOff) {
    testing::TempDir dir;
    std::string path = dir.Write("MAVO3.INI",
                                 "[Host]\r\nPop3Security=2\r\nSmtpSecurity=7\r\nSmtpAuth=1\r\n"
                                 "Apop=1\r\nSmtpUser=sender\r\n");
    {
        Profile p(path);
        SettingsStore s(p);
        s.LoadSettings();
        EXPECT_EQ(s.Security().Pop3(), 2);
        EXPECT_EQ(s.Security().Smtp(), 0) << "out of range";
        EXPECT_EQ(s.Security().Auth(), 1);
        EXPECT_TRUE(s.Security().Apop());
        EXPECT_EQ(SmtpLoginName(s.Security(), "pop"), "sender");
        // Writes to the same file, which the fresh Profile below then reads, so the later checks
        // see what is on disk and not this store's memory.
        s.SaveSettings({});
    }
    Profile p(path);
    NetSecurity again = LoadNetSecurity(p, "Host");
    EXPECT_EQ(again.Pop3(), 2);
    // Looks at the field, not at Smtp(), so the 7 must be gone from what a load yields and not
    // just mapped to 0 by the accessor.
    EXPECT_EQ(again.smtpSecurity, 0);
    EXPECT_EQ(again.Auth(), 1);
    EXPECT_EQ(again.SmtpUser(), "sender");
    // Without a name of its own, SMTP logs in with the POP3 name passed in.
    EXPECT_EQ(SmtpLoginName(NetSecurity{}, "pop"), "pop");
}

TEST(NetSecurityTest, UsualPorts) {
    // Modes 0 and 1 share a port for POP3, so the port alone does not tell the mode there.
    EXPECT_EQ(UsualPort("pop3", 0), 110);
    EXPECT_EQ(UsualPort("pop3", 1), 110);
    EXPECT_EQ(UsualPort("pop3", 2), 995);
    EXPECT_EQ(UsualPort("smtp", 0), 25);
    EXPECT_EQ(UsualPort("smtp", 1), 587);
    EXPECT_EQ(UsualPort("smtp", 2), 465);
}

}  // namespace
}  // namespace mavo
