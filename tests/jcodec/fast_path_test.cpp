// The vectorised paths of the conversions and the guesser against the
// literal model, on every pair and on long random texts mixing all byte
// classes (the paths only run with 16 bytes or more ahead).
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "jcodec/jcodec.h"
#include "jcodec/jcodec.hpp"
#include "jcodec/kanji_arith.h"
#include "jcodec/kanji_lanes.h"
#include "reference_model.h"

namespace {

#if JCODEC_HAVE_LANES
TEST(KanjiLanes, EveryPairAsTheScalarArithmetic) {
    using namespace jcodec::internal;
    for (int a = 0; a < 256; ++a) {
        for (int b = 0; b < 256; b += 8) {
            uint8_t in[16], toSjis[16], toJis[16];
            for (int k = 0; k < 8; ++k) {
                in[2 * k] = static_cast<uint8_t>(a);
                in[2 * k + 1] = static_cast<uint8_t>(b + k);
            }
            Lanes128::Store(toSjis, Lanes128::JisToSjis(Lanes128::Load(in)));
            Lanes128::Store(toJis, Lanes128::SjisToJis(Lanes128::Load(in)));
            for (int k = 0; k < 8; ++k) {
                uint8_t s[2], j[2];
                JisPairToSjis(a, b + k, s);
                SjisPairToJis(a, b + k, j);
                ASSERT_EQ(toSjis[2 * k], s[0]) << a << " " << b + k;
                ASSERT_EQ(toSjis[2 * k + 1], s[1]) << a << " " << b + k;
                ASSERT_EQ(toJis[2 * k], j[0]) << a << " " << b + k;
                ASSERT_EQ(toJis[2 * k + 1], j[1]) << a << " " << b + k;
            }
        }
    }
}
#endif

// Every pair the vector paths convert, through the library and so through
// whatever vector width this processor gives it, against the scalar rules:
// JIS double-byte text takes any pair (but an ESC lead), Shift_JIS and EUC-JP
// text any pair with a lead byte of their own.
TEST(KanjiLanes, EveryPairThroughTheLibrary) {
    using jcodec::internal::JisPairToSjis;
    using jcodec::internal::SjisPairToJis;
    std::string jis = "\x1B$B", sjis, euc, wantFromJis, wantJis = "\x1B$B", wantEuc, wantFromEuc;
    for (int a = 1; a < 256; ++a) {
        for (int b = 1; b < 256; ++b) {
            uint8_t r[2];
            if (a != 0x1B) {
                jis += {static_cast<char>(a), static_cast<char>(b)};
                JisPairToSjis(a, b, r);
                wantFromJis.append(reinterpret_cast<char*>(r), 2);
            }
            bool sjisLead = (a >= 0x80 && a <= 0x9F) || a >= 0xE0;
            if (sjisLead) {
                sjis += {static_cast<char>(a), static_cast<char>(b)};
                SjisPairToJis(a, b, r);
                wantJis.append(reinterpret_cast<char*>(r), 2);
                r[0] |= 0x80;
                r[1] |= 0x80;
                wantEuc.append(reinterpret_cast<char*>(r), 2);
            }
            if (a >= 0x80 && a != 0x8E) {
                euc += {static_cast<char>(a), static_cast<char>(b)};
                JisPairToSjis(a & 0x7F, b & 0x7F, r);
                wantFromEuc.append(reinterpret_cast<char*>(r), 2);
            }
        }
    }
    wantJis += "\x1B(B";
    // Results may hold zero bytes (no range check), so the C++ forms judge.
    EXPECT_EQ(jcodec::JisToSjis(jis), wantFromJis);
    EXPECT_EQ(jcodec::SjisToJis(sjis), wantJis);
    EXPECT_EQ(jcodec::SjisToEuc(sjis), wantEuc);
    EXPECT_EQ(jcodec::EucToSjis(euc), wantFromEuc);
}

// Random text made of pieces of every kind the rules tell apart.
std::string RandomText(std::mt19937& rng, size_t pieces) {
    static const std::vector<std::string> kinds = {
        "a",        "Z",        " ",        "\r\n",     "\x1B$B",   "\x1B$@",   "\x1B(B",
        "\x1B(J",   "\x1B(H",   "\x1B(I",   "\x1B",     "\x1B$",    "\x8E\xB1", "\x8E",
        "\xB1",     "\xA0",     "\xDF",     "\x88\x9F", "\x82\xA0", "\xE0\x40", "\xFC\xFC",
        "\xB0\xA1", "\xA4\xA2", "\x30\x21", "\x80",     "\xFF",     "\x7F"};
    std::string s;
    std::uniform_int_distribution<size_t> pick(0, kinds.size() - 1);
    std::uniform_int_distribution<int> run(1, 20);
    for (size_t p = 0; p < pieces; ++p) {
        const std::string& k = kinds[pick(rng)];
        for (int r = run(rng); r > 0; --r)
            s += k;
    }
    return s;
}

std::string Call(void (*fn)(const char*, char*), const std::string& src, size_t room) {
    std::vector<char> dst(room + 1);
    fn(src.c_str(), dst.data());
    return dst.data();
}

TEST(FastPaths, LongTextsAsTheModel) {
    std::mt19937 rng(20240601);
    for (int t = 0; t < 400; ++t) {
        std::string s = RandomText(rng, 1 + t % 40);
        const char* c = s.c_str();
        ASSERT_EQ(Call(EUC_TO_SJIS, s, s.size()),
                  std::string(jcodec::reference::EucToSjis(c).c_str()))
            << t;
        ASSERT_EQ(Call(SJIS_TO_EUC, s, s.size()),
                  std::string(jcodec::reference::SjisToEuc(c).c_str()))
            << t;
        ASSERT_EQ(Call(SJIS_TO_JIS, s, 3 * s.size() + 3),
                  std::string(jcodec::reference::SjisToJis(c).c_str()))
            << t;
        ASSERT_EQ(Call(JIS_TO_SJIS, s, s.size()),
                  std::string(jcodec::reference::JisToSjis(c).c_str()))
            << t;
        ASSERT_EQ(CHECKEUCORSJIS(c), jcodec::reference::CheckEucOrSjis(c)) << t;
    }
}

}  // namespace
