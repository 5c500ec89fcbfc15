// The security of a new profile: when the Environment dialog first sets the
// server of a profile that holds no security keys, the server is asked in
// the clear (before any login) whether it offers STARTTLS, for POP3 and for
// SMTP, and each service that does is set to STARTTLS; the others are set
// to none. A profile that already has keys is never changed.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

#include "mavo3/settings/net_security.h"

namespace mavo {

class SettingsStore;

// Whether the change of server from `before` to `after` is the first one of
// a profile whose security is still undecided.
bool WantsSecurityProbe(const NetSecurity& s, std::string_view before, std::string_view after);

// The settings a probe decides: each answer of PROBESTARTTLS (1 offered, 0
// not offered, -1 no answer). A service without an answer stays undecided,
// so that a later first setting can ask again; the other keys are kept.
NetSecurity ProbedSecurity(NetSecurity s, int16_t pop3Offer, int16_t smtpOffer);

// Runs a blocking network call (the program runs it off the GUI thread).
using NetworkRunner = std::function<int16_t(const std::function<int16_t()>&)>;

// After the Environment dialog's OK: when WantsSecurityProbe, asks the
// server through `run` (with the time-out at most `probeTimeoutMs`, then
// the settings' time-out again) and applies and keeps what it decides.
// True when it asked.
bool ProbeSecurityAtFirstServer(SettingsStore& settings, std::string_view serverBefore,
                                const NetworkRunner& run, int32_t probeTimeoutMs = 10000);

}  // namespace mavo
