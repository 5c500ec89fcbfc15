/*
 * Loads settings from a small INI file, changes some of them, saves, and checks both the store and
 * the file. The usual path is Ini() to write the text, a Profile on that file, a SettingsStore on
 * the Profile, then LoadSettings and SaveSettings. What was saved is read through a new Profile,
 * so it comes from disk and not from the first one's memory. Together the tests fix the defaults,
 * which sections a save rewrites, and which keys are left out when the profile never had them.
 */
#include "mavo3/settings/settings_store.h"

#include <gtest/gtest.h>

#include "mavo3/res/strings.h"
#include "platform/file.h"
#include "platform/testing/server_fixture.h"

namespace mavo {
namespace {

using testing::TempDir;

// Gives each test a directory of its own, since gtest builds a new fixture object per test. Ini()
// replaces the whole file, so a test that loops over cases starts each one from exactly the text
// it passes.
class SettingsStoreTest : public ::testing::Test {
  protected:
    std::string Ini(const std::string& text) { return dir_.Write("MAVO3.INI", text); }
    std::string Read() {
        std::string s;
        ReadFile(dir_.File("MAVO3.INI"), s);
        return s;
    }
    TempDir dir_;
};

TEST_F(SettingsStoreTest, MissingProfileGivesEveryDefaultAndWritesNothing) {
    Profile p(dir_.File("MAVO3.INI"));
    SettingsStore s(p);
    s.LoadSettings();
    // Loading alone must not create the file; it takes a save to do that.
    EXPECT_FALSE(FileExists(dir_.File("MAVO3.INI")));
    EXPECT_EQ(s.ConnectionState(), kOffline);
    EXPECT_EQ(s.HomeDir(), "");
    EXPECT_EQ(s.Server(), "");
    const std::pair<IntSetting, int> ints[] = {
        {IntSetting::UseLocal, 0},
        {IntSetting::MailCode, 1},
        {IntSetting::MailDel, 1},
        {IntSetting::MailRead, 0},
        {IntSetting::MailChkTime, 3},
        {IntSetting::ReaderDispFont, 0},
        {IntSetting::MailSortType, 0},
        {IntSetting::ToolBarType, 0},
        {IntSetting::EditerDispFontSize, 90},
        {IntSetting::PrintFontSize, 90},
        {IntSetting::DispFontSize, 90},
        {IntSetting::WindowPosX, -32768},
        {IntSetting::WindowPosY, -32768},
        {IntSetting::WindowSizeX, 640},
        {IntSetting::WindowSizeY, 480},
        {IntSetting::ForderWindowSize, 100},
        {IntSetting::MailListWindowSize, 90},
        {IntSetting::SendWindowPosX, -32768},
        {IntSetting::SendWindowSizeX, 560},
        {IntSetting::SendWindowSizeY, 480},
    };
    // The key name in the failure message tells which row of the table is wrong.
    for (const auto& [k, v] : ints)
        EXPECT_EQ(s.Get(k), v) << SettingsStore::KeyName(k);
    EXPECT_EQ(s.Get(StrSetting::Signature), "default.sig");
    EXPECT_EQ(s.Get(StrSetting::Editor), "notepad.exe");
    EXPECT_EQ(s.Get(StrSetting::DispFontName), res::Sjis("ＭＳ ゴシック"));
    EXPECT_EQ(s.Get(ColorSetting::Fore), (Rgb{0, 0, 0}));
    EXPECT_EQ(s.Get(ColorSetting::Back), (Rgb{255, 255, 255}));
    EXPECT_EQ(s.FrameTypeAtStart(), 1);
    EXPECT_EQ(s.Port(ServicePort::Pop3), 110);
    EXPECT_EQ(s.Port(ServicePort::Smtp), 25);
    EXPECT_EQ(s.Port(ServicePort::Ftp), 21);
}

TEST_F(SettingsStoreTest, OlderDatabaseKeyIsReadAndReplacedAtSave) {
    Ini("[Host]\r\nShainData=ftp:/pub/shain.txt\r\nUserName=taro\r\n");
    Profile p(dir_.File("MAVO3.INI"));
    SettingsStore s(p);
    s.LoadSettings();
    // The value under the old key ShainData is served as DataBase, so callers need to know just
    // the newer name.
    EXPECT_EQ(s.Get(StrSetting::DataBase), "ftp:/pub/shain.txt");
    EXPECT_TRUE(s.IsDatabaseSet());
    s.SaveSettings({});
    // A second Profile on the same path shows the file after the save: the value has moved to
    // DataBase and the old key is gone, so the two cannot disagree at a later load.
    Profile after(dir_.File("MAVO3.INI"));
    EXPECT_EQ(after.GetString("Host", "DataBase", "?"), "ftp:/pub/shain.txt");
    EXPECT_FALSE(after.HasKey("Host", "ShainData"));
}

TEST_F(SettingsStoreTest, EmptyMailAddressIsTheLoginNameAndIsWrittenBack) {
    Ini("[Host]\r\nUserName=taro\r\nMailAdr=\r\n");
    Profile p(dir_.File("MAVO3.INI"));
    SettingsStore s(p);
    s.LoadSettings();
    // MailAdr is present but empty here. The login name fills both the effective and the saved
    // copy at load, which is why the save then writes it out.
    EXPECT_EQ(s.MailAddress(), "taro");
    EXPECT_EQ(s.Saved(ConnValue::MailAdr), "taro");
    s.SaveSettings({});
    EXPECT_EQ(Profile(dir_.File("MAVO3.INI")).GetString("Host", "MailAdr", ""), "taro");
}

TEST_F(SettingsStoreTest, SaveReplacesHostAndWindowButUpdatesUserKeyByKey) {
    // Each section carries a key the store does not know, and their fates differ: Stray and Legacy
    // vanish with their rewritten sections, while OwnKey stays because User is updated in place.
    // Alias is not touched.
    Ini("[Host]\r\nServer=old\r\nStray=1\r\n"
        "[User]\r\nHomeDir=/home/m\r\nOwnKey=kept\r\nMailSortType=4\r\n"
        "[Window]\r\nWindowPosX=5\r\nLegacy=9\r\nFrameType=0\r\n"
        "[Alias]\r\nfoo=bar\r\n");
    Profile p(dir_.File("MAVO3.INI"));
    SettingsStore s(p);
    s.LoadSettings();
    EXPECT_EQ(s.FrameTypeAtStart(), 0);
    // The frame type read at start and the one to be saved are separate, so the 0 from the file
    // and the 1 set here can both hold until the save.
    s.SetFrameTypeToSave(1);
    s.SetBoth(ConnValue::Server, "new.example");
    // The first four numbers reach the file as they are; the last two, 122 and 92, are stored as
    // 120 and 90.
    FramePlacement f{10, 20, 700, 500, 122, 92};
    s.SaveSettings(f);
    // The save also updates the store itself, so a later Get agrees with the file.
    EXPECT_EQ(s.Get(IntSetting::ForderWindowSize), 120);
    EXPECT_EQ(s.Get(IntSetting::MailListWindowSize), 90);

    Profile after(dir_.File("MAVO3.INI"));
    // Compares the order of the keys too. The optional port and security keys are missing from the
    // list because the profile had none.
    EXPECT_EQ(after.Keys("Host"),
              (std::vector<std::string>{"Server", "DataBase", "UserName", "MailAdr", "RealUserName",
                                        "UseLocal"}));
    EXPECT_EQ(after.GetString("Host", "Server", ""), "new.example");
    EXPECT_EQ(after.GetString("User", "OwnKey", ""), "kept");
    EXPECT_EQ(after.GetInt("User", "MailSortType", -1), 4);
    EXPECT_FALSE(after.HasKey("Window", "Legacy"));
    EXPECT_EQ(after.Keys("Window"),
              (std::vector<std::string>{"WindowPosX", "WindowPosY", "WindowSizeX", "WindowSizeY",
                                        "FrameType", "SendWindowPosX", "SendWindowPosY",
                                        "SendWindowSizeX", "SendWindowSizeY", "ForderWindowSize",
                                        "MailListWindowSize"}));
    EXPECT_EQ(after.GetInt("Window", "WindowPosX", 0), 10);
    EXPECT_EQ(after.GetInt("Window", "WindowSizeY", 0), 500);
    EXPECT_EQ(after.GetInt("Window", "FrameType", -1), 1);
    EXPECT_EQ(after.GetInt("Window", "ForderWindowSize", 0), 120);
    EXPECT_EQ(after.GetString("Alias", "foo", ""), "bar");
    // Colours go out as their three bytes.
    EXPECT_EQ(after.GetInt("User", "bColorG", -1), 255);
}

// The effective copy is what the running program uses, the saved copy is what goes to the file. A
// change to the saved copy takes effect when ApplySavedConnectionValues is called, not at the
// save.
TEST_F(SettingsStoreTest, ConnectionValuesHaveAnEffectiveAndASavedCopy) {
    Ini("[Host]\r\nServer=a\r\nUserName=u\r\n[User]\r\nHomeDir=/h1\r\n");
    Profile p(dir_.File("MAVO3.INI"));
    SettingsStore s(p);
    s.LoadSettings();
    s.SetSaved(ConnValue::Server, "b");
    s.SetSaved(ConnValue::HomeDir, "/h2");
    EXPECT_EQ(s.Server(), "a");
    EXPECT_EQ(s.Saved(ConnValue::Server), "b");
    s.SaveSettings({});
    EXPECT_EQ(Profile(dir_.File("MAVO3.INI")).GetString("Host", "Server", ""), "b");
    EXPECT_EQ(Profile(dir_.File("MAVO3.INI")).GetString("User", "HomeDir", ""), "/h2");
    // Returns true because Server and HomeDir still differed between the two copies; the second
    // call below finds nothing left to apply and returns false.
    EXPECT_TRUE(s.ApplySavedConnectionValues());
    EXPECT_EQ(s.Server(), "b");
    EXPECT_EQ(s.HomeDir(), "/h2");
    EXPECT_FALSE(s.ApplySavedConnectionValues());
}

TEST_F(SettingsStoreTest, ServicePortsAreOptionalAndKeptAcrossSaves) {
    struct Case {
        const char* host;
        uint16_t pop3, smtp, ftp;
        bool hasPop3;
    };
    // In the last row 0 and 70000 are no usable ports, so the defaults 110 and 21 apply. The key
    // still counts as present there, hence hasPop3 is true.
    const Case cases[] = {
        {"[Host]\r\n", 110, 25, 21, false},
        {"[Host]\r\nPop3Port=1110\r\nSmtpPort=2525\r\n", 1110, 2525, 21, true},
        {"[Host]\r\nPop3Port=0\r\nFtpPort=70000\r\n", 110, 25, 21, true},  // out of range
    };
    for (const Case& c : cases) {
        Ini(c.host);
        Profile p(dir_.File("MAVO3.INI"));
        SettingsStore s(p);
        s.LoadSettings();
        EXPECT_EQ(s.Port(ServicePort::Pop3), c.pop3) << c.host;
        EXPECT_EQ(s.Port(ServicePort::Smtp), c.smtp) << c.host;
        EXPECT_EQ(s.Port(ServicePort::Ftp), c.ftp) << c.host;
        // Taken as text before the save, so the bad "0" of the last row must also come back
        // unchanged rather than be replaced by the default 110 in use.
        const std::string before =
            Profile(dir_.File("MAVO3.INI")).GetString("Host", "Pop3Port", "-");
        s.SaveSettings({});
        Profile after(dir_.File("MAVO3.INI"));
        EXPECT_EQ(after.HasKey("Host", "Pop3Port"), c.hasPop3) << c.host;
        EXPECT_EQ(after.GetString("Host", "Pop3Port", "-"), before) << c.host;
    }
}

TEST_F(SettingsStoreTest, BodyImagesAreOnUnlessTheProfileSaysZero) {
    // The "x" row reads as the number 0, which turns images off, and the save then writes that "0"
    // in place of the "x".
    const struct {
        const char* user;
        bool shown;
        const char* written;  // after a save, "-" when absent
    } cases[] = {
        {"[User]\r\n", true, "-"},
        {"[User]\r\nBodyImages=0\r\n", false, "0"},
        {"[User]\r\nBodyImages=1\r\n", true, "1"},
        {"[User]\r\nBodyImages=x\r\n", false, "0"},  // read as a profile reads a number
    };
    for (const auto& c : cases) {
        Ini(c.user);
        Profile p(dir_.File("MAVO3.INI"));
        SettingsStore s(p);
        s.LoadSettings();
        EXPECT_EQ(s.ShowsBodyImages(), c.shown) << c.user;
        s.SaveSettings({});
        EXPECT_EQ(Profile(dir_.File("MAVO3.INI")).GetString("User", "BodyImages", "-"), c.written)
            << c.user;
    }
    // The key is absent here, but setting the value explicitly makes the save write it. Reading
    // with a default of 1 means a missing key would fail the check.
    Ini("[User]\r\n");
    Profile p(dir_.File("MAVO3.INI"));
    SettingsStore s(p);
    s.LoadSettings();
    s.SetShowBodyImages(false);
    s.SaveSettings({});
    EXPECT_EQ(Profile(dir_.File("MAVO3.INI")).GetInt("User", "BodyImages", 1), 0);
}

TEST_F(SettingsStoreTest, LongStringsAreReadUpTo259Bytes) {
    // The value is 401 bytes with its slash, so the load has to cut it to 259.
    Ini("[User]\r\nHomeDir=/" + std::string(400, 'x') + "\r\n");
    Profile p(dir_.File("MAVO3.INI"));
    SettingsStore s(p);
    s.LoadSettings();
    EXPECT_EQ(s.HomeDir().size(), 259u);
}

}  // namespace
}  // namespace mavo
