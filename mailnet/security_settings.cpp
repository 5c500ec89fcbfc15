/*
 * Holds the process-wide security and login settings, which connection and login code reads when
 * it needs them. Single values are atomics; the pin file path, a string, needs a mutex.
 */
#include "mailnet/security_settings.h"

#include <atomic>
#include <mutex>

namespace mailnet {
namespace {

std::atomic<Security> gPop3{Security::kNone};
std::atomic<Security> gSmtp{Security::kNone};
std::atomic<SmtpAuth> gAuth{SmtpAuth::kOff};
std::atomic<bool> gApop{false};

std::mutex gPinMutex;
std::string gPinFile;

std::atomic<Security>* Slot(std::string_view service) {
    if (service == "pop3")
        return &gPop3;
    if (service == "smtp")
        return &gSmtp;
    return nullptr;
}

}  // namespace

bool SetSecurity(std::string_view service, Security mode) {
    std::atomic<Security>* slot = Slot(service);
    // The enum is unsigned, so this one upper bound catches a mode cast from an integer out of
    // range, such as 3.
    if (!slot || static_cast<int>(mode) > static_cast<int>(Security::kTls))
        return false;
    slot->store(mode);
    return true;
}

Security SecurityOf(std::string_view service) {
    std::atomic<Security>* slot = Slot(service);
    // An unknown name reads as clear: "ftp" gives kNone.
    return slot ? slot->load() : Security::kNone;
}

void SetSmtpAuth(SmtpAuth mode) {
    gAuth.store(mode);
}
SmtpAuth SmtpAuthMode() {
    return gAuth.load();
}

void SetApop(bool on) {
    gApop.store(on);
}
bool ApopWanted() {
    return gApop.load();
}

void SetPinFile(std::string path) {
    std::lock_guard lock(gPinMutex);
    gPinFile = std::move(path);
}
std::string PinFile() {
    std::lock_guard lock(gPinMutex);
    return gPinFile;
}

}  // namespace mailnet
