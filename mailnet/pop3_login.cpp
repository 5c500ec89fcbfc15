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
    // The last "<...>" of the line that holds an "@" and no blank: a stray
    // "<" or ">" elsewhere in the greeting does not hide it.
    for (size_t gt = greeting.rfind('>'); gt != std::string_view::npos && gt > 0;
         gt = greeting.rfind('>', gt - 1)) {
        const size_t lt = greeting.rfind('<', gt - 1);
        if (lt == std::string_view::npos)
            break;
        std::string_view stamp = greeting.substr(lt, gt - lt + 1);
        if (stamp.find('@') == std::string_view::npos || stamp.find('>') != stamp.size() - 1)
            continue;
        bool printable = true;
        for (unsigned char c : stamp)
            printable = printable && c > 0x20 && c < 0x7F;
        if (printable)
            return stamp;
    }
    return {};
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
    // A user who asked for APOP never has the password sent in the clear:
    // without a time stamp, USER and PASS go only over TLS.
    if (ApopWanted() && stamp.empty() && !s.control.Tls())
        return {Step::kPopPass, Cause::kAuthUnavailable};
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
