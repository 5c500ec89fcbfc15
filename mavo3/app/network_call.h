// Running a blocking network call off the GUI thread: the call runs on a
// worker thread while the calling (GUI) thread keeps handling events, so the
// windows keep painting; the caller disables what must not start meanwhile.
#pragma once

#include <cstdint>
#include <functional>

namespace mavo {

// Runs `call` on a worker thread and returns its result once it has ended.
// Events are processed meanwhile. Message boxes and the wait cursor of the
// call are shown by the GUI thread (the Qt services carry them over).
int16_t RunNetworkCall(const std::function<int16_t()>& call);

// True while a RunNetworkCall is waiting for its worker.
bool NetworkCallRunning();

}  // namespace mavo
