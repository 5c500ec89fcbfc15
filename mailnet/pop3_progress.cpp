/*
 * Keeps one process-wide progress callback with its context and passes it the counts of a fetch.
 */
#include "mailnet/pop3_progress.h"

#include <mutex>

namespace mailnet {
namespace {

std::mutex gMutex;
MAILNET_PROGRESS gCallback = nullptr;
void* gContext = nullptr;

}  // namespace

void SetProgress(MAILNET_PROGRESS callback, void* context) {
    std::lock_guard<std::mutex> lock(gMutex);
    gCallback = callback;
    gContext = context;
}

void ReportProgress(int done, int total) {
    MAILNET_PROGRESS cb;
    void* ctx;
    {
        // Callback and context are copied as a pair, then called unlocked, so the callback can
        // call SetProgress without deadlock.
        std::lock_guard<std::mutex> lock(gMutex);
        cb = gCallback;
        ctx = gContext;
    }
    if (cb)
        cb(ctx, static_cast<int16_t>(done), static_cast<int16_t>(total));
}

}  // namespace mailnet
