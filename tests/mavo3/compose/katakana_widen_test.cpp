// Half-width katakana widening, judged against Unicode's compatibility
// mapping (NFKC) for every kana and every kana with a mark.
#include "mavo3/compose/katakana_widen.h"

#include <gtest/gtest.h>

#include "compose_fixture.h"
#include "platform/encoding.h"
#include "python_servers.h"

namespace mavo::compose {
namespace {

using testing::S;

TEST(KatakanaWiden, CasesThatMatter) {
    struct Row {
        const char* in;
        const char* out;
    } rows[] = {
        {"ｶﾞｷﾞﾊﾟﾋﾟｳﾞ", "ガギパピヴ"},
        {"ｱﾞ", "ア゛"},  // no combined form: the mark stands alone
        {"ﾟｱ", "゜ア"},  // a mark with nothing before it
        {"ｶﾟ", "カ゜"},
        {"ｰ｡｢｣､･ｦｯ", "ー。「」、・ヲッ"},
        {"abc 漢字 ASCII", "abc 漢字 ASCII"},
        {"ソ表ｿ", "ソ表ソ"},  // trail bytes in the kana range are not kana
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.in);
        EXPECT_EQ(WidenHalfWidthKatakana(S(r.in)), S(r.out));
    }
    EXPECT_FALSE(HasHalfWidthKatakana(S("ソ表能")));
    EXPECT_TRUE(HasHalfWidthKatakana(S("漢ｱ")));
    // A lone lead byte at the end stays as it is.
    EXPECT_EQ(WidenHalfWidthKatakana("a\x88"), "a\x88");
}

TEST(KatakanaWiden, AgreesWithNfkcForEveryKanaAndMark) {
    // Every kana alone, then every kana followed by each mark, separated by
    // "|" (ﾜﾞ and ｦﾞ have no Shift_JIS form and are left out).
    std::string in;
    for (int c = 0xA1; c <= 0xDF; ++c) {
        for (int mark : {0, 0xDE, 0xDF}) {
            if (mark == 0xDE && (c == 0xDC || c == 0xA6))
                continue;
            in += static_cast<char>(c);
            if (mark)
                in += static_cast<char>(mark);
            in += '|';
        }
    }
    mavo::testing::TempDir dir;
    std::string inPath = dir.Write("in", in);
    std::string script =
        dir.Write("judge.py",
                  "import sys, unicodedata\n"
                  "s = open(sys.argv[1], 'rb').read().decode('cp932')\n"
                  "t = unicodedata.normalize('NFKC', s)\n"
                  "t = t.replace('\\u3099', '\\u309b').replace('\\u309a', '\\u309c')\n"
                  "t = t.replace('\\uff9e', '\\u309b').replace('\\uff9f', '\\u309c')\n"
                  "t = t.replace('\\u0020\\u3099', '\\u309b')\n"
                  "sys.stdout.write(t.encode('cp932').hex())\n");
    int status = -1;
    std::string hex = mailnet::testing::RunPython({script, inPath}, &status);
    ASSERT_EQ(status, 0) << hex;
    std::string want;
    for (size_t k = 0; k + 1 < hex.size(); k += 2)
        want += static_cast<char>(std::stoi(hex.substr(k, 2), nullptr, 16));
    EXPECT_EQ(WidenHalfWidthKatakana(in), want);
}

TEST(KatakanaWiden, FileCopyKeepsLinesAndLineEnds) {
    mavo::testing::TempDir dir;
    std::string from = dir.Write("a", S("ｶﾞｲﾄﾞ\r\n2行目ﾊﾟ\r\nend"));
    std::string to = dir.File("b");
    ASSERT_TRUE(WidenKatakanaFile(from, to));
    std::string got;
    ASSERT_TRUE(ReadFile(to, got));
    EXPECT_EQ(got, S("ガイド\r\n2行目パ\r\nend"));
    EXPECT_FALSE(WidenKatakanaFile(dir.File("missing"), to));
}

}  // namespace
}  // namespace mavo::compose
