/*
 * Checks running work away from the GUI thread while that thread goes on handling events.
 * RunOffGuiThread waits for the work and returns its result; OffGuiJob::Start returns at once and
 * reports the end through a callback. Closures given to WorkContext::Post run on the GUI thread,
 * so the variables they change need no lock. Deadlines turn most lost events into a failed check
 * instead of a hang.
 */
#include "platform/qt/off_gui_thread.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "platform/qt/modal.h"
#include "platform/qt/qt_services.h"
#include "platform/ui.h"

namespace mavo::qt {
namespace {

using namespace std::chrono_literals;

// The first call decides which thread is the GUI thread, so each test calls it before any work is
// started. argc and argv are static because QApplication refers to them all its life.
QApplication& App() {
    static int argc = 1;
    static char name[] = "off-gui-thread-test";
    static char* argv[] = {name, nullptr};
    static QApplication* app = new QApplication(argc, argv);
    return *app;
}

bool IsGuiThread() {
    return QThread::currentThread() == App().thread();
}

// Runs events until `done` or a few seconds have passed.
void RunEventsUntil(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    while (!done() && std::chrono::steady_clock::now() < deadline)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

TEST(OffGuiThread, TheWorkRunsElsewhereWhileTheGuiThreadHandlesEvents) {
    App();
    // A timer of the GUI thread ticks while the work waits for it.
    std::promise<void> ticked;
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, [&] { ticked.set_value(); });
    timer.start(10);
    const std::string result = RunOffGuiThread([&] {
        EXPECT_FALSE(IsGuiThread());
        EXPECT_TRUE(WaitingOffGuiThread());
        // The tick can come only if the waiting thread runs its timers. If it were simply blocked,
        // this would give up after 5 seconds and return "blocked".
        return ticked.get_future().wait_for(5s) == std::future_status::ready ? std::string("ticked")
                                                                             : "blocked";
    });
    EXPECT_EQ(result, "ticked");
    EXPECT_FALSE(WaitingOffGuiThread());

    // What the work posts arrives on the GUI thread, in order, before the
    // wait ends.
    std::vector<int> got;
    RunOffGuiThread(
        [&](WorkContext& c) {
            for (int i = 0; i < 50; ++i)
                c.Post([&got, i] {
                    EXPECT_TRUE(IsGuiThread());
                    got.push_back(i);
                });
        },
        WhileWaiting::kHoldInput);
    ASSERT_EQ(got.size(), 50u);
    for (int i = 0; i < 50; ++i)
        EXPECT_EQ(got[static_cast<size_t>(i)], i);

    // Called off the GUI thread it simply runs where it is.
    std::thread([] { EXPECT_EQ(RunOffGuiThread([] { return IsGuiThread() ? 1 : 2; }), 2); }).join();
}

TEST(OffGuiThread, AMessageBoxOfTheWorkIsShownAndAnsweredOnTheGuiThread) {
    App();
    QtServices services;
    bool onGui = false;
    // Takes the place of running the dialog: it presses No by itself. The answer expected is IDNO
    // although the driver returns 0, so it comes from the button pressed.
    ModalDriver prev = SetModalDriver([&](QDialog& d) {
        onGui = IsGuiThread();
        static_cast<QMessageBox&>(d).button(QMessageBox::No)->click();
        return 0;
    });
    const int answer = RunOffGuiThread([] { return ShowMessageBox(nullptr, "x", "", MB_YESNO); });
    SetModalDriver(prev);
    EXPECT_EQ(answer, IDNO);
    EXPECT_TRUE(onGui);
}

TEST(OffGuiThread, AStartedJobReportsItsEndAndStopsWhenAsked) {
    App();
    std::vector<std::string> events;
    std::atomic<bool> sawStop{false};
    OffGuiJob job = OffGuiJob::Start(
        [&](WorkContext& c) {
            // If the stop request got lost, the loop would end by itself after 10 seconds and
            // `sawStop` would show it.
            const auto giveUp = std::chrono::steady_clock::now() + 10s;
            while (!c.StopRequested() && std::chrono::steady_clock::now() < giveUp)
                std::this_thread::sleep_for(1ms);
            sawStop = c.StopRequested();
            c.Post([&] { events.push_back("last post"); });
        },
        [&] { events.push_back("finished"); });
    EXPECT_TRUE(job.Running());
    EXPECT_FALSE(job.Returned());
    job.RequestStop();
    // Running may turn false only after the last post and the finish callback have both been run,
    // in that order, as the list below demands.
    RunEventsUntil([&] { return !job.Running(); });
    EXPECT_FALSE(job.Running());
    EXPECT_TRUE(job.Returned());
    EXPECT_TRUE(sawStop);
    EXPECT_EQ(events, (std::vector<std::string>{"last post", "finished"}));

    // Dropping the handle stops the work and nothing it posted arrives.
    bool delivered = false;
    {
        OffGuiJob dropped = OffGuiJob::Start([&delivered](WorkContext& c) {
            // No deadline here: the loop ends only because the handle's destructor asks for the
            // stop.
            while (!c.StopRequested())
                std::this_thread::sleep_for(1ms);
            c.Post([&delivered] { delivered = true; });
        });
    }
    // Gives a closure still waiting in the queue its chance to run, without which the check would
    // prove nothing.
    QCoreApplication::processEvents();
    EXPECT_FALSE(delivered);
}

}  // namespace
}  // namespace mavo::qt
