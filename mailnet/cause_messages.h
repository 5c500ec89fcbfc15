// The one place that turns a failure into what the user sees: the warning
// box text for each step and cause, and whether it needs an owner window.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "mailnet/cause.h"
#include "platform/types.h"

namespace mailnet {

// The values some texts name.
struct NoticeContext {
    NoticeContext(std::string_view service = {}, std::string_view host = {},
                  std::string_view to = {}, uint16_t port = 0, std::string_view fingerprint = {})
        : service(service), host(host), to(to), port(port), fingerprint(fingerprint) {}

    std::string_view service;      // "smtp", "pop3", "ftp" or "imap"
    std::string_view host;         // the slot's host
    std::string_view to;           // the To text of the message being sent
    uint16_t port = 0;             // the port connected to
    std::string_view fingerprint;  // the server certificate's SHA-256
    std::string_view folder;       // IMAP: the folder a command was about
    std::string_view detail;       // IMAP: the server's words when it refused
};

// A warning box (Shift_JIS text). Boxes are owned by the caller's window and
// shown only when there is one, except those marked `withoutOwner`.
struct Notice {
    std::string text;
    bool withoutOwner = false;
};

// What the user is told about the failure; nothing for a success, for a
// slot that is not in use and for a refused POP3 STAT.
std::optional<Notice> NoticeFor(Failure failure, const NoticeContext& context);

// Shows the notice of the failure, if any, owned by `owner`.
void Report(MAVO_HWND owner, Failure failure, const NoticeContext& context);

}  // namespace mailnet
