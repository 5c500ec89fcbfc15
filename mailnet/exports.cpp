// The exported C functions of MAILNET. Each runs inside the export guard:
// an exception ends the call with the failure result (and, where the call
// shows its failures, with its failure box), never in the C caller.
#include <atomic>
#include <string>

#include "mailnet/cause_messages.h"
#include "mailnet/connection.h"
#include "mailnet/ftp_client.h"
#include "mailnet/mailnet.h"
#include "mailnet/pop3_client.h"
#include "mailnet/pop3_progress.h"
#include "mailnet/pop3_uidl.h"
#include "mailnet/security_settings.h"
#include "mailnet/slot_table.h"
#include "mailnet/smtp_client.h"
#include "mailnet/smtp_message.h"
#include "mailnet/starttls_probe.h"
#include "mailnet/tls_channel.h"
#include "platform/export_guard.h"
#include "platform/file.h"
#include "platform/message_id.h"

namespace {

using mailnet::Cause;
using mailnet::Step;

// The socket service: POSIX sockets need no start, so this only keeps the
// version handshake and the pairing of starts and stops.
constexpr uint16_t kHighestVersion = 0x0202;
// Counts the starts not yet matched by a stop. It is atomic so that calls from several threads do
// not lose a count.
std::atomic<int> gStarted{0};

// Keeps only the distinction between a lack of memory and everything else, which is all that Cause
// can express about an exception.
Cause FaultCause(mavo::ExportFault fault) {
    return fault == mavo::ExportFault::kNoMemory ? Cause::kNoMemory : Cause::kInternal;
}

// Runs an export that shows no box of its own: `failure` on an exception.
template <typename Result, typename Body>
Result Guarded(Result failure, Body&& body) noexcept {
    // The handler is empty because the failure result is all the caller gets.
    return mavo::GuardExport(failure, body, [](mavo::ExportFault) {});
}

// Runs a conversation on a slot. An exception is reported as a failure of
// `step`; unless the connection outlives the call (SMTP), the slot's
// sockets are closed, as the call itself would have done.
template <typename Body>
int16_t GuardedOnSlot(int16_t slot, MAVO_HWND owner, Step step, const char* service,
                      bool closeOnFault, const char* to, Body&& body) noexcept {
    return mavo::GuardExport<int16_t>(-1, body, [&](mavo::ExportFault fault) {
        // The slot is looked up again here, as the body may have failed on a number that names no
        // slot. Without a slot there is no host to name, and no box is shown.
        mailnet::SockControl* s = mailnet::Slots().InUse(slot);
        if (!s)
            return;
        // Closed before the report, so the server's connection is not held open while the user has
        // the box in front of them.
        if (closeOnFault)
            mailnet::CloseSockets(*s);
        // The test of `to` is needed because building a string_view from a null pointer is
        // undefined.
        mailnet::Report(
            owner, {step, FaultCause(fault)},
            mailnet::ContextOf(*s, service, to ? std::string_view(to) : std::string_view()));
    });
}

// Maps the caller's number by cases instead of casting it, so a value that matches no mode, such
// as a stray 99, becomes kSkipRead, which is also the result for kSkipRead itself.
mailnet::PopReadMode ToPopReadMode(int16_t readMode) {
    switch (readMode) {
        case mailnet::kFetchAll:
            return mailnet::kFetchAll;
        case mailnet::kDeleteReadOnly:
            return mailnet::kDeleteReadOnly;
        default:
            return mailnet::kSkipRead;
    }
}

}  // namespace

