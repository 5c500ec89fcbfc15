/*
 * Holds the fixed array of connection slots and the table of services with their ports. Allocate
 * fills a free slot with an account, InUse hands out a pointer to it for the session's calls, and
 * Free clears it for reuse. One mutex guards the search for slots, while the ports and the
 * time-out are atomics read anew on each request.
 */
#include "mailnet/slot_table.h"

#include <string.h>

#include <atomic>

#include "mailnet/imap_link.h"
#include "mailnet/pop3_login.h"
#include "mailnet/smtp_session.h"

namespace mailnet {
namespace {

std::atomic<int> gTimeoutMs{60000};

// Ports are read on every connect and changed rarely; atomics keep that safe.
struct ServiceEntry {
    const char* name;
    std::atomic<uint16_t> port;
    Greeting greeting;
    StartTlsStep startTls;
    bool dataSocket;
    bool settable;  // its port can be changed (the services of the C functions)
};
ServiceEntry gServices[] = {
    {"smtp", 25, Greeting::kNumeric220, SmtpStartTls, false, true},
    {"pop3", 110, Greeting::kPlus, Pop3StartTls, false, true},
    {"ftp", 21, Greeting::kNumeric220, nullptr, true, true},
    // IMAP sessions name their port themselves.
    {"imap", 143, Greeting::kImapOk, ImapStartTls, false, false},
};
bool FitsField(const char* s) {
    // The scan stops after 65 bytes, so an overlong text is not read to its end: 64 bytes pass, 65
    // fail.
    return s != nullptr && strnlen(s, kFieldLimit + 1) <= kFieldLimit;
}

// Overwrites the bytes before clearing, since clear() alone would leave them in memory;
// explicit_bzero is not optimized away.
void Wipe(std::string& s) {
    if (!s.empty())
        explicit_bzero(s.data(), s.size());
    s.clear();
}

}  // namespace

void SockControl::Clear() {
    control.Close();
    data.Close();
    Wipe(password);
    Wipe(user);
    host.clear();
    received.fill(0);
    ResetSession();
    inUse = false;
}

int SlotTable::Allocate(const char* user, const char* password, const char* host) {
    if (!FitsField(user) || !FitsField(password) || !FitsField(host))
        return -1;
    std::lock_guard lock(mutex_);
    for (int i = 0; i < kSlotCount; ++i) {
        SockControl& s = slots_[i];
        if (s.inUse)
            continue;
        s.Clear();
        s.user = user;
        s.password = password;
        s.host = host;
        s.inUse = true;
        return i;
    }
    return -1;
}

int SlotTable::Copy(int slot) {
    if (slot < 0 || slot >= kSlotCount)
        return -1;
    // The account is copied out and the lock released first, because Allocate takes the same
    // non-recursive mutex.
    std::string user, password, host;
    {
        std::lock_guard lock(mutex_);
        const SockControl& s = slots_[slot];
        if (!s.inUse)
            return -1;
        user = s.user;
        password = s.password;
        host = s.host;
    }
    const int copy = Allocate(user.c_str(), password.c_str(), host.c_str());
    Wipe(password);
    Wipe(user);
    return copy;
}

void SlotTable::Free(int slot) {
    if (slot < 0 || slot >= kSlotCount)
        return;
    std::lock_guard lock(mutex_);
    slots_[slot].Clear();
}

SockControl* SlotTable::InUse(int slot) {
    if (slot < 0 || slot >= kSlotCount)
        return nullptr;
    std::lock_guard lock(mutex_);
    // The lock covers only this check, not later use of the slot through the pointer.
    return slots_[slot].inUse ? &slots_[slot] : nullptr;
}

SlotTable& Slots() {
    static SlotTable table;
    return table;
}

std::optional<Service> FindService(std::string_view name) {
    for (const ServiceEntry& e : gServices)
        if (name == e.name)
            return Service{e.name, e.port.load(), e.greeting, e.startTls, e.dataSocket};
    return std::nullopt;
}

bool SetServicePort(std::string_view name, uint16_t port) {
    for (ServiceEntry& e : gServices) {
        // "imap" is found but not settable, so it ends in false like an unknown name.
        if (name == e.name && e.settable) {
            e.port.store(port);
            return true;
        }
    }
    return false;
}

int TimeoutMs() {
    return gTimeoutMs.load();
}
void SetTimeoutMs(int ms) {
    gTimeoutMs.store(ms);
}

}  // namespace mailnet
