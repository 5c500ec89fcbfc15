// Starting TLS on a slot's control connection and deciding whether to trust
// the server's certificate: the system's trust anchors with the host name,
// else a pin kept for this host and port, else the user's answer.
#pragma once

#include <string_view>

#include "mailnet/cause.h"
#include "mailnet/slot_table.h"
#include "platform/types.h"

namespace mailnet {

// Runs the handshake on s.control for s.host and judges the certificate.
// An untrusted certificate without a pin is shown to the user with its
// fingerprint (owned by `owner`; refused when there is no owner) and, when
// trusted, pinned. kNone, kTlsHandshake, kCertRefused or kCertPinMismatch;
// the fingerprint is left in s.certFingerprint for the notice.
Cause SecureControl(SockControl& s, std::string_view service, MAVO_HWND owner);

}  // namespace mailnet
