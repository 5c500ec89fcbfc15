/*
 * Moves the FTP port and the time-out between the settings store and the texts the user edits.
 * CheckAdvanced reports only the first field that is wrong, and ApplyAdvanced parses the texts
 * again before it writes. Both use InRange with the same limits, so whatever passes the check can
 * also be stored.
 */
#include "mavo3/app/advanced_settings.h"

#include "mavo3/app/environment_form.h"
#include "mavo3/app/message_box.h"
#include "mavo3/res/strings.h"

namespace mavo {
namespace {

constexpr uint16_t kUsualFtpPort = 21;

// Gives nothing both for text that ParseInterval refuses and for a number outside low..high. Both
// ends count as inside: as a port, 65535 passes and 65536 does not.
std::optional<int> InRange(const std::string& text, int low, int high) {
    const std::optional<unsigned> n = ParseInterval(text);
    if (!n || static_cast<int>(*n) < low || static_cast<int>(*n) > high)
        return std::nullopt;
    return static_cast<int>(*n);
}

}  // namespace

AdvancedValues FillAdvanced(const SettingsStore& s) {
    return {std::to_string(s.Port(ServicePort::Ftp)), std::to_string(s.TimeoutSeconds())};
}

std::optional<AdvancedProblem> CheckAdvanced(const AdvancedValues& v) {
    if (!InRange(v.ftpPort, kPortMin, kPortMax))
        return AdvancedProblem{
            AdvancedField::FtpPort,
            res::Format(res::Sjis("ftpのﾎﾟｰﾄ番号には %1 から %2 迄の\n整数を入力してください。"),
                        std::to_string(kPortMin), std::to_string(kPortMax))};
    if (!InRange(v.timeout, SettingsStore::kTimeoutMin, SettingsStore::kTimeoutMax))
        return AdvancedProblem{
            AdvancedField::Timeout,
            res::Format(res::Sjis("ﾀｲﾑｱｳﾄには %1 から %2 迄の\n整数(秒)を入力してください。"),
                        std::to_string(SettingsStore::kTimeoutMin),
                        std::to_string(SettingsStore::kTimeoutMax))};
    return std::nullopt;
}

// With no FTP key in the profile, "21" writes nothing and "2121" creates the key; with a key
// present, "21" is written too. A value out of range is skipped without a message.
void ApplyAdvanced(SettingsStore& s, const AdvancedValues& v) {
    if (std::optional<int> port = InRange(v.ftpPort, kPortMin, kPortMax);
        port && (s.HasPort(ServicePort::Ftp) || *port != kUsualFtpPort))
        s.SetPort(ServicePort::Ftp, *port);
    if (std::optional<int> t =
            InRange(v.timeout, SettingsStore::kTimeoutMin, SettingsStore::kTimeoutMax);
        t && (s.HasTimeout() || *t != SettingsStore::kTimeoutDefault))
        s.SetTimeout(*t);
}

}  // namespace mavo
