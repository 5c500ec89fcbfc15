/*
 * Copies the stored connection settings into MAILNET's process-wide setters, one group after
 * another.
 */
#include "mavo3/app/network_settings.h"

#include <utility>

#include "mailnet/mailnet.h"
#include "mavo3/settings/settings_store.h"

namespace mavo {

void ApplyNetworkSettings(const SettingsStore& s) {
    const std::pair<ServicePort, const char*> ports[] = {
        {ServicePort::Pop3, "pop3"}, {ServicePort::Smtp, "smtp"}, {ServicePort::Ftp, "ftp"}};
    // A service without a port in the profile is skipped, so MAILNET keeps the port it already
    // has.
    for (const auto& [svc, name] : ports)
        if (s.HasPort(svc))
            SETSERVICEPORT(name, s.Port(svc));
    // Seconds become milliseconds: 30 is passed as 30000.
    SETSOCKTIMEOUT(s.TimeoutSeconds() * 1000);
    const NetSecurity& security = s.Security();
    SETSERVICESECURITY("pop3", static_cast<int16_t>(security.Pop3()));
    SETSERVICESECURITY("smtp", static_cast<int16_t>(security.Smtp()));
    SETSMTPAUTH(static_cast<int16_t>(security.Auth()));
    SETAPOP(security.Apop() ? 1 : 0);
    const std::string pins = CertPinPath(s.profile().Path());
    SETCERTPINFILE(pins.c_str());
}

}  // namespace mavo
