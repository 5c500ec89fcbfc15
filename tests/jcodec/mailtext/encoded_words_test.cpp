// Encoded words of header values, decoded to UTF-8.
#include "jcodec/mailtext/encoded_words.h"

#include <gtest/gtest.h>

#include <string>

namespace mailtext {
namespace {

// Header values go through DecodeEncodedWords and the UTF-8 that comes back is compared byte for
// byte. The tests cover well-formed words, the white space around them, malformed words, and raw
// bytes outside words. The tables use this row type, whose name is printed when a row fails, and
// EXPECT_EQ lets the remaining rows run after a failure.
struct Case {
    const char* name;
    std::string value;
    std::string want;
};

// Charset and encoding letter match in either case, and a language suffix such as *ja does not
// change the result. In the iso-2022-jp Q row, =1B$B switches to two-byte characters, $=22 gives
// the bytes 24 22 for あ, and =1B(B switches back to ASCII.
TEST(EncodedWords, EveryFormDecodes) {
    const Case cases[] = {
        {"utf-8 B upper", "=?UTF-8?B?5pel5pys6Kqe?=", "日本語"},
        {"utf-8 b lower", "=?utf-8?b?5pel5pys6Kqe?=", "日本語"},
        {"utf8 alias mixed case", "=?Utf8?B?5pel5pys6Kqe?=", "日本語"},
        {"utf-8 q", "=?utf-8?q?caf=C3=A9_au_lait?=", "café au lait"},
        {"utf-8 Q lower hex", "=?UTF-8?Q?caf=c3=a9?=", "café"},
        {"iso-2022-jp B", "=?ISO-2022-JP?B?GyRCRnxLXDhsGyhC?=", "日本語"},
        {"iso-2022-jp b lower", "=?iso-2022-jp?b?GyRCRnxLXDhsGyhC?=", "日本語"},
        {"iso-2022-jp q", "=?ISO-2022-JP?Q?=1B$B$=22=1B(B?=", "あ"},
        {"shift_jis", "=?Shift_JIS?B?k/qWe4zq?=", "日本語"},
        {"cp932", "=?cp932?b?k/qWe4zq?=", "日本語"},
        {"euc-jp", "=?EUC-JP?B?xvzL3Ljs?=", "日本語"},
        {"us-ascii", "=?US-ASCII?Q?plain_text?=", "plain text"},
        {"latin1", "=?ISO-8859-1?Q?Andr=E9?=", "André"},
        {"rfc2231 language", "=?UTF-8*ja?B?5pel5pys6Kqe?=", "日本語"},
        {"emoji subject", "=?UTF-8?B?5Lu25ZCN44OG44K544OI8J+YgA==?=", "件名テスト😀"},
        {"text around", "Re: =?UTF-8?B?5pel5pys6Kqe?= (2)", "Re: 日本語 (2)"},
        {"words in text without space", "件=?UTF-8?B?5pel?=件", "件日件"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DecodeEncodedWords(c.value), c.want) << c.name;
}

// White space goes only where both neighbours are words; next to plain text it stays, with a fold
// reduced to its blank. In the split character row the words give F0 9F and 98 80, neither valid
// alone, so their bytes have to be joined before the UTF-8 is checked.
TEST(EncodedWords, WhiteSpaceAndFolding) {
    const Case cases[] = {
        {"space between words dropped", "=?UTF-8?B?44GC?= =?UTF-8?B?44GE?=", "あい"},
        {"tabs and spaces dropped", "=?UTF-8?B?44GC?= \t =?utf-8?q?=E3=81=84?=", "あい"},
        {"folded CRLF", "=?UTF-8?B?44GC?=\r\n =?UTF-8?B?44GE?=", "あい"},
        {"folded LF tab",
         "=?ISO-2022-JP?B?GyRCJCIbKEI=?=\n\t=?ISO-2022-JP?B?GyRCJCQbKEI=?=", "あい"},
        {"three charsets folded",
         "=?UTF-8?B?44GC?=\n =?Shift_JIS?B?k/qWe4zq?=\n =?euc-jp?B?xvzL3Ljs?=", "あ日本語日本語"},
        {"character split between words", "=?UTF-8?B?8J8=?= =?UTF-8?B?mIA=?=", "😀"},
        {"space before plain text kept", "=?UTF-8?B?44GC?= x", "あ x"},
        {"space after plain text kept", "x =?UTF-8?B?44GC?=", "x あ"},
        {"fold in plain text", "one\r\n two", "one two"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DecodeEncodedWords(c.value), c.want) << c.name;
}

// A rejected word counts as plain text, so the spaces beside it stay too. 44GCx fails because a
// fifth base64 character carries six bits, too few for a byte. A bad Q escape is milder: the word
// still decodes and only =ZZ is left as written.
TEST(EncodedWords, MalformedWordsStayAsWritten) {
    const Case cases[] = {
        {"bad base64", "=?UTF-8?B?@@@@?=", "=?UTF-8?B?@@@@?="},
        {"lone base64 character", "=?UTF-8?B?44GCx?=", "=?UTF-8?B?44GCx?="},
        {"unknown encoding letter", "=?UTF-8?X?abc?=", "=?UTF-8?X?abc?="},
        {"no closing", "=?UTF-8?B?44GC", "=?UTF-8?B?44GC"},
        {"empty charset", "=??B?44GC?=", "=??B?44GC?="},
        {"unknown charset", "=?x-no-such-set?B?44GC?=", "=?x-no-such-set?B?44GC?="},
        {"bad one between good ones keeps its spaces",
         "=?UTF-8?B?44GC?= =?UTF-8?B?!?= =?UTF-8?B?44GE?=", "あ =?UTF-8?B?!?= い"},
        {"q with bad escape", "=?UTF-8?Q?a=ZZ?=", "a=ZZ"},
        {"lone =?", "1 =? 2", "1 =? 2"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DecodeEncodedWords(c.value), c.want) << c.name;
}

TEST(EncodedWords, StoredTextOutsideWords) {
    // Shift_JIS stored on arrival, and UTF-8 kept as received.
    EXPECT_EQ(DecodeEncodedWords("\x93\xfa\x96\x7b =?UTF-8?B?44GC?="), "日本 あ");
    EXPECT_EQ(DecodeEncodedWords("日本 =?UTF-8?B?44GC?="), "日本 あ");
    EXPECT_EQ(DecodeEncodedWords("\x93\xfa\x96\x7b\x8c\xea"), "日本語");
}

TEST(EncodedWords, IllFormedUtf8InAWordIsReplaced) {
    // The byte FF cannot occur in UTF-8 and becomes U+FFFD, while the rest of the word survives.
    // The expected literal is in two pieces because \xBDb would be read as one hex escape.
    EXPECT_EQ(DecodeEncodedWords("=?UTF-8?Q?a=FFb?="),
              "a\xEF\xBF\xBD"
              "b");
}

}  // namespace
}  // namespace mailtext
