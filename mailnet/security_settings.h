// How each service's connection is secured, and the logins beyond the
// plain USER / PASS: process-wide settings, like the service ports. With
// everything at its default, the wire forms are those of the clear protocols.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace mailnet {

enum class Security : uint8_t {
    kNone = 0,      // in the clear
    kStartTls = 1,  // POP3 STLS or SMTP STARTTLS, never falling back to the clear
    kTls = 2,       // TLS from the first byte (POP3S, SMTPS)
};

enum class SmtpAuth : uint8_t {
    kOff = 0,        // no login
    kTlsOnly = 1,    // AUTH only on a TLS connection (CRAM-MD5 also without)
    kAlsoClear = 2,  // AUTH also in the clear, as the user explicitly allowed
};

// "pop3" and "smtp" can be secured; false for any other name or mode.
bool SetSecurity(std::string_view service, Security mode);
Security SecurityOf(std::string_view service);

void SetSmtpAuth(SmtpAuth mode);
SmtpAuth SmtpAuthMode();

void SetApop(bool on);
bool ApopWanted();

// The file of trusted certificate fingerprints (a program path), empty for
// none: then an untrusted certificate can be trusted for one connection only.
void SetPinFile(std::string path);
std::string PinFile();

}  // namespace mailnet
