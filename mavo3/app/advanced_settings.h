// The values of the "詳細設定" dialog apart from its window: the FTP port and
// the network time-out as typed, their range checks and what OK stores. The
// POP3 and SMTP ports travel with the security settings of the same dialog.
#pragma once

#include <optional>
#include <string>

#include "mavo3/settings/settings_store.h"

namespace mavo {

struct AdvancedValues {
    std::string ftpPort;  // as typed
    std::string timeout;  // seconds, as typed
};

enum class AdvancedField { FtpPort, Timeout };

struct AdvancedProblem {
    AdvancedField field;
    std::string message;  // Shift_JIS, ready to show
};

constexpr int kPortMin = 1, kPortMax = 65535;

AdvancedValues FillAdvanced(const SettingsStore& s);
// FTP port 1-65535, then time-out 5-600 seconds.
std::optional<AdvancedProblem> CheckAdvanced(const AdvancedValues& v);
// Stores checked values: the FTP port key once it differs from the usual
// port or the profile had it, the time-out key likewise.
void ApplyAdvanced(SettingsStore& s, const AdvancedValues& v);

}  // namespace mavo
