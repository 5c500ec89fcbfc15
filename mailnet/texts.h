// The texts MAILNET shows, as Shift_JIS byte strings.
#pragma once

#include <string>
#include <string_view>

namespace mailnet::text {

// Connection layer.
const std::string& NoPortForProtocol();  // no port for the service name
const std::string& ServerNotFound();     // "%s" service, "%s" host
const std::string& SocketCreateFailed();
const std::string& ConnectFailed();  // "%s" service, "%s" host

// POP3.
const std::string& Pop3ConnectionLost();
const std::string& BadLoginName();
const std::string& BadLoginOrPassword();
const std::string& MailReadFailed();
const std::string& ApopUnavailable();  // "%s" host

// SMTP.
const std::string& FileOpenFailed();
const std::string& MailSendFailed();  // "%s" the To text

// FTP.
const std::string& FtpConnectionLost();
const std::string& FtpLoginFailed();
const std::string& LocalAddressFailed();
const std::string& BindFailed();
const std::string& PortFailed();
const std::string& FtpDataFailed();
const std::string& TempCreateFailed();
const std::string& DataReadFailed();
const std::string& FileCreateFailed();
const std::string& TempOpenFailed();

// IMAP.
const std::string& ImapConnectionLost();
const std::string& ImapAuthUnavailable();  // "%s" host
const std::string& ImapTooLarge();         // "%s" host
const std::string& ImapReplyTooLong();     // "%s" host
const std::string& ImapBadReply();         // "%s" host
const std::string& ImapTimedOut();         // "%s" host
const std::string& ImapFolderRefused();    // host, folder, the server's words
const std::string& ImapRefused();          // host, the server's words

// Securing the connection and logging in.
const std::string& NoStartTls();       // "%s" service, "%s" host
const std::string& TlsFailed();        // "%s" service, "%s" host
const std::string& CertQuestion();     // service, host, port, reason, fingerprint
const std::string& CertNotTrusted();   // "%s" service, "%s" host
const std::string& CertChanged();      // service, host, port, fingerprint
const std::string& ReasonUntrusted();  // the reasons a question names
const std::string& ReasonWrongHost();
const std::string& ReasonExpired();
const std::string& ReasonOther();
const std::string& SmtpAuthUnavailable();  // "%s" host
const std::string& SmtpLoginFailed();      // "%s" host
const std::string& SmtpConnectionLost();   // "%s" host

// Replaces each "%s" of `format` in turn with the next argument. The
// arguments are never read as formats themselves.
std::string Format(std::string_view format, std::initializer_list<std::string_view> args);

}  // namespace mailnet::text
