/*
 * Checks the conversions between Shift_JIS and UTF-8, first for text and then for file-system
 * names, and the case folding that works on Shift_JIS bytes. Text conversion may lose what the
 * other side lacks and puts a replacement there, while name conversion has to give back the same
 * bytes even for malformed input. The Shift_JIS side is written as hex escapes, and the UTF-8 side
 * mostly as plain literals.
 */
#include "platform/encoding.h"

#include <gtest/gtest.h>

namespace mavo {
namespace {

struct SjisCase {
    const char* name;
    std::string sjis;
    std::string utf8;
};

TEST(EncodingTest, SjisToUtf8Table) {
    const SjisCase cases[] = {
        {"ascii", "From: a@b", "From: a@b"},
        {"kanji", "\x93\xfa\x96\x7b\x8c\xea", "日本語"},
        {"half-width katakana", "\xb1\xb2\xb3\xdf", "ｱｲｳﾟ"},
        {"inbox name", "\x8e\xf3\x90\x4d\xc4\xda\xb2", "受信ﾄﾚｲ"},
        {"CP932 extension (circled one)", "\x87\x40", "①"},
        {"wave dash", "\x81\x60", "～"},
        {"lone byte 0x80 is replaced, text goes on", "a\x80z", "a\xEF\xBF\xBDz"},
        {"lead byte at the end", "ab\x82", "ab\xEF\xBF\xBD"},
        {"lead byte with control trail keeps the control",
         "\x82\x0a"
         "x",
         "\xEF\xBF\xBD\nx"},
        {"empty", "", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SjisToUtf8(c.sjis), c.utf8) << c.name;
}

TEST(EncodingTest, Utf8ToSjisRoundTripsAndReplacesWhatItLacks) {
    EXPECT_EQ(Utf8ToSjis("日本語ｱｲｳ"), "\x93\xfa\x96\x7b\x8c\xea\xb1\xb2\xb3");
    // The literal is split because the hex escape would otherwise take the "b" as another digit.
    // The four bytes of the emoji become a single question mark.
    EXPECT_EQ(Utf8ToSjis("a\xF0\x9F\x98\x80"
                         "b"),
              "a?b");  // emoji: not in Shift_JIS
    EXPECT_EQ(Utf8ToSjis("a\xFFz"), "a?z");
    // Every double-byte character that decodes comes back as the same character.
    int checked = 0;
    for (int lead : {0x81, 0x82, 0x83, 0x87, 0x88, 0x93, 0x9f, 0xe0, 0xea, 0xed, 0xfa}) {
        for (int trail = 0x40; trail <= 0xfc; ++trail) {
            std::string c{static_cast<char>(lead), static_cast<char>(trail)};
            std::string u = SjisToUtf8(c);
            // Pairs that don't decode, such as those with trail byte 0x7f, give U+FFFD and have no
            // character to bring back.
            if (u.find("\xEF\xBF\xBD") != std::string::npos)
                continue;
            // Characters are compared, not bytes: CP932 holds some characters under two codes, so
            // the way back may pick a different pair.
            EXPECT_EQ(SjisToUtf8(Utf8ToSjis(u)), u) << lead << " " << trail;
            ++checked;
        }
    }
    // Keeps the test from passing on skipped pairs alone: 11 lead bytes times 189 trail bytes make
    // 2079 tries, and more than 1500 must decode.
    EXPECT_GT(checked, 1500);
}

TEST(EncodingTest, FileSystemNamesRoundTrip) {
    // Program names (Shift_JIS) -> file system -> program.
    const std::string names[] = {"plain", "\x8e\xf3\x90\x4d\xc4\xda\xb2", "bad\x80\xff",
                                 "\x82\xa0\x80mix", "\x87\x40"};
    // The stray 0x80 and 0xff bytes must survive too, so a replacement character as in SjisToUtf8
    // would fail here.
    for (const auto& n : names)
        EXPECT_EQ(FromFsName(ToFsName(n)), n);
    // File-system names -> program -> file system, whatever bytes they hold.
    const std::string fsNames[] = {"caf\xC3\xA9", "x\xF0\x9F\x98\x80", "raw\x82\xFD\xC3",
                                   "\xE3\x81\x82\xFF\x80", "受信ﾄﾚｲ"};
    for (const auto& n : fsNames)
        EXPECT_EQ(ToFsName(FromFsName(n)), n);
    EXPECT_EQ(ToFsName("\x8e\xf3\x90\x4d\xc4\xda\xb2"), "受信ﾄﾚｲ");
    EXPECT_EQ(FromFsName("ごみ箱"), "\x82\xb2\x82\xdd\x94\xa0");
}

TEST(EncodingTest, CaseFoldingLeavesDoubleByteCharactersAlone) {
    // 0x83 0x61 is a katakana whose trail byte is 'a'; 0x83 0x41 has trail 'A'.
    const std::string di = "\x83\x61", a = "\x83\x41";
    // Folding byte by byte would turn the trail 0x61 into 0x41 and so change one katakana into
    // another.
    EXPECT_EQ(SjisUpper("abc" + di + "xyz"), "ABC" + di + "XYZ");
    EXPECT_FALSE(SjisEqualNoCase(di, a));
    EXPECT_TRUE(SjisEqualNoCase("Host", "hOST"));
    EXPECT_TRUE(SjisEqualNoCase(di + "k", di + "K"));
    EXPECT_LT(SjisCompareNoCase("abc", "ABD"), 0);
    // With equal letters up to the end of the shorter string, the longer one sorts after it.
    EXPECT_GT(SjisCompareNoCase("abcd", "ABC"), 0);
    EXPECT_EQ(SjisCompareNoCase("", ""), 0);
}

}  // namespace
}  // namespace mavo
