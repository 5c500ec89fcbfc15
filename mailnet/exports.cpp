// The exported C functions of MAILNET.
#include <atomic>

#include "mailnet/ftp_client.h"
#include "mailnet/mailnet.h"
#include "mailnet/pop3_client.h"
#include "mailnet/slot_table.h"
#include "mailnet/smtp_client.h"

namespace {

// The socket service: POSIX sockets need no start, so this only keeps the
// version handshake and the start/stop pairing of the design.
constexpr uint16_t kHighestVersion = 0x0202;
std::atomic<int> gStarted{0};

}  // namespace

extern "C" {

int16_t INITWINSOCKDLL(int16_t minor, int16_t major) {
    uint16_t requested = static_cast<uint16_t>((static_cast<uint16_t>(minor) << 8) |
                                               (static_cast<uint16_t>(major) & 0xFF));
    uint16_t offered = requested < kHighestVersion ? requested : kHighestVersion;
    if (requested > offered)
        return -1;
    ++gStarted;
    return 0;
}

int16_t ENDWINSOCKDLL(void) {
    int n = gStarted.load();
    while (n > 0 && !gStarted.compare_exchange_weak(n, n - 1)) {
    }
    return n > 0 ? 0 : -1;
}

int16_t INITSOCKCTRL(const char* user, const char* pass, const char* host) {
    return static_cast<int16_t>(mailnet::Slots().Allocate(user, pass, host));
}

int16_t ENDSOCKCTRL(int16_t slot) {
    mailnet::Slots().Free(slot);
    return 0;
}

int16_t POPREAD(int16_t slot, MAVO_HWND owner, const char* spool, int16_t deleteFlag,
                int16_t readMode, int16_t* count) {
    return mailnet::PopRead(slot, owner, spool, deleteFlag != 0, readMode, count);
}

int16_t FTPTEXTFILE(int16_t slot, MAVO_HWND owner, const char* remote, const char* local) {
    return mailnet::FtpTextFile(slot, owner, remote, local);
}

int16_t SMTPLOGIN(int16_t slot, MAVO_HWND owner) {
    return mailnet::SmtpLogin(slot, owner);
}

int16_t SMTPMAIL(int16_t slot, MAVO_HWND owner, const MailRecord* rec, const char* mailer) {
    return mailnet::SmtpMail(slot, owner, rec, mailer);
}

void SMTPLOGOUT(int16_t slot) {
    mailnet::SmtpLogout(slot);
}

int16_t SETSERVICEPORT(const char* service, uint16_t port) {
    if (!service || port == 0)
        return -1;
    return mailnet::SetServicePort(service, port) ? 0 : -1;
}

int16_t SETSOCKTIMEOUT(int32_t milliseconds) {
    if (milliseconds < 1)
        return -1;
    mailnet::SetTimeoutMs(milliseconds);
    return 0;
}

}  // extern "C"
