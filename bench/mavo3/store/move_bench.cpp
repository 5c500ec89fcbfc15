// Moving 1,000 selected messages out of a 10,000-message folder (the copy to
// the target plus the one rewrite of the source) against cp of the whole
// source file, in the same run.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "mavo3/store/mail_operations.h"
#include "mavo3/store/mail_store.h"
#include "platform/testing/server_fixture.h"

namespace {

// Times MoveMessages and, as a yardstick, a cp of the same source file. The source is written once
// as "SRC.orig"; a move changes "SRC", so each pass copies it back and opens it while the timing
// is paused. Both sides report real time, because the CPU time of cp belongs to a child process.
mavo::testing::TempDir& Dir() {
    static mavo::testing::TempDir dir("mavomove");
    return dir;
}

void Run(const std::string& cmd) {
    if (std::system(cmd.c_str()) != 0)
        std::abort();
}

std::string MessageText(int k) {
    std::string m = "From: Sender " + std::to_string(k) + " <s" + std::to_string(k) +
                    "@example.jp>\r\nSubject: message number " + std::to_string(k) +
                    "\r\nDate: Tue, 3 Feb 1998 09:05:07 +0900\r\n\r\n";
    const std::string line =
        "The quick brown fox jumps over the lazy dog " + std::to_string(k) + "\r\n";
    // Sizes vary in seven steps from 4,000 to 5,800 bytes, plus what the last whole line runs
    // over: k = 8 gives 8 % 7 = 1 and so at least 4,300.
    while (m.size() < 4000 + static_cast<size_t>(k % 7) * 300)
        m += line;
    return m + ".\r\n";
}

// The 10,000-message source, kept as "SRC.orig" and put back before each move.
const std::string& Source() {
    // The lambda runs once, on the first call. The path it returns is that of "SRC", which exists
    // only after a move pass has copied it.
    static const std::string box = [] {
        std::string text;
        for (int k = 0; k < 10000; ++k)
            text += MessageText(k);
        Dir().Write("FORDER/SRC.orig", text);
        Dir().Write("IDX/.keep", "");
        return Dir().File("FORDER/SRC");
    }();
    return box;
}

void BM_Move1000Of10000(benchmark::State& state) {
    const std::string box = Source();
    std::vector<int32_t> picked;
    // Picks 5, 15, 25 up to 9995: 1,000 positions in rising order, spread evenly over the folder.
    for (int32_t k = 5; k < 10000; k += 10)
        picked.push_back(k);
    for (auto _ : state) {
        state.PauseTiming();
        // The target and both indexes are removed too, so that no pass finds messages or an index
        // from the one before.
        Run("cp '" + box + ".orig' '" + box + "' && rm -f '" + Dir().File("IDX/SRC.IDX") + "' '" +
            Dir().File("FORDER/DST") + "' '" + Dir().File("IDX/DST.IDX") + "'");
        mavo::store::MailStore s(Dir().Path());
        if (!s.Open("SRC"))
            std::abort();
        state.ResumeTiming();
        if (!mavo::store::MoveMessages(s, picked, "DST"))
            std::abort();
    }
}
BENCHMARK(BM_Move1000Of10000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

void BM_CpSource(benchmark::State& state) {
    const std::string box = Source();
    for (auto _ : state)
        Run("cp '" + box + ".orig' '" + box + ".copy'");
}
BENCHMARK(BM_CpSource)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
