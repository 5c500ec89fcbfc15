/*
 * Checks the rules behind the advanced settings without a dialog: which texts are accepted as a
 * port and a time-out, how they pass through the settings store into the profile, and how odd
 * values in a profile are read back. Typed text goes through CheckAdvanced, which refuses what is
 * out of range; values read from the file are brought into range instead. Each test that needs a
 * profile makes its own in a temporary directory.
 */
#include "mavo3/app/advanced_settings.h"

#include <gtest/gtest.h>

#include "mavo3/res/strings.h"
#include "platform/testing/server_fixture.h"

namespace mavo {
namespace {

TEST(CheckAdvanced, RangesOfThePortAndTheTimeOut) {
    const std::string port =
        res::Sjis("ftpのﾎﾟｰﾄ番号には 1 から 65535 迄の\n整数を入力してください。");
    const std::string timeout =
        res::Sjis("ﾀｲﾑｱｳﾄには 5 から 600 迄の\n整数(秒)を入力してください。");
    // A null message marks a pair that must be accepted. Otherwise it points to one of the two
    // strings above, and that address also tells which field is to be blamed.
    struct Case {
        const char *ftp, *seconds;
        const std::string* message;
    };
    // The pairs sit on both sides of each limit: 1 and 65535 pass while 0 and 65536 do not, 5 and
    // 600 pass while 4 and 601 do not. Spaces around a number are allowed, but the rest must be a
    // whole number, so "21a" and "1e2" are refused.
    const Case cases[] = {
        {"21", "60", nullptr},     {"1", "5", nullptr},      {"65535", "600", nullptr},
        {" 2121 ", "30", nullptr}, {"0", "60", &port},       {"65536", "60", &port},
        {"", "60", &port},         {"21a", "60", &port},     {"-1", "60", &port},
        {"21", "4", &timeout},     {"21", "601", &timeout},  {"21", "", &timeout},
        {"21", "1e2", &timeout},   {"99999999", "0", &port},  // the port is checked first
    };
    for (const Case& c : cases) {
        const std::optional<AdvancedProblem> p = CheckAdvanced({c.ftp, c.seconds});
        // An accepted pair has no problem to look into, so the loop goes on before p is read.
        if (!c.message) {
            EXPECT_FALSE(p) << c.ftp << " " << c.seconds;
            continue;
        }
        ASSERT_TRUE(p) << c.ftp << " " << c.seconds;
        EXPECT_EQ(p->message, *c.message) << c.ftp << " " << c.seconds;
        EXPECT_EQ(p->field, c.message == &port ? AdvancedField::FtpPort : AdvancedField::Timeout);
    }
}

TEST(ApplyAdvanced, KeysOnlyWhenChosenAndTheyLastThroughASave) {
    testing::TempDir dir;
    Profile p(dir.File("MAVO3.INI"));
    SettingsStore s(p);
    s.LoadSettings();
    EXPECT_EQ(FillAdvanced(s).ftpPort, "21");
    EXPECT_EQ(FillAdvanced(s).timeout, "60");
    // The usual values add no keys.
    ApplyAdvanced(s, {"21", "60"});
    // A key appears in the profile only for a value that differs from the usual one, so 21 and 60
    // leave both out.
    s.SaveSettings({});
    EXPECT_FALSE(p.HasKey("Host", "FtpPort"));
    EXPECT_FALSE(p.HasKey("Host", "Timeout"));

    ApplyAdvanced(s, {"2121", "15"});
    EXPECT_EQ(s.Port(ServicePort::Ftp), 2121);
    EXPECT_EQ(s.TimeoutSeconds(), 15);
    s.SaveSettings({});
    EXPECT_EQ(p.GetInt("Host", "FtpPort", 0), 2121);
    EXPECT_EQ(p.GetInt("Host", "Timeout", 0), 15);
    // Back to the usual values: the keys the profile has are kept up to date.
    ApplyAdvanced(s, {"21", "60"});
    // The keys exist by now, so going back to 60 has to write 60; leaving the old line alone would
    // bring 15 back at the next start.
    s.SaveSettings({});
    SettingsStore again(p);
    again.LoadSettings();
    EXPECT_EQ(again.Port(ServicePort::Ftp), 21);
    EXPECT_EQ(again.TimeoutSeconds(), 60);
    EXPECT_EQ(p.GetInt("Host", "Timeout", 0), 60);
}

TEST(SettingsTimeout, AbsentOrOutOfRangeValues) {
    testing::TempDir dir;
    // Zero and negative values count as not set and give 60. Other values are moved to the nearest
    // limit: 2 becomes 5 and 9000 becomes 600.
    const std::pair<const char*, int> cases[] = {{"", 60},
                                                 {"Timeout=0\r\n", 60},
                                                 {"Timeout=-5\r\n", 60},
                                                 {"Timeout=2\r\n", 5},
                                                 {"Timeout=10\r\n", 10},
                                                 {"Timeout=9000\r\n", 600}};
    for (const auto& [keys, seconds] : cases) {
        dir.Write("MAVO3.INI", std::string("[Host]\r\n") + keys);
        // The profile and the store are made anew for each case, after the file has been
        // rewritten, so nothing carries over from the case before.
        Profile p(dir.File("MAVO3.INI"));
        SettingsStore s(p);
        s.LoadSettings();
        EXPECT_EQ(s.TimeoutSeconds(), seconds) << keys;
    }
}

}  // namespace
}  // namespace mavo
