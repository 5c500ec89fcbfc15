/*
 * Pins the guesser's answers: 2 for Shift_JIS, and 0 for EUC and for plain ASCII alike, so 0 alone
 * does not prove that a text is EUC. Each case goes through the C export and the C++ form.
 */
#include <gtest/gtest.h>

#include <string>

#include "jcodec/jcodec.h"
#include "jcodec/jcodec.hpp"

namespace {

// An 8-bit byte takes the next byte as its partner, and one left alone at the end means Shift_JIS.
// B0 A1 B0 61 B1 pairs as B0 A1 and B0 61, which leaves B1 over and gives 2.
TEST(CheckEucOrSjis, Cases) {
    struct Case {
        const char* name;
        std::string text;
        int want;
    } cases[] = {
        {"empty", "", 0},
        {"ascii", "Subject: hello\r\n", 0},
        {"sjis kanji", "\x88\x9F", 2},
        {"euc kanji", "\xB0\xA1", 0},
        {"euc half-width kana", "\x8E\xB1", 0},
        {"odd 8-bit byte at the end", "\xB1\xB2\xB3", 2},
        {"even 8-bit run", "\xB1\xB2", 0},
        {"0x8E not before kana", "\x8E\x41", 2},
        {"0x8E at the end", "a\x8E", 2},
        {"0x8E 0x8E then kana", "\x8E\x8E\xB1", 2},
        {"sjis byte late in euc text", "\xB0\xA1\xB0\xA1 x \x81\x40", 2},
        // Pass 2 pairs an 8-bit byte with a 7-bit follower.
        {"odd run then ascii then even run", "\xB0\x41\xB0\xA1", 0},
        {"odd run swallows the 7-bit byte",
         "\xB0\xA1\xB0"
         "a"
         "\xB1",
         2},
        {"lone 8-bit byte after ascii", "ab\xE0", 2},
        {"euc sentence", "\xA4\xB3\xA4\xF3\xA4\xCB\xA4\xC1\xA4\xCF\r\n", 0},
    };
    for (const Case& k : cases) {
        EXPECT_EQ(CHECKEUCORSJIS(k.text.c_str()), k.want) << k.name;
        EXPECT_EQ(jcodec::CheckEucOrSjis(k.text), k.want) << k.name;
    }
}

}  // namespace
