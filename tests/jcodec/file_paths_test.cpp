// The file decoders' mapped reading and fast line paths against the literal
// model, on random texts that mix clean lines with every oddity the rules
// name: CR LF and lone CR, NUL bytes, "~", over-long lines, bad counts,
// checksum characters, characters outside the alphabet.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "jcodec/jcodec.h"
#include "platform/file.h"
#include "platform/testing/scripted_ui.h"
#include "platform/testing/server_fixture.h"
#include "reference_model.h"

namespace {

using mavo::testing::TempDir;

std::string Pick(std::mt19937& rng, const std::string& from, size_t n) {
    // The range includes both ends, so from must hold at least one character: for an empty string
    // size() - 1 wraps to the largest size_t. With n zero the result is empty.
    std::uniform_int_distribution<size_t> at(0, from.size() - 1);
    std::string s;
    for (size_t i = 0; i < n; ++i)
        s += from[at(rng)];
    return s;
}

std::string LineEnd(std::mt19937& rng) {
    // Five of the eight values give a plain LF. The empty ending runs the line into whatever text
    // is appended next.
    switch (rng() % 8) {
        case 0:
            return "\r\n";
        case 1:
            return "\r";
        case 2:
            return "";
        default:
            return "\n";
    }
}

std::string UuText(std::mt19937& rng) {
    // The 65 characters from space to backquote. Space and backquote both stand for zero in
    // uuencoded text, so both spellings get drawn.
    const std::string uu = " !\"#$%&'()*+,-./0123456789:;<=>?@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_`";
    std::string text =
        rng() % 10 == 0 ? "begin 644 " + std::string(90, 'n') + "\n" : "x\nbegin 644 f\r\n";
    int lines = static_cast<int>(rng() % 40);
    for (int l = 0; l < lines; ++l) {
        unsigned kind = rng() % 12;
        std::string line;
        if (kind < 7) {  // a full line, maybe with a checksum character
            // M is the count character for 45 bytes (0x4D - 0x20), which take 60 characters; kind
            // 0 adds a 61st as the checksum.
            line = "M" + Pick(rng, uu, 60) + (kind == 0 ? Pick(rng, uu, 1) : "");
        } else if (kind == 7) {
            line = Pick(rng, uu, 1) + Pick(rng, uu, rng() % 70);
        } else if (kind == 8) {
            line = "M" + Pick(rng, uu + "~", 60);
        } else if (kind == 9) {
            // The NUL is built with a count because a "\0" literal would append nothing. The part
            // after M is still 60 characters long.
            line = "M" + Pick(rng, uu, 20) + std::string(1, '\0') + Pick(rng, uu, 39);
        } else if (kind == 10) {
            line = Pick(rng, uu, 1) + Pick(rng, uu, 90 + rng() % 80);
        } else {
            // Counts 58 to 63, the top of the range. Even 58 bytes need 20 groups of four, or 80
            // characters, so the 78 drawn here fall short.
            line = std::string(1, static_cast<char>(0x20 + 58 + rng() % 6)) + Pick(rng, uu, 78);
        }
        text += line + LineEnd(rng);
    }
    if (rng() % 3 != 0)
        text += "`\nend\n";
    return text;
}

std::string Base64Text(std::mt19937& rng) {
    const std::string b64 = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string text;
    int lines = static_cast<int>(rng() % 30);
    for (int l = 0; l < lines; ++l) {
        unsigned kind = rng() % 10;
        std::string line;
        if (kind < 6)
            line = Pick(rng, b64, 76);
        else if (kind == 6)
            line = Pick(rng, b64, rng() % 76) + "==";
        else if (kind == 7)
            line = Pick(rng, b64 + "=*-\t \xFF\x80", rng() % 90);
        else if (kind == 8)
            line = Pick(rng, b64, 126 + rng() % 140);
        else
            line = Pick(rng, b64, 30) + std::string(1, '\0') + Pick(rng, b64, 30);
        text += line + LineEnd(rng);
    }
    return text;
}

std::string Slurp(const std::string& path) {
    std::string data;
    mavo::ReadFile(path, data);
    return data;
}

TEST(FileDecodePaths, UuAsTheModel) {
    TempDir dir;
    mavo::testing::ScriptedMessageBox box;
    box.AllowAny();
    // The fixed seed repeats the same texts with the same standard library, so the t printed on a
    // failure is enough to find the case again.
    std::mt19937 rng(7);
    for (int t = 0; t < 300; ++t) {
        std::string text = UuText(rng);
        std::string in = dir.Write("in", text), out = dir.File("out");
        jcodec::reference::UuResult want = jcodec::reference::UuFileDecode(text);
        // The result depends on the text, so it comes from the model, while the base64 test below
        // expects 1 for each text. The output name is reused, so bytes left from an earlier round
        // would show in the next comparison.
        ASSERT_EQ(UU_FILEDECODE(nullptr, in.c_str(), out.c_str()), want.result) << t;
        ASSERT_EQ(Slurp(out), want.output) << t;
    }
}

TEST(FileDecodePaths, Base64AsTheModel) {
    TempDir dir;
    std::mt19937 rng(11);
    for (int t = 0; t < 300; ++t) {
        std::string text = Base64Text(rng);
        std::string in = dir.Write("in", text), out = dir.File("out");
        ASSERT_EQ(MIME_FILEDECODE(nullptr, in.c_str(), out.c_str()), 1) << t;
        ASSERT_EQ(Slurp(out), jcodec::reference::Base64FileDecode(text)) << t;
    }
}

TEST(FileDecodePaths, HeaderWordsAsTheModel) {
    std::mt19937 rng(13);
    std::string all;
    // Zero is left out because the source is passed as a C string and would end there.
    for (int c = 1; c < 256; ++c)
        all += static_cast<char>(c);
    const std::string b64 = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    for (int t = 0; t < 300; ++t) {
        std::string src;
        // Counts down to and including 0, so a drawn 3 gives four words and a drawn 0 still gives
        // one.
        for (int w = static_cast<int>(rng() % 4); w >= 0; --w) {
            std::string text = rng() % 2 ? Pick(rng, b64, rng() % 600) : Pick(rng, all, rng() % 80);
            src += "=?ISO-2022-JP?B?" + text + "?= ";
        }
        std::vector<char> dst(src.size() + 1);
        MIME_DECODE(src.c_str(), dst.data());
        ASSERT_EQ(std::string(dst.data()), jcodec::reference::MimeDecode(src.c_str())) << t;
    }
}

}  // namespace
