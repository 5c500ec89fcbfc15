// The process watch in both of its forms (pidfd and /proc polling).
#include "taskhook/process_watch.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "child_process.h"

namespace {

using taskhook::ProcessWatch;
using taskhook::testing::Child;

// Runs the same checks on the process watch with its polling flag off and on. A `Child` supplies a
// process that ends on request, and the watch's callback raises an atomic counter, which `WaitFor`
// checks every 10 ms until it matches or the time is up. The counter is shared by the three blocks
// of the test, so its expected value carries over: 1, still 1, then 2.
bool WaitFor(const std::atomic<int>& n, int value, int ms) {
    for (int i = 0; i < ms / 10 && n.load() != value; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return n.load() == value;
}

class ProcessWatchTest : public ::testing::TestWithParam<bool> {};

TEST_P(ProcessWatchTest, ReportsTheEndOnceAndNothingAfterStop) {
    bool poll = GetParam();
    std::atomic<int> ended{0};
    {
        Child child;
        ProcessWatch watch;
        ASSERT_TRUE(watch.Start(
            child.Pid(), [&] { ++ended; }, poll));
        std::this_thread::sleep_for(std::chrono::milliseconds(120));
        EXPECT_EQ(ended.load(), 0) << "still running";
        child.End();  // a zombie until reaped: ended all the same
        EXPECT_TRUE(WaitFor(ended, 1, 5000));
        // Reaping removes the zombie, a second change the watch must not report as another end.
        child.Reap();
        std::this_thread::sleep_for(std::chrono::milliseconds(120));
        EXPECT_EQ(ended.load(), 1);
    }
    {
        Child child;
        ProcessWatch watch;
        ASSERT_TRUE(watch.Start(
            child.Pid(), [&] { ++ended; }, poll));
        // Stopped while the child still runs, so the end that follows must leave the counter at 1.
        watch.Stop();
        child.End();
        child.Reap();
        std::this_thread::sleep_for(std::chrono::milliseconds(120));
        EXPECT_EQ(ended.load(), 1) << "stopped before the end";
    }
    {
        pid_t gone;
        {
            Child child;
            // The closing brace ends and reaps the child, so the pid is already gone when the
            // watch starts; `Start` must still succeed and report the end.
            gone = child.Pid();
        }
        ProcessWatch watch;
        ASSERT_TRUE(watch.Start(
            gone, [&] { ++ended; }, poll));
        EXPECT_TRUE(WaitFor(ended, 2, 5000)) << "already gone";
    }
}

INSTANTIATE_TEST_SUITE_P(Forms, ProcessWatchTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Polling" : "Pidfd"; });

}  // namespace
