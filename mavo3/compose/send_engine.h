// Sending the outbox "送信ﾄﾚｲ" over one SMTP connection (command 32774).
//
// Every waiting message is sent in order; after each attempt a copy is filed
// in "保管ﾄﾚｲ" when the message asks for one. Messages the server took leave
// the outbox at the end of the run (from the last one up, so that each
// removal is a cut at the end of the folder), refused ones stay. The send
// journal (send_journal.h) makes the run safe against the death of the
// program: a restart removes what the server had taken instead of sending
// it again, and holds back a message whose delivery is unknown.
//
// The run blocks and may be called off the window's thread: it touches no
// window and reports through the progress callback. The caller keeps the
// window's own store of the outbox closed while it runs.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>

#include "mavo3/compose/send_journal.h"
#include "mavo3/compose/smtp_transport.h"
#include "platform/types.h"

namespace mavo::compose {

// What SendAll does for a ConnectionState (0 offline, 1 connected, 2 busy,
// 3 queueing a file): offline stops silently; busy shows BusyText().
enum class SendGate { kStop, kBusy, kGo };
SendGate CheckSendAll(int connectionState);

struct SendAllOptions {
    std::string home;           // home directory in effect
    std::string fromAddress;    // mail address, or the login name when that is empty
    std::string realName;       // RealUserName
    MAVO_HWND owner = nullptr;  // owner of the attachment encoder's warnings
    std::string mailer;         // "" for MailerText()
    std::string journalPath;    // "" for SendJournalPath(home)
};

// home + "outbox.jnl"
std::string SendJournalPath(std::string_view home);

struct SendProgress {
    int32_t done = 0;   // messages handled so far
    int32_t total = 0;  // messages in the outbox at the start
    int sent = 0;
    int refused = 0;
    int unknown = 0;
    int heldBack = 0;
};

struct SendAllResult {
    enum class Status {
        kDone,            // every message was tried
        kCancelled,       // stopped by the cancel flag; the rest wait
        kEmpty,           // "未送信のﾒｰﾙは存在しません。"
        kLoginFailed,     // MAILNET has shown why; nothing changed
        kConnectionLost,  // the connection could not be opened again after a
                          // message of unknown delivery; the rest wait
        kStoreFailed,     // the outbox could not be opened or changed
    };
    Status status = Status::kDone;
    int sent = 0;
    int refused = 0;
    int unknown = 0;       // delivery unknown this run (kept, held back)
    int heldBack = 0;      // held from an earlier run and not resent
    int recovered = 0;     // taken by the server before a crash, removed now
    int copyFailures = 0;  // saved copies that could not be filed
    std::string error;
};

// A message whose delivery is unknown: asked before it is sent again.
struct HeldMessage {
    int32_t position = -1;
    std::string subject;
    std::string to;
    std::string messageId;
};

struct SendAllHooks {
    std::function<void(const SendProgress&)> progress;  // after each message
    const std::atomic<bool>* cancel = nullptr;          // checked before each message
    // True to send a held message again; without it held messages stay.
    std::function<bool(const HeldMessage&)> resendHeld;
};

// Finishes an interrupted run: removes from the outbox what the server had
// taken and turns sends without outcome into held messages. Returns the
// number removed, or -1 when the outbox could not be changed. SendAll does
// this first; the program may also call it at start-up, before the outbox
// is shown.
int RecoverOutbox(std::string_view home, const std::string& journalPath = {});

SendAllResult SendAll(SmtpTransport& smtp, const SendAllOptions& options,
                      const SendAllHooks& hooks = {});

}  // namespace mavo::compose
