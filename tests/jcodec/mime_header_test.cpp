/*
 * Runs the header decoder and encoder over tables of input and expected output, each case once
 * through the C function that fills a caller's buffer and once through the C++ function that
 * returns a string. Two helpers wrap the C functions and put guard bytes behind the room they may
 * use, so one case checks both the text and the bounds. The tables are built from one kanji run
 * and its encoded word, which are each other's expected result.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "jcodec/jcodec.h"
#include "jcodec/jcodec.hpp"

namespace {

const std::string kJis = "\x1B$B\x30\x21\x1B(B";  // one kanji in JIS, 8 bytes
const std::string kWord = "=?ISO-2022-JP?B?GyRCMCEbKEI=?=";

std::string DecodeC(const std::string& src) {
    // Decoding must never need more room than the source and its NUL. The 16 bytes after that are
    // a guard that has to keep its fill value.
    std::vector<char> dst(src.size() + 1 + 16, '\x5A');
    MIME_DECODE(src.c_str(), dst.data());
    for (size_t i = src.size() + 1; i < dst.size(); ++i)
        EXPECT_EQ(dst[i], '\x5A') << "wrote past the source length";
    return dst.data();
}

std::string EncodeC(const std::string& src) {
    // Encoding makes the text longer, so the room is taken from the C++ result. The C function
    // must then stay within that size plus one NUL.
    std::string sized = jcodec::MimeEncode(src);
    std::vector<char> dst(sized.size() + 1 + 16, '\x5A');
    MIME_ENCODE(src.c_str(), dst.data());
    for (size_t i = sized.size() + 1; i < dst.size(); ++i)
        EXPECT_EQ(dst[i], '\x5A') << "wrote past the computed size";
    return dst.data();
}

TEST(MimeDecode, Cases) {
    // 128 groups of four characters make 512, the longest encoded text that is still decoded, and
    // give 384 bytes. One more character, in longText, takes it over the limit.
    std::string maxText, maxBytes;
    for (int i = 0; i < 128; ++i) {
        maxText += "QUJD";
        maxBytes += "ABC";
    }
    const std::string longText = maxText + "Q";
    struct Case {
        const char* name;
        std::string src;
        std::string want;
    } cases[] = {
        {"empty", "", ""},
        {"plain text copied", "Subject: hello", "Subject: hello"},
        {"one word", kWord, kJis},
        {"lower-case prefix", "=?iso-2022-jp?B?GyRCMCEbKEI=?=", kJis},
        {"lower b is not a prefix",
         "=?ISO-2022-JP?b?GyRCMCEbKEI=?=", "=?ISO-2022-JP?b?GyRCMCEbKEI=?="},
        {"mixed case is not a prefix",
         "=?Iso-2022-Jp?B?GyRCMCEbKEI=?=", "=?Iso-2022-Jp?B?GyRCMCEbKEI=?="},
        {"two words keep the space", kWord + " " + kWord, kJis + " " + kJis},
        {"text around words", "Re: " + kWord + "\t(x)", "Re: " + kJis + "\t(x)"},
        {"no closing ?=", "a =?ISO-2022-JP?B?GyRCMCEbKEI= b", "a =?ISO-2022-JP?B?GyRCMCEbKEI= b"},
        {"word over 512 left with all after it", "=?ISO-2022-JP?B?" + longText + "?= " + kWord,
         "=?ISO-2022-JP?B?" + longText + "?= " + kWord},
        {"word of 512 decoded", "=?ISO-2022-JP?B?" + maxText + "?=", maxBytes},
        // An earlier "=?" is decoded from its 17th character on, whatever
        // its charset.
        {"other charset word decoded as base64", "=?UTF-8?B?xxxxxxQUJD?= " + kWord, "ABC " + kJis},
        {"short word ends decoding", "=?x?= " + kWord, "=?x?= " + kWord},
        {"empty encoded text",
         "=?ISO-2022-JP?B?"
         "?=z",
         "z"},
        {"zero byte ends the word's bytes", "=?ISO-2022-JP?B?QQBC?=!", "A!"},
        {"characters outside the alphabet count 0", "=?ISO-2022-JP?B?Q*==?=", "@"},
        {"word ending the prefix search", kWord + " =?x?=", kJis + " =?x?="},
    };
    for (const Case& k : cases) {
        EXPECT_EQ(DecodeC(k.src), k.want) << k.name << " (C)";
        EXPECT_EQ(jcodec::MimeDecode(k.src), k.want) << k.name << " (C++)";
    }
}

TEST(MimeEncode, Cases) {
    // The encoder's limit counts the raw bytes of a run, escapes included, and the decoder's
    // counts encoded characters. These 384 bytes become 512 characters, so the word can still be
    // decoded below.
    const std::string longRun = "\x1B$B" + std::string(378, '\x30') + "\x1B(B";  // 384
    const std::string tooLong = "\x1B$B" + std::string(508, '\x30') + "\x1B(B";  // 514
    struct Case {
        const char* name;
        std::string src;
        std::string want;
    } cases[] = {
        {"empty", "", ""},
        {"no ESC $ B copied", "Subject: hello", "Subject: hello"},
        {"one run", kJis, kWord},
        {"runs become words of their own", "a" + kJis + " b" + kJis + "c",
         "a" + kWord + " b" + kWord + "c"},
        {"run without return copied from its start", "x" + kJis + " \x1B$B\x30\x21",
         "x" + kWord + " \x1B$B\x30\x21"},
        {"run over 512 copied with the rest", "x" + tooLong + kJis, "x" + tooLong + kJis},
        {"six bytes, no padding", "\x1B$B\x1B(B", "=?ISO-2022-JP?B?GyRCGyhC?="},
    };
    for (const Case& k : cases) {
        EXPECT_EQ(EncodeC(k.src), k.want) << k.name << " (C)";
        EXPECT_EQ(jcodec::MimeEncode(k.src), k.want) << k.name << " (C++)";
    }
    // A segment of n bytes takes 18 + 4 * ceil(n / 3) characters.
    std::string word = jcodec::MimeEncode(longRun);
    EXPECT_EQ(word.size(), 18u + 512);
    EXPECT_EQ(jcodec::MimeDecode(word), longRun);
}

TEST(MimeEncode, EightBytesGiveTwelveCharactersWithOnePad) {
    std::string word = jcodec::MimeEncode(kJis);
    ASSERT_EQ(word.size(), 16u + 12 + 2);
    // Eight bytes are two full groups and a third with two bytes, which gives three characters and
    // one "=". The text starts at 16, after the prefix.
    EXPECT_EQ(word.substr(16, 12), "GyRCMCEbKEI=");
}

}  // namespace
