// The extended SMTP session: EHLO and its keywords, STARTTLS, and AUTH with
// PLAIN, LOGIN or CRAM-MD5.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "mailnet/cause.h"
#include "mailnet/security_settings.h"
#include "mailnet/slot_table.h"
#include "platform/types.h"

namespace mailnet {

// "EHLO <this host>"; on 250 the keywords (upper-cased first word and its
// parameters, one entry per line after the first) go to s.smtpKeywords.
Cause Ehlo(SockControl& s);

// Whether a keyword of the last EHLO is `name` (without case); its
// parameters, upper-cased, in `params` when given.
bool Offers(const SockControl& s, std::string_view name, std::string* params = nullptr);

// EHLO, STARTTLS, the handshake (see SecureControl) and EHLO again. Bytes
// the server sent after its answer to STARTTLS are never read as replies.
// kNoStartTls when STARTTLS is not offered or not answered with 220.
Failure SmtpStartTls(SockControl& s, MAVO_HWND owner);

enum class AuthMechanism { kNone, kPlain, kLogin, kCramMd5 };
// The mechanism to use among those offered (the AUTH keyword's parameters):
// on a TLS connection PLAIN, then LOGIN, then CRAM-MD5; in the clear
// CRAM-MD5, which never sends the password, and PLAIN or LOGIN only when
// the user allowed that.
AuthMechanism ChooseMechanism(std::string_view offered, bool tls, SmtpAuth mode);

// AUTH with the slot's login name and password, after an EHLO on this
// connection (sent here when none was). kNone, kAuthUnavailable (nothing
// sent), kAuthRefused or the cause of a failed exchange.
Cause SmtpAuthenticate(SockControl& s);

// Base64 of the bytes, and back (false when the text is not Base64); for
// the SASL exchanges of SMTP and IMAP.
std::string Base64(std::string_view in);
bool Unbase64(std::string_view in, std::string& out);

// The CRAM-MD5 answer before Base64: "<user> <hex HMAC-MD5 of the challenge>".
std::string CramMd5Answer(std::string_view user, std::string_view password,
                          std::string_view challenge);

}  // namespace mailnet
