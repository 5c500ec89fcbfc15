// Each vector level of the decoders gives the bytes of the portable code: the
// library picks the best level the processor has, so the others are checked
// here directly.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "jcodec/base64.h"
#include "jcodec/uu_groups.h"

namespace {

using jcodec::internal::VectorLevel;

// Draws one number for each character, so a fixed seed gives the same text in every run. The set
// must not be empty.
std::string Pick(std::mt19937& rng, const std::string& from, size_t n) {
    std::string s;
    for (size_t i = 0; i < n; ++i)
        s += from[rng() % from.size()];
    return s;
}

// All characters from space to "`", so both spellings of the value 0 are in it.
const std::string kUu = " !\"#$%&'()*+,-./0123456789:;<=>?@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_`";

TEST(VectorLevels, UuGroups) {
    std::mt19937 rng(3);
    for (VectorLevel level : {VectorLevel::kSsse3, VectorLevel::kAvx2}) {
        if (!jcodec::internal::HasVectorLevel(level))
            continue;
        for (int t = 0; t < 200; ++t) {
            size_t groups = rng() % 25;
            // Characters outside the usual set are mixed in, as the levels must agree on those
            // too. The 32 extra bytes here and in the outputs leave room for a 32-byte register to
            // run past the last group; only the first 3 * groups bytes are compared.
            std::string chars = Pick(rng, kUu + "~\x7F\x01\xFF", 4 * groups + 32);
            std::vector<uint8_t> want(3 * groups + 32), got(3 * groups + 32);
            jcodec::internal::DecodeUuGroupsScalar(chars.data(), groups, want.data());
            jcodec::internal::DecodeUuGroupsAt(level, chars.data(), groups, got.data());
            ASSERT_TRUE(std::equal(want.begin(), want.begin() + 3 * groups, got.begin())) << t;
        }
    }
}

// Sections of usual lines with now and then a line of another form: every
// level decodes the same lines to the same bytes and stops at the same place.
TEST(VectorLevels, UsualUuLines) {
    std::mt19937 rng(5);
    std::vector<VectorLevel> levels;
    for (VectorLevel level : {VectorLevel::kSsse3, VectorLevel::kAvx2}) {
        if (jcodec::internal::HasVectorLevel(level))
            levels.push_back(level);
    }
    // The runs are compared with each other and not with the portable code, so a single level
    // would have nothing to be held against.
    if (levels.size() < 2)
        GTEST_SKIP() << "fewer than two vector levels on this processor";
    for (int t = 0; t < 300; ++t) {
        std::string text;
        for (int l = static_cast<int>(rng() % 60); l >= 0; --l) {
            // Four of the twenty kinds are unusual: a checksum, a "~", a count that need not fit
            // its line, and a line of count 0. The rest are full lines: "M" is 4D - 20 = 45 bytes,
            // which take 60 characters.
            unsigned kind = rng() % 20;
            if (kind == 0)
                text += "M" + Pick(rng, kUu, 60) + Pick(rng, kUu, 1) + "\n";  // checksum
            else if (kind == 1)
                text += "M" + Pick(rng, kUu, 59) + "~\n";
            else if (kind == 2)
                text += Pick(rng, kUu, 1) + Pick(rng, kUu, rng() % 70) + "\r\n";
            else if (kind == 3)
                text += "`\n";
            else
                text += "M" + Pick(rng, kUu, 60) + (rng() % 2 ? "\r\n" : "\n");
        }
        // The line feeds keep wide reads near the last line inside the string.
        text += std::string(200, '\n');
        // Holds all that a call reports, so levels that write the same bytes but stop elsewhere or
        // end in another state are still told apart.
        struct Run {
            size_t used;
            std::vector<uint8_t> bytes;
            bool checking;
            bool broken;
        };
        std::vector<Run> runs;
        for (VectorLevel level : levels) {
            // Twice the size given to the decoder as its limit, so the upper half is slack for
            // wide writes. At most 60 lines are decoded, far below the limit.
            std::vector<uint8_t> out(1 << 16);
            uint8_t* o = out.data();
            bool checking = false, broken = false;
            size_t used = jcodec::internal::DecodeUsualUuLinesAt(
                level, text.data(), text.data() + text.size(), o, out.data() + (1 << 15), checking,
                broken);
            // The call has moved o to the end of its output, and the rest of the buffer is cut
            // off.
            out.resize(static_cast<size_t>(o - out.data()));
            runs.push_back({used, out, checking, broken});
        }
        for (size_t k = 1; k < runs.size(); ++k) {
            ASSERT_EQ(runs[k].used, runs[0].used) << t;
            ASSERT_EQ(runs[k].bytes, runs[0].bytes) << t;
            ASSERT_EQ(runs[k].checking, runs[0].checking) << t;
            ASSERT_EQ(runs[k].broken, runs[0].broken) << t;
        }
    }
}

TEST(VectorLevels, Base64Text) {
    std::mt19937 rng(9);
    const std::string b64 = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string all;
    for (int c = 0; c < 256; ++c)
        all += static_cast<char>(c);
    for (int t = 0; t < 2000; ++t) {
        // Odd rounds use only the alphabet, which suits the fast path; even rounds take any byte
        // value, NUL and "=" included.
        std::string text = t % 2 ? Pick(rng, b64, rng() % 200) : Pick(rng, all, rng() % 200);
        // A "=" at a random place, often in the middle, checks that all levels agree on where the
        // encoded text ends.
        if (t % 5 == 0 && !text.empty())
            text[rng() % text.size()] = '=';
        size_t room = jcodec::internal::Base64DecodedSize(text.size());
        std::vector<uint8_t> want(room + 16), got(room + 16);
        size_t liveWant =
            jcodec::internal::Base64DecodeTextPortable(text.data(), text.size(), want.data());
        size_t liveGot = jcodec::internal::Base64DecodeText(text.data(), text.size(), got.data());
        ASSERT_EQ(liveGot, liveWant) << t;
        // The whole room is compared and not just the live bytes, so what is written after a "="
        // must agree as well. The 16 bytes behind it are left out.
        ASSERT_TRUE(std::equal(want.begin(), want.begin() + room, got.begin())) << t;
    }
}

}  // namespace
