// The exported functions of TASKHOOK: one registration at a time, a process
// watch that reports the end of the watched process through NOTIFYPROC.
#include "taskhook/taskhook.h"

#include <mutex>

#include "platform/ui.h"
#include "taskhook/process_watch.h"

namespace {

// The notification id of the end of a task (process).
constexpr uint16_t kTaskEnded = 5;

struct Registration {
    bool active = false;
    int32_t pid = 0;
    MAVO_HWND window = nullptr;
    uint16_t message = 0;
};

// `control` orders installs and removals (and is held while a watch thread
// is joined); `record` guards the registration, which NOTIFYPROC reads from
// the watch thread. NOTIFYPROC never takes `control`, so a join cannot wait
// on it.
struct State {
    std::mutex control;
    std::mutex record;
    Registration reg;
    taskhook::ProcessWatch watch;

    ~State() {
        // Unloading the library ends the watch.
        std::lock_guard lock(control);
        watch.Stop();
    }
};

State& Hook() {
    static State s;
    return s;
}

void Clear(State& s) {
    std::lock_guard lock(s.record);
    s.reg = Registration{};
}

}  // namespace

extern "C" {

int16_t NOTIFYPROC(uint16_t id, uint32_t data) {
    if (id != kTaskEnded)
        return 0;
    State& s = Hook();
    Registration reg;
    {
        std::lock_guard lock(s.record);
        reg = s.reg;
    }
    if (!reg.active || static_cast<uint32_t>(reg.pid) != data)
        return 0;
    return mavo::PostToWindow(reg.window, reg.message, 0, 0) ? 1 : 0;
}

int16_t INSTALLNOTIFY(MAVO_HWND window, uint16_t message, int32_t pid) {
    State& s = Hook();
    std::lock_guard lock(s.control);
    s.watch.Stop();
    {
        std::lock_guard rec(s.record);
        s.reg = Registration{true, pid, window, message};
    }
    uint32_t watched = static_cast<uint32_t>(pid);
    if (s.watch.Start(pid, [watched] { NOTIFYPROC(kTaskEnded, watched); }))
        return 1;
    Clear(s);
    return 0;
}

void UNINSTALLNOTIFY(void) {
    State& s = Hook();
    std::lock_guard lock(s.control);
    s.watch.Stop();
    Clear(s);
}

}  // extern "C"
