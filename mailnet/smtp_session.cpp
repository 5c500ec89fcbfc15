/*
 * Carries an SMTP connection from EHLO through optional TLS to a finished login, reporting each
 * failure as a Cause. Ehlo stores the server's keywords in the SockControl; SmtpStartTls and
 * SmtpAuthenticate decide by that list through Offers, so it has to come from the current side of
 * the handshake. TLS goes first when it is used, because ChooseMechanism weighs whether the
 * connection is encrypted before it lets the password out. The lines that carry login secrets are
 * wiped once sent.
 */
#include "mailnet/smtp_session.h"

#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <string.h>
#include <unistd.h>

#include <cctype>

#include "mailnet/line_io.h"
#include "mailnet/replies.h"
#include "mailnet/tls_trust.h"

namespace mailnet {
namespace {

std::string Upper(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

bool HasLineBreak(std::string_view s) {
    return s.find_first_of("\r\n") != std::string_view::npos;
}

// The bytes are overwritten before clear, which would set the size to 0 and leave them in memory;
// explicit_bzero is a call the optimiser does not drop.
void Wipe(std::string& s) {
    if (!s.empty())
        explicit_bzero(s.data(), s.size());
    s.clear();
}

}  // namespace

std::string Base64(std::string_view in) {
    // EVP_EncodeBlock adds a NUL after the text, hence the extra byte: 5 input bytes need 8
    // characters, so 9 are reserved and resize leaves 8.
    std::string out(4 * ((in.size() + 2) / 3) + 1, '\0');
    int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                            reinterpret_cast<const unsigned char*>(in.data()),
                            static_cast<int>(in.size()));
    out.resize(n < 0 ? 0 : static_cast<size_t>(n));
    return out;
}

bool Unbase64(std::string_view in, std::string& out) {
    while (!in.empty() && (in.back() == ' ' || in.back() == '\t'))
        in.remove_suffix(1);
    if (in.size() % 4 != 0)
        return false;
    out.assign(3 * in.size() / 4 + 1, '\0');
    int n = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                            reinterpret_cast<const unsigned char*>(in.data()),
                            static_cast<int>(in.size()));
    if (n < 0)
        return false;
    // EVP_DecodeBlock counts padding as decoded bytes: "YQ==" gives n = 3, and less the two "="
    // one byte stays.
    size_t pad = 0;
    for (size_t i = in.size(); i > 0 && in[i - 1] == '='; --i)
        ++pad;
    out.resize(static_cast<size_t>(n) - pad);
    return true;
}

namespace {

// Sends a line that holds a secret and wipes it.
Cause SendSecret(SockControl& s, std::string& line) {
    Cause why = SendLine(s.control, line);
    Wipe(line);
    return why;
}

// A 334 challenge's text, Base64-decoded.
Cause Challenge(SockControl& s, std::string& decoded) {
    std::vector<std::string> text;
    Reply r = ExpectReplyOf(s, {334}, &text);
    // A refusal within the exchange means the login failed, so kServerRefused turns into
    // kAuthRefused; other causes pass through.
    if (r.cause != Cause::kNone)
        return r.cause == Cause::kServerRefused ? Cause::kAuthRefused : r.cause;
    if (text.empty() || !Unbase64(text.back(), decoded))
        return Cause::kBadReply;
    return Cause::kNone;
}

// The final 235 of an exchange.
Cause Accepted(SockControl& s) {
    Reply r = ExpectReplyOf(s, {235});
    return r.cause == Cause::kServerRefused ? Cause::kAuthRefused : r.cause;
}

}  // namespace

Cause Ehlo(SockControl& s) {
    char host[128] = {};
    if (gethostname(host, sizeof host - 1) != 0)
        return Cause::kNoHostName;
    if (HasLineBreak(host))
        return Cause::kBadArgument;
    if (Cause why = SendLine(s.control, std::string("EHLO ") + host); why != Cause::kNone)
        return why;
    std::vector<std::string> text;
    Reply r = ExpectReplyOf(s, {250}, &text);
    if (r.cause != Cause::kNone)
        return r.cause;
    // The old list is replaced only after a 250. Entry 0 is the greeting, so the lines
    // "mail.example" and "AUTH PLAIN" leave one keyword.
    s.smtpKeywords.clear();
    for (size_t i = 1; i < text.size(); ++i)
        s.smtpKeywords.push_back(Upper(text[i]));
    s.extended = true;
    return Cause::kNone;
}

bool Offers(const SockControl& s, std::string_view name, std::string* params) {
    const std::string want = Upper(name);
    for (const std::string& k : s.smtpKeywords) {
        std::string_view word(k);
        // "AUTH=PLAIN LOGIN" matches AUTH just as "AUTH PLAIN LOGIN" does, both with params "PLAIN
        // LOGIN". The first match wins, and without one `params` is left untouched.
        size_t sp = word.find_first_of(" =");
        if (word.substr(0, sp) != want)
            continue;
        if (params)
            *params = sp == std::string_view::npos ? "" : std::string(word.substr(sp + 1));
        return true;
    }
    return false;
}

Failure SmtpStartTls(SockControl& s, MAVO_HWND owner) {
    if (Cause why = Ehlo(s); why != Cause::kNone)
        return {Step::kSecure, why == Cause::kServerRefused ? Cause::kNoStartTls : why};
    if (!Offers(s, "STARTTLS"))
        return {Step::kSecure, Cause::kNoStartTls};
    if (Cause why = SendLine(s.control, "STARTTLS"); why != Cause::kNone)
        return {Step::kSecure, why};
    if (Cause why = ExpectReply(s, 220); why != Cause::kNone)
        return {Step::kSecure, why == Cause::kServerRefused ? Cause::kNoStartTls : why};
    // Whatever came with the answer was sent before TLS: it is dropped.
    s.ResetReceive();
    // Keywords heard in the clear do not count after the handshake; the second Ehlo fills the list
    // again.
    s.smtpKeywords.clear();
    if (Cause why = SecureControl(s, "smtp", owner); why != Cause::kNone)
        return {Step::kSecure, why};
    if (Cause why = Ehlo(s); why != Cause::kNone)
        return {Step::kSecure, why};
    return {Step::kSecure, Cause::kNone};
}

