// Speed of the JCODEC functions in process: the four conversions and the
// guesser on mail lines and on a whole text, the header words on header
// lines, and the three file functions on files in the temporary directory.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <random>
#include <string>
#include <vector>

#include "jcodec/jcodec.h"
#include "jcodec/jcodec.hpp"
#include "platform/file.h"

namespace {

// Japanese text in Shift_JIS: runs of level-1 kanji and kana (rows 16-47 and
// 4), ASCII words, lines of about 72 columns.
std::string SjisText(size_t size) {
    // The fixed seed gives the same text on every run, so figures from different runs compare.
    std::mt19937 rng(1);
    std::string s;
    size_t column = 0;
    // The size is tested only between runs, so the text may pass it by one run and its line end,
    // and the last line may have no line end.
    while (s.size() < size) {
        size_t run = 1 + rng() % 12;
        if (rng() % 10 < 7) {
            for (size_t i = 0; i < run; ++i) {
                // One character in three comes from row 4, whose lead byte is 0x24. The rest get
                // 0x30 to 0x47, since rng() % 0x18 is at most 0x17, and that is rows 16 to 39.
                unsigned row = rng() % 3 == 0 ? 0x24 : 0x30 + rng() % 0x18;
                // Cells run from 0x21 to 0x73, the 83 hiragana of row 4. The kanji rows are full
                // over that range too, so each pair is an assigned character.
                unsigned cell = 0x21 + rng() % 0x53;
                char jis[2] = {static_cast<char>(row), static_cast<char>(cell)};
                // Each character gets its own pair of escapes, because a JIS decoder reads
                // two-byte codes only after ESC $ B.
                s += jcodec::JisToSjis("\x1B$B" + std::string(jis, 2) + "\x1B(B");
            }
            column += 2 * run;
        } else {
            for (size_t i = 0; i < run; ++i)
                s += static_cast<char>('a' + rng() % 26);
            column += run;
        }
        // The width is tested after a whole run, so a line at 71 columns can still take 12 kanji
        // and reach 95. With its CRLF that is at most 97 bytes, which the buffer in ConvertLines
        // relies on.
        if (column >= 72) {
            s += "\r\n";
            column = 0;
        }
    }
    return s;
}

// The text is built on first use and then shared. Callers fetch it before their timed loop, so
// making it is not measured. Euc() and Jis() are converted from this same text, so every direction
// handles the same characters.
const std::string& Sjis() {
    static const std::string text = SjisText(1 << 20);
    return text;
}
const std::string& Euc() {
    static const std::string text = jcodec::SjisToEuc(Sjis());
    return text;
}
const std::string& Jis() {
    static const std::string text = jcodec::SjisToJis(Sjis());
    return text;
}

// Each line keeps its "\n", and a last line without one is kept as it is. The pieces therefore add
// up to the whole text, which lets ConvertLines report text.size() as its byte count. An empty
// text gives no lines.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    for (size_t at = 0; at < text.size();) {
        size_t end = text.find('\n', at);
        end = end == std::string::npos ? text.size() : end + 1;
        lines.push_back(text.substr(at, end - at));
        at = end;
    }
    return lines;
}

