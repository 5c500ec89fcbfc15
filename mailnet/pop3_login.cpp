#include "mailnet/pop3_login.h"

#include <openssl/evp.h>
#include <string.h>

#include "mailnet/line_io.h"
#include "mailnet/replies.h"
#include "mailnet/security_settings.h"
#include "mailnet/tls_trust.h"

namespace mailnet {

bool HasLineBreak(std::string_view s) {
    return s.find_first_of("\r\n") != std::string_view::npos;
}

Cause SendCommand(SockControl& s, const std::string& line) {
    if (HasLineBreak(line))
        return Cause::kBadArgument;
    return SendLine(s.control, line);
}

namespace {

// Sends a command holding the password and wipes it.
Cause SendSecret(SockControl& s, std::string& line) {
    Cause sent = SendCommand(s, line);
    explicit_bzero(line.data(), line.size());
    return sent;
}

}  // namespace

Failure Pop3StartTls(SockControl& s, MAVO_HWND owner) {
    if (Cause why = SendCommand(s, "STLS"); why != Cause::kNone)
        return {Step::kSecure, why};
    if (Cause why = ExpectOk(s); why != Cause::kNone)
        return {Step::kSecure, why == Cause::kServerRefused ? Cause::kNoStartTls : why};
    // Whatever came with the answer was sent before TLS: it is dropped.
    s.ResetReceive();
    return {Step::kSecure, SecureControl(s, "pop3", owner)};
}

std::string_view ApopTimestamp(std::string_view greeting) {
    size_t a = greeting.find('<');
    if (a == std::string_view::npos)
        return {};
    size_t b = greeting.find('>', a);
    if (b == std::string_view::npos)
        return {};
    std::string_view stamp = greeting.substr(a, b - a + 1);
    // A time stamp is a message id: "<" something "@" something ">".
    if (stamp.find('@') == std::string_view::npos || stamp.find_first_of(" \t") != stamp.npos)
        return {};
    return stamp;
}

std::string ApopCommand(std::string_view user, std::string_view timestamp,
                        std::string_view password) {
    std::string input(timestamp);
    input.append(password);
    unsigned char md[EVP_MAX_MD_SIZE];
    unsigned int n = 0;
    EVP_Digest(input.data(), input.size(), md, &n, EVP_md5(), nullptr);
    explicit_bzero(input.data(), input.size());
    static const char kHex[] = "0123456789abcdef";
    std::string line = "APOP ";
    line.append(user).push_back(' ');
    for (unsigned i = 0; i < n; ++i) {
        line.push_back(kHex[md[i] >> 4]);
        line.push_back(kHex[md[i] & 15]);
    }
    return line;
}

Failure PopLogin(SockControl& s) {
    if (HasLineBreak(s.user))
        return {Step::kPopUser, Cause::kBadArgument};
    std::string_view stamp = ApopTimestamp(s.greeting);
    if (ApopWanted() && !stamp.empty()) {
        if (HasLineBreak(s.password))
            return {Step::kPopPass, Cause::kBadArgument};
        std::string line = ApopCommand(s.user, stamp, s.password);
        if (Cause sent = SendSecret(s, line); sent != Cause::kNone)
            return {Step::kPopPass, sent};
        return {Step::kPopPass, ExpectOk(s)};
    }
    if (Cause why = SendCommand(s, "USER " + s.user); why != Cause::kNone)
        return {Step::kPopUser, why};
    if (Cause why = ExpectOk(s); why != Cause::kNone)
        return {Step::kPopUser, why};
    if (HasLineBreak(s.password))
        return {Step::kPopPass, Cause::kBadArgument};
    std::string pass = "PASS " + s.password;
    if (Cause sent = SendSecret(s, pass); sent != Cause::kNone)
        return {Step::kPopPass, sent};
    return {Step::kPopPass, ExpectOk(s)};
}

}  // namespace mailnet