extern "C" {

int16_t INITWINSOCKDLL(int16_t minor, int16_t major) {
    return Guarded<int16_t>(-1, [&]() -> int16_t {
        // The minor number goes into the high byte and the major number into the low byte: minor 1
        // and major 2 give 0x0102, which does not exceed 0x0202 and is accepted.
        uint16_t requested = static_cast<uint16_t>((static_cast<uint16_t>(minor) << 8) |
                                                   (static_cast<uint16_t>(major) & 0xFF));
        uint16_t offered = requested < kHighestVersion ? requested : kHighestVersion;
        if (requested > offered)
            return -1;
        // Counted only after the version was accepted, so a refused start needs no stop.
        ++gStarted;
        return 0;
    });
}

int16_t ENDWINSOCKDLL(void) {
    return Guarded<int16_t>(-1, [&]() -> int16_t {
        int n = gStarted.load();
        // A failed exchange loads the current count into `n`, and the loop tests it again, so the
        // count cannot fall below zero. If two threads stop at a count of 1, one succeeds and
        // returns 0, and the other sees 0 and returns -1. After a success `n` still holds the
        // count from before, which is why n > 0 means that a start was matched.
        while (n > 0 && !gStarted.compare_exchange_weak(n, n - 1)) {
        }
        return n > 0 ? 0 : -1;
    });
}

int16_t INITSOCKCTRL(const char* user, const char* pass, const char* host) {
    return Guarded<int16_t>(
        -1, [&] { return static_cast<int16_t>(mailnet::Slots().Allocate(user, pass, host)); });
}

int16_t COPYSOCKCTRL(int16_t slot) {
    return Guarded<int16_t>(-1, [&] { return static_cast<int16_t>(mailnet::Slots().Copy(slot)); });
}

int16_t ENDSOCKCTRL(int16_t slot) {
    // The result is 0 even after an exception, so a caller cannot tell from it whether the slot
    // was freed.
    return Guarded<int16_t>(0, [&]() -> int16_t {
        mailnet::Slots().Free(slot);
        // The UIDL paths are set by slot number and cleared separately from the slot. Left in
        // place, they could apply to a later slot with the same number.
        mailnet::ClearUidlFiles(slot);
        return 0;
    });
}

int16_t POPREAD(int16_t slot, MAVO_HWND owner, const char* spool, int16_t deleteFlag,
                int16_t readMode, int16_t* count) {
    return GuardedOnSlot(slot, owner, Step::kPopFetch, "pop3", true, nullptr, [&] {
        // Any nonzero flag asks for deletion, and the mode is brought into range before the call.
        return mailnet::PopRead(slot, owner, spool, deleteFlag != 0, ToPopReadMode(readMode),
                                count);
    });
}

int16_t FTPTEXTFILE(int16_t slot, MAVO_HWND owner, const char* remote, const char* local) {
    return GuardedOnSlot(slot, owner, Step::kFtpTransfer, "ftp", true, nullptr,
                         [&] { return mailnet::FtpTextFile(slot, owner, remote, local); });
}

int16_t SMTPLOGIN(int16_t slot, MAVO_HWND owner) {
    // An exception closes the sockets here, unlike in the mail calls below, because a login that
    // broke off leaves no session to send on. Reported under kConnect, it gives the ConnectFailed
    // text.
    return GuardedOnSlot(slot, owner, Step::kConnect, "smtp", true, nullptr,
                         [&] { return mailnet::SmtpLogin(slot, owner); });
}

int16_t SMTPMAIL(int16_t slot, MAVO_HWND owner, const MailRecord* rec, const char* mailer) {
    // The sockets stay open after an exception, since the session belongs to the login and lasts
    // until SMTPLOGOUT. The To text is taken from the record for the failure box, so a null record
    // must be tested here.
    return GuardedOnSlot(slot, owner, Step::kSmtpSubmit, "smtp", false, rec ? rec->to : nullptr,
                         [&]() -> int16_t {
                             int16_t r = mailnet::SmtpMail(slot, owner, rec, mailer);
                             // Callers of this function are told only of success or failure, so an
                             // unknown delivery becomes -1. SMTPMAILID passes the same value
                             // through unchanged.
                             return r == mailnet::kDeliveryUnknown ? -1 : r;
                         });
}

int16_t SMTPMAILID(int16_t slot, MAVO_HWND owner, const MailRecord* rec, const char* mailer,
                   const char* messageId) {
    const std::string id = messageId ? messageId : "";
    // An identifier out of form is refused before anything is sent, and without a box. A null or
    // empty one is let through.
    if (!id.empty() && !mavo::IsMessageId(id))
        return -1;
    return GuardedOnSlot(slot, owner, Step::kSmtpSubmit, "smtp", false, rec ? rec->to : nullptr,
                         [&] {
                             // Must be declared before the call and in the same block, so that the
                             // identifier is in force for the whole of SmtpMail and ends with it,
                             // by an exception too.
                             mailnet::MessageIdScope scope(id);
                             return mailnet::SmtpMail(slot, owner, rec, mailer);
                         });
}

void SMTPLOGOUT(int16_t slot) {
    // Guarded needs a result type, so a dummy int is returned and dropped. An exception during the
    // logout goes unreported.
    Guarded<int>(0, [&] {
        mailnet::SmtpLogout(slot);
        return 0;
    });
}

int16_t SETSERVICEPORT(const char* service, uint16_t port) {
    return Guarded<int16_t>(-1, [&]() -> int16_t {
        // Port 0 cannot be set, because OpenWith reads 0 as "no port given".
        if (!service || port == 0)
            return -1;
        return mailnet::SetServicePort(service, port) ? 0 : -1;
    });
}

int16_t SETSOCKTIMEOUT(int32_t milliseconds) {
    return Guarded<int16_t>(-1, [&]() -> int16_t {
        // The smallest time-out is 1 millisecond; zero and negative values leave the setting as it
        // was. The setting takes no slot number, so it is not tied to one connection.
        if (milliseconds < 1)
            return -1;
        mailnet::SetTimeoutMs(milliseconds);
        return 0;
    });
}

int16_t SETPROGRESSCALLBACK(MAILNET_PROGRESS callback, void* context) {
    return Guarded<int16_t>(-1, [&]() -> int16_t {
        mailnet::SetProgress(callback, context);
        return 0;
    });
}

int16_t SETPOPUIDLFILES(int16_t slot, const char* knownPath, const char* takenPath) {
    return Guarded<int16_t>(-1, [&]() -> int16_t {
        if (!mailnet::Slots().InUse(slot))
            return -1;
        // The second path alone decides: without it the slot's UIDL files are cleared, even when
        // `knownPath` is given. With it, a null `knownPath` is passed on as it is.
        if (!takenPath || !*takenPath) {
            mailnet::ClearUidlFiles(slot);
            return 0;
        }
        mailnet::SetUidlFiles(slot, knownPath, takenPath);
        return 0;
    });
}

int16_t PROBESTARTTLS(int16_t slot, const char* service) {
    return Guarded<int16_t>(-1, [&]() -> int16_t {
        mailnet::SockControl* s = mailnet::Slots().InUse(slot);
        if (!s || !service)
            return -1;
        // Three outcomes for the caller: 1 when STARTTLS is offered, 0 when the server answered
        // without offering it, and -1 when there was no answer. An unused slot, a null service and
        // an exception also give -1.
        switch (mailnet::ProbeStartTls(*s, service)) {
            case mailnet::StartTlsOffer::kOffered:
                return 1;
            case mailnet::StartTlsOffer::kNotOffered:
                return 0;
            case mailnet::StartTlsOffer::kNoAnswer:
                break;
        }
        return -1;
    });
}

int16_t SETSERVICESECURITY(const char* service, int16_t mode) {
    return Guarded<int16_t>(-1, [&]() -> int16_t {
        // The range is tested before the cast, so that a number outside 0 to 2 does not become a
        // Security value.
        if (!service || mode < 0 || mode > 2)
            return -1;
        return mailnet::SetSecurity(service, static_cast<mailnet::Security>(mode)) ? 0 : -1;
    });
}

int16_t SETSMTPAUTH(int16_t mode) {
    return Guarded<int16_t>(-1, [&]() -> int16_t {
        // The same range test as for the service security, and for the same reason; a refused mode
        // leaves the setting alone.
        if (mode < 0 || mode > 2)
            return -1;
        mailnet::SetSmtpAuth(static_cast<mailnet::SmtpAuth>(mode));
        return 0;
    });
}

int16_t SETAPOP(int16_t on) {
    return Guarded<int16_t>(-1, [&]() -> int16_t {
        mailnet::SetApop(on != 0);
        return 0;
    });
}

int16_t SETCERTPINFILE(const char* path) {
    return Guarded<int16_t>(-1, [&]() -> int16_t {
        // A null path becomes an empty one, and a CertPins with an empty path holds no pins and
        // refuses to add any. The file need not exist, since adding the first pin creates it.
        mailnet::SetPinFile(path ? path : "");
        return 0;
    });
}

int16_t SETTRUSTANCHORFILE(const char* path) {
    return Guarded<int16_t>(-1, [&]() -> int16_t {
        std::string p = path ? path : "";
        // Unlike the pin file, this one is only read, so a path that names no regular file is
        // refused at once and the earlier setting stays. A null or empty path skips the test and
        // is passed on.
        if (!p.empty() && !mavo::IsRegularFile(p))
            return -1;
        mailnet::SetExtraTrustFile(p);
        return 0;
    });
}

}  // extern "C"
