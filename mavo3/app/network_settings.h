// The one place where the network settings reach MAILNET: the ports the
// profile names, the time-out, how each service is secured, the SMTP login
// rule, APOP and the file of trusted certificates beside the profile. Called
// at start-up and whenever a dialog changed one of them, so that the next
// connection uses them.
#pragma once

namespace mavo {

class SettingsStore;

void ApplyNetworkSettings(const SettingsStore& s);

}  // namespace mavo
