/*
 * Runs the signature file helpers against a temporary home directory and checks both what they
 * return and the bytes left on disk. Names pass from the directory listing into the compose
 * choices, and SignaturePath joins a name to the home before text is saved or loaded. Saving drops
 * what exceeds a line's limit, while loading breaks a long line and keeps the rest. The save test
 * reuses one path, so later steps there see the file that earlier ones left.
 */
#include "mavo3/compose/signature_files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "mavo3/res/text_ids.h"
#include "platform/encoding.h"
#include "platform/file.h"
#include "platform/testing/server_fixture.h"

namespace mavo::compose {
namespace {

TEST(SignatureFiles, ListingAndComposeChoices) {
    mavo::testing::TempDir home;
    // With no signature file in the home, the given name itself becomes the single choice and is
    // selected. Once files exist it is not added, so the same call further down gives no
    // selection.
    SignatureChoices none = ComposeSignatureChoices(home.Path(), "default.sig");
    EXPECT_EQ(none.names, std::vector<std::string>{"default.sig"});
    EXPECT_EQ(none.selected, 0u);

    home.Write("work.sig", "w\n");
    home.Write("Alpha.SIG", "a\n");
    home.Write(ToFsName(Utf8ToSjis("署名.sig")), "j\n");
    home.Write("notes.txt", "n\n");
    ::mkdir(home.File("dir.sig").c_str(), 0755);
    // The extension matches in either case, while the directory and the .txt file are left out.
    std::vector<std::string> names = ListSignatures(home.Path());
    EXPECT_EQ(names, (std::vector<std::string>{"Alpha.SIG", "work.sig", Utf8ToSjis("署名.sig")}));

    SignatureChoices c = ComposeSignatureChoices(home.Path() + "/", "WORK");
    EXPECT_EQ(c.selected, 1u);
    EXPECT_FALSE(ComposeSignatureChoices(home.Path(), "default.sig").selected.has_value());
    EXPECT_EQ(SignatureFor("/h", "work.sig", true), "/h/work.sig");
    EXPECT_EQ(SignatureFor("/h/", "work.sig", true), "/h/work.sig");
    EXPECT_EQ(SignatureFor("/h", "work.sig", false), "");
    EXPECT_EQ(FindSignature(names, "alpha.sig"), 0u);
    EXPECT_EQ(FindSignature(names, "wor"), 1u);  // a prefix counts as the same name
    EXPECT_FALSE(FindSignature(names, "x.sig").has_value());
    EXPECT_EQ(SignatureName("work.sig"), "work");
}

TEST(SignatureFiles, SaveCutsLinesAndLoadSplitsLongOnes) {
    mavo::testing::TempDir home;
    std::string path = SignaturePath(home.Path(), "s.sig");
    std::string twoHundred(200, 'x');
    // A double-byte character across byte 128 is not split.
    std::string kanji = std::string(127, 'k') + "\x8a\xbf" + "tail";
    ASSERT_TRUE(SaveSignature(path, "first\r\n" + twoHundred + "\r\n" + kanji + "\r\n"));
    std::string raw;
    ASSERT_TRUE(ReadFile(path, raw));
    // The second line keeps 128 of its 200 bytes. In the third, the double-byte character would
    // take bytes 128 and 129, so it is dropped whole and the line ends after 127.
    EXPECT_EQ(raw, "first\n" + std::string(128, 'x') + "\n" + std::string(127, 'k') + "\n");

    std::string text;
    home.Write("long.sig", std::string(300, 'y') + "\nend\r\n");
    ASSERT_TRUE(LoadSignature(SignaturePath(home.Path(), "long.sig"), text));
    // The 300 bytes come back as 255 + 45, so loading loses nothing.
    EXPECT_EQ(text, std::string(255, 'y') + "\r\n" + std::string(45, 'y') + "\r\nend\r\n");

    home.Write("dbcs.sig", std::string(254, 'z') + "\x82\xa0" + "\n");
    ASSERT_TRUE(LoadSignature(SignaturePath(home.Path(), "dbcs.sig"), text));
    // 254 + 2 bytes would pass 255, so the pair moves to the next line undivided.
    EXPECT_EQ(text, std::string(254, 'z') + "\r\n\x82\xa0\r\n");

    // Loading and saving again keeps the file as it was.
    ASSERT_TRUE(LoadSignature(path, text));
    ASSERT_TRUE(SaveSignature(path, text));
    std::string again;
    ASSERT_TRUE(ReadFile(path, again));
    EXPECT_EQ(again, raw);

    // A signature Shift_JIS cannot hold stays UTF-8, cut on its characters.
    const std::string sushi = std::string(126, 's') + "🍣";  // 130 as the limits count
    ASSERT_TRUE(SaveSignature(path, "髙橋 𠮷\r\n" + sushi + "\r\n"));
    ASSERT_TRUE(ReadFile(path, raw));
    EXPECT_EQ(raw, "髙橋 𠮷\n" + std::string(126, 's') + "\n");
    ASSERT_TRUE(LoadSignature(path, text));
    EXPECT_EQ(text, "髙橋 𠮷\r\n" + std::string(126, 's') + "\r\n");

    EXPECT_FALSE(LoadSignature(SignaturePath(home.Path(), "missing.sig"), text));
    EXPECT_TRUE(DeleteSignature(path));
    EXPECT_FALSE(FileExists(path));
}

TEST(SignatureFiles, NameChecks) {
    EXPECT_EQ(CheckSignatureName("12345678"), 0u);
    EXPECT_EQ(CheckSignatureName("123456789"), res::kMsgSignatureNameLength);
    // Five characters, but 10 bytes in Shift_JIS: the limit of 8 counts bytes.
    EXPECT_EQ(CheckSignatureName(Utf8ToSjis("署名署名署")), res::kMsgSignatureNameLength);
    EXPECT_EQ(CheckSignatureName(""), res::kMsgSignatureNameEmpty);
}

}  // namespace
}  // namespace mavo::compose
