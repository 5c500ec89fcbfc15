// The keys of an IMAP account: a profile without them stays a POP3 profile
// and is written back without them; present keys survive a save; values out
// of range read as absent; the server folders keep their names.
#include "mavo3/settings/imap_account.h"

#include <gtest/gtest.h>

#include "mavo3/settings/settings_store.h"
#include "platform/file.h"
#include "platform/testing/server_fixture.h"

namespace mavo {
namespace {

std::string Saved(const std::string& path, SettingsStore& s) {
    s.SaveSettings({});
    std::string text;
    ReadFile(path, text);
    return text;
}

TEST(ImapAccountTest, AProfileWithoutTheKeysIsAPop3ProfileAsBefore) {
    testing::TempDir dir;
    std::string path = dir.Write("MAVO3.INI", "[Host]\r\nServer=mail\r\n");
    Profile p(path);
    SettingsStore s(p);
    s.LoadSettings();
    EXPECT_FALSE(s.IsImap());
    EXPECT_EQ(s.Imap().Port(), 143);
    EXPECT_EQ(s.Imap().Auth(), 1);
    EXPECT_FALSE(s.Imap().SentCopy());
    const std::string text = Saved(path, s);
    for (const char* key :
         {"Protocol", "ImapPort", "ImapSecurity", "ImapAuth", "ImapSentCopy", "ImapFolders"})
        EXPECT_EQ(text.find(key), std::string::npos) << key;
}

TEST(ImapAccountTest, KeysRoundTripAndValuesOutOfRangeReadAsAbsent) {
    testing::TempDir dir;
    std::string path = dir.Write(
        "MAVO3.INI",
        "[Host]\r\nProtocol=1\r\nImapSecurity=2\r\nImapAuth=9\r\nImapSentCopy=1\r\n"
        "[ImapFolders]\r\nCount=3\r\nFolder1=Work\r\nFolder2=&ZeVnLIqe-/A B\r\nFolder3=\r\n");
    {
        Profile p(path);
        SettingsStore s(p);
        s.LoadSettings();
        EXPECT_TRUE(s.IsImap());
        EXPECT_EQ(s.Imap().Port(), 993) << "TLS from the first byte";
        EXPECT_EQ(s.Imap().Auth(), 1);
        EXPECT_FALSE(s.Imap().auth.has_value());
        EXPECT_TRUE(s.Imap().SentCopy());
        EXPECT_EQ(s.Imap().folders, (std::vector<std::string>{"Work", "&ZeVnLIqe-/A B"}));
        ImapAccount a = s.Imap();
        a.port = 10143;
        a.folders.push_back("Lists");
        s.SetImap(a);
        Saved(path, s);
    }
    Profile p(path);
    SettingsStore s(p);
    s.LoadSettings();
    EXPECT_EQ(s.Imap().Port(), 10143);
    EXPECT_EQ(s.Imap().Security(), 2);
    EXPECT_EQ(s.Imap().folders, (std::vector<std::string>{"Work", "&ZeVnLIqe-/A B", "Lists"}));
    // No folders left: the section says so.
    ImapAccount a = s.Imap();
    a.folders.clear();
    s.SetImap(a);
    Saved(path, s);
    Profile again(path);
    EXPECT_TRUE(LoadImapAccount(again, "Host").folders.empty());
}

}  // namespace
}  // namespace mavo
