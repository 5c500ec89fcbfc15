/*
 * Checks Profile, the reader and writer of INI files, on files in a scratch directory. Lookups
 * ignore ASCII case, take the first match and fall back to a default only when the key is missing.
 * Writes change the lines concerned and leave the others byte for byte; a Batch groups several
 * writes until it goes out of scope. The cases compare the whole file, read by Slurp, with the
 * text expected, and the last one kills a writing process to show that a save is never seen half
 * done.
 */
#include "platform/profile.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <random>
#include <thread>

#include "platform/file.h"
#include "platform/testing/server_fixture.h"

namespace mavo {
namespace {

// ReadFile's result is ignored, so a failed read shows up only as a mismatch in the caller's
// comparison.
std::string Slurp(const std::string& p) {
    std::string s;
    ReadFile(p, s);
    return s;
}

// A profile with every key of the program's own sections, Japanese values
// (Shift_JIS) included, comments and irregular spacing.
const char kFullProfile[] =
    "; Mavo3 settings\r\n"
    "[Host]\r\n"
    "Server=mail.example.jp\r\n"
    "DataBase=/pub/staff.txt\r\n"
    "ShainData=old.txt\r\n"
    "UseLocal=0\r\n"
    "UserName=taro\r\n"
    "MailAdr=taro@example.jp\r\n"
    "RealUserName=\x8e\x52\x93\x63\x91\xbe\x98\x59\r\n"  // 山田太郎
    "\r\n"
    "[User]\r\n"
    "HomeDir=/home/taro/mail\r\n"
    "Signature=default.sig\r\n"
    "AddSignature=1\r\n"
    "OutBoxSave=0\r\n"
    "MailCode=1\r\n"
    "MailDel=1\r\n"
    "MailRead=0\r\n"
    "SendMailAll=0\r\n"
    "MailChkTime = 10 \r\n"
    "PostTop=0\r\n"
    "ReaderDispFont=0\r\n"
    "MailSortType=3\r\n"
    "ToolBarType=0\r\n"
    "SendToolBarType=0\r\n"
    "Editor=vi\r\n"
    "EdtAutoChk=0\r\n"
    "UseExtEditor=0\r\n"
    "EditerDispFontSize=90\r\n"
    "EditerDispFontName=\x82\x6c\x82\x72 \x83\x53\x83\x56\x83\x62\x83\x4e\r\n"
    "PrintFontSize=90\r\n"
    "PrintFontName=\x82\x6c\x82\x72 \x83\x53\x83\x56\x83\x62\x83\x4e\r\n"
    "DispFontSize=90\r\n"
    "DispFontName=\x82\x6c\x82\x72 \x83\x53\x83\x56\x83\x62\x83\x4e\r\n"
    "fColorR=0\r\nfColorG=0\r\nfColorB=0\r\n"
    "bColorR=255\r\nbColorG=255\r\nbColorB=255\r\n"
    "SendfColorR=0\r\nSendfColorG=0\r\nSendfColorB=0\r\n"
    "SendbColorR=255\r\nSendbColorG=255\r\nSendbColorB=255\r\n"
    "\r\n"
    "[Window]\r\n"
    "WindowPosX=-32768\r\nWindowPosY=-32768\r\n"
    "WindowSizeX=640\r\nWindowSizeY=480\r\n"
    "ForderWindowSize=100\r\nMailListWindowSize=90\r\nFrameType=1\r\n"
    "SendWindowPosX=-32768\r\nSendWindowPosY=-32768\r\n"
    "SendWindowSizeX=560\r\nSendWindowSizeY=480\r\n"
    "\r\n"
    "[UserPass]\r\n"
    "PassSize=0\r\n"
    "Password=\r\n";

TEST(ProfileTest, ReadsValuesWithDefaultsLimitsAndDesktopParsing) {
    testing::TempDir dir;
    Profile p(dir.Write("MAVO3.INI", kFullProfile));
    EXPECT_EQ(p.GetString("Host", "Server", "x"), "mail.example.jp");
    EXPECT_EQ(p.GetString("host", "SERVER", "x"), "mail.example.jp");  // any ASCII case
    EXPECT_EQ(p.GetString("Host", "RealUserName", ""), "\x8e\x52\x93\x63\x91\xbe\x98\x59");
    EXPECT_EQ(p.GetString("Host", "Missing", "dflt"), "dflt");
    EXPECT_EQ(p.GetString("NoSection", "Server", "dflt"), "dflt");
    // The size counts a terminating zero as in a C buffer, so 5 leaves room for four characters.
    EXPECT_EQ(p.GetString("Host", "Server", "", 5), "mail");     // a 5-byte buffer
    EXPECT_EQ(p.GetString("UserPass", "Password", "dflt"), "");  // present but empty
    EXPECT_EQ(p.GetInt("User", "MailChkTime", 3), 10);
    EXPECT_EQ(p.GetInt("Window", "WindowPosX", 0), -32768);
    EXPECT_EQ(p.GetInt("User", "Nope", 42), 42);
    // The default stands for a missing key only. A value that is there but does not start with a
    // number reads as 0.
    EXPECT_EQ(p.GetInt("User", "Editor", 42), 0);  // not a number
    EXPECT_TRUE(p.HasSection("window"));
    // Seven keys for the main window and four whose names begin with Send.
    EXPECT_EQ(p.Keys("Window").size(), 11u);
}

TEST(ProfileTest, IntegerParsingTable) {
    testing::TempDir dir;
    // Blanks before the number are skipped, a sign is accepted, and reading stops at the first
    // character that is not a digit: "  12abc" gives 12 and a tab, "3 4" gives 3.
    Profile p(dir.Write("p.ini", "[S]\r\na=  12abc\r\nb=-7\r\nc=+5\r\nd=x1\r\ne=\r\nf=\t 3 4\r\n"));
    const std::pair<const char*, int> cases[] = {{"a", 12}, {"b", -7}, {"c", 5},
                                                 {"d", 0},  {"e", 0},  {"f", 3}};
    for (auto [key, want] : cases)
        EXPECT_EQ(p.GetInt("S", key, 99), want) << key;
}

TEST(ProfileTest, FirstMatchWinsAndQuotesAreDropped) {
    testing::TempDir dir;
    Profile p(dir.Write("p.ini",
                        "[A]\r\nk=first\r\nK=second\r\n[a]\r\nk=third\r\n[B]\r\nq=\"quoted\"\r\n"
                        "r=\"Taro\" <t@x>\r\n"));
    EXPECT_EQ(p.GetString("A", "k", ""), "first");
    EXPECT_EQ(p.GetString("B", "q", ""), "quoted");
    // Quotes go only when they enclose the whole value. This one opens with a quote but ends in
    // ">", so it stays as stored.
    EXPECT_EQ(p.GetString("B", "r", ""), "\"Taro\" <t@x>");
    // The write finds the same line a read would, the first "k" in the first [A], and keeps the
    // spelling of the key in the file. The later duplicates are left alone.
    ASSERT_TRUE(p.WriteString("a", "K", "changed"));
    EXPECT_EQ(Slurp(p.Path()),
              "[A]\r\nk=changed\r\nK=second\r\n[a]\r\nk=third\r\n[B]\r\nq=\"quoted\"\r\n"
              "r=\"Taro\" <t@x>\r\n");
}

TEST(ProfileTest, ReadModifyWriteKeepsUntouchedLinesByteForByte) {
    testing::TempDir dir;
    std::string path = dir.Write("MAVO3.INI", kFullProfile);
    Profile p(path);
    {
        // Ends with the block, so the writes have reached the file by the time it is compared.
        Profile::Batch batch(p);
        // Rewrite every key with the value it has: nothing may change.
        for (const char* section : {"Host", "User", "Window", "UserPass"})
            for (const auto& key : p.Keys(section))
                p.WriteString(section, key, p.GetString(section, key, "", 260));
    }
    // Spacing of the one irregular line is normalised only if written anew.
    std::string expected = kFullProfile;
    // The 17 characters replaced include the blanks round "=" and the one after 10. Writing a key
    // anew drops them even if its value is the same.
    expected.replace(expected.find("MailChkTime = 10 "), 17, "MailChkTime=10");
    EXPECT_EQ(Slurp(path), expected);

    ASSERT_TRUE(p.WriteInt("User", "MailSortType", 5));
    ASSERT_TRUE(p.WriteString("User", "NewKey", "\x90\x56"));
    ASSERT_TRUE(p.WriteString("Filter", "From", "1"));
    std::string after = Slurp(path);
    std::string want = expected;
    want.replace(want.find("MailSortType=3"), 14, "MailSortType=5");
    // A new key goes after the section's last line, before the blank line.
    want.insert(want.find("\r\n\r\n[Window]") + 2, "NewKey=\x90\x56\r\n");
    // A new section goes to the end of the file, parted from the text before it by a blank line.
    want += "\r\n[Filter]\r\nFrom=1\r\n";
    EXPECT_EQ(after, want);

    // A second profile object on the same file sees the change.
    Profile again(path);
    // Names in lower case reach the mixed-case ones in the file here too.
    EXPECT_EQ(again.GetInt("user", "mailsorttype", 0), 5);
}

TEST(ProfileTest, DeleteKeyAndSection) {
    testing::TempDir dir;
    std::string path = dir.Write("p.ini", "[A]\r\nx=1\r\ny=2\r\n\r\n[B]\r\nz=3\r\n[C]\r\nw=4\r\n");
    Profile p(path);
    ASSERT_TRUE(p.DeleteKey("a", "X"));
    // Takes the [B] header and its keys up to the next header. The blank line in front of [B]
    // belongs to [A] and stays.
    ASSERT_TRUE(p.DeleteSection("b"));
    // Deleting what is not there counts as success.
    ASSERT_TRUE(p.DeleteSection("missing"));
    EXPECT_EQ(Slurp(path), "[A]\r\ny=2\r\n\r\n[C]\r\nw=4\r\n");
    EXPECT_FALSE(p.HasKey("B", "z"));
}

TEST(ProfileTest, MissingFileReadsEmptyAndFirstWriteCreatesDirectory) {
    testing::TempDir dir;
    // Neither "config" nor "mavo3" exists yet, so the first write has to make both levels. Reading
    // before that must work without the file.
    std::string path = dir.Path() + "/config/mavo3/MAVO3.INI";
    Profile p(path);
    EXPECT_EQ(p.GetString("Host", "Server", "none"), "none");
    EXPECT_FALSE(p.HasSection("Host"));
    ASSERT_TRUE(p.WriteString("Host", "Server", "s"));
    // The first section of a new file gets no blank line before it, unlike one added to existing
    // text.
    EXPECT_EQ(Slurp(path), "[Host]\r\nServer=s\r\n");
}

TEST(ProfileTest, ProfileDirectoryFollowsXdg) {
    const char* old = getenv("XDG_CONFIG_HOME");
    // Copied at once, because the pointer from getenv may no longer be good after setenv.
    std::string saved = old ? old : "";
    setenv("XDG_CONFIG_HOME", "/tmp/xdgtest", 1);
    EXPECT_EQ(ProfileDirectory(), "/tmp/xdgtest/mavo3");
    EXPECT_EQ(ProfilePath("MAVO3.INI"), "/tmp/xdgtest/mavo3/MAVO3.INI");
    unsetenv("XDG_CONFIG_HOME");
    std::string home = getenv("HOME") ? getenv("HOME") : ".";
    // The answer has to follow the variable at each call; a directory remembered from the first
    // call would fail here.
    EXPECT_EQ(ProfileDirectory(), home + "/.config/mavo3");
    if (old)
        setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
}

// A writer killed at any moment leaves the old file or the new one.
TEST(ProfileTest, KilledWriterLeavesOldOrNewFile) {
    testing::TempDir dir;
    std::string path = dir.Write("MAVO3.INI", kFullProfile);
    // The starting text, which is a valid find only as long as no writer has finished a save. The
    // file is not reset between rounds.
    std::string base = kFullProfile;
    // The fixed seed gives the same series of delays in each run, from 2000 to 21999 microseconds.
    std::mt19937 rng(7);
    for (int round = 0; round < 25; ++round) {
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        // The child loops until it is killed and so never returns into the test framework, which
        // would run the remaining tests twice.
        if (pid == 0) {
            Profile p(path);
            for (long i = 0;; ++i) {
                // Alternate between two large states.
                Profile::Batch b(p);
                // An even `i` writes 20000 times 'a' with MailSortType 0, an odd one 25000 times
                // 'b' with 1. As the lengths differ, a new text laid over an old one would show.
                p.WriteString("User", "Editor", std::string(20000 + (i % 2) * 5000, 'a' + i % 2));
                p.WriteInt("User", "MailSortType", i % 2);
            }
        }
        std::this_thread::sleep_for(std::chrono::microseconds(2000 + rng() % 20000));
        kill(pid, SIGKILL);
        int status;
        // Once the child is reaped nothing writes to the file any more, so the two reads below see
        // the same state.
        waitpid(pid, &status, 0);
        std::string now = Slurp(path);
        Profile check(path);
        std::string editor = check.GetString("User", "Editor", "");
        bool first = now == base;
        // Editor and MailSortType must belong to the same round of the writer; a mixed pair would
        // mean that a batch was saved in parts. The default 9 keeps a missing number from passing
        // as 0 or 1.
        bool a = editor == std::string(20000, 'a') && check.GetInt("User", "MailSortType", 9) == 0;
        bool b = editor == std::string(25000, 'b') && check.GetInt("User", "MailSortType", 9) == 1;
        EXPECT_TRUE(first || a || b)
            << "round " << round << ": torn profile of " << now.size() << " bytes";
        // Never written by the child, so it has to survive all its rewrites.
        EXPECT_EQ(check.GetString("Host", "Server", ""), "mail.example.jp");
    }
}

}  // namespace
}  // namespace mavo
