/*
 * Starts TLS on a slot's control connection and decides whether its certificate is acceptable. A
 * trusted verdict passes at once; otherwise a stored pin decides, and only without one is the user
 * asked. A yes is handed to CertPins for the same host and port.
 */
#include "mailnet/tls_trust.h"

#include <string>

#include "mailnet/cert_pins.h"
#include "mailnet/security_settings.h"
#include "mailnet/texts.h"
#include "platform/ui.h"

namespace mailnet {
namespace {

const std::string& ReasonText(CertVerdict v) {
    switch (v) {
        case CertVerdict::kUntrusted:
            return text::ReasonUntrusted();
        case CertVerdict::kWrongHost:
            return text::ReasonWrongHost();
        case CertVerdict::kExpired:
            return text::ReasonExpired();
        default:
            return text::ReasonOther();
    }
}

}  // namespace

Cause SecureControl(SockControl& s, std::string_view service, MAVO_HWND owner) {
    // Cleared first so that a failed handshake does not leave the fingerprint of an earlier
    // connection in the slot.
    s.certFingerprint.clear();
    if (Cause why = s.control.StartTls(s.host); why != Cause::kNone)
        return why;
    const TlsChannel& tls = *s.control.Tls();
    s.certFingerprint = tls.Fingerprint();
    if (tls.Verdict() == CertVerdict::kTrusted)
        return Cause::kNone;

    CertPins pins(PinFile());
    // A matching pin accepts the certificate whatever the verdict, expiry included. A different
    // one is refused without a question.
    if (std::optional<std::string> pin = pins.Find(s.host, s.port))
        return *pin == tls.Fingerprint() ? Cause::kNone : Cause::kCertPinMismatch;
    // With no owner window nobody can be asked, so the answer counts as no.
    if (owner == nullptr)
        return Cause::kCertRefused;
    const std::string port = std::to_string(s.port);
    std::string question =
        text::Format(text::CertQuestion(),
                     {service, s.host, port, ReasonText(tls.Verdict()), tls.Fingerprint()});
    int answer = mavo::ShowMessageBox(owner, question, "",
                                      mavo::MB_YESNO | mavo::MB_ICONQUESTION | mavo::MB_DEFBUTTON2);
    if (answer != mavo::IDYES)
        return Cause::kCertRefused;
    // Without a pin file the answer holds for this connection only.
    pins.Add(s.host, s.port, tls.Fingerprint());
    return Cause::kNone;
}

}  // namespace mailnet
