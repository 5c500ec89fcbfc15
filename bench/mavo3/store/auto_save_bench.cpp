// The auto-save run against procmail in the same run: an inbox of 1,000 and
// 10,000 messages filed by 50 rules, and the same messages split from an mbox
// by "formail -s" and filed by procmail with 50 recipes on the same headers.
// Time per message shows the growth from 1,000 to 10,000. The 20 target
// folders exist before each run on both sides.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <random>
#include <string>

#include "mavo3/store/auto_save_filing.h"
#include "mavo3/store/mail_store.h"
#include "platform/encoding.h"
#include "platform/testing/server_fixture.h"

namespace {

using mavo::store::AutoSaveList;
using mavo::store::AutoSaveRule;
using mavo::store::MailStore;
namespace fs = std::filesystem;

constexpr int kRules = 50;

void WriteFile(const std::string& path, const std::string& data) {
    fs::create_directories(fs::path(path).parent_path());
    FILE* f = std::fopen(path.c_str(), "wb");
    if (f) {
        std::fwrite(data.data(), 1, data.size(), f);
        std::fclose(f);
    }
}

mavo::testing::TempDir& Dir() {
    static mavo::testing::TempDir dir("mavobench");
    return dir;
}

// Rule r: a header, a keyword and folder "F<r % 20>". Keywords are unique, so
// a message matches at most one rule (procmail stops at the first match).
struct RuleFields {
    const char* header;  // as in the message, without the blank
    std::string keyword;
    std::string folder;
};

RuleFields FieldsOf(int r) {
    static const char* kHeaders[] = {"Subject:", "From:", "To:", "X-List:"};
    return {kHeaders[r % 4], "kw" + std::to_string(r) + "z", "F" + std::to_string(r % 20)};
}

// One message in stored form (CR LF lines): about a third match no rule.
std::string Stored(int k, std::mt19937& rng) {
    int r = static_cast<int>(rng() % (kRules * 3 / 2));
    auto value = [&](const char* header) {
        bool hit = r < kRules && FieldsOf(r).header == std::string(header);
        return std::string(hit ? FieldsOf(r).keyword + " " : "") + "n" + std::to_string(k);
    };
    std::string m = "Received: from relay" + std::to_string(k % 7) +
                    " by mx.example.jp; Tue, 3 Feb 1998 09:05:07 +0900\r\n"
                    "Message-ID: <" +
                    std::to_string(k) + "@example.jp>\r\n" + "From: user " + value("From:") +
                    " <u" + std::to_string(k % 97) + "@example.jp>\r\n" + "To: group " +
                    value("To:") + "\r\n" + "X-List: list " + value("X-List:") + "\r\n" +
                    "Subject: message " + value("Subject:") + "\r\n" +
                    "Date: Tue, 3 Feb 1998 09:05:07 +0900\r\n\r\n";
    std::string line = "The quick brown fox jumps over the lazy dog " + std::to_string(k) + "\r\n";
    size_t body = 1000 + rng() % 3000;
    while (m.size() < body) {
        m += line;
    }
    return m + ".\r\n";
}

// The stored message as an mbox entry: a "From " line, LF lines, no dots doubled.
std::string MboxEntry(const std::string& stored) {
    std::string out = "From bench@example.jp Tue Feb  3 09:05:07 1998\n";
    size_t at = 0;
    while (at < stored.size()) {
        size_t end = stored.find("\r\n", at);
        std::string line = stored.substr(at, end - at);
        at = end + 2;
        if (line == ".") {
            break;
        }
        out += line + "\n";
    }
    return out + "\n";
}

struct Fixture {
    std::string inbox;  // stored form
    std::string mbox;
};

const Fixture& Messages(int count) {
    static std::map<int, Fixture> made;
    auto it = made.find(count);
    if (it != made.end()) {
        return it->second;
    }
    Fixture f;
    std::mt19937 rng(99);
    for (int k = 0; k < count; ++k) {
        std::string m = Stored(k, rng);
        f.inbox += m;
        f.mbox += MboxEntry(m);
    }
    return made[count] = std::move(f);
}

AutoSaveList Rules() {
    AutoSaveList list;
    for (int r = 0; r < kRules; ++r) {
        RuleFields s = FieldsOf(r);
        list.Add(AutoSaveRule{s.header, s.keyword, s.folder, "", "", "", ""});
    }
    return list;
}

const std::string kInbox = mavo::Utf8ToSjis("受信ﾄﾚｲ");

void BM_AutoSave(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    const Fixture& f = Messages(count);
    const AutoSaveList rules = Rules();
    std::string home = Dir().File("home");
    for (auto _ : state) {
        state.PauseTiming();
        fs::remove_all(home);
        fs::create_directories(home);
        WriteFile(home + "/FORDER/" + mavo::ToFsName(kInbox), f.inbox);
        for (int k = 0; k < 20; ++k) {
            WriteFile(home + "/FORDER/F" + std::to_string(k), "");
        }
        state.ResumeTiming();
        MailStore shown(home);
        if (!shown.Open(kInbox)) {
            state.SkipWithError("cannot open the inbox");
            break;
        }
        mavo::store::AutoSaveOutcome o = mavo::store::RunAutoSave(shown, rules);
        benchmark::DoNotOptimize(o.removed);
        state.counters["filed"] = o.removed;
    }
    state.counters["per_message"] = benchmark::Counter(
        static_cast<double>(count),
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_AutoSave)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Procmail(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    const Fixture& f = Messages(count);
    std::string dir = Dir().File("procmail");
    for (auto _ : state) {
        state.PauseTiming();
        fs::remove_all(dir);
        fs::create_directories(dir);
        std::string rc = "MAILDIR=" + dir + "\nDEFAULT=" + dir + "/inbox\nLOGFILE=/dev/null\n";
        for (int r = 0; r < kRules; ++r) {
            RuleFields s = FieldsOf(r);
            rc += ":0\n* ^" + std::string(s.header) + ".*" + s.keyword + "\n" + s.folder + "\n";
        }
        WriteFile(dir + "/rc", rc);
        WriteFile(dir + "/mbox", f.mbox);
        // The folders exist beforehand on both sides: procmail waits about
        // a second after creating a mailbox file.
        for (int k = 0; k < 20; ++k) {
            WriteFile(dir + "/F" + std::to_string(k), "");
        }
        WriteFile(dir + "/inbox", "");
        std::string cmd = "formail -s procmail -m " + dir + "/rc < " + dir + "/mbox";
        state.ResumeTiming();
        if (std::system(cmd.c_str()) != 0) {
            state.SkipWithError("procmail failed");
            break;
        }
    }
    state.counters["per_message"] = benchmark::Counter(
        static_cast<double>(count),
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_Procmail)
    ->Arg(1000)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
