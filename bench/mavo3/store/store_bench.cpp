// Mail store speed against peers doing comparable work in the same run:
// Search against grep -F -c, Delete against cp, on a 200 MB folder; opening
// and listing folders of 300, 10,000 and 100,000 messages (time per message).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "mavo3/store/mail_store.h"
#include "platform/testing/server_fixture.h"

namespace {

using mavo::store::MailStore;

// One temporary directory serves the whole run: the function-local static is made on the first
// call and kept, so later benchmarks find the folders that earlier ones built.
mavo::testing::TempDir& Dir() {
    static mavo::testing::TempDir dir("mavobench");
    return dir;
}

// Whole lines are added until headers and body together reach bodyBytes, so the text may run past
// it by less than one line before the closing "." line. The seconds stay two digits, from 10 to
// 59: k = 73 gives 33.
std::string MessageText(int k, size_t bodyBytes) {
    std::string m =
        "Received: from relay by mx; Tue, 3 Feb 1998 09:05:" + std::to_string(10 + k % 50) +
        " +0900\r\nFrom: Sender " + std::to_string(k) + " <s" + std::to_string(k) +
        "@example.jp>\r\nSubject: message number " + std::to_string(k) +
        "\r\nDate: Tue, 3 Feb 1998 09:05:07 +0900\r\n\r\n";
    std::string line = "The quick brown fox jumps over the lazy dog " + std::to_string(k) + "\r\n";
    while (m.size() < bodyBytes) {
        m += line;
    }
    return m + ".\r\n";
}

// Builds a folder of `count` messages (or of `bytes` total) once.
std::string Folder(const std::string& name, int count, size_t bodyBytes, bool needleLast) {
    std::string path = Dir().File("FORDER/" + name);
    struct stat st;
    // An existing folder is returned without looking at count or size, so one name must stand for
    // one set of arguments.
    if (stat(path.c_str(), &st) == 0) {
        return name;
    }
    std::string box;
    FILE* f = nullptr;
    Dir().Write("FORDER/" + name, "");
    f = fopen(path.c_str(), "wb");
    for (int k = 0; k < count; ++k) {
        box = MessageText(k, bodyBytes);
        if (needleLast && k == count - 1) {
            // The last three bytes are the "." line, so the needle becomes a line of its own just
            // before it. Being in the last message only, it makes a search pass over the whole
            // folder first.
            box.insert(box.size() - 3, "zebra crossing at the end\r\n");
        }
        fwrite(box.data(), 1, box.size(), f);
    }
    // Closing writes out what stdio still buffers, so the store opened next sees every message.
    fclose(f);
    MailStore s(Dir().Path());
    s.Open(name);  // writes the index
    return name;
}

constexpr int kBigCount = 100000;  // 100,000 messages of about 2 KB: 200 MB
constexpr size_t kBigBody = 2000;

// The command goes through the shell, whose start is part of the measured time. A non-zero status
// is reported and the caller carries on; grep gives one when nothing matches, which the planted
// needle prevents.
void Run(const std::string& cmd) {
    if (std::system(cmd.c_str()) != 0) {
        std::fprintf(stderr, "failed: %s\n", cmd.c_str());
    }
}

void BM_Search200MB(benchmark::State& state) {
    std::string f = Folder("Big", kBigCount, kBigBody, true);
    MailStore s(Dir().Path());
    s.Open(f);
    bool matchCase = state.range(0) != 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(s.Search(0, "zebra crossing", matchCase));
    }
    state.SetBytesProcessed(state.iterations() * s.MailboxSize());
}
BENCHMARK(BM_Search200MB)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_GrepFc200MB(benchmark::State& state) {
    std::string f = Folder("Big", kBigCount, kBigBody, true);
    std::string cmd = std::string("grep -F -c ") + (state.range(0) ? "" : "-i ") +
                      "'zebra crossing' '" + Dir().File("FORDER/" + f) + "' > /dev/null";
    for (auto _ : state) {
        Run(cmd);
    }
}
// Real time is needed here because grep's work is done in a child process; the store's search uses
// it too, so the figures compare.
BENCHMARK(BM_GrepFc200MB)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_DeleteMiddle200MB(benchmark::State& state) {
    std::string f = Folder("Big", kBigCount, kBigBody, true);
    std::string box = Dir().File("FORDER/" + f);
    std::string idx = Dir().File("IDX/" + f + ".IDX");
    // Delete changes the folder and its index, so both are set aside as a matching pair to restore
    // before each round.
    Run("cp '" + box + "' '" + box + ".orig' && cp '" + idx + "' '" + idx + ".orig'");
    for (auto _ : state) {
        state.PauseTiming();
        Run("cp '" + box + ".orig' '" + box + "' && cp '" + idx + ".orig' '" + idx + "'");
        // The store is opened anew each round, after its files were replaced and with the clock
        // stopped, so opening is not counted.
        MailStore s(Dir().Path());
        s.Open(f);
        state.ResumeTiming();
        // With 100,000 messages this deletes index 50,000, leaving about half the folder behind
        // the gap.
        if (!s.Delete(s.Count() / 2)) {
            state.SkipWithError("delete failed");
        }
    }
    // The untouched pair goes back under the names that other benchmarks of the same folder use.
    Run("mv '" + box + ".orig' '" + box + "' && mv '" + idx + ".orig' '" + idx + "'");
}
BENCHMARK(BM_DeleteMiddle200MB)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

void BM_Cp200MB(benchmark::State& state) {
    std::string f = Folder("Big", kBigCount, kBigBody, true);
    std::string box = Dir().File("FORDER/" + f);
    for (auto _ : state) {
        Run("cp '" + box + "' '" + box + ".copy'");
        state.PauseTiming();
        // Removed off the clock, so that each cp creates a new file.
        unlink((box + ".copy").c_str());
        state.ResumeTiming();
    }
}
BENCHMARK(BM_Cp200MB)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

// Open and list every line; range(0) messages, range(1) 1 = build the list
// keys first (only folders of 2 to 332 messages get a table).
void BM_OpenAndList(benchmark::State& state) {
    int n = static_cast<int>(state.range(0));
    std::string f = Folder("L" + std::to_string(n), n, 600, false);
    bool keys = state.range(1) != 0;
    for (auto _ : state) {
        MailStore s(Dir().Path());
        s.Open(f);
        if (keys) {
            s.BuildListKeys();
        }
        size_t bytes = 0;
        for (int32_t k = 0; k < s.Count(); ++k) {
            bytes += s.ListLine(k).size();
        }
        benchmark::DoNotOptimize(bytes);
    }
    // The inverted rate is seconds per message: 10 iterations over 300 messages in 0.03 s are
    // 100,000 messages a second, shown as 10 microseconds.
    state.counters["per_message"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * n,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_OpenAndList)
    ->Args({300, 0})
    ->Args({300, 1})
    ->Args({10000, 0})
    ->Args({100000, 0})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
