// The Host keys that secure the connections to the mail servers and the SMTP
// login: "Pop3Security" and "SmtpSecurity" (0 none, 1 STARTTLS, 2 TLS from
// the first byte), "SmtpAuth" (0 none, 1 over TLS only, 2 also in the clear),
// "SmtpUser" (empty: the POP3 login name) and "Apop" (0 or 1). A key absent
// from the profile stays absent and means 0 (or empty): a profile without
// them connects exactly as before.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/profile.h"

namespace mavo {

struct NetSecurity {
    std::optional<int> pop3Security, smtpSecurity, smtpAuth, apop;
    std::optional<std::string> smtpUser;

    int Pop3() const { return pop3Security.value_or(0); }
    int Smtp() const { return smtpSecurity.value_or(0); }
    int Auth() const { return smtpAuth.value_or(0); }
    bool Apop() const { return apop.value_or(0) != 0; }
    const std::string& SmtpUser() const;
};

// Reads the keys present in `section`; values out of range read as 0.
NetSecurity LoadNetSecurity(const Profile& profile, std::string_view section);
// Writes the keys that are set.
void SaveNetSecurity(Profile& profile, std::string_view section, const NetSecurity& s);

// The port a service usually has in a security mode ("pop3": 110, 110, 995;
// "smtp": 25, 587, 465).
uint16_t UsualPort(std::string_view service, int mode);

// The name the SMTP login uses: SmtpUser, or the POP3 login name.
std::string SmtpLoginName(const NetSecurity& s, const std::string& pop3User);

// The name of the file of trusted certificates in the profile folder.
inline constexpr char kCertPinFileName[] = "MAVOPINS.TXT";

// The pin file (a program path) beside the profile at `profileFsPath`.
std::string CertPinPath(const std::string& profileFsPath);

}  // namespace mavo
