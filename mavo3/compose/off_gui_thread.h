// Runs blocking network work on a thread of its own while the window's
// thread keeps painting: message boxes the work shows are carried to the
// window's thread and answered there.
#pragma once

#include <functional>

namespace mavo::compose {

// Runs `work` on a new thread and returns when it has finished, processing
// events meanwhile (the caller disables its window first).
void RunOffGuiThread(const std::function<void()>& work);

}  // namespace mavo::compose
