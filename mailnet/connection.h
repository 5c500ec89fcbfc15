// Opening and closing a slot's connection to one of the services.
#pragma once

#include <string_view>

#include "mailnet/slot_table.h"
#include "platform/types.h"

namespace mailnet {

// Opens a TCP connection from the slot to the service ("smtp", "pop3" or
// "ftp") on the slot's host and reads the greeting; for "ftp" also creates
// the (unconnected) data socket. 0 on success; -1 after telling the owner
// why (nothing is shown when the owner is nullptr or the slot is not in use).
int Connect(SockControl& s, MAVO_HWND owner, std::string_view service);

// Closes the control socket and, when it is another one, the data socket.
void CloseSockets(SockControl& s);

// A stream socket of the Internet family, closed on exec; -1 on failure.
int NewStreamSocket();
// Applies the slot time-out to sends and receives of the socket, and sends
// small writes at once (every line is followed by a wait for the answer).
void ApplySocketOptions(int socket);

}  // namespace mailnet
