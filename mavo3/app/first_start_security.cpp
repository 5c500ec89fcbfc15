#include "mavo3/app/first_start_security.h"

#include <algorithm>
#include <string>

#include "mailnet/mailnet.h"
#include "mavo3/app/settings_store.h"

namespace mavo {
namespace {

constexpr int kDefaultTimeoutSeconds = 60;

std::optional<int> Decided(int16_t offer) {
    if (offer < 0)
        return std::nullopt;
    return offer == 1 ? 1 : 0;
}

}  // namespace

bool WantsSecurityProbe(const NetSecurity& s, std::string_view before, std::string_view after) {
    return before.empty() && !after.empty() && !s.pop3Security && !s.smtpSecurity;
}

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
    int seconds = settings.profile().GetInt("Host", "Timeout", kDefaultTimeoutSeconds);
    if (seconds < 1)
        seconds = kDefaultTimeoutSeconds;
    SETSOCKTIMEOUT(std::min<int32_t>(probeTimeoutMs, seconds * 1000));
    int16_t pop3 = -1, smtp = -1;
    const int16_t slot = INITSOCKCTRL("", "", server.c_str());
    if (slot >= 0) {
        pop3 = run([slot] { return PROBESTARTTLS(slot, "pop3"); });
        smtp = run([slot] { return PROBESTARTTLS(slot, "smtp"); });
        ENDSOCKCTRL(slot);
    }
    SETSOCKTIMEOUT(seconds * 1000);
    NetSecurity decided = ProbedSecurity(settings.Security(), pop3, smtp);
    settings.SetSecurity(decided);
    ApplyNetSecurity(decided, CertPinPath(settings.profile().Path()));
    return true;
}

}  // namespace mavo
