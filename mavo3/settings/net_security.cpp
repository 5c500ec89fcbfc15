/*
 * Moves the connection security and SMTP login keys of one profile section into a NetSecurity and
 * back. Loading leaves a missing key unset and saving skips unset members, so a load followed by a
 * save adds no keys. The other functions work out the usual port, the SMTP login name and the pin
 * file path from their arguments alone.
 */
#include "mavo3/settings/net_security.h"

#include "platform/encoding.h"

namespace mavo {
namespace {

constexpr char kPop3Security[] = "Pop3Security";
constexpr char kSmtpSecurity[] = "SmtpSecurity";
constexpr char kSmtpAuth[] = "SmtpAuth";
constexpr char kApop[] = "Apop";
constexpr char kSmtpUser[] = "SmtpUser";
constexpr size_t kStringBuffer = 260;

// A present but out-of-range value becomes 0, not absent, so the next save writes 0 in its place:
// with max 2, a stored 7 reads as 0.
std::optional<int> ReadMode(const Profile& p, std::string_view section, const char* key, int max) {
    if (!p.HasKey(section, key))
        return std::nullopt;
    int v = p.GetInt(section, key, 0);
    return v < 0 || v > max ? 0 : v;
}

}  // namespace

const std::string& NetSecurity::SmtpUser() const {
    // Static, because the method returns a reference that must outlive the call.
    static const std::string empty;
    return smtpUser ? *smtpUser : empty;
}

NetSecurity LoadNetSecurity(const Profile& p, std::string_view section) {
    NetSecurity s;
    s.pop3Security = ReadMode(p, section, kPop3Security, 2);
    s.smtpSecurity = ReadMode(p, section, kSmtpSecurity, 2);
    s.smtpAuth = ReadMode(p, section, kSmtpAuth, 2);
    s.apop = ReadMode(p, section, kApop, 1);
    if (p.HasKey(section, kSmtpUser))
        s.smtpUser = p.GetString(section, kSmtpUser, "", kStringBuffer);
    return s;
}

void SaveNetSecurity(Profile& p, std::string_view section, const NetSecurity& s) {
    auto put = [&](const char* key, const std::optional<int>& v) {
        if (v)
            p.WriteInt(section, key, *v);
    };
    put(kPop3Security, s.pop3Security);
    put(kSmtpSecurity, s.smtpSecurity);
    put(kSmtpAuth, s.smtpAuth);
    put(kApop, s.apop);
    if (s.smtpUser)
        p.WriteString(section, kSmtpUser, *s.smtpUser);
}

uint16_t UsualPort(std::string_view service, int mode) {
    if (service == "pop3")
        return mode == 2 ? 995 : 110;
    if (service == "smtp")
        return mode == 2 ? 465 : mode == 1 ? 587 : 25;
    return 0;
}

std::string SmtpLoginName(const NetSecurity& s, const std::string& pop3User) {
    return s.SmtpUser().empty() ? pop3User : s.SmtpUser();
}

std::string CertPinPath(const std::string& profileFsPath) {
    // Without a slash the profile lies in the current folder: "a.ini" gives "./MAVOPINS.TXT",
    // "/p/a.ini" gives "/p/MAVOPINS.TXT".
    size_t slash = profileFsPath.rfind('/');
    std::string dir = slash == std::string::npos ? "." : profileFsPath.substr(0, slash);
    return FromFsName(dir + "/" + kCertPinFileName);
}

}  // namespace mavo
