/*
 * Checks the conversions between Shift_JIS, EUC and JIS against tables of exact bytes. Check puts
 * each case through the C export, in a buffer with a guard behind it, and through the C++ form, so
 * both must give the same bytes. The stream test cuts text into small pieces and takes the
 * one-call C++ result as its answer, so it relies on the tables to show that this result is right.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "jcodec/jcodec.h"
#include "jcodec/jcodec.hpp"

namespace {

using Fn = void (*)(const char*, char*);

// Runs a C export with a destination exactly as large as the design allows
// (plus a guard), and checks the guard is untouched.
std::string RunC(Fn fn, const std::string& src, size_t room) {
    std::vector<char> dst(room + 1 + 16, '\x5A');
    fn(src.c_str(), dst.data());
    for (size_t i = room + 1; i < dst.size(); ++i)
        EXPECT_EQ(dst[i], '\x5A') << "wrote past the destination bound";
    return std::string(dst.data());
}
std::string EucToSjisC(const std::string& s) {
    return RunC(EUC_TO_SJIS, s, s.size());
}
std::string SjisToEucC(const std::string& s) {
    return RunC(SJIS_TO_EUC, s, s.size());
}
std::string SjisToJisC(const std::string& s) {
    // The worst case is kanji separated by single bytes, because each kanji then carries its own
    // pair of three-byte escapes. Two kanji around one kana are 5 bytes in and 8 + 1 + 8 = 17 out,
    // within 3 * 5 + 3 = 18.
    return RunC(SJIS_TO_JIS, s, 3 * s.size() + 3);
}
std::string JisToSjisC(const std::string& s) {
    return RunC(JIS_TO_SJIS, s, s.size());
}

struct Case {
    const char* name;
    std::string src;
    std::string want;
};

// The C form sees each text as a C string, so a case here must hold no zero byte; that input has
// its own test, for the C++ form alone.
void Check(const std::vector<Case>& cases, std::string (*c)(const std::string&),
           std::string (*cpp)(std::string_view)) {
    for (const Case& k : cases) {
        EXPECT_EQ(c(k.src), k.want) << k.name << " (C)";
        EXPECT_EQ(cpp(k.src), k.want) << k.name << " (C++)";
    }
}

const std::string kEnter = "\x1B$B";
const std::string kLeave = "\x1B(B";

// A trail byte of 0x9F or more selects the even row of the two that share a lead byte. For 88 9F
// the row is (0x88 - 0x81) * 2 + 0x22 = 0x30 and the cell 0x9F - 0x7E = 0x21.
TEST(KanjiConvert, SjisToJis) {
    Check({{"empty", "", ""},
           {"ascii unchanged, no escape", "Hello, world\r\n", "Hello, world\r\n"},
           {"one kanji", "\x88\x9F", kEnter + "\x30\x21" + kLeave},
           {"return before the b",
            "a\x88\x9F"
            "b",
            "a" + kEnter + "\x30\x21" + kLeave + "b"},
           {"run of two", "\x88\x9F\x82\xA0", kEnter + "\x30\x21\x24\x22" + kLeave},
           {"half-width kana", "\xB1", "@"},
           {"kana between kanji", "\x88\x9F\xB1\x88\x9F",
            kEnter + "\x30\x21" + kLeave + "@" + kEnter + "\x30\x21" + kLeave},
           {"0xA0 is kana too", "\xA0", "@"},
           {"row 0x9F upper half", "\x9F\xFC", kEnter + "\x5E\x7E" + kLeave},
           {"lead 0xE0", "\xE0\x40", kEnter + "\x5F\x21" + kLeave},
           {"trail 0x80 skips 0x7F", "\x81\x80", kEnter + "\x21\x60" + kLeave},
           // No range check: 0xFF 0xFF gives what the arithmetic gives.
           {"invalid pair wraps", "\xFF\xFF", kEnter + std::string("\x9E\x81") + kLeave},
           {"orphan lead dropped", "a\x88", "a"},
           {"orphan after kanji", "\x88\x9F\x88", kEnter + "\x30\x21" + kLeave}},
          SjisToJisC, jcodec::SjisToJis);
}

// The lead is (row - 1) / 2 + 0x71, plus 0x40 when that passes 0x9F, and each result is cut to one
// byte. Unmasked B0 A1 thus gives 0xC8 + 0x40 = 0x108, stored as 08, and 0xA1 + 0x7E = 0x11F,
// stored as 1F.
TEST(KanjiConvert, JisToSjis) {
    Check({{"empty", "", ""},
           {"ESC $ B", kEnter + "\x30\x21" + kLeave, "\x88\x9F"},
           {"ESC $ @ and ESC ( J", "\x1B$@\x30\x21\x1B(Jx", "\x88\x9Fx"},
           {"ESC ( H", "\x1B$B\x30\x21\x1B(Hx", "\x88\x9Fx"},
           {"sjis without escapes passes", "a\x88\x9F\xB1z", "a\x88\x9F\xB1z"},
           {"unlisted escape is data", "\x1B(I1", "\x1B(I1"},
           {"SO and SI are data", "\x0E\x31\x0F", "\x0E\x31\x0F"},
           {"lone ESC at the end", "a\x1B", "a\x1B"},
           {"unlisted ESC in double-byte mode pairs", kEnter + "\x1B\x21", "\x7E\x40"},
           {"double-byte mode is not masked", kEnter + "\xB0\xA1", std::string("\x08\x1F")},
           {"odd byte at the end dropped", kEnter + "\x30\x21\x30", "\x88\x9F"},
           {"double-byte to the end", kEnter + "\x24\x22", "\x82\xA0"}},
          JisToSjisC, jcodec::JisToSjis);
}

TEST(KanjiConvert, SjisToEuc) {
    Check({{"empty", "", ""},
           {"one kanji", "\x88\x9F", "\xB0\xA1"},
           {"ascii", "abc\n", "abc\n"},
           {"kana becomes @", "\xB1\xA0\xDF", "@@@"},
           {"mixed", "x\x82\xA0y", "x\xA4\xA2y"},
           {"orphan lead dropped", "x\x82", "x"}},
          SjisToEucC, jcodec::SjisToEuc);
}

// Both bytes lose their top bit before the arithmetic, which is why B0 41 converts like B0 C1. The
// single shift 8E is the exception: it and its kana become one @.
TEST(KanjiConvert, EucToSjis) {
    Check({{"empty", "", ""},
           {"one kanji", "\xB0\xA1", "\x88\x9F"},
           {"half-width kana pair becomes one @", "\x8E\xB1", "@"},
           {"0x8F is a lead byte", "\x8F\xA1", "\x78\x40"},
           {"trail taken whatever it is", "\xB0\x41", "\x88\xBF"},
           // 0x80 masks to 0: (0 - 1) halved toward zero is 0.
           {"first byte 0 after masking", "\x80\xA1", "\x71\x9F"},
           {"orphan lead dropped", "a\xB0", "a"},
           {"orphan single shift dropped", "a\x8E", "a"}},
          EucToSjisC, jcodec::EucToSjis);
}

// Kana could not be used here, since the first step already turns it into @.
TEST(KanjiConvert, RoundTripsOfTheFirstKanji) {
    EXPECT_EQ(jcodec::JisToSjis(jcodec::SjisToJis("\x88\x9F")), "\x88\x9F");
    EXPECT_EQ(jcodec::EucToSjis(jcodec::SjisToEuc("\x88\x9F")), "\x88\x9F");
}

TEST(KanjiConvert, CppFormTakesNulAsData) {
    // The length is given because the constructor would otherwise stop at the zero byte.
    std::string s("a\0\x88\x9F", 4);
    EXPECT_EQ(jcodec::SjisToEuc(s), std::string("a\0\xB0\xA1", 4));
}

// Converting in pieces, cut anywhere, gives the bytes of the whole.
TEST(KanjiStream, PiecesGiveTheWhole) {
    // Each text ends in something unfinished: a lead byte without its trail, or an ESC with
    // nothing after it. The stream cannot settle these until Finish says that no more bytes will
    // come.
    const std::string sjis = "a\x88\x9F\xB1\x82\xA0 b\x88\x9F\x88";
    const std::string jis = "x\x1B$B\x30\x21\x1B\x1B(Jy\x1B$@\x24\x22\x1B(\x1B";
    const std::string euc = "\xB0\xA1\x8E\xB1 z\xB0";
    struct Conv {
        jcodec::Conversion c;
        std::string text;
        std::string (*whole)(std::string_view);
    };
    for (const Conv& k : {Conv{jcodec::Conversion::kSjisToJis, sjis, jcodec::SjisToJis},
                          Conv{jcodec::Conversion::kSjisToEuc, sjis, jcodec::SjisToEuc},
                          Conv{jcodec::Conversion::kJisToSjis, jis, jcodec::JisToSjis},
                          Conv{jcodec::Conversion::kEucToSjis, euc, jcodec::EucToSjis}}) {
        std::string want = k.whole(k.text);
        // Pieces of one byte split each pair and each three-byte escape; the longer ones move the
        // cuts to other places.
        for (size_t piece = 1; piece <= 4; ++piece) {
            jcodec::KanjiStream stream(k.c);
            std::string out;
            for (size_t at = 0; at < k.text.size(); at += piece)
                stream.Convert(std::string_view(k.text).substr(at, piece), out);
            stream.Finish(out);
            EXPECT_EQ(out, want) << "pieces of " << piece;
        }
    }
}

}  // namespace
