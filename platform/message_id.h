// Message-IDs for outgoing mail: "<" time "." random "@" the sender's domain ">".
#pragma once

#include <string>
#include <string_view>

namespace mavo {

// The domain is the part of `fromAddress` after its last "@" (up to the first
// character a domain cannot hold); without one, the host name ("localhost"
// when that is unknown). The random part holds 64 bits from the system's
// random source.
std::string MakeMessageId(std::string_view fromAddress);

// True for a single "<local@domain>" of printable ASCII without blanks, at
// most 250 bytes: what may go on a "Message-ID: " line as it is.
bool IsMessageId(std::string_view id);

}  // namespace mavo
