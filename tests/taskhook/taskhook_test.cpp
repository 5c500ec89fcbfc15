// TASKHOOK with real child processes: the end of the watched one posts one
// message to the window; nothing else does.
#include "taskhook/taskhook.h"

#include <gtest/gtest.h>

#include <vector>

#include "child_process.h"
#include "platform/testing/scripted_ui.h"

namespace {

using taskhook::testing::Child;

// Makes a window handle out of a plain number. The tests hand it to the library and compare it
// with what was posted, so it need not belong to a real window.
MAVO_HWND Window(uintptr_t n) {
    return reinterpret_cast<MAVO_HWND>(n);
}
constexpr uint16_t kEditorDone = 0x522;

class TaskHookTest : public ::testing::Test {
  protected:
    // The registration is held by the library, not by the fixture, so it is cleared after a test
    // that stopped at a failed ASSERT as well. The body runs before `services_` is destroyed,
    // which ends the watch while the poster still exists. NotifyProcFiltersByIdAndProcess relies
    // on starting with nothing registered.
    ~TaskHookTest() override { UNINSTALLNOTIFY(); }
    // What was posted within `ms`, waiting the whole time.
    std::vector<mavo::PostedMessage> PostedWithin(int ms) {
        std::vector<mavo::PostedMessage> all;
        auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (std::chrono::steady_clock::now() < deadline) {
            auto some = services_.poster.WaitAndTakeAll(20);
            // Collecting goes on after a first message, so a late duplicate ends up in the result
            // too.
            all.insert(all.end(), some.begin(), some.end());
        }
        return all;
    }
    mavo::testing::HeadlessServices services_;
};

TEST_F(TaskHookTest, EndOfTheWatchedProcessPostsOneMessage) {
    Child watched, other;
    ASSERT_GT(watched.Pid(), 0);
    EXPECT_NE(INSTALLNOTIFY(Window(0x10), kEditorDone, watched.Pid()), 0);

    // The watched child is still running here, so a message now could only come from the end of
    // the wrong process.
    other.End();
    other.Reap();
    EXPECT_TRUE(PostedWithin(300).empty()) << "another process ended";

    watched.End();  // ended, not yet reaped by us
    // 5000 ms is meant as a generous limit for a message that must come; the checks for silence
    // use a full 300 ms instead.
    auto posted = services_.poster.WaitAndTakeAll(5000);
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].window, Window(0x10));
    EXPECT_EQ(posted[0].message, kEditorDone);
    EXPECT_EQ(posted[0].wParam, 0u);
    EXPECT_EQ(posted[0].lParam, 0);
    // Reaping is a second event for the same process and must not bring a second message.
    watched.Reap();
    EXPECT_TRUE(PostedWithin(300).empty()) << "exactly one message";
}

TEST_F(TaskHookTest, ASecondRegistrationReplacesTheFirst) {
    Child first, second;
    EXPECT_NE(INSTALLNOTIFY(Window(0x20), 0x600, first.Pid()), 0);
    // Window and message number both differ from the first registration, so the checks below show
    // which of the two posted.
    EXPECT_NE(INSTALLNOTIFY(Window(0x30), 0x601, second.Pid()), 0);
    first.End();
    first.Reap();
    EXPECT_TRUE(PostedWithin(300).empty());
    second.End();
    auto posted = services_.poster.WaitAndTakeAll(5000);
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].window, Window(0x30));
    EXPECT_EQ(posted[0].message, 0x601u);
}

TEST_F(TaskHookTest, UninstallClearsTheRegistration) {
    Child watched;
    EXPECT_NE(INSTALLNOTIFY(Window(0x40), kEditorDone, watched.Pid()), 0);
    UNINSTALLNOTIFY();
    UNINSTALLNOTIFY();  // nothing registered: still fine
    watched.End();
    watched.Reap();
    EXPECT_TRUE(PostedWithin(300).empty());
    // With a registration in place the same id and process give 1, as the last row of the next
    // test shows; after uninstalling they give 0.
    EXPECT_EQ(NOTIFYPROC(5, static_cast<uint32_t>(watched.Pid())), 0);
}

TEST_F(TaskHookTest, NotifyProcFiltersByIdAndProcess) {
    Child watched;
    uint32_t pid = static_cast<uint32_t>(watched.Pid());
    EXPECT_EQ(NOTIFYPROC(5, pid), 0) << "nothing registered";
    EXPECT_EQ(NOTIFYPROC(5, 0), 0);
    ASSERT_NE(INSTALLNOTIFY(Window(0x50), kEditorDone, watched.Pid()), 0);
    // The matching row stands last, after three calls that differ from it in the id or in the
    // process. The watched child keeps running throughout, so the message found afterwards comes
    // from calling NOTIFYPROC and not from a process ending.
    struct Row {
        uint16_t id;
        uint32_t data;
        int16_t result;
    } rows[] = {
        {1, pid, 0},  // another kind of notification
        {6, pid, 0},
        {5, pid + 1, 0},  // another process ended
        {5, pid, 1},      // the watched one
    };
    for (const Row& r : rows)
        EXPECT_EQ(NOTIFYPROC(r.id, r.data), r.result) << r.id;
    // No waiting here: the message has to be there by the time NOTIFYPROC has returned. One
    // message for four calls also shows that the three refused ones posted nothing.
    auto posted = services_.poster.TakeAll();
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].window, Window(0x50));
}

TEST_F(TaskHookTest, AProcessThatHasAlreadyGoneIsReportedAtOnce) {
    pid_t gone;
    {
        Child c;
        // The id is copied out because the Child is gone after the inner block, and the
        // registration is made with the bare number.
        gone = c.Pid();
    }  // ended and reaped
    EXPECT_NE(INSTALLNOTIFY(Window(0x60), kEditorDone, gone), 0);
    auto posted = services_.poster.WaitAndTakeAll(5000);
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].window, Window(0x60));
    // In POSIX calls such as kill, 0 and negative numbers stand for process groups, so neither
    // names one process to watch.
    EXPECT_EQ(INSTALLNOTIFY(Window(0x60), kEditorDone, 0), 0) << "no process id";
    EXPECT_EQ(INSTALLNOTIFY(Window(0x60), kEditorDone, -4), 0);
}

}  // namespace
