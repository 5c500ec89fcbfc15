// Message-IDs for outgoing mail: "<" time "." random "@" the sender's domain ">".
#pragma once

#include <string>
#include <string_view>

namespace mavo::compose {

// The domain is the part of `fromAddress` after its last "@"; without one,
// the host name ("localhost" when that is unknown). The random part holds
// 64 bits from the system's random source.
std::string MakeMessageId(std::string_view fromAddress);

}  // namespace mavo::compose
