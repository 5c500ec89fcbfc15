/*
 * Keeps one listener for the whole process behind a mutex.
 */
#include "mavo3/store/repair_notice.h"

#include <mutex>
#include <utility>

namespace mavo::store {
namespace {

std::mutex& Mutex() {
    static std::mutex m;
    return m;
}

RepairListener& Listener() {
    static RepairListener l;
    return l;
}

}  // namespace

RepairListener SetRepairListener(RepairListener listener) {
    std::lock_guard<std::mutex> lock(Mutex());
    return std::exchange(Listener(), std::move(listener));
}

void TellRepair(const FolderRepair& repair) {
    RepairListener l;
    {
        // Copied under the lock but called after its release, so that a listener may itself call
        // SetRepairListener without a deadlock.
        std::lock_guard<std::mutex> lock(Mutex());
        l = Listener();
    }
    if (l) {
        l(repair);
    }
}

}  // namespace mavo::store
