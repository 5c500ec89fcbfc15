// A keyword search over 100,000 directory lines (about 20 MB of Shift_JIS)
// next to `grep -F -c` over the same file, in one run. The keyword is rare,
// so both read the whole text.
#include <benchmark/benchmark.h>
#include <stdio.h>

#include <string>

#include "mavo3/directory/directory_search.h"
#include "mavo3/directory/directory_text.h"
#include "mavo3/directory/search_definition.h"
#include "platform/encoding.h"
#include "platform/testing/server_fixture.h"

namespace {

using namespace mavo::directory;

struct Fixture {
    mavo::testing::TempDir dir{"mavobench"};
    std::string path;
    DirectoryText text;
    SearchDefinition def;
    std::string keyword = "rare-person@example.jp";

    Fixture() {
        const std::string names[] = {"山田 太郎", "鈴木 花子", "佐藤 次郎", "田中 三郎"};
        const std::string depts[] = {"営業一課", "総務課", "経理課", "開発部第二課"};
        std::string file;
        // The file comes to 100,000 lines of 202 bytes, or 20,200,000, so this reservation avoids
        // any regrowth.
        file.reserve(21 << 20);
        for (int i = 0; i < 100000; ++i) {
            std::string line = mavo::Utf8ToSjis(names[i % 4] + std::to_string(i));
            // The fields are padded by Shift_JIS bytes, not by characters. Each name with its
            // number is well under 24 bytes, so nothing is cut.
            line.resize(24, ' ');
            line += ' ' + mavo::Utf8ToSjis(depts[i % 4] + "の係");
            line.resize(70, ' ');
            line +=
                " " + std::to_string(1000 + i % 9000) + " user" + std::to_string(i) + "@example.jp";
            line.resize(200, ' ');
            // Only one line holds the keyword. The text before it ends by byte 96, so the 22 bytes
            // at offset 100 replace blanks and the line stays 200 bytes long.
            if (i == 77777)
                line.replace(100, keyword.size(), keyword);
            file += line + "\r\n";
        }
        path = dir.Write("staff.txt", file);
        text.Load(path);
    }
};

// Both benchmarks share one fixture, so they search the same data. It is built on the first call,
// outside the timed loop.
Fixture& F() {
    static Fixture f;
    return f;
}

void BM_DirectoryKeywordSearch(benchmark::State& state) {
    Fixture& f = F();
    size_t hits = 0;
    for (auto _ : state) {
        SearchOutcome out = FindLines(f.def, f.text, {}, f.keyword);
        // The count is kept from the last iteration and shown as a counter, so the result can be
        // checked against the one from grep.
        hits = out.lines.size();
        benchmark::DoNotOptimize(out);
    }
    state.counters["hits"] = static_cast<double>(hits);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(f.text.Buffer().size()));
}
BENCHMARK(BM_DirectoryKeywordSearch)->Unit(benchmark::kMillisecond);

void BM_GrepCount(benchmark::State& state) {
    Fixture& f = F();
    const std::string cmd = "grep -F -c '" + f.keyword + "' '" + f.path + "'";
    long hits = 0;
    for (auto _ : state) {
        // Starting the shell and grep is part of each iteration. The work is done in another
        // process, so it shows in the elapsed time and not in this process's CPU time. The quotes
        // in the command keep the keyword and path literal for the shell.
        FILE* p = popen(cmd.c_str(), "r");
        if (!p) {
            state.SkipWithError("grep did not start");
            return;
        }
        // Output without a number shows as -1 hits, which keeps it apart from a true count of 0.
        if (fscanf(p, "%ld", &hits) != 1)
            hits = -1;
        pclose(p);
    }
    state.counters["hits"] = static_cast<double>(hits);
}
BENCHMARK(BM_GrepCount)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
