/*
 * Decides POP3 and SMTP security by probing the server after its name is first stored.
 * WantsSecurityProbe gates the run, ProbedSecurity turns the two answers into settings, and
 * ApplyNetworkSettings then replaces the temporary time-out.
 */
#include "mavo3/app/first_start_security.h"

#include <algorithm>
#include <string>

#include "mailnet/mailnet.h"
#include "mavo3/app/network_settings.h"
#include "mavo3/settings/settings_store.h"

namespace mavo {
namespace {

std::optional<int> Decided(int16_t offer) {
    if (offer < 0)
        return std::nullopt;
    return offer == 1 ? 1 : 0;
}

}  // namespace

bool WantsSecurityProbe(const NetSecurity& s, std::string_view before, std::string_view after) {
    return before.empty() && !after.empty() && !s.pop3Security && !s.smtpSecurity;
}

// Overwrites both values, so a missing answer would erase an earlier decision. WantsSecurityProbe
// prevents that by requiring both to be unset.
NetSecurity ProbedSecurity(NetSecurity s, int16_t pop3Offer, int16_t smtpOffer) {
    s.pop3Security = Decided(pop3Offer);
    s.smtpSecurity = Decided(smtpOffer);
    return s;
}

bool ProbeSecurityAtFirstServer(SettingsStore& settings, std::string_view serverBefore,
                                const NetworkRunner& run, int32_t probeTimeoutMs) {
    const std::string server = settings.Server();
    if (!WantsSecurityProbe(settings.Security(), serverBefore, server))
        return false;
    // The setting is in seconds and the call takes milliseconds: with the default limit, 30
    // seconds gives 10000 and 5 seconds gives 5000.
    SETSOCKTIMEOUT(std::min<int32_t>(probeTimeoutMs, settings.TimeoutSeconds() * 1000));
    int16_t pop3 = -1, smtp = -1;
    const int16_t slot = INITSOCKCTRL("", "", server.c_str());
    // Without a slot both answers stay -1, so neither service is decided.
    if (slot >= 0) {
        pop3 = run([slot] { return PROBESTARTTLS(slot, "pop3"); });
        smtp = run([slot] { return PROBESTARTTLS(slot, "smtp"); });
        ENDSOCKCTRL(slot);
    }
    settings.SetSecurity(ProbedSecurity(settings.Security(), pop3, smtp));
    // The settings' own time-out again, and the security decided.
    ApplyNetworkSettings(settings);
    return true;
}

}  // namespace mavo
