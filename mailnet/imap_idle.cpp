// Watching a folder with IDLE on a connection of its own.
#include <chrono>
#include <limits>

#include "mailnet/imap.h"

namespace mailnet::imap {
namespace {

// IDLE is renewed before servers end it (RFC 2177: at least every 29 minutes).
constexpr int kIdleRenewMs = 25 * 60 * 1000;
// After a failure, the next attempt comes this much later.
constexpr int kRetryMs = 30 * 1000;
constexpr int kPollMs = 250;

}  // namespace

IdleWatch::IdleWatch() = default;

IdleWatch::~IdleWatch() {
    Stop();
}

void IdleWatch::Start(int16_t slot, const Options& options, std::string folder,
                      std::function<void(uint32_t exists)> onChange) {
    Stop();
    stop_ = false;
    thread_ =
        std::thread(&IdleWatch::Run, this, slot, options, std::move(folder), std::move(onChange));
}

void IdleWatch::Stop() {
    stop_ = true;
    if (thread_.joinable())
        thread_.join();
}

void IdleWatch::Run(int16_t slot, Options options, std::string folder,
                    std::function<void(uint32_t)> onChange) {
    constexpr uint32_t kUnknown = std::numeric_limits<uint32_t>::max();
    uint32_t known = kUnknown;
    auto tell = [&](uint32_t n) {
        if (n != known && known != kUnknown)
            onChange(n);
        known = n;
    };
    while (!stop_) {
        Session session;
        Failure f = session.Open(slot, options, nullptr);
        if (f.cause == Cause::kSlotNotInUse)
            return;
        FolderState state;
        if (f.cause == Cause::kNone &&
            session.Select(folder, state, nullptr, true).cause == Cause::kNone) {
            // Without IDLE the periodic check is all there is.
            if (!session.Has("IDLE"))
                return session.Logout();
            tell(state.exists);
            while (!stop_) {
                uint32_t n = 0;
                if (session.Idle(kIdleRenewMs, stop_, n).cause != Cause::kNone)
                    break;
                tell(n);
            }
        }
        session.Logout();
        for (int waited = 0; waited < kRetryMs && !stop_; waited += kPollMs)
            std::this_thread::sleep_for(std::chrono::milliseconds(kPollMs));
    }
}

}  // namespace mailnet::imap
