// Extracting a 50 MB base64 attachment from a stored message (copying its
// lines out of the mailbox and decoding them) against base64 -d on the same
// part, in the same run.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <random>
#include <string>

#include "mavo3/reader/attachments.h"
#include "mavo3/store/mail_store.h"
#include "platform/testing/server_fixture.h"

namespace {

mavo::testing::TempDir& Dir() {
    static mavo::testing::TempDir dir("mavoextract");
    return dir;
}

void Run(const std::string& cmd) {
    if (std::system(cmd.c_str()) != 0)
        std::abort();
}

// A single-part base64 message of 50 MB of data; the part alone is also
// written as "part.b64".
void Build() {
    static bool built = false;
    if (built)
        return;
    built = true;
    std::mt19937 rng(7);
    std::string data(50u << 20, '\0');
    for (char& c : data)
        c = static_cast<char>(rng());
    Dir().Write("data.bin", data);
    Dir().Write("FORDER/.keep", "");
    Run("base64 -w 72 '" + Dir().File("data.bin") + "' > '" + Dir().File("part.b64") + "'");
    Run("{ printf 'From: a@x.jp\\r\\nSubject: big\\r\\nContent-Type: application/octet-stream; "
        "name=\"data.bin\"\\r\\nContent-Transfer-Encoding: base64\\r\\n\\r\\n'; sed 's/$/\\r/' '" +
        Dir().File("part.b64") + "'; printf '.\\r\\n'; } > '" + Dir().File("FORDER/BIG") + "'");
    Dir().Write("IDX/.keep", "");
}

void BM_Extract50MB(benchmark::State& state) {
    Build();
    mavo::store::MailStore s(Dir().Path());
    if (!s.Open("BIG"))
        std::abort();
    const std::string in = Dir().File("lines.txt");
    const std::string out = Dir().File("out.bin");
    for (auto _ : state) {
        if (!mavo::CopyEncodedLines(s, mavo::BodyOffset(s, 0), "", in) ||
            !mavo::DecodeAttachmentFile(nullptr, in, out, mavo::kEncodingBase64))
            std::abort();
    }
}
BENCHMARK(BM_Extract50MB)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_Base64Decode50MB(benchmark::State& state) {
    Build();
    for (auto _ : state)
        Run("base64 -d '" + Dir().File("part.b64") + "' > '" + Dir().File("cmp.bin") + "'");
}
BENCHMARK(BM_Base64Decode50MB)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
