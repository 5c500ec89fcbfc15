// Work that must not stop the windows from painting (a network call, a wait
// on the credential store, a long receive) runs on a thread of its own.
// What it hands back (results, progress) reaches the GUI thread as posted
// events, in the order it was handed; the private messages of a window can
// also be posted from the work directly (PostToWindow is thread-safe).
// Message boxes and the wait cursor of the work are shown by the GUI thread:
// the Qt services carry them over.
//
// Two forms: RunOffGuiThread waits for the work with the GUI thread handling
// events meanwhile (the caller disables what must not start), and
// OffGuiJob::Start returns at once and reports the end as a posted event.
#pragma once

#include <atomic>
#include <concepts>
#include <functional>
#include <memory>
#include <optional>
#include <thread>
#include <type_traits>

namespace mavo::qt {

// What the work sees of its caller.
class WorkContext {
  public:
    struct State;
    explicit WorkContext(std::shared_ptr<State> state) : state_(std::move(state)) {}

    // True once the caller asked the work to stop; the work looks at it at
    // its own pace and ends early.
    bool StopRequested() const;
    // Runs `onGui` on the GUI thread, after what was posted before and
    // before the end is reported. Dropped when the caller has gone.
    void Post(std::function<void()> onGui) const;

  private:
    std::shared_ptr<State> state_;
};

// One piece of work started off the GUI thread. The handle owns the thread:
// destroying it asks the work to stop and waits for it to end; what the
// work had posted and not yet delivered is then dropped.
class OffGuiJob {
  public:
    OffGuiJob() = default;
    ~OffGuiJob();
    OffGuiJob(OffGuiJob&& o) noexcept;
    OffGuiJob& operator=(OffGuiJob&& o) noexcept;
    OffGuiJob(const OffGuiJob&) = delete;
    OffGuiJob& operator=(const OffGuiJob&) = delete;

    // Starts `work` on a thread of its own; `finished` runs on the GUI
    // thread once the work has returned, after everything it posted.
    // Without a Qt application the work runs at once on this thread.
    static OffGuiJob Start(std::function<void(WorkContext&)> work,
                           std::function<void()> finished = {});

    // Asks the work to stop (see WorkContext::StopRequested).
    void RequestStop();
    // True until `finished` has been delivered.
    bool Running() const;
    // True once the work has returned (its end may not be delivered yet).
    bool Returned() const;

  private:
    void Join();

    std::shared_ptr<WorkContext::State> state_;
    std::thread thread_;
};

// While waiting for work, events of the user's input are handled (the
// caller has disabled what must not start) or held back until it ends.
enum class WhileWaiting { kHandleInput, kHoldInput };

// Runs `work` off the GUI thread and returns when it has ended, the GUI
// thread handling events meanwhile. Called off the GUI thread, or without a
// Qt application, the work runs at once where it is called.
void RunOffGuiThread(const std::function<void(WorkContext&)>& work,
                     WhileWaiting mode = WhileWaiting::kHandleInput);

// The same for work that takes nothing and returns its result.
template <typename F>
requires std::invocable<F&> std::invoke_result_t<F&> RunOffGuiThread(
    F&& work, WhileWaiting mode = WhileWaiting::kHandleInput) {
    using R = std::invoke_result_t<F&>;
    if constexpr (std::is_void_v<R>) {
        RunOffGuiThread([&](WorkContext&) { work(); }, mode);
    } else {
        std::optional<R> result;
        RunOffGuiThread([&](WorkContext&) { result.emplace(work()); }, mode);
        return std::move(*result);
    }
}

// True while a RunOffGuiThread is waiting for its work (on any window).
bool WaitingOffGuiThread();

}  // namespace mavo::qt
