// A SendAll of 20 messages is killed (SIGKILL) at random moments, 100 times;
// after each kill another SendAll finishes the job. No message may reach the
// server twice, and each must have reached it or still be in the outbox; one
// that reached it and left the outbox has its saved copy.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <map>
#include <random>
#include <set>
#include <thread>

#include "mavo3/compose/send_engine.h"
#include "mavo3/store/header_reader.h"
#include "send_fixture.h"

extern char** environ;

namespace mavo::compose {
namespace {

using mailnet::testing::SmtpSink;
using testing::Home;

constexpr int kRounds = 100;
constexpr int kMessages = 20;

pid_t StartChild(const std::string& home, uint16_t port) {
    std::string exe = std::string(MAVO_BINARY_DIR) + "/tests/mavo3/compose/send_crash_child";
    std::string portText = std::to_string(port);
    char* argv[] = {exe.data(), const_cast<char*>(home.c_str()), portText.data(), nullptr};
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    if (posix_spawn(&pid, exe.c_str(), &fa, nullptr, argv, environ) != 0)
        pid = -1;
    posix_spawn_file_actions_destroy(&fa);
    return pid;
}

// About `size` bytes of text in lines a server takes (at most 1,000 bytes).
std::string Body(size_t size) {
    std::string text;
    while (text.size() < size)
        text += std::string(71, 'x') + "\n";
    return text;
}

std::string SubjectOf(const std::string& data) {
    size_t at = data.find("\r\nSubject: ");
    if (at == std::string::npos)
        return {};
    size_t end = data.find("\r\n", at + 2);
    return data.substr(at + 11, end - at - 11);
}

TEST(SendCrash, KilledAtRandomMomentsNothingSentTwiceNothingLost) {
    SmtpSink sink;
    ASSERT_TRUE(sink.Start()) << sink.Log();
    SETSERVICEPORT("smtp", sink.Port());
    std::mt19937 rng(20240613);
    std::map<std::string, int> inOutbox;  // subject -> copies left in its outbox
    std::map<std::string, int> copies;    // subject -> saved copies filed
    std::set<std::string> all;
    int killedMidRun = 0;
    double fullRunMs = 0;

    for (int round = 0; round < kRounds; ++round) {
        Home home;
        for (int k = 0; k < kMessages; ++k) {
            std::string subject = "R" + std::to_string(round) + "M" + std::to_string(k);
            all.insert(subject);
            ASSERT_TRUE(testing::QueueMessage(home, testing::Text(subject),
                                              Body(200 + 97 * k) + ".\nend\n", true));
        }
        auto start = std::chrono::steady_clock::now();
        pid_t child = StartChild(home.Path(), sink.Port());
        ASSERT_GT(child, 0);
        if (round > 0) {
            // Round 0 runs to its end and measures how long a run takes; the
            // kills fall inside that time (a busy machine stretches some
            // runs and shortens others, so some kills still come too late).
            std::uniform_real_distribution<double> at(0.0, fullRunMs * 0.8);
            std::this_thread::sleep_for(
                std::chrono::microseconds(static_cast<long>(at(rng) * 1000)));
            kill(child, SIGKILL);
        }
        int status = 0;
        waitpid(child, &status, 0);
        if (round == 0) {
            fullRunMs =
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                    .count();
            ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        } else if (WIFSIGNALED(status)) {
            ++killedMidRun;
            fullRunMs *= 1.05;
        } else {
            // The run ended before its kill: the machine is quicker now than
            // when round 0 was measured, so the next kills come sooner.
            fullRunMs *= 0.8;
        }

        // The next run (here in the test's process) finishes the job.
        int16_t slot = INITSOCKCTRL("", "", "127.0.0.1");
        ASSERT_GE(slot, 0);
        MailnetSmtp smtp(slot, nullptr);
        SendAllOptions o;
        o.home = home.Path();
        o.fromAddress = "crash@example.jp";
        SendAllResult r = SendAll(smtp, o);
        ENDSOCKCTRL(slot);
        EXPECT_TRUE(r.status == SendAllResult::Status::kDone ||
                    r.status == SendAllResult::Status::kEmpty)
            << r.error;
        store::MailStore box(home.Path());
        ASSERT_TRUE(box.Open(testing::Outbox()));
        for (int32_t i = 0; i < box.Count(); ++i)
            ++inOutbox[store::SubjectText(box, i)];
        store::MailStore saved(home.Path());
        if (saved.Open(testing::Storage()))
            for (int32_t i = 0; i < saved.Count(); ++i)
                ++copies[store::SubjectText(saved, i)];
    }

    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    std::map<std::string, int> delivered;
    for (int n = 1; n <= sink.Count(); ++n)
        ++delivered[SubjectOf(sink.DataOf(n))];
    for (const std::string& s : all) {
        SCOPED_TRACE(s);
        EXPECT_LE(delivered[s], 1);
        EXPECT_LE(inOutbox[s], 1);
        EXPECT_EQ(delivered[s] + inOutbox[s] >= 1, true);
        if (delivered[s] == 1 && inOutbox[s] == 0) {
            EXPECT_GE(copies[s], 1);
        }
    }
    EXPECT_GT(killedMidRun, kRounds / 4) << "full run " << fullRunMs << " ms";
    RecordProperty("killed_mid_run", killedMidRun);
}

}  // namespace
}  // namespace mavo::compose
