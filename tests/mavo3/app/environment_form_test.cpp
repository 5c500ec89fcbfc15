/*
 * Checks how the environment form's values are parsed, validated and written back to the settings.
 * Interval text goes through ParseInterval and whole forms through CheckEnvironment, which reports
 * one problem at a time with its field and message. The apply tests use a SettingsStore loaded
 * from a temporary profile: FillEnvironment gives the values as shown, the test edits a copy, and
 * ApplyEnvironment gets both. Its outcome flags tell what has to wait and whether the folders need
 * reloading.
 */
#include "mavo3/app/environment_form.h"

#include <gtest/gtest.h>

#include "mavo3/app/message_box.h"
#include "mavo3/res/strings.h"
#include "platform/testing/server_fixture.h"

namespace mavo {
namespace {

// Blanks are dropped at the ends but not inside, so "1 0" gives nothing. Signs are refused, even a
// plus, and 65535 is the largest value taken. Zero parses here; the range of 3 to 60 is left to
// CheckEnvironment.
TEST(ParseInterval, WholeNumbersBetweenBlanksOnly) {
    const std::pair<const char*, std::optional<unsigned>> cases[] = {
        {"3", 3u},
        {" \t60 ", 60u},
        {"0", 0u},
        {"65535", 65535u},
        {"", std::nullopt},
        {"  ", std::nullopt},
        {"65536", std::nullopt},
        {"1 0", std::nullopt},
        {"abc", std::nullopt},
        {"-3", std::nullopt},
        {"+3", std::nullopt},
        {"3m", std::nullopt},
    };
    for (const auto& [text, want] : cases)
        EXPECT_EQ(ParseInterval(text), want) << '"' << text << '"';
}

// A form that passes CheckEnvironment with little filled in: the fields not set here keep their
// defaults, which the check accepts.
EnvironmentValues Good() {
    EnvironmentValues v;
    v.homeDir = "/home/m";
    v.interval = "3";
    return v;
}

TEST(CheckEnvironment, FirstFailingCheckInTheDialogsOrderWins) {
    // Every field too long at once: each step takes the first remaining one.
    EnvironmentValues v = Good();
    v.interval = "2";
    v.homeDir = std::string(256, 'h');
    v.server = std::string(65, 's');
    v.realUserName = std::string(65, 'r');
    v.dataBase = std::string(256, 'd');
    v.userName = std::string(65, 'u');
    v.mailAdr = std::string(65, 'm');
    const std::pair<EnvField, std::string> order[] = {
        {EnvField::Interval,
         res::Sjis("ﾒｰﾙ到着通知間隔には 3 から 60 迄の\n整数を入力してください。")},
        {EnvField::HomeDir, res::Sjis("ﾎｰﾑﾃﾞｨﾚｸﾄﾘは 255 文字以内で入力してください。")},
        {EnvField::Server, res::Sjis("ｻｰﾊﾞｰ名は 64 文字以内で入力してください。")},
        {EnvField::RealUserName, res::Sjis("本名は 64 文字以内で入力してください。")},
        {EnvField::DataBase, res::Sjis("ﾃﾞｰﾀﾍﾞｰｽ名は 255 文字以内で入力してください。")},
        {EnvField::UserName, res::Sjis("ﾛｸﾞｲﾝ名は 64 文字以内で入力してください。")},
        {EnvField::MailAdr, res::Sjis("ﾒｰﾙｱﾄﾞﾚｽは 64 文字以内で入力してください。")},
    };
    // Each round expects the next problem in the list, then mends just that field so that its
    // successor comes up. The mended value sits exactly on a limit, as with homeDir cut from 256
    // to 255, so the final check also shows that the limits themselves are allowed.
    for (const auto& [field, message] : order) {
        std::optional<FieldProblem> p = CheckEnvironment(v);
        ASSERT_TRUE(p);
        EXPECT_EQ(p->field, field);
        EXPECT_EQ(p->message, message);
        switch (field) {
            case EnvField::Interval:
                v.interval = "60";
                break;
            case EnvField::HomeDir:
                v.homeDir.resize(255);
                break;
            case EnvField::Server:
                v.server.resize(64);
                break;
            case EnvField::RealUserName:
                v.realUserName.resize(64);
                break;
            case EnvField::DataBase:
                v.dataBase.resize(255);
                break;
            case EnvField::UserName:
                v.userName.resize(64);
                break;
            case EnvField::MailAdr:
                v.mailAdr.resize(64);
                break;
        }
    }
    EXPECT_FALSE(CheckEnvironment(v));
}

TEST(CheckEnvironment, IntervalMessages) {
    const std::string notNumber = res::Sjis("ﾒｰﾙ到着通知間隔には整数を入力してください。");
    const std::string range =
        res::Sjis("ﾒｰﾙ到着通知間隔には 3 から 60 迄の\n整数を入力してください。");
    // A null message marks text that must be accepted. 2 and 61 lie just outside the range, 3 and
    // 60 on its ends; empty text counts as not a number.
    const std::pair<const char*, const std::string*> cases[] = {{"2", &range},    {"61", &range},
                                                                {"", &notNumber}, {"x", &notNumber},
                                                                {"3", nullptr},   {"60", nullptr}};
    for (const auto& [text, want] : cases) {
        EnvironmentValues v = Good();
        v.interval = text;
        std::optional<FieldProblem> p = CheckEnvironment(v);
        if (!want) {
            EXPECT_FALSE(p) << text;
        } else {
            ASSERT_TRUE(p) << text;
            EXPECT_EQ(p->message, *want) << text;
        }
    }
}

TEST(CheckEnvironment, LimitsCountShiftJisBytes) {
    EnvironmentValues v = Good();
    v.realUserName.clear();
    for (int i = 0; i < 32; ++i)
        v.realUserName += res::Sjis("山");  // 64 bytes
    EXPECT_FALSE(CheckEnvironment(v));
    // One more byte makes 65 and fails, although the name has just 33 characters.
    v.realUserName += "a";
    ASSERT_TRUE(CheckEnvironment(v));
    EXPECT_EQ(CheckEnvironment(v)->field, EnvField::RealUserName);
}

// The members must stay in this order: the profile's path comes from the directory, and the store
// is built on the profile. The file is written before LoadSettings, so tests start from server old
// and home /h1.
class ApplyEnvironmentTest : public ::testing::Test {
  protected:
    ApplyEnvironmentTest() : profile_(dir_.File("MAVO3.INI")), s_(profile_) {
        dir_.Write("MAVO3.INI", "[Host]\r\nServer=old\r\nUserName=u\r\n[User]\r\nHomeDir=/h1\r\n");
        s_.LoadSettings();
    }
    testing::TempDir dir_;
    Profile profile_;
    SettingsStore s_;
};

TEST_F(ApplyEnvironmentTest, OfflineChangesTakeEffectAtOnce) {
    const EnvironmentValues shown = FillEnvironment(s_);
    EnvironmentValues v = shown;
    v.server = "new";
    v.homeDir = "/h2";
    v.interval = "10";
    v.mailCode = 2;
    // While offline the live and the saved home directory change together, and going from /h1 to
    // /h2 asks for the folders to be reloaded.
    const EnvironmentOutcome out = ApplyEnvironment(s_, shown, v, false);
    EXPECT_FALSE(out.deferred);
    EXPECT_TRUE(out.reloadFolders);
    EXPECT_EQ(s_.Server(), "new");
    EXPECT_EQ(s_.HomeDir(), "/h2");
    EXPECT_EQ(s_.Saved(ConnValue::HomeDir), "/h2");
    EXPECT_EQ(s_.Get(IntSetting::MailChkTime), 10);
    EXPECT_EQ(s_.Get(IntSetting::MailCode), 2);
}

TEST_F(ApplyEnvironmentTest, ConnectedChangesWaitForDisconnect) {
    // While connected, the new server reaches the saved value alone and the live one stays old.
    // The folders are not reloaded either, although the home directory was edited.
    s_.SetConnectionState(kConnected);
    const EnvironmentValues shown = FillEnvironment(s_);
    EnvironmentValues v = shown;
    v.server = "new";
    v.homeDir = "/h2";
    const EnvironmentOutcome out = ApplyEnvironment(s_, shown, v, false);
    EXPECT_TRUE(out.deferred);
    EXPECT_FALSE(out.reloadFolders);
    EXPECT_EQ(s_.Server(), "old");
    EXPECT_EQ(s_.Saved(ConnValue::Server), "new");
    // The dialog shows the saved values while connected.
    EXPECT_EQ(FillEnvironment(s_).server, "new");
    // Confirming again unchanged says nothing.
    EXPECT_FALSE(ApplyEnvironment(s_, FillEnvironment(s_), FillEnvironment(s_), false).deferred);
}

TEST_F(ApplyEnvironmentTest, DatabaseChangesWaitForNextStartOnlyWhenLoaded) {
    const EnvironmentValues shown = FillEnvironment(s_);
    EnvironmentValues v = shown;
    v.dataBase = "db.txt";
    EXPECT_FALSE(ApplyEnvironment(s_, shown, v, false).databaseDeferred);
    EXPECT_EQ(s_.Get(StrSetting::DataBase), "db.txt");

    // With the database loaded, confirming unchanged values defers nothing, while flipping
    // useLocal does. The flag concerns when the change takes effect, not whether it is stored.
    EnvironmentValues w = FillEnvironment(s_);
    EXPECT_FALSE(ApplyEnvironment(s_, w, w, true).databaseDeferred);
    w.useLocal = !w.useLocal;
    EXPECT_TRUE(ApplyEnvironment(s_, FillEnvironment(s_), w, true).databaseDeferred);
    EXPECT_EQ(s_.Get(IntSetting::UseLocal), w.useLocal ? 1 : 0);  // stored either way
}

}  // namespace
}  // namespace mavo
