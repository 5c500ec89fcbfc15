/*
 * Routes message boxes, the wait cursor, posted messages and timers to whichever service is
 * installed, or to a built-in headless one. Each service has an atomic pointer in which null
 * stands for the default; the accessors read it on every call, so a replacement takes effect at
 * the next call. The headless timers tick only when FireAll is called, and their ticks go through
 * PostToWindow to the poster in force, where a test can collect them.
 */
#include "platform/ui.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>

#include "platform/encoding.h"

namespace mavo {

int DefaultButton(unsigned type) {
    // The tables are indexed by the button set, MB_OK (0) to MB_RETRYCANCEL (5). Sets with fewer
    // than three buttons repeat their last one. For example, MB_YESNO | MB_DEFBUTTON2 is 0x0104:
    // set 4 in the second table, which gives IDNO.
    static const int first[] = {IDOK, IDOK, IDABORT, IDYES, IDYES, IDRETRY};
    static const int second[] = {IDOK, IDCANCEL, IDRETRY, IDNO, IDNO, IDCANCEL};
    static const int third[] = {IDOK, IDCANCEL, IDIGNORE, IDCANCEL, IDNO, IDCANCEL};
    unsigned set = type & MB_TYPEMASK;
    // Keeps the index inside the six entries; an unknown set such as 6 answers like MB_OK.
    if (set > MB_RETRYCANCEL)
        set = MB_OK;
    switch (type & MB_DEFMASK) {
        case MB_DEFBUTTON2:
            return second[set];
        case MB_DEFBUTTON3:
            return third[set];
        default:
            return first[set];
    }
}

int HeadlessMessageBox::Show(MAVO_HWND, std::string_view text, std::string_view, unsigned type) {
    std::string line = "MessageBox: " + SjisToUtf8(text) + "\n";
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
    return DefaultButton(type);
}

bool HeadlessPoster::Post(const PostedMessage& m) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        queue_.push_back(m);
    }
    // Notifies after the lock is released, so that a woken waiter does not block on the mutex at
    // once.
    cv_.notify_all();
    return true;
}

std::vector<PostedMessage> HeadlessPoster::TakeAll() {
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<PostedMessage> out(queue_.begin(), queue_.end());
    queue_.clear();
    return out;
}

std::vector<PostedMessage> HeadlessPoster::WaitAndTakeAll(int timeoutMs) {
    std::unique_lock<std::mutex> lock(mutex_);
    // The predicate makes a message queued before the call return immediately and ignores spurious
    // wakeups. On a timeout the result is empty.
    cv_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [this] { return !queue_.empty(); });
    std::vector<PostedMessage> out(queue_.begin(), queue_.end());
    queue_.clear();
    return out;
}

bool HeadlessTimers::SetTimer(MAVO_HWND window, unsigned id, unsigned ms) {
    std::lock_guard<std::mutex> lock(mutex_);
    for (auto& t : timers_) {
        // Window and id together identify a timer; setting it again changes its period instead of
        // adding a second entry.
        if (t.window == window && t.id == id) {
            t.ms = ms;
            return true;
        }
    }
    timers_.push_back({window, id, ms});
    return true;
}

bool HeadlessTimers::KillTimer(MAVO_HWND window, unsigned id) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = std::find_if(timers_.begin(), timers_.end(),
                           [&](const Timer& t) { return t.window == window && t.id == id; });
    if (it == timers_.end())
        return false;
    timers_.erase(it);
    return true;
}

std::vector<HeadlessTimers::Timer> HeadlessTimers::Active() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return timers_;
}

void HeadlessTimers::FireAll() {
    // Active returns a copy and releases the lock, so a poster may call SetTimer or KillTimer
    // during the loop without deadlocking. The period is ignored: each recorded timer gets one
    // tick.
    for (const Timer& t : Active())
        PostToWindow(t.window, kTimerMessage, t.id, 0);
}

namespace {

// The defaults are function-local statics, built on first use, so they also work when called while
// other globals are still being initialised.
HeadlessMessageBox& DefaultBoxes() {
    static HeadlessMessageBox s;
    return s;
}
HeadlessWaitCursor& DefaultCursor() {
    static HeadlessWaitCursor s;
    return s;
}
HeadlessPoster& DefaultPoster() {
    static HeadlessPoster s;
    return s;
}
HeadlessTimers& DefaultTimers() {
    static HeadlessTimers s;
    return s;
}

// These pointers do not own their services. Whoever installs one must keep it alive until it has
// been replaced and is no longer in use.
std::atomic<MessageBoxService*> gBoxes{nullptr};
std::atomic<WaitCursorService*> gCursor{nullptr};
std::atomic<MessagePoster*> gPoster{nullptr};
std::atomic<TimerService*> gTimers{nullptr};

template <typename T, typename D>
T& Current(std::atomic<T*>& slot, D& def) {
    T* s = slot.load();
    return s ? *s : def;
}

template <typename T, typename D>
T* Replace(std::atomic<T*>& slot, T* s, D& def) {
    T* old = slot.exchange(s);
    // Returns the default's address instead of null, so the caller gets a usable service and can
    // pass the pointer back later to restore it.
    return old ? old : &def;
}

}  // namespace

MessageBoxService& MessageBoxes() {
    return Current(gBoxes, DefaultBoxes());
}
WaitCursorService& WaitCursor() {
    return Current(gCursor, DefaultCursor());
}
MessagePoster& Poster() {
    return Current(gPoster, DefaultPoster());
}
TimerService& Timers() {
    return Current(gTimers, DefaultTimers());
}

MessageBoxService* SetMessageBoxService(MessageBoxService* s) {
    return Replace<MessageBoxService>(gBoxes, s, DefaultBoxes());
}
WaitCursorService* SetWaitCursorService(WaitCursorService* s) {
    return Replace<WaitCursorService>(gCursor, s, DefaultCursor());
}
MessagePoster* SetMessagePoster(MessagePoster* s) {
    return Replace<MessagePoster>(gPoster, s, DefaultPoster());
}
TimerService* SetTimerService(TimerService* s) {
    return Replace<TimerService>(gTimers, s, DefaultTimers());
}

int ShowMessageBox(MAVO_HWND owner, std::string_view text, std::string_view caption,
                   unsigned type) {
    return MessageBoxes().Show(owner, text, caption, type);
}

bool PostToWindow(MAVO_HWND window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    return Poster().Post({window, message, wParam, lParam});
}

}  // namespace mavo
