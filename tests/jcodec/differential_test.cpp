// The library against independent implementations on random valid input:
// Python's codecs for the kanji conversions, coreutils base64 and sharutils
// uuencode/uudecode for the attachment files.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "jcodec/jcodec.h"
#include "jcodec/jcodec.hpp"
#include "judge.h"
#include "platform/file.h"
#include "platform/testing/scripted_ui.h"
#include "platform/testing/server_fixture.h"

namespace {

using jcodec::testing::RunCommand;
using jcodec::testing::ShellQuote;
using mavo::testing::TempDir;

// A file that cannot be read fails the test with its path but does not stop it.
std::string Slurp(const std::string& path) {
    std::string data;
    EXPECT_TRUE(mavo::ReadFile(path, data)) << path;
    return data;
}

// The C export with a destination of exactly the room the design promises.
std::string ViaC(void (*fn)(const char*, char*), const std::string& src, size_t room) {
    // The extra byte is for the terminating zero. Source and result both pass as C strings, so
    // this form only suits text without zero bytes.
    std::vector<char> dst(room + 1);
    fn(src.c_str(), dst.data());
    return dst.data();
}

// The script writes the same random text in three encodings, and each conversion must turn one
// file into another byte for byte. The C++ and the C forms are both held to the same files.
TEST(Differential, KanjiConversionsAgreeWithPythonCodecs) {
    TempDir dir;
    const std::string script = std::string(MAVO_SOURCE_DIR) + "/tests/jcodec/kanji_corpus.py";
    for (int seed = 1; seed <= 12; ++seed) {
        std::string prefix = dir.File("t" + std::to_string(seed));
        // Eleven short texts of 300 to 3300 characters, then one long one of 200000.
        int chars = seed == 12 ? 200000 : 300 * seed;
        ASSERT_EQ(RunCommand(ShellQuote(mavo::testing::SystemPython()) + " " + ShellQuote(script) +
                             " " + std::to_string(seed) + " " + std::to_string(chars) + " " +
                             ShellQuote(prefix)),
                  0);
        std::string sjis = Slurp(prefix + ".sjis");
        std::string euc = Slurp(prefix + ".euc");
        std::string jis = Slurp(prefix + ".jis");
        SCOPED_TRACE("seed " + std::to_string(seed));
        EXPECT_EQ(jcodec::SjisToJis(sjis), jis);
        EXPECT_EQ(jcodec::SjisToEuc(sjis), euc);
        EXPECT_EQ(jcodec::EucToSjis(euc), sjis);
        EXPECT_EQ(jcodec::JisToSjis(jis), sjis);
        // The worst case for JIS is a switch at each character: a kanji and a letter, 3 bytes,
        // become 3 + 2 + 3 + 1 = 9. The 3 bytes on top cover a text that ends in kanji, which
        // still has to switch back.
        EXPECT_EQ(ViaC(SJIS_TO_JIS, sjis, 3 * sjis.size() + 3), jis);
        EXPECT_EQ(ViaC(SJIS_TO_EUC, sjis, sjis.size()), euc);
        EXPECT_EQ(ViaC(EUC_TO_SJIS, euc, euc.size()), sjis);
        EXPECT_EQ(ViaC(JIS_TO_SJIS, jis, jis.size()), sjis);
        EXPECT_EQ(CHECKEUCORSJIS(sjis.c_str()), 2);
        EXPECT_EQ(CHECKEUCORSJIS(euc.c_str()), 0);
    }
}

// Takes the top eight bits of the state, as the low bits of this kind of generator repeat quickly.
std::string RandomBytes(size_t n, unsigned seed) {
    std::string s(n, '\0');
    for (size_t i = 0; i < n; ++i) {
        seed = seed * 1664525u + 1013904223u;
        s[i] = static_cast<char>(seed >> 24);
    }
    return s;
}

// Sizes around the 54-byte line and the 5,400-byte chunk.
const std::vector<size_t> kSizes = {0,    1,    2,    3,     53,    54,    55,    56,
                                    107,  108,  109,  5346,  5399,  5400,  5401,  5402,
                                    5453, 5454, 5455, 10799, 10800, 10801, 16200, 16203};

TEST(Differential, FileEncodeAgreesWithCoreutilsBase64) {
    TempDir dir;
    std::string list, want;
    // Builds the comma-separated list and the expected text side by side, so the sections must
    // come out in list order from a single call. The size in the name keeps the files apart.
    for (size_t n : kSizes) {
        std::string name = "f" + std::to_string(n) + ".bin";
        std::string path = dir.Write(name, RandomBytes(n, static_cast<unsigned>(n) + 7));
        list += (list.empty() ? "" : ",") + path;
        std::string lines;
        // Width 72 matches the library's lines of 54 bytes. For the empty file base64 prints
        // nothing, which leaves just the name and the blank line.
        ASSERT_EQ(RunCommand("base64 -w 72 " + ShellQuote(path), &lines), 0);
        std::string crlf;
        for (char c : lines) {
            // base64 ends its lines with LF alone, while the library writes CR LF.
            if (c == '\n')
                crlf += '\r';
            crlf += c;
        }
        want += name + "\r\n" + crlf + "\r\n";
    }
    std::string out = dir.File("encoded.txt");
    ASSERT_EQ(MIME_FILEENCODE(nullptr, list.c_str(), out.c_str()), 1);
    EXPECT_EQ(Slurp(out), want);
}

TEST(Differential, FileDecodeReadsCoreutilsBase64) {
    TempDir dir;
    for (size_t n : kSizes) {
        std::string data = RandomBytes(n, static_cast<unsigned>(n) * 3 + 1);
        std::string path = dir.Write("data", data);
        // Width 4 puts three bytes on a line. 124 is the largest multiple of four that fits into
        // the 126 characters the decoder reads at once, so no group is cut; the sed form gives CR
        // LF lines.
        for (const char* command :
             {"base64 -w 76", "base64 -w 72 | sed 's/$/\\r/'", "base64 -w 4", "base64 -w 124"}) {
            SCOPED_TRACE(std::to_string(n) + " bytes, " + command);
            std::string in = dir.File("in.b64");
            // Puts the path right behind the six letters of "base64". Added at the end, it would
            // go to sed in the command that has a pipe.
            ASSERT_EQ(RunCommand(std::string(command).replace(0, 6, "base64 " + ShellQuote(path)) +
                                 " > " + ShellQuote(in)),
                      0);
            std::string out = dir.File("out.bin");
            ASSERT_EQ(MIME_FILEDECODE(nullptr, in.c_str(), out.c_str()), 1);
            EXPECT_EQ(Slurp(out), data);
        }
    }
}

// A uuencoded section with checksum characters, as older encoders wrote it.
std::string UuencodeWithChecksums(const std::string& data) {
    auto put = [](unsigned v) { return static_cast<char>(v == 0 ? '`' : v + 0x20); };
    std::string text = "begin 644 data\n";
    // 45 bytes make 60 characters and the count "M". The last line may be shorter: 53 bytes split
    // into 45 and 8.
    for (size_t at = 0; at < data.size(); at += 45) {
        std::string bytes = data.substr(at, 45);
        // The count goes out before the padding is added, so it never includes the filler bytes.
        text += put(static_cast<unsigned>(bytes.size()));
        bytes.append((3 - bytes.size() % 3) % 3, '\0');
        unsigned sum = 0;
        for (size_t i = 0; i < bytes.size(); i += 3) {
            unsigned b0 = static_cast<unsigned char>(bytes[i]);
            unsigned b1 = static_cast<unsigned char>(bytes[i + 1]);
            unsigned b2 = static_cast<unsigned char>(bytes[i + 2]);
            sum += b0 + b1 + b2;
            text += put(b0 >> 2);
            // The mask drops the bits that the previous character already carried. "Cat" becomes
            // "0V%T".
            text += put(((b0 << 4) | (b1 >> 4)) & 0x3F);
            text += put(((b1 << 2) | (b2 >> 6)) & 0x3F);
            text += put(b2 & 0x3F);
        }
        // For "Cat" the sum is 280, and 280 % 64 = 24 is written as "8".
        text += put(sum % 64);
        text += '\n';
    }
    // The zero-count line ends the data, so empty input still gives a complete section.
    return text + "`\nend\n";
}

TEST(Differential, UuDecodeAgreesWithSharutils) {
    TempDir dir;
    for (size_t n : kSizes) {
        SCOPED_TRACE(std::to_string(n) + " bytes");
        std::string data = RandomBytes(n, static_cast<unsigned>(n) * 5 + 3);
        std::string path = dir.Write("data", data);
        // sharutils' uuencode output, read back by us.
        std::string encoded = dir.File("data.uue");
        // The second argument is only the name for the begin line; the data comes from the path.
        ASSERT_EQ(RunCommand("uuencode " + ShellQuote(path) + " data > " + ShellQuote(encoded)), 0);
        std::string out = dir.File("out.bin");
        ASSERT_EQ(UU_FILEDECODE(nullptr, encoded.c_str(), out.c_str()), 1);
        EXPECT_EQ(Slurp(out), data);
        // Lines with checksums: we and sharutils' uudecode read the same.
        std::string checked = dir.Write("checked.uue", UuencodeWithChecksums(data));
        ASSERT_EQ(UU_FILEDECODE(nullptr, checked.c_str(), out.c_str()), 1);
        std::string judged = dir.File("judged.bin");
        // With -o the result goes to a file of our choosing, not to the name in the begin line.
        ASSERT_EQ(RunCommand("uudecode -o " + ShellQuote(judged) + " " + ShellQuote(checked)), 0);
        EXPECT_EQ(Slurp(out), Slurp(judged));
        // Agreement with uudecode alone would not show an error in the encoder above, so the
        // original data is compared too.
        EXPECT_EQ(Slurp(out), data);
    }
}

}  // namespace
