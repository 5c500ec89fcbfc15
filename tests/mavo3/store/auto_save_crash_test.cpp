// A child process files a 500-message inbox with 20 rules and is killed at
// random moments; after every kill each message must be in the inbox, in
// every folder its rules name, or in both, byte for byte and never twice in
// one folder, and every folder's index must agree with its mailbox.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <algorithm>

#include <chrono>
#include <filesystem>
#include <map>
#include <random>
#include <set>

#include "mavo3/store/auto_save_filing.h"
#include "mavo3/store/folder_check.h"
#include "mavo3/store/mail_store.h"
#include "store_fixture.h"

namespace mavo::store {
namespace {

using testing::Home;

const std::string kInbox = Utf8ToSjis("受信ﾄﾚｲ");

std::string IdOf(const std::string& text) {
    size_t a = text.find("Message-ID: <");
    size_t b = text.find('>', a);
    return text.substr(a + 13, b - a - 13);
}

AutoSaveList Rules() {
    AutoSaveList list;
    for (int r = 0; r < 20; ++r) {
        AutoSaveRule rule;
        std::string folder = "F" + std::to_string(r % 12);
        switch (r % 4) {
            case 0:
                rule = {"Subject:", "topic" + std::to_string(r), folder, "", "", "", ""};
                break;
            case 1:
                rule = {"From:", "user" + std::to_string(r) + "@", folder, "", "", "", ""};
                break;
            case 2:
                rule = {"X-List:", "list" + std::to_string(r % 5), folder, "Subject:", "topic", "",
                        ""};
                break;
            default:
                rule = {"To:", "group" + std::to_string(r % 3), folder, "", "", "", ""};
                break;
        }
        list.Add(rule);
    }
    // Some messages stay in the inbox although other rules file them.
    list.Replace(19, {"From:", "user7@", kInbox, "", "", "", ""});
    return list;
}

TEST(AutoSaveCrash, KilledAtRandomMomentsLosesNoMessage) {
    Home h;
    std::mt19937 rng(4242);
    std::string box;
    std::map<std::string, std::string> originals;
    std::vector<std::string> order;
    for (int k = 0; k < 500; ++k) {
        std::string id = "m" + std::to_string(k);
        std::string body(static_cast<size_t>(200 + rng() % 4000), static_cast<char>('a' + k % 26));
        std::string m = testing::Message(
            {"Message-ID: <" + id + ">", "From: user" + std::to_string(rng() % 24) + "@x.jp",
             "To: group" + std::to_string(rng() % 6), "X-List: list" + std::to_string(rng() % 8),
             "Subject: topic" + std::to_string(rng() % 30) + " no. " + std::to_string(k)},
            {body, ".dot", "."});
        originals[id] = m;
        order.push_back(id);
        box += m;
    }
    const AutoSaveList list = Rules();

    // Where each message must go, found by matching alone.
    std::map<std::string, std::set<std::string>> targets;
    std::set<std::string> stays;
    {
        h.Folder(kInbox, box);
        MailStore s(h.Path());
        ASSERT_TRUE(s.Open(kInbox));
        AutoSaveMatcher matcher(list);
        std::vector<std::string> lines;
        for (int32_t k = 0; k < s.Count(); ++k) {
            s.HeaderLines(k, lines);
            for (int r : matcher.Match(lines)) {
                if (list.Rule(r).folder == kInbox) {
                    stays.insert(order[static_cast<size_t>(k)]);
                } else {
                    targets[order[static_cast<size_t>(k)]].insert(list.Rule(r).folder);
                }
            }
        }
    }
    ASSERT_GT(targets.size(), 300u);
    ASSERT_GT(stays.size(), 5u);

    namespace fs = std::filesystem;
    auto reset = [&] {
        fs::remove_all(h.File("FORDER"));
        fs::remove_all(h.File("IDX"));
        h.Folder(kInbox, box);
    };
    auto runChild = [&] {
        MailStore s(h.Path());
        if (!s.Open(kInbox)) {
            _exit(3);
        }
        AutoSaveOutcome o = RunAutoSave(s, list);
        _exit(o.failedCopies == 0 && !o.removalFailed ? 0 : 4);
    };

    // One whole run first, to know how long a run takes.
    reset();
    auto t0 = std::chrono::steady_clock::now();
    pid_t first = fork();
    ASSERT_GE(first, 0);
    if (first == 0) {
        runChild();
    }
    int status = 0;
    waitpid(first, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    long runUs = static_cast<long>(
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - t0)
            .count());

    std::mt19937 killer(777);
    int killed = 0;
    const int rounds = 100;
    for (int round = 0; round <= rounds; ++round) {
        // Round 0 checks the whole run just made.
        if (round > 0) {
            reset();
            pid_t pid = fork();
            ASSERT_GE(pid, 0);
            if (pid == 0) {
                runChild();
            }
            usleep(static_cast<useconds_t>(killer() % static_cast<unsigned>(runUs + 1)));
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            const bool cut = WIFSIGNALED(status);
            killed += cut ? 1 : 0;
            // Follow the machine's pace: a run that ended before its kill
            // was shorter than the first one measured (which a busy machine
            // stretches), so the next kills come sooner.
            runUs = cut ? runUs + runUs / 20 : std::max(runUs - runUs / 5, 1000L);
        }
        SCOPED_TRACE("round " + std::to_string(round));

        std::map<std::string, std::multiset<std::string>> where;  // id -> folders
        for (const auto& e : fs::directory_iterator(h.File("FORDER"))) {
            std::string folder = FromFsName(e.path().filename().string());
            if (folder.starts_with(".")) {
                continue;  // a new file beside the old one, taken away by Open
            }
            MailStore s(h.Path());
            ASSERT_TRUE(s.Open(folder)) << s.LastError();
            FolderCheck c = CheckFolder(h.Layout(), folder);
            ASSERT_TRUE(c.Consistent())
                << folder << ": " << (c.problems.empty() ? "" : c.problems[0]);
            std::string text;
            for (int32_t k = 0; k < s.Count(); ++k) {
                ASSERT_TRUE(s.MessageText(k, text));
                std::string id = IdOf(text);
                ASSERT_EQ(text, originals[id]) << folder << " " << id;
                where[id].insert(folder);
            }
        }
        for (const std::string& id : order) {
            const std::multiset<std::string>& in = where[id];
            for (const std::string& f : in) {
                ASSERT_EQ(in.count(f), 1u) << id << " twice in " << f;
            }
            if (in.count(kInbox)) {
                for (const std::string& f : in) {
                    ASSERT_TRUE(f == kInbox || targets[id].count(f)) << id << " in " << f;
                }
                continue;
            }
            ASSERT_FALSE(stays.count(id) || targets[id].empty()) << id << " left the inbox";
            for (const std::string& f : targets[id]) {
                ASSERT_TRUE(in.count(f)) << id << " lost: not in " << f;
            }
        }
        if (round == 0) {
            // The whole run filed everything it should.
            for (const std::string& id : order) {
                bool filed = !targets[id].empty() && !stays.count(id);
                EXPECT_EQ(where[id].count(kInbox), filed ? 0u : 1u) << id;
            }
        }
    }
    // Enough of the kills land inside a run for the test to mean something.
    EXPECT_GT(killed, rounds / 5);
    RecordProperty("run_us", static_cast<int>(runUs));
}

}  // namespace
}  // namespace mavo::store
