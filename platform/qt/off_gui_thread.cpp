/*
 * Runs work on a thread of its own and brings its callbacks back to the GUI thread. Start gives
 * the worker a WorkContext that shares one State with the job's handle; the worker polls the stop
 * flag there and posts through the application's event queue. RunOffGuiThread builds on this to
 * wait for the work while events are still handled. Without an application object, everything runs
 * at once on the calling thread.
 */
#include "platform/qt/off_gui_thread.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>

namespace mavo::qt {

struct WorkContext::State {
    explicit State(QCoreApplication* a) : app(a) {}
    // Where posts go; nullptr: they run at once where they are made.
    QCoreApplication* const app;
    std::atomic<bool> stop{false};
    std::atomic<bool> returned{false};
    // Touched on the GUI thread only.
    bool alive = true;       // the job's handle still exists
    bool delivered = false;  // its end has been reported
};

namespace {

std::atomic<int> gWaiting{0};

bool OnGuiThread(const QCoreApplication* app) {
    return app && QThread::currentThread() == app->thread();
}

}  // namespace

bool WorkContext::StopRequested() const {
    return state_->stop.load();
}

void WorkContext::Post(std::function<void()> onGui) const {
    if (!state_->app) {
        onGui();
        return;
    }
    QMetaObject::invokeMethod(
        state_->app,
        [state = state_, onGui = std::move(onGui)] {
            // Tested when the call is delivered, not when it is posted, so calls still queued when
            // the handle goes away are dropped. The captured pointer keeps the State alive until
            // then.
            if (state->alive)
                onGui();
        },
        Qt::QueuedConnection);
}

OffGuiJob::~OffGuiJob() {
    if (state_) {
        // Both flags are set before the join, which blocks until the work returns; work that never
        // polls StopRequested is waited for in full.
        state_->alive = false;
        state_->stop = true;
    }
    Join();
}

OffGuiJob::OffGuiJob(OffGuiJob&& o) noexcept
    : state_(std::move(o.state_)), thread_(std::move(o.thread_)) {}

OffGuiJob& OffGuiJob::operator=(OffGuiJob&& o) noexcept {
    if (this != &o) {
        // Takes over the old thread, since assigning to a joinable std::thread ends the program.
        // The old job is stopped and joined at the end of this block, once the new one is in
        // place.
        OffGuiJob gone(std::move(*this));
        state_ = std::move(o.state_);
        thread_ = std::move(o.thread_);
    }
    return *this;
}

OffGuiJob OffGuiJob::Start(std::function<void(WorkContext&)> work, std::function<void()> finished) {
    OffGuiJob job;
    QCoreApplication* app = QCoreApplication::instance();
    job.state_ = std::make_shared<WorkContext::State>(app);
    auto run = [state = job.state_, work = std::move(work), finished = std::move(finished)] {
        WorkContext context(state);
        work(context);
        state->returned = true;
        // Queued after the posts the work itself made on this thread, so finished runs after them.
        // Until it is delivered, Returned() and Running() can both be true.
        context.Post([state, finished] {
            state->delivered = true;
            if (finished)
                finished();
        });
    };
    if (!app)
        run();
    else
        job.thread_ = std::thread(std::move(run));
    return job;
}

void OffGuiJob::RequestStop() {
    if (state_)
        state_->stop = true;
}

bool OffGuiJob::Running() const {
    return state_ && !state_->delivered;
}

bool OffGuiJob::Returned() const {
    return !state_ || state_->returned;
}

void OffGuiJob::Join() {
    if (thread_.joinable())
        thread_.join();
}

void RunOffGuiThread(const std::function<void(WorkContext&)>& work, WhileWaiting mode) {
    QCoreApplication* app = QCoreApplication::instance();
    if (!OnGuiThread(app)) {
        // Already off the GUI thread, so the work may block right here. No handle shares this
        // State, so no stop is ever requested.
        WorkContext here(std::make_shared<WorkContext::State>(app));
        work(here);
        return;
    }
    const QEventLoop::ProcessEventsFlags flags = mode == WhileWaiting::kHoldInput
                                                     ? QEventLoop::ExcludeUserInputEvents
                                                     : QEventLoop::AllEvents;
    // A count, not a flag, because an event handled during the wait can start another wait.
    ++gWaiting;
    QEventLoop loop;
    OffGuiJob job = OffGuiJob::Start(work, [&loop] { loop.quit(); });
    // The end is delivered on this very thread, so it cannot slip in between the test and exec(),
    // where the quit() would be lost.
    if (job.Running())
        loop.exec(flags);
    // The loop may have been left early (the application quitting): the
    // work's end is still waited for.
    while (job.Running())
        QCoreApplication::processEvents(flags | QEventLoop::WaitForMoreEvents);
    --gWaiting;
}

bool WaitingOffGuiThread() {
    return gWaiting.load() != 0;
}

}  // namespace mavo::qt
