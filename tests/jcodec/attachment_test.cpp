/*
 * Runs the attachment exports on small files in a temporary directory and compares the return
 * value, the exact output bytes and the message box shown on failure. Expected box texts are kept
 * in Shift_JIS, as the library passes them. The uuencode cases build their input with UuLine and
 * go through UuDecode, which gathers result and output, so that one table can cover both good and
 * broken sections.
 */
#include <gtest/gtest.h>

#include <string>

#include "jcodec/jcodec.h"
#include "platform/encoding.h"
#include "platform/file.h"
#include "platform/testing/scripted_ui.h"
#include "platform/testing/server_fixture.h"

namespace {

using mavo::testing::ScriptedMessageBox;
using mavo::testing::TempDir;

const std::string kOpenFailed = mavo::Utf8ToSjis("ﾌｧｲﾙのｵｰﾌﾟﾝに失敗しました。");
const std::string kNoBegin = mavo::Utf8ToSjis("beginｾｸｼｮﾝがありません。");
const std::string kDecodeFailed =
    mavo::Utf8ToSjis("ﾃﾞｺｰﾄﾞに失敗しました。\nﾃﾞｰﾀが壊れている可能性があります。");
constexpr unsigned kType = mavo::MB_OK | mavo::MB_ICONEXCLAMATION;
MAVO_HWND const kOwner = reinterpret_cast<MAVO_HWND>(0x1234);

std::string Slurp(const std::string& path) {
    std::string data;
    EXPECT_TRUE(mavo::ReadFile(path, data)) << path;
    return data;
}

// Repeatable pseudo-random bytes: the unsigned arithmetic wraps modulo 2^32, so a seed gives the
// same data on each run. Bits 16 to 23 are taken because the low bits of such a generator repeat
// after short periods.
std::string Bytes(size_t n, unsigned seed = 1) {
    std::string s(n, '\0');
    for (size_t i = 0; i < n; ++i) {
        seed = seed * 1103515245u + 12345u;
        s[i] = static_cast<char>(seed >> 16);
    }
    return s;
}

TEST(FileMessages, TextsAreShiftJis) {
    // "ﾌｧｲﾙ" is four half-width katakana bytes.
    EXPECT_EQ(kOpenFailed.substr(0, 4), "\xCC\xA7\xB2\xD9");
    // The line break must stay a single byte right after the first sentence, so its offset equals
    // the converted length of that sentence.
    EXPECT_EQ(kDecodeFailed.find('\n'), mavo::Utf8ToSjis("ﾃﾞｺｰﾄﾞに失敗しました。").size());
}

TEST(MimeFileEncode, LineLengthsAndSections) {
    TempDir dir;
    // 54 bytes are 18 groups of three and fill one 72-character line exactly, so no short line may
    // follow.
    std::string a =
        dir.Write("a.bin", "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz01");  // 54
    // One byte more than a full line: 54 bytes of 0xFF give 72 "/" and the last one gives "/w==".
    // The section is headed by "b.dat", without the directory.
    std::string b = dir.Write("sub/b.dat", std::string(55, '\xFF'));
    // An empty file still gets its name line and the blank line that closes a section.
    std::string e = dir.Write("empty", "");
    std::string out = dir.File("out.txt");
    ASSERT_EQ(MIME_FILEENCODE(kOwner, (a + "," + b + "," + e).c_str(), out.c_str()), 1);
    EXPECT_EQ(Slurp(out),
              "a.bin\r\n"
              "QUJDREVGR0hJSktMTU5PUFFSU1RVVldYWVphYmNkZWZnaGlqa2xtbm9wcXJzdHV2d3h5ejAx\r\n"
              "\r\n"
              "b.dat\r\n" +
                  std::string(72, '/') + "\r\n/w==\r\n\r\n" + "empty\r\n\r\n");
}

TEST(MimeFileEncode, ChunkBoundaryGivesNoShortLineInside) {
    TempDir dir;
    // Two chunks of 5400 bytes make 100 full lines each, and the odd byte makes a last line of
    // four characters: 201 lines, one of them short. A chunk size that 54 does not divide would
    // put short lines in the middle.
    std::string data = Bytes(5400 * 2 + 1);
    std::string in = dir.Write("big", data);
    std::string out = dir.File("out.txt");
    ASSERT_EQ(MIME_FILEENCODE(nullptr, in.c_str(), out.c_str()), 1);
    std::string text = Slurp(out);
    size_t lines = 0, shortLines = 0;
    // Starts behind the file name line and ends at the blank line that closes the section.
    for (size_t at = text.find("\r\n") + 2; at < text.size();) {
        size_t end = text.find("\r\n", at);
        size_t len = end - at;
        if (len == 0)
            break;
        ++lines;
        shortLines += len != 72;
        at = end + 2;
    }
    EXPECT_EQ(lines, 201u);
    EXPECT_EQ(shortLines, 1u);
}

TEST(MimeFileEncode, MissingSecondFileKeepsTheFirstSection) {
    TempDir dir;
    std::string a = dir.Write("a.txt", "A");
    std::string out = dir.File("out.txt");
    ScriptedMessageBox box;
    box.Expect(kOpenFailed, mavo::IDOK, kType);
    // The failure comes after the first section has been written: the call returns 0, yet that
    // section stays in the output, complete with its closing blank line.
    EXPECT_EQ(MIME_FILEENCODE(kOwner, (a + "," + dir.File("missing")).c_str(), out.c_str()), 0);
    EXPECT_EQ(Slurp(out), "a.txt\r\nQQ==\r\n\r\n");
    ASSERT_EQ(box.History().size(), 1u);
    EXPECT_EQ(box.History()[0].owner, kOwner);
    EXPECT_EQ(box.History()[0].caption, "");
}

TEST(MimeFileEncode, OutputThatCannotBeCreated) {
    TempDir dir;
    std::string a = dir.Write("a.txt", "A");
    ScriptedMessageBox box;
    box.Expect(kOpenFailed, mavo::IDOK, kType);
    // An output that cannot be created is reported with the same text as an input that cannot be
    // opened.
    EXPECT_EQ(MIME_FILEENCODE(nullptr, a.c_str(), dir.File("no/such/dir/out").c_str()), 0);
}

TEST(MimeFileDecode, Lines) {
    TempDir dir;
    // In the 128-character case the first piece takes 126 "A" (94 bytes) and leaves "AAQUJD".
    // "AAQU" gives 00 04 14 and the lone "JD" gives 0x24, the "$", so the group "QUJD" is not seen
    // as such. In "Q*==" the "*" counts as 0, which leaves 16 << 2 = 0x40, the "@".
    struct Case {
        const char* name;
        std::string text;
        std::string want;
    } cases[] = {
        {"QQ== is one byte", "QQ==\n", "A"},
        {"CR LF lines, blank lines ignored", "QUJD\r\n\r\nREVG\r\n", "ABCDEF"},
        {"no line end at the end", "QUJD", "ABC"},
        {"76 characters give 57 bytes", std::string(76, 'A') + "\n", std::string(57, '\0')},
        // 130 characters read as 126 (94 bytes kept) and 4 (3 bytes).
        {"long line decoded in pieces", std::string(126, 'A') + "QUJD\n",
         std::string(94, '\0') + "ABC"},
        {"pieces are decoded each on its own", std::string(128, 'A') + "QUJD\n",
         std::string(94, '\0') + std::string("\0\x04\x14$", 4)},
        {"outside characters count 0", "Q*==\n", "@"},
        {"every line decoded, pads or not", "QQ==\nQg==\n", "AB"},
    };
    // The cases share one output name, so each call must replace the former content: the one-byte
    // "@" follows a result of 98 bytes.
    for (const Case& k : cases) {
        std::string in = dir.Write("in.txt", k.text);
        std::string out = dir.File("out.bin");
        ASSERT_EQ(MIME_FILEDECODE(nullptr, in.c_str(), out.c_str()), 1) << k.name;
        EXPECT_EQ(Slurp(out), k.want) << k.name;
    }
}

TEST(MimeFileDecode, MissingInputCreatesNoOutput) {
    TempDir dir;
    ScriptedMessageBox box;
    box.Expect(kOpenFailed, mavo::IDOK, kType);
    EXPECT_EQ(MIME_FILEDECODE(kOwner, dir.File("missing").c_str(), dir.File("out").c_str()), 0);
    // The input has to be opened before the output is created, or a failed call would leave an
    // empty file behind.
    EXPECT_FALSE(mavo::FileExists(dir.File("out")));
}

// A uuencoded line of bytes, optionally with its checksum character.
std::string UuLine(const std::string& bytes, bool checksum) {
    // Zero is written as "`" instead of the space that 0 + 0x20 would give; 1 becomes "!".
    auto put = [](unsigned v) { return static_cast<char>(v == 0 ? '`' : v + 0x20); };
    // The count is that of the real bytes, taken before padding, so a decoder can drop the filler:
    // "tail" says 4 but is encoded as 6 bytes.
    std::string line(1, put(static_cast<unsigned>(bytes.size())));
    std::string padded = bytes + std::string((3 - bytes.size() % 3) % 3, '\0');
    unsigned sum = 0;
    for (size_t i = 0; i < padded.size(); i += 3) {
        unsigned b0 = static_cast<unsigned char>(padded[i]);
        unsigned b1 = static_cast<unsigned char>(padded[i + 1]);
        unsigned b2 = static_cast<unsigned char>(padded[i + 2]);
        sum += b0 + b1 + b2;
        line += put(b0 >> 2);
        line += put(((b0 << 4) | (b1 >> 4)) & 0x3F);
        line += put(((b1 << 2) | (b2 >> 6)) & 0x3F);
        line += put(b2 & 0x3F);
    }
    // "tail" sums to 426, and 426 % 64 = 42 is written as "J". The padding zeros add nothing to
    // the sum.
    if (checksum)
        line += put(sum % 64);
    return line + "\n";
}

struct UuResult {
    int result;
    std::string output;
};

UuResult UuDecode(const std::string& text) {
    TempDir dir;
    std::string in = dir.Write("in.uue", text);
    std::string out = dir.File("out.bin");
    int r = UU_FILEDECODE(kOwner, in.c_str(), out.c_str());
    return {r, mavo::FileExists(out) ? Slurp(out) : "<none>"};
}

TEST(UuFileDecode, Sections) {
    const std::string first = "Hello, uuencoded world! 0123456789abcdefghijkl";  // 46
    const std::string second = "tail";
    // A failed decode keeps what it has written: the line whose checksum is wrong is itself in the
    // expected output, and text without a begin line still leaves an empty file. The
    // wrong-checksum case cuts the line end off UuLine and adds "!", which is 1, where "tail"
    // needs 42. The count of 60 would need 80 characters.
    struct Case {
        const char* name;
        std::string text;
        int result;
        std::string output;
    } cases[] = {
        {"no checksums",
         "header\nbegin 644 x\n" + UuLine(first, false) + UuLine(second, false) + "`\nend\n", 1,
         first + second},
        {"checksums on every line",
         "begin 600 x\r\n" + UuLine(first, true) + UuLine(second, true) + " \r\nend\r\n", 1,
         first + second},
        {"zero-count line of a space, section without end line",
         "begin 644 x\n" + UuLine(second, false) + " \n", 1, second},
        {"empty line ends the section", "begin 644 x\n" + UuLine(second, false) + "\ntrailer\n", 1,
         second},
        // After a line with a checksum, a line without one reads as 0.
        {"checksum then none fails",
         "begin 644 x\n" + UuLine(first, true) + UuLine(second, false) + "`\n", 0, first + second},
        {"checksum then none passes when the sum is 0",
         "begin 644 x\n" + UuLine(first, true) + UuLine(std::string(3, '\0'), false) + "`\n", 1,
         first + std::string(3, '\0')},
        {"wrong checksum fails", "begin 644 x\n" + UuLine(second, false).substr(0, 9) + "!\n`\n", 0,
         second},
        {"ends without a zero-count line", "begin 644 x\n" + UuLine(first, false), 0, first},
        {"begin must be lower case", "BEGIN 644 x\n" + UuLine(first, false) + "`\n", 0, ""},
        // A count promising more than a 79-character line holds.
        {"count beyond the line fails",
         "begin 644 x\n" + std::string(1, 0x20 + 60) + std::string(60, '!') + "\n`\n", 0, ""},
        {"long begin line skipped whole",
         "begin 644 " + std::string(100, 'n') + "\n" + UuLine(second, false) + "`\n", 1, second},
    };
    for (const Case& k : cases) {
        ScriptedMessageBox box;
        // Boxes are let through here and judged afterwards from the history, since the cases
        // differ in whether one appears.
        box.AllowAny();
        UuResult r = UuDecode(k.text);
        EXPECT_EQ(r.result, k.result) << k.name;
        EXPECT_EQ(r.output, k.output) << k.name;
        if (k.result == 1) {
            EXPECT_TRUE(box.History().empty()) << k.name;
        } else {
            ASSERT_EQ(box.History().size(), 1u) << k.name;
            // The search is case-sensitive like the decoder, so "BEGIN" expects the message about
            // the missing begin line.
            EXPECT_EQ(box.History()[0].text,
                      k.text.find("begin ") == std::string::npos ? kNoBegin : kDecodeFailed)
                << k.name;
            EXPECT_EQ(box.History()[0].owner, kOwner);
            EXPECT_EQ(box.History()[0].type, kType);
        }
    }
}

TEST(UuFileDecode, TildeReadsAsCaret) {
    // "~" is 0x1E, "^" 0x3E: "!~~~" decodes as "!^^^".
    UuResult tilde = UuDecode("begin 644 x\n#!~~~\n`\n");
    // "#" is a count of 3, so the four characters after it give exactly three bytes.
    UuResult caret = UuDecode("begin 644 x\n#!^^^\n`\n");
    EXPECT_EQ(tilde.result, 1);
    EXPECT_EQ(tilde.output, caret.output);
    EXPECT_EQ(tilde.output.size(), 3u);
}

TEST(UuFileDecode, MissingInput) {
    TempDir dir;
    ScriptedMessageBox box;
    box.Expect(kOpenFailed, mavo::IDOK, kType);
    EXPECT_EQ(UU_FILEDECODE(nullptr, dir.File("missing").c_str(), dir.File("out").c_str()), 0);
}

}  // namespace