// With "LOGIN CRAM-MD5" offered, TLS gives kLogin and a clear connection kCramMd5, unless the mode
// is kOff. With "LOGIN" alone a clear connection gives kLogin under kAlsoClear, else kNone.
AuthMechanism ChooseMechanism(std::string_view offered, bool tls, SmtpAuth mode) {
    if (mode == SmtpAuth::kOff)
        return AuthMechanism::kNone;
    bool plain = false, login = false, cram = false;
    std::string words = Upper(offered);
    size_t i = 0;
    while (i < words.size()) {
        size_t end = words.find(' ', i);
        std::string_view w = std::string_view(words).substr(i, end - i);
        plain |= w == "PLAIN";
        login |= w == "LOGIN";
        cram |= w == "CRAM-MD5";
        if (end == std::string::npos)
            break;
        i = end + 1;
    }
    bool sendPassword = tls || mode == SmtpAuth::kAlsoClear;
    // In the clear CRAM-MD5 comes ahead of even an allowed PLAIN; the later return of it serves
    // TLS, where it is the last choice.
    if (!tls && cram)
        return AuthMechanism::kCramMd5;
    if (sendPassword && plain)
        return AuthMechanism::kPlain;
    if (sendPassword && login)
        return AuthMechanism::kLogin;
    if (cram)
        return AuthMechanism::kCramMd5;
    return AuthMechanism::kNone;
}

// The password is the HMAC key and the challenge the message. MD5 gives 16 bytes, so 32 lower-case
// hex digits follow the user name and a blank; byte 0xA7 becomes "a7".
std::string CramMd5Answer(std::string_view user, std::string_view password,
                          std::string_view challenge) {
    unsigned char mac[EVP_MAX_MD_SIZE];
    unsigned int n = 0;
    HMAC(EVP_md5(), password.data(), static_cast<int>(password.size()),
         reinterpret_cast<const unsigned char*>(challenge.data()), challenge.size(), mac, &n);
    static const char kHex[] = "0123456789abcdef";
    std::string out(user);
    out.push_back(' ');
    for (unsigned i = 0; i < n; ++i) {
        out.push_back(kHex[mac[i] >> 4]);
        out.push_back(kHex[mac[i] & 15]);
    }
    explicit_bzero(mac, sizeof mac);
    return out;
}

Cause SmtpAuthenticate(SockControl& s) {
    // `extended` says that an EHLO has succeeded, so its keywords are reused. A server that
    // refuses EHLO has no extensions to offer, hence kAuthUnavailable.
    if (!s.extended)
        if (Cause why = Ehlo(s); why != Cause::kNone)
            return why == Cause::kServerRefused ? Cause::kAuthUnavailable : why;
    std::string offered;
    if (!Offers(s, "AUTH", &offered))
        return Cause::kAuthUnavailable;
    AuthMechanism mech = ChooseMechanism(offered, s.control.Tls() != nullptr, SmtpAuthMode());
    if (mech == AuthMechanism::kNone)
        return Cause::kAuthUnavailable;
    if (HasLineBreak(s.user) || HasLineBreak(s.password))
        return Cause::kBadArgument;

    std::string line;
    switch (mech) {
        case AuthMechanism::kPlain: {
            std::string token;
            // The NUL goes in by push_back, since append("\0") would add nothing. The empty part
            // before the first NUL names no separate authorisation identity: user "u" and password
            // "p" give "AHUAcA==".
            token.push_back('\0');
            token.append(s.user).push_back('\0');
            token.append(s.password);
            line = "AUTH PLAIN " + Base64(token);
            Wipe(token);
            if (Cause why = SendSecret(s, line); why != Cause::kNone)
                return why;
            return Accepted(s);
        }
        case AuthMechanism::kLogin: {
            std::string prompt;
            if (Cause why = SendLine(s.control, "AUTH LOGIN"); why != Cause::kNone)
                return why;
            // The prompts must decode, but their text is not looked at: the name follows the first
            // and the password the second.
            if (Cause why = Challenge(s, prompt); why != Cause::kNone)
                return why;
            if (Cause why = SendLine(s.control, Base64(s.user)); why != Cause::kNone)
                return why;
            if (Cause why = Challenge(s, prompt); why != Cause::kNone)
                return why;
            // Held in a variable, not passed as a temporary, so that SendSecret can wipe it.
            line = Base64(s.password);
            if (Cause why = SendSecret(s, line); why != Cause::kNone)
                return why;
            return Accepted(s);
        }
        case AuthMechanism::kCramMd5: {
            std::string challenge;
            if (Cause why = SendLine(s.control, "AUTH CRAM-MD5"); why != Cause::kNone)
                return why;
            if (Cause why = Challenge(s, challenge); why != Cause::kNone)
                return why;
            std::string answer = CramMd5Answer(s.user, s.password, challenge);
            line = Base64(answer);
            // `line` now holds the encoded copy, so the plain answer can go before the send, whose
            // failure would return early.
            Wipe(answer);
            if (Cause why = SendSecret(s, line); why != Cause::kNone)
                return why;
            return Accepted(s);
        }
        case AuthMechanism::kNone:
            break;
    }
    return Cause::kAuthUnavailable;
}

}  // namespace mailnet
