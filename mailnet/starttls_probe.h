// Asking a server in the clear whether it offers STARTTLS, before any login:
// POP3 "CAPA" listing "STLS" (RFC 2595), SMTP "EHLO" listing "STARTTLS"
// (RFC 3207). Nothing is told to the user.
#pragma once

#include <string_view>

#include "mailnet/slot_table.h"

namespace mailnet {

enum class StartTlsOffer { kOffered, kNotOffered, kNoAnswer };

// Connects the slot to `service` ("pop3" or "smtp") in the clear, asks, and
// ends the session with QUIT. kNoAnswer when the connection or the greeting
// failed, or for another service; a server that refuses CAPA (or EHLO)
// offers nothing.
StartTlsOffer ProbeStartTls(SockControl& s, std::string_view service);

}  // namespace mailnet
