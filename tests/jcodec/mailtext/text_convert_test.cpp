// The conversion module: charsets to UTF-8, UTF-8 to Shift_JIS with "〓",
// half-width katakana of EUC-JP and JIS kept.
#include "jcodec/mailtext/text_convert.h"

#include <gtest/gtest.h>

#include "jcodec/jcodec.hpp"
#include "jcodec/mailtext/charset.h"
#include "jcodec/mailtext/utf8.h"

namespace mailtext {
namespace {

TEST(Charset, NamesAndAliases) {
    struct {
        const char* name;
        Charset want;
    } cases[] = {
        {"UTF-8", Charset::kUtf8},
        {"utf8", Charset::kUtf8},
        {"\"utf-8\"", Charset::kUtf8},
        {"utf-8*ja", Charset::kUtf8},
        {"ISO-2022-JP", Charset::kIso2022Jp},
        {"iso-2022-jp", Charset::kIso2022Jp},
        {"Shift_JIS", Charset::kShiftJis},
        {"SJIS", Charset::kShiftJis},
        {"cp932", Charset::kShiftJis},
        {"Windows-31J", Charset::kShiftJis},
        {"x-sjis", Charset::kShiftJis},
        {"EUC-JP", Charset::kEucJp},
        {"x-euc-jp", Charset::kEucJp},
        {"us-ascii", Charset::kUsAscii},
        {"ISO-8859-1", Charset::kIso8859_1},
        {"latin1", Charset::kIso8859_1},
        {"", Charset::kUnknown},
        {"koi8-r", Charset::kOther},
    };
    // Quotes round the name, letter case and a language suffix such as "*ja" must not change the
    // result. An empty name is kUnknown, while a name that is given but not handled here is
    // kOther.
    for (const auto& c : cases)
        EXPECT_EQ(CharsetFromName(c.name), c.want) << c.name;
}

TEST(TextConvert, ToUtf8ByCharset) {
    EXPECT_EQ(ToUtf8("\x93\xfa\x96\x7b\x8c\xea", Charset::kShiftJis), "日本語");
    EXPECT_EQ(ToUtf8("\xc6\xfc\xcb\xdc\xb8\xec", Charset::kEucJp), "日本語");
    // JIS pairs are the EUC-JP pairs with the high bit off: "F|" is 46 7C, which is C6 FC in the
    // line before.
    EXPECT_EQ(ToUtf8("\x1b$BF|K\\8l\x1b(B", Charset::kIso2022Jp), "日本語");
    EXPECT_EQ(ToUtf8("\x8e\xb1\x8e\xb2", Charset::kEucJp), "ｱｲ");
    // After ESC ( I, one byte is one half-width katakana: "1" is 31, the same character as B1
    // without its high bit. ESC ( B goes back to ASCII, so "!" stays as it is.
    EXPECT_EQ(ToUtf8("\x1b(I12\x1b(B!", Charset::kIso2022Jp), "ｱｲ!");
    EXPECT_EQ(ToUtf8("caf\xe9", Charset::kIso8859_1), "café");
    EXPECT_EQ(ToUtf8("a\xff", Charset::kUtf8), "a\xEF\xBF\xBD");
    // Here the charset is given by name, not by enum value, as it would come from a mail header.
    EXPECT_EQ(ToUtf8("\xf0\x9f\x98\x80", "utf-8"), "😀");
    EXPECT_EQ(ToUtf8("\xc1\xc1", "koi8-r"), "аа");  // through iconv
    // 7-bit charsets of iconv's.
    EXPECT_EQ(ToUtf8("Hi Mom -+Jjo--!", "UTF-7"), "Hi Mom -☺-!");
    // The byte 0E shifts to the Korean set and 0F shifts back, so the full stop after it is ASCII.
    EXPECT_EQ(ToUtf8("\x1b$)C\x0e>H3g\x0f.", "ISO-2022-KR"), "안녕.");
    EXPECT_EQ(ToUtf8("plain", "x-no-such-set"), "plain");
    // Guessed when undeclared or mislabelled.
    EXPECT_EQ(ToUtf8("\x93\xfa\x96\x7b", Charset::kUnknown), "日本");
    // Bytes above 7F show that the declared us-ascii is wrong, so the charset is guessed from the
    // bytes, here EUC-JP.
    EXPECT_EQ(ToUtf8("\xc6\xfc\xcb\xdc", Charset::kUsAscii), "日本");
    EXPECT_EQ(ToUtf8("日本", Charset::kUnknown), "日本");
    // With the same unknown name, ASCII text came back unchanged above. Bytes above 7F are guessed
    // instead, here as Shift_JIS.
    EXPECT_EQ(ToUtf8("\x93\xfa", "x-no-such-set"), "日");
}

TEST(TextConvert, Utf8ToSjisWithGeta) {
    EXPECT_EQ(Utf8ToSjis("日本語"), "\x93\xfa\x96\x7b\x8c\xea");
    EXPECT_EQ(Utf8ToSjis("ｱ"), "\xb1");
    // The emoji is four bytes in UTF-8 but gives one "〓" (81 AC), as the replacement is made for a
    // character and not for a byte.
    EXPECT_EQ(Utf8ToSjis("件名😀です"), "\x8c\x8f\x96\xbc\x81\xac\x82\xc5\x82\xb7");
    EXPECT_EQ(Utf8ToSjis("a\xffz"), "a\x81\xacz");  // ill-formed byte
    EXPECT_EQ(Utf8ToSjis("한"), "\x81\xac");        // Hangul
    EXPECT_EQ(Utf8ToSjis("〜"), "\x81\x60");        // wave dash
    EXPECT_EQ(Utf8ToSjis("〓"), "\x81\xac");
    EXPECT_EQ(Utf8ToSjis("plain"), "plain");
}

TEST(TextConvert, StoredText) {
    // Stored text may be in either encoding: Shift_JIS and UTF-8 input must give the same UTF-8
    // here, and the same Shift_JIS below.
    EXPECT_EQ(StoredToUtf8("\x82\xa0"), "あ");
    EXPECT_EQ(StoredToUtf8("あ"), "あ");
    EXPECT_EQ(StoredToSjis("あ😀"), "\x82\xa0\x81\xac");
    EXPECT_EQ(StoredToSjis("\x82\xa0"), "\x82\xa0");
}

TEST(TextConvert, KanaKeptOnArrival) {
    // EUC-JP: 0x8E xx is the half-width katakana xx; the rest as JCODEC.
    EXPECT_EQ(EucToSjisKeepKana("a\x8e\xb1\xb0\xa1\x8e\xdf"), "a\xb1\x88\x9f\xdf");
    // The literal is split because a hex escape takes all hex digits that follow: "\xa1b" would be
    // read as one number.
    EXPECT_EQ(EucToSjisKeepKana("\xb0\xa1"
                                "b"),
              jcodec::EucToSjis("\xb0\xa1"
                                "b"));
    // A JIS X 0212 character is one "〓" and the text after it stays in step.
    EXPECT_EQ(EucToSjisKeepKana("\x8f\xb0\xa1\xb0\xa1"), "\x81\xac\x88\x9f");
    // JIS: ESC ( I to the next escape sequence is half-width katakana.
    EXPECT_EQ(JisToSjisKeepKana("\x1b$B0!\x1b(I12\x1b$B0!\x1b(Bx"), "\x88\x9f\xb1\xb2\x88\x9fx");
    // A line end inside the katakana run is copied as it is, and no closing escape is needed. Only
    // "1" turns into B1.
    EXPECT_EQ(JisToSjisKeepKana("\x1b(I1\r\n"), "\xb1\r\n");
    EXPECT_EQ(JisToSjisKeepKana("\x1b$B0!\x1b(B"), jcodec::JisToSjis("\x1b$B0!\x1b(B"));
}

TEST(TextConvert, Guess) {
    EXPECT_EQ(GuessCharset("abc"), Charset::kUsAscii);
    EXPECT_EQ(GuessCharset("\x1b$B0!\x1b(B"), Charset::kIso2022Jp);
    EXPECT_EQ(GuessCharset("日本"), Charset::kUtf8);
    EXPECT_EQ(GuessCharset("\x88\x9f"), Charset::kShiftJis);
    // Five bytes cannot all be EUC-JP pairs, since the last B0 has no partner. In Shift_JIS each
    // of them stands alone as a half-width character.
    EXPECT_EQ(GuessCharset("\xb0\xa1\xb0\xa1\xb0"), Charset::kShiftJis);
    EXPECT_EQ(GuessCharset("\xc6\xfc\xcb\xdc\xb8"), Charset::kShiftJis);
    // Without the odd fifth byte of the line before, the pairs come out even and EUC-JP is chosen.
    EXPECT_EQ(GuessCharset("\xc6\xfc\xcb\xdc"), Charset::kEucJp);
}

TEST(Utf8, WellFormedness) {
    EXPECT_TRUE(IsValidUtf8("日本😀"));
    EXPECT_FALSE(IsValidUtf8("\xc0\xaf"));          // overlong
    EXPECT_FALSE(IsValidUtf8("\xed\xa0\x80"));      // surrogate
    EXPECT_FALSE(IsValidUtf8("\xf4\x90\x80\x80"));  // above U+10FFFF
    EXPECT_FALSE(IsValidUtf8("\xe3\x81"));          // cut at the end
    // The checker carries an unfinished sequence from one Feed to the next: E3 81 and then 82 make
    // one character. ValidSoFar accepts the open sequence, whereas IsValidUtf8 refused the same
    // two bytes above because the text ended there.
    Utf8Checker c;
    c.Feed("\xe3\x81");
    EXPECT_TRUE(c.ValidSoFar());
    c.Feed("\x82 ok");
    EXPECT_TRUE(c.Valid());
    EXPECT_TRUE(c.SawNonAscii());
}

}  // namespace
}  // namespace mailtext
