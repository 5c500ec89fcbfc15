/*
 * Checks how the login password is kept between runs, from the vaults up to the connect dialog.
 * SavedPassword is given a profile and a list of vaults in order of preference; an unavailable
 * vault is passed over for the next one, and an old entry in the profile is read only when no
 * vault has a password. Saving also blanks that old entry. StartConnect() fills the dialog from
 * the settings and the saved password, and ConfirmConnect() saves or removes the password
 * according to what the user entered.
 */
#include "mavo3/app/saved_password.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>

#include "mavo3/app/connect_form.h"
#include "platform/file.h"
#include "platform/testing/server_fixture.h"

namespace mavo {
namespace {

// Builds the text of an old profile entry: each byte is transformed and written as two lower-case
// hex digits, so "secret" gives 12 characters. The transformation undoes itself, so the same
// function serves to encode here and to decode in the program. buf holds two digits and the
// closing NUL.
std::string Hex(std::string_view pw) {
    std::string out;
    char buf[3];
    for (unsigned char c : pw) {
        std::snprintf(buf, sizeof buf, "%02x", LegacyPasswordByte(c));
        out += buf;
    }
    return out;
}

TEST(LegacyPassword, TransformationIsItsOwnInverse) {
    // The counter is an int because a uint8_t would wrap from 255 to 0 and the loop would never
    // end.
    for (int b = 0; b < 256; ++b)
        EXPECT_EQ(LegacyPasswordByte(LegacyPasswordByte(static_cast<uint8_t>(b))), b);
}

TEST(LegacyPassword, EntriesThatCountAsNoPassword) {
    const std::string h = Hex("secret");
    struct Case {
        int size;
        std::string text;
        std::optional<std::string> want;
    };
    // PassSize has to equal the number of hex digits, 12 for "secret"; 10 and 6 are refused. The
    // last two cases have a matching size, so they fail only for the odd length and for the
    // characters that are not digits.
    const Case cases[] = {
        {static_cast<int>(h.size()), h, "secret"},
        {0, "", std::nullopt},                              // empty
        {static_cast<int>(h.size()) - 2, h, std::nullopt},  // PassSize does not match
        {6, h, std::nullopt},                               // the password length, not the text's
        {3, "abc", std::nullopt},                           // odd
        {4, "zz00", std::nullopt},                          // not hexadecimal
    };
    for (const Case& c : cases)
        EXPECT_EQ(DecodeLegacyPassword(c.size, c.text), c.want) << c.text << " " << c.size;
}

class SavedPasswordTest : public ::testing::Test {
  protected:
    // dir_ is declared first, so it exists when profile_ and vault_ take their paths from it and
    // is destroyed after them. Only cfg is made here; data/mavo3 comes into being when a password
    // is saved.
    SavedPasswordTest()
        : profile_(dir_.File("cfg/MAVO3.INI")),
          vault_(dir_.File("data/mavo3/password.key"), dir_.File("cfg/password.dat")) {
        MakeDirectory(dir_.File("cfg"));
    }
    testing::TempDir dir_;
    Profile profile_;
    EncryptedFileVault vault_;
};

// A vault for a Secret Service that cannot be reached.
class UnreachableVault : public PasswordVault {
  public:
    Lookup Load() override { return {Status::Unavailable, {}}; }
    Status Store(std::string_view) override { return Status::Unavailable; }
    Status Remove() override { return Status::Unavailable; }
};

TEST_F(SavedPasswordTest, SavedPasswordIsSealedAndNeverInTheProfile) {
    UnreachableVault service;
    SavedPassword saved(profile_, {&service, &vault_});
    ASSERT_TRUE(saved.Save("pa55-word"));
    EXPECT_EQ(saved.Read(), "pa55-word");

    // The defaults -1 and "?" differ from what a save leaves behind, so a missing key cannot pass
    // for a blanked one.
    EXPECT_EQ(profile_.GetInt("UserPass", "PassSize", -1), 0);
    EXPECT_TRUE(profile_.HasKey("UserPass", "Password"));
    EXPECT_EQ(profile_.GetString("UserPass", "Password", "?"), "");
    std::string ini, sealed, key;
    ReadFile(dir_.File("cfg/MAVO3.INI"), ini);
    ReadFile(dir_.File("cfg/password.dat"), sealed);
    ReadFile(dir_.File("data/mavo3/password.key"), key);
    EXPECT_EQ(ini.find("pa55"), std::string::npos);
    EXPECT_EQ(sealed.find("pa55"), std::string::npos);
    EXPECT_EQ(key.size(), 32u);
    struct stat st {};
    ASSERT_EQ(::stat(dir_.File("data/mavo3/password.key").c_str(), &st), 0);
    // The mask drops the file type bits from st_mode and leaves the permissions: read and write
    // for the owner, nothing for group and others.
    EXPECT_EQ(st.st_mode & 0777, 0600);
    ASSERT_EQ(::stat(dir_.File("cfg/password.dat").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600);
    ASSERT_EQ(::stat(dir_.File("data/mavo3").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700);

    // Two saves of the same password do not give the same file.
    ASSERT_TRUE(saved.Save("pa55-word"));
    std::string again;
    ReadFile(dir_.File("cfg/password.dat"), again);
    EXPECT_NE(again, sealed);
}

TEST_F(SavedPasswordTest, RemoveDropsItAtOnce) {
    SavedPassword saved(profile_, {&vault_});
    ASSERT_TRUE(saved.Save("x"));
    saved.Remove();
    EXPECT_EQ(saved.Read(), std::nullopt);
    EXPECT_FALSE(FileExists(dir_.File("cfg/password.dat")));
}

TEST_F(SavedPasswordTest, LegacyEntryIsReadOnlyWhenNoVaultHoldsOne) {
    const std::string h = Hex("oldpw");
    // PassSize counts hex digits, not password bytes: "oldpw" has 5 bytes and is stored with 10.
    profile_.WriteInt("UserPass", "PassSize", static_cast<long>(h.size()));
    profile_.WriteString("UserPass", "Password", h);
    SavedPassword saved(profile_, {&vault_});
    EXPECT_EQ(saved.Read(), "oldpw");
    ASSERT_TRUE(saved.Save("newpw"));
    EXPECT_EQ(saved.Read(), "newpw");
    // The old entry is gone after the first confirmed dialog.
    EXPECT_EQ(profile_.GetInt("UserPass", "PassSize", -1), 0);
    EXPECT_EQ(profile_.GetString("UserPass", "Password", "?"), "");
}

TEST_F(SavedPasswordTest, KeyOthersCanReadOrAlteredSealIsNotTrusted) {
    SavedPassword saved(profile_, {&vault_});
    ASSERT_TRUE(saved.Save("pw"));
    // Only the mode changes, not the key itself, so the refusal that follows comes from the
    // permissions alone.
    ASSERT_EQ(::chmod(dir_.File("data/mavo3/password.key").c_str(), 0644), 0);
    EXPECT_EQ(saved.Read(), std::nullopt);
    // Saving again makes a fresh private key.
    ASSERT_TRUE(saved.Save("pw2"));
    struct stat st {};
    ASSERT_EQ(::stat(dir_.File("data/mavo3/password.key").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600);
    EXPECT_EQ(saved.Read(), "pw2");

    std::string sealed;
    ReadFile(dir_.File("cfg/password.dat"), sealed);
    // Flips one bit of the last byte and keeps the length. Read() must then give nothing, not a
    // garbled password.
    sealed.back() = static_cast<char>(sealed.back() ^ 1);
    WriteFileAtomic(dir_.File("cfg/password.dat"), sealed);
    EXPECT_EQ(saved.Read(), std::nullopt);
}

TEST_F(SavedPasswordTest, SecretServiceOutOfReachFallsBackToTheFile) {
    // No session bus at this address: libsecret fails at once.
    setenv("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + dir_.File("no-bus")).c_str(), 1);
    SecretServiceVault service(dir_.File("cfg/MAVO3.INI"));
    // Shows that the service really is out of reach, so the save below has to end up in the second
    // vault.
    EXPECT_EQ(service.Load().status, PasswordVault::Status::Unavailable);
    SavedPassword saved(profile_, {&service, &vault_});
    ASSERT_TRUE(saved.Save("pw"));
    EXPECT_EQ(saved.Read(), "pw");
    EXPECT_TRUE(FileExists(dir_.File("cfg/password.dat")));
}

TEST_F(SavedPasswordTest, ConnectDialogStartAndConfirm) {
    dir_.Write("cfg/MAVO3.INI", "[Host]\r\nUserName=taro\r\n");
    Profile p(dir_.File("cfg/MAVO3.INI"));
    SettingsStore s(p);
    s.LoadSettings();
    SavedPassword saved(p, {&vault_});

    // The focus goes to the first thing still missing: the user name, then the password, and the
    // OK button when both are there.
    ConnectStart start = StartConnect(s, saved);
    EXPECT_EQ(start.values.userName, "taro");
    EXPECT_EQ(start.values.password, "");
    EXPECT_FALSE(start.values.savePassword);
    EXPECT_EQ(start.focus, ConnectField::Password);

    ConfirmConnect({"taro", "pw", true}, saved);
    start = StartConnect(s, saved);
    EXPECT_EQ(start.values.password, "pw");
    EXPECT_TRUE(start.values.savePassword);
    EXPECT_EQ(start.focus, ConnectField::OkButton);

    // Unticked (or an empty password) removes it at once.
    ConfirmConnect({"taro", "pw", false}, saved);
    EXPECT_EQ(saved.Read(), std::nullopt);
    // Puts the password back first, so that the confirmation with an empty password has something
    // to remove.
    ConfirmConnect({"taro", "pw", true}, saved);
    ConfirmConnect({"taro", "", true}, saved);
    EXPECT_EQ(saved.Read(), std::nullopt);

    s.SetBoth(ConnValue::UserName, "");
    EXPECT_EQ(StartConnect(s, saved).focus, ConnectField::UserName);
}

// CheckConnect() returns a problem or nothing. 64 characters are still accepted and 65 are not;
// when both fields are too long, the user name is the one reported.
TEST(CheckConnect, LengthsOfLoginAndPassword) {
    EXPECT_FALSE(CheckConnect({std::string(64, 'u'), std::string(64, 'p'), false}));
    auto p = CheckConnect({std::string(65, 'u'), std::string(65, 'p'), false});
    ASSERT_TRUE(p);
    EXPECT_EQ(p->field, ConnectField::UserName);
    p = CheckConnect({"u", std::string(65, 'p'), false});
    ASSERT_TRUE(p);
    EXPECT_EQ(p->field, ConnectField::Password);
}

}  // namespace
}  // namespace mavo
