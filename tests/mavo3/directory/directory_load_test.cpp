// Loading the directory: fetched by FTPTEXTFILE from a real FTP server
// (pyftpdlib) in each kanji code, or read from a local file.
#include <gtest/gtest.h>

#include <vector>

#include "directory_fixture.h"
#include "japanese.h"
#include "mailnet/mailnet.h"
#include "mavo3/directory/directory.h"
#include "platform/profile.h"
#include "platform/testing/scripted_ui.h"
#include "python_servers.h"
#include "test_support.h"

namespace mavo::directory {
namespace {

using mailnet::testing::FtpServer;
using testing::Home;
using testing::S;

// The staff text in UTF-8 for the converters of the test support.
std::string StaffUtf8() {
    return SjisToUtf8(testing::StaffText());
}

class DirectoryLoadTest : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_EQ(INITWINSOCKDLL(1, 1), 0); }
    void TearDown() override { ENDWINSOCKDLL(); }

    LoadRequest Request(std::string database, bool local) {
        LoadRequest r;
        r.home = home_.Path();
        r.database = std::move(database);
        r.useLocal = local;
        r.owner = mailnet::testing::TestOwner();
        r.setConnectionState = [this](int s) { states_.push_back(s); };
        return r;
    }

    Home home_;
    Profile profile_{home_.ProfilePath()};
    mavo::testing::ScriptedMessageBox boxes_;
    mavo::testing::HeadlessServices services_;
    PlatformNotifier notifier_;
    std::vector<int> states_;
};

TEST_F(DirectoryLoadTest, DirectoriesInEveryKanjiCodeArriveAsShiftJis) {
    FtpServer server;
    server.Put("euc.txt", mailnet::testing::Euc(StaffUtf8()));
    server.Put("jis.txt", mailnet::testing::Jis(StaffUtf8()));
    server.Put("sjis.txt", mailnet::testing::Crlf(testing::StaffText()));
    ASSERT_TRUE(server.Start()) << server.Log();
    SETSERVICEPORT("ftp", server.Port());
    mailnet::testing::Slot slot(FtpServer::kUser, FtpServer::kPassword);
    for (const char* name : {"euc.txt", "jis.txt", "sjis.txt"}) {
        SCOPED_TRACE(name);
        states_.clear();
        LoadRequest r = Request(name, false);
        r.slot = *slot;
        std::unique_ptr<Directory> d = LoadDirectory(r, profile_, notifier_);
        ASSERT_TRUE(d) << server.Log();
        EXPECT_EQ(states_, (std::vector<int>{2, 1}));
        ASSERT_EQ(d->Text().LineCount(), 4u);
        EXPECT_EQ(d->Text().Buffer(), testing::StaffText());
        EXPECT_EQ(d->Search({{1, 2}}, S("佐藤"), notifier_), 1);
        EXPECT_EQ(d->RecipientEntry(0), S("佐藤!sato@example.jp") + std::string(9, ' '));
        EXPECT_EQ(d->Search({}, S("総務"), notifier_), 1);
        EXPECT_EQ(d->HitAddress(0), "suzuki@example.jp");
    }
    // A file the server does not have: FTPTEXTFILE says so itself.
    boxes_.AllowAny();
    LoadRequest r = Request("missing.txt", false);
    r.slot = *slot;
    EXPECT_FALSE(LoadDirectory(r, profile_, notifier_));
    EXPECT_EQ(states_.back(), 1);
    EXPECT_FALSE(boxes_.History().empty());
}

// The copy is a text file of lines, not folder text: nothing in it ends at a
// "." line, so lines that read "." or ".." (after the conversion took an
// escape sequence away, too) arrive as they are, unstuffed, in every code.
TEST_F(DirectoryLoadTest, DotLinesArriveAsTheyAreInEveryKanjiCode) {
    FtpServer server;
    server.Put("jis.txt", "\x1b$B4A;z\x1b(B\r\n.\r\n..\r\n\x1b(B.\r\n\x1b$B4A\x1b(B.\r\n.b\r\n");
    server.Put("euc.txt", "\xb4\xc1\xbb\xfa\r\n.\r\n..\r\n.\r\n\xb4\xc1.\r\n.b\r\n");
    server.Put("sjis.txt", S("漢字\r\n.\r\n..\r\n.\r\n漢.\r\n.b\r\n"));
    ASSERT_TRUE(server.Start()) << server.Log();
    SETSERVICEPORT("ftp", server.Port());
    mailnet::testing::Slot slot(FtpServer::kUser, FtpServer::kPassword);
    for (const char* name : {"jis.txt", "euc.txt", "sjis.txt"}) {
        SCOPED_TRACE(name);
        LoadRequest r = Request(name, false);
        r.slot = *slot;
        std::unique_ptr<Directory> d = LoadDirectory(r, profile_, notifier_);
        ASSERT_TRUE(d) << server.Log();
        EXPECT_EQ(d->Text().Buffer(), S("漢字\n.\n..\n.\n漢.\n.b\n"));
    }
}

TEST_F(DirectoryLoadTest, ALocalFileIsReadAsItIs) {
    std::string path = home_.Write("staff.txt", testing::StaffText());
    std::unique_ptr<Directory> d = LoadDirectory(Request(path, true), profile_, notifier_);
    ASSERT_TRUE(d);
    EXPECT_TRUE(states_.empty()) << "no network, no busy state";
    EXPECT_EQ(d->Options(), AllAreasShown(4));
    EXPECT_EQ(Profile(home_.ProfilePath()).GetInt("SrchDspOpt", "DspCnt", 0), 4);
    EXPECT_EQ(d->Search({{1, 1}}, "", notifier_), 1);
    EXPECT_EQ(d->HitName(0), S("山田"));
}

TEST_F(DirectoryLoadTest, FailuresLeaveNoDirectory) {
    // A local file that cannot be opened: message 201.
    boxes_.Expect(S("ﾌｧｲﾙのｵｰﾌﾟﾝに失敗しました。"));
    EXPECT_FALSE(LoadDirectory(Request(home_.Path() + "/none.txt", true), profile_, notifier_));
    // Without MAVOSRCH.INI nothing is loaded and nothing said.
    mavo::testing::TempDir bare;
    std::string path = home_.Write("staff.txt", "x\n");
    LoadRequest r = Request(path, true);
    r.home = bare.Path();
    EXPECT_FALSE(LoadDirectory(r, profile_, notifier_));
    r.home.clear();
    EXPECT_FALSE(LoadDirectory(r, profile_, notifier_));
}

}  // namespace
}  // namespace mavo::directory
