// Opening and closing a slot's connection to one of the services.
#pragma once

#include <string_view>

#include "mailnet/cause.h"
#include "mailnet/slot_table.h"
#include "platform/types.h"

namespace mailnet {

// Opens a TCP connection from the slot to the service ("smtp", "pop3" or
// "ftp") on the slot's host and reads the greeting; for "ftp" also creates
// the (unconnected) data socket. On a failure both sockets are closed and
// the step (kConnect or kGreeting) and the cause are returned.
Failure Open(SockControl& s, std::string_view service);

// Open(), then the failure told to the owner: 0 on success; -1 after telling
// the owner why (nothing is shown when the owner is nullptr or the slot is
// not in use).
int Connect(SockControl& s, MAVO_HWND owner, std::string_view service);

// Closes the control socket and the data socket.
void CloseSockets(SockControl& s);

}  // namespace mailnet
