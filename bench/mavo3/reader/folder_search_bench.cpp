// The folder search (every press of "次を検索(&F)" with the folder method
// until the last folder is found) over a home of 20 folders of 10,000
// messages, the text only in the last message of each, next to
// `grep -F -l -r` over FORDER.
#include <benchmark/benchmark.h>
#include <stdio.h>

#include <string>

#include "mavo3/reader/folder_search.h"
#include "mavo3/store/mail_store.h"
#include "reader_fixture.h"

namespace {

constexpr int kFolders = 20;
constexpr int kMessages = 10000;
const std::string kText = "needle-in-the-last-message";

struct Home {
    mavo::testing::TestHome home;
    std::vector<std::string> names;

    // The messages are built once and written to every folder, 200,000 messages in all. The text
    // stands only in the last message, so a front-to-back search has to pass the 9,999 others in
    // each folder.
    Home() {
        std::vector<std::string> messages;
        for (int i = 0; i < kMessages; ++i) {
            std::string body;
            for (int l = 0; l < 6; ++l)
                body += "line " + std::to_string(l) + " of message " + std::to_string(i) +
                        " with some ordinary words in it\n";
            if (i == kMessages - 1)
                body += "here is the " + kText + "\n";
            messages.push_back(mavo::testing::SimpleMessage(
                "user" + std::to_string(i) + "@example.jp", "subject " + std::to_string(i),
                "Mon, 1 Jan 2024 10:00:00 +0900", body));
        }
        for (int f = 0; f < kFolders; ++f) {
            names.push_back("F" + std::to_string(f));
            home.WriteFolder(names.back(), messages);
            // Opening each store here leaves the index ready before timing starts, so the
            // read-only opens in the search do not pay for a first build.
            mavo::store::MailStore s(home.Home());
            s.Open(names.back());  // builds the index once
        }
    }
};

Home& H() {
    static Home h;
    return h;
}

void BM_FolderSearchAllFolders(benchmark::State& state) {
    Home& h = H();
    int found = 0;
    for (auto _ : state) {
        // A new state in each iteration starts the search over from the beginning, where a kept
        // one would carry on from the last folder found.
        mavo::FolderSearchState s;
        s.Opened();
        s.text = kText;
        found = 0;
        // Each step returns the folder it found, or a negative number when there are no more,
        // which ends the loop. The callback opens the folder itself, so the cost of opening is
        // measured along with the search. A folder that fails to open counts as having no match.
        while (mavo::FindFolderStep(s, kFolders, [&](int p) {
                   mavo::store::MailStore store(h.home.Home());
                   if (!store.Open(h.names[static_cast<size_t>(p)],
                                   mavo::store::MailStore::Access::ReadOnly))
                       return false;
                   return store.Search(0, s.text, s.matchCase) >= 0;
               }) >= 0)
            ++found;
    }
    state.counters["folders"] = found;
}
BENCHMARK(BM_FolderSearchAllFolders)->Unit(benchmark::kMillisecond);

void BM_GrepFilesWithMatch(benchmark::State& state) {
    Home& h = H();
    // The -l option prints each matching file once, so wc gives the number of folders found, to be
    // compared with the counter above. "FORDER" is appended without a slash, so the home path has
    // to end with one.
    const std::string cmd = "grep -F -l -r '" + kText + "' '" + h.home.Home() + "FORDER' | wc -l";
    long files = 0;
    for (auto _ : state) {
        FILE* p = popen(cmd.c_str(), "r");
        if (!p) {
            state.SkipWithError("grep did not start");
            return;
        }
        // wc prints 0 when grep finds nothing, so -1 means that no number came back at all.
        if (fscanf(p, "%ld", &files) != 1)
            files = -1;
        pclose(p);
    }
    state.counters["folders"] = static_cast<double>(files);
}
BENCHMARK(BM_GrepFilesWithMatch)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
