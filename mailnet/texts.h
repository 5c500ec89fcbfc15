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

// Replaces each "%s" of `format` in turn with the next argument. The
// arguments are never read as formats themselves.
std::string Format(std::string_view format, std::initializer_list<std::string_view> args);

}  // namespace mailnet::text