// A C export over every line of the text, as MAILNET calls it line by line.
void ConvertLines(benchmark::State& state, void (*fn)(const char*, char*), const std::string& text,
                  size_t factor) {
    std::vector<std::string> lines = Lines(text);
    // The C functions get no buffer size, so the buffer must hold the longest result. A Shift_JIS
    // or EUC line here is at most 97 bytes. In JIS, one kanji followed by one letter grows from 3
    // bytes to 9 with two three-byte escapes, hence the factor of 3 for SJIS_TO_JIS.
    std::vector<char> dst(factor * 200 + 4);
    for (auto _ : state) {
        for (const std::string& line : lines) {
            fn(line.c_str(), dst.data());
            benchmark::DoNotOptimize(dst.data());
        }
    }
    // The rate counts input bytes. JIS text is longer than Shift_JIS for the same characters, so
    // rates from different source encodings are not rates per character.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

void BM_SjisToEucLines(benchmark::State& s) {
    ConvertLines(s, SJIS_TO_EUC, Sjis(), 1);
}
void BM_SjisToJisLines(benchmark::State& s) {
    ConvertLines(s, SJIS_TO_JIS, Sjis(), 3);
}
void BM_EucToSjisLines(benchmark::State& s) {
    ConvertLines(s, EUC_TO_SJIS, Euc(), 1);
}
void BM_JisToSjisLines(benchmark::State& s) {
    ConvertLines(s, JIS_TO_SJIS, Jis(), 1);
}

// The C++ form over the whole text at once.
void ConvertWhole(benchmark::State& state, std::string (*fn)(std::string_view),
                  const std::string& text) {
    // Every call returns a new string, so its allocation is part of the time. ConvertLines reuses
    // one buffer and has no such cost.
    for (auto _ : state)
        benchmark::DoNotOptimize(fn(text));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

void BM_SjisToEucWhole(benchmark::State& s) {
    ConvertWhole(s, jcodec::SjisToEuc, Sjis());
}
void BM_SjisToJisWhole(benchmark::State& s) {
    ConvertWhole(s, jcodec::SjisToJis, Sjis());
}
void BM_EucToSjisWhole(benchmark::State& s) {
    ConvertWhole(s, jcodec::EucToSjis, Euc());
}
void BM_JisToSjisWhole(benchmark::State& s) {
    ConvertWhole(s, jcodec::JisToSjis, Jis());
}

void Guess(benchmark::State& state, const std::string& text) {
    for (auto _ : state)
        benchmark::DoNotOptimize(CHECKEUCORSJIS(text.c_str()));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
void BM_GuessSjis(benchmark::State& s) {
    Guess(s, Sjis());
}
// EUC-JP text makes both passes run to the end.
void BM_GuessEuc(benchmark::State& s) {
    Guess(s, Euc());
}

// A subject line with two encoded words, and its JIS form.
const std::string kEncodedSubject =
    "Subject: Re: =?ISO-2022-JP?B?GyRCJF4kPyRiJDckRCRiJE4kRyQ5GyhC?= (meeting) "
    "=?ISO-2022-JP?B?GyRCMCEkPCRpJDMkSRsoQg==?=";

void BM_MimeDecodeHeader(benchmark::State& state) {
    // This size holds because decoding shrinks the text: four base64 characters become at most
    // three bytes, and the markers around each word go away. The extra byte is for the terminating
    // NUL.
    std::vector<char> dst(kEncodedSubject.size() + 1);
    for (auto _ : state) {
        MIME_DECODE(kEncodedSubject.c_str(), dst.data());
        benchmark::DoNotOptimize(dst.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kEncodedSubject.size()));
}

void BM_MimeEncodeHeader(benchmark::State& state) {
    // The input is the decoded form of the same subject, so both header benchmarks work on the
    // same content.
    static const std::string jis = jcodec::MimeDecode(kEncodedSubject);
    // The encoded length is not known beforehand, so the C++ form runs once, untimed, to size the
    // buffer, with one byte more for the NUL.
    std::vector<char> dst(jcodec::MimeEncode(jis).size() + 1);
    for (auto _ : state) {
        MIME_ENCODE(jis.c_str(), dst.data());
        benchmark::DoNotOptimize(dst.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * jis.size()));
}

// Files for the file functions: 4 MiB of random bytes, its encoded form and
// a uuencoded form, written once into a temporary directory.
struct Files {
    std::string dir, data, encoded, lines, uuencoded, out;
    size_t dataSize = 4 << 20;
    Files() {
        // mkdtemp writes the final name over the X characters, so this has to be a writable array
        // and not a pointer to a literal.
        char tmpl[] = "/tmp/jcodecbenchXXXXXX";
        dir = mkdtemp(tmpl);
        data = dir + "/data.bin";
        encoded = dir + "/data.enc";
        lines = dir + "/data.b64";
        uuencoded = dir + "/data.uue";
        out = dir + "/out";
        std::mt19937 rng(2);
        std::string bytes(dataSize, '\0');
        for (char& c : bytes)
            c = static_cast<char>(rng());
        mavo::WriteFileAtomic(data, bytes);
        // The steps depend on each other: data.bin must exist before it is encoded, and the
        // encoded file before its lines are taken from it.
        MIME_FILEENCODE(nullptr, data.c_str(), encoded.c_str());
        std::string text;
        mavo::ReadFile(encoded, text);
        // The first line of the encoded file is dropped, and what follows is the input of
        // BM_MimeFileDecode. Without any "\n", find gives npos, npos + 1 wraps to 0, and the whole
        // text is kept.
        mavo::WriteFileAtomic(lines, text.substr(text.find('\n') + 1));
        std::string uu = "begin 644 data.bin\n";
        // A uuencode digit is its value plus 0x20, with a backquote for 0 so that no blanks appear
        // in the lines. A full line of 45 bytes thus starts with 'M'.
        auto put = [](unsigned v) { return static_cast<char>(v == 0 ? '`' : v + 0x20); };
        for (size_t at = 0; at < bytes.size(); at += 45) {
            std::string chunk = bytes.substr(at, 45);
            // The length is written before the padding is added, so the decoder can tell data from
            // filler. The last line holds 34 bytes and starts with 'B'.
            uu += put(static_cast<unsigned>(chunk.size()));
            // This fills up to a multiple of three, so the loop below can read three bytes at a
            // time. A chunk of 45 gets nothing, and the last one of 34 gets 2.
            chunk.append((3 - chunk.size() % 3) % 3, '\0');
            for (size_t i = 0; i < chunk.size(); i += 3) {
                unsigned b0 = static_cast<unsigned char>(chunk[i]);
                unsigned b1 = static_cast<unsigned char>(chunk[i + 1]);
                unsigned b2 = static_cast<unsigned char>(chunk[i + 2]);
                // Three bytes become four digits of six bits, high bits first. For example 0x4D
                // 0x61 0x6E gives 19, 22, 5 and 46, written as "36%N".
                uu += put(b0 >> 2);
                uu += put(((b0 << 4) | (b1 >> 4)) & 0x3F);
                uu += put(((b1 << 2) | (b2 >> 6)) & 0x3F);
                uu += put(b2 & 0x3F);
            }
            uu += '\n';
        }
        uu += "`\nend\n";
        mavo::WriteFileAtomic(uuencoded, uu);
    }
    ~Files() {
        // rmdir removes only an empty directory, so the files go first. The output file may not
        // exist if no file benchmark ran to write it, and unlink then merely fails.
        for (const std::string& f : {data, encoded, lines, uuencoded, out})
            unlink(f.c_str());
        rmdir(dir.c_str());
    }
};

// The files are written on the first call, ahead of the timed loop, and removed at exit. A run
// filtered to other benchmarks never creates them.
Files& TheFiles() {
    static Files files;
    return files;
}

void BM_MimeFileEncode(benchmark::State& state) {
    Files& f = TheFiles();
    for (auto _ : state)
        benchmark::DoNotOptimize(MIME_FILEENCODE(nullptr, f.data.c_str(), f.out.c_str()));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * f.dataSize));
}

void BM_MimeFileDecode(benchmark::State& state) {
    Files& f = TheFiles();
    // The two decoders report the rate over their encoded input, while BM_MimeFileEncode reports
    // it over the raw data.
    int64_t size = mavo::FileSize(f.lines);
    for (auto _ : state)
        benchmark::DoNotOptimize(MIME_FILEDECODE(nullptr, f.lines.c_str(), f.out.c_str()));
    state.SetBytesProcessed(state.iterations() * size);
}

void BM_UuFileDecode(benchmark::State& state) {
    Files& f = TheFiles();
    int64_t size = mavo::FileSize(f.uuencoded);
    for (auto _ : state)
        benchmark::DoNotOptimize(UU_FILEDECODE(nullptr, f.uuencoded.c_str(), f.out.c_str()));
    state.SetBytesProcessed(state.iterations() * size);
}

}  // namespace

BENCHMARK(BM_SjisToEucLines);
BENCHMARK(BM_SjisToJisLines);
BENCHMARK(BM_EucToSjisLines);
BENCHMARK(BM_JisToSjisLines);
BENCHMARK(BM_SjisToEucWhole);
BENCHMARK(BM_SjisToJisWhole);
BENCHMARK(BM_EucToSjisWhole);
BENCHMARK(BM_JisToSjisWhole);
BENCHMARK(BM_GuessSjis);
BENCHMARK(BM_GuessEuc);
BENCHMARK(BM_MimeDecodeHeader);
BENCHMARK(BM_MimeEncodeHeader);
BENCHMARK(BM_MimeFileEncode);
BENCHMARK(BM_MimeFileDecode);
BENCHMARK(BM_UuFileDecode);

BENCHMARK_MAIN();
