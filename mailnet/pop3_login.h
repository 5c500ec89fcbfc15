// The POP3 steps before the transaction: STLS and the login (APOP when the
// user wants it and the greeting carries a time stamp, else USER and PASS;
// those in the clear only when the user did not ask for APOP).
#pragma once

#include <string>
#include <string_view>

#include "mailnet/cause.h"
#include "mailnet/slot_table.h"
#include "platform/types.h"

namespace mailnet {

// Whether an argument holds a line break, which would start another command.
bool HasLineBreak(std::string_view s);
// Sends one POP3 command; a command holding a line break is never sent
// (kBadArgument).
Cause SendCommand(SockControl& s, const std::string& line);

// STLS and the handshake (see SecureControl); bytes the server sent after
// its answer to STLS are never read as replies. kNoStartTls when STLS is
// refused.
Failure Pop3StartTls(SockControl& s, MAVO_HWND owner);

// The time stamp of a greeting line as RFC 1939 has it, the last "<...>"
// that holds an "@" (printable ASCII, no blanks), or empty.
std::string_view ApopTimestamp(std::string_view greeting);
// "APOP <user> <hex MD5 of time stamp and password>".
std::string ApopCommand(std::string_view user, std::string_view timestamp,
                        std::string_view password);

// The login; a failure at kPopUser or kPopPass. With APOP wanted and no
// time stamp in the greeting, nothing is sent on a connection in the clear
// (kAuthUnavailable).
Failure PopLogin(SockControl& s);

}  // namespace mailnet
