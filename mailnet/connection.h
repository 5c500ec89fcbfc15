// Opening and closing a slot's connection to one of the services.
#pragma once

#include <string_view>

#include "mailnet/cause.h"
#include "mailnet/cause_messages.h"
#include "mailnet/security_settings.h"
#include "mailnet/slot_table.h"
#include "platform/types.h"

namespace mailnet {

// Opens a TCP connection from the slot to a service of the service table
// ("smtp", "pop3", "ftp", "imap") on the slot's host (each of its addresses
// in turn until one answers) and reads the greeting; secures it as the
// service's security setting says (TLS first, or the service's STARTTLS
// step after the greeting; an untrusted certificate is put to the user
// through `owner`); for a service with a data connection (FTP) also creates
// the (unconnected) data socket of the control connection's family. On a
// failure both sockets are closed and the step (kConnect, kGreeting or
// kSecure) and the cause are returned.
Failure Open(SockControl& s, std::string_view service, MAVO_HWND owner = nullptr);
// Open() with the given security in place of the service's setting, and
// `port` (when not 0) in place of the service's port.
Failure OpenWith(SockControl& s, std::string_view service, Security security,
                 MAVO_HWND owner = nullptr, uint16_t port = 0);

// Open(), then the failure told to the owner: 0 on success; -1 after telling
// the owner why (nothing is shown when the owner is nullptr or the slot is
// not in use).
int Connect(SockControl& s, MAVO_HWND owner, std::string_view service);

// The values a notice about the slot's connection names.
NoticeContext ContextOf(const SockControl& s, std::string_view service, std::string_view to = {});

// Closes the control socket and the data socket.
void CloseSockets(SockControl& s);

}  // namespace mailnet
