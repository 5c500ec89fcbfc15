// Why an operation failed, and at which step: the protocol code returns
// these, and cause_messages.h alone decides what the user is told.
#pragma once

#include <cstdint>

namespace mailnet {

enum class Cause : uint8_t {
    kNone,  // no failure

    // Opening a connection.
    kSlotNotInUse,    // the slot number names no allocated slot
    kUnknownService,  // the name is not in the service table
    kHostNotFound,    // the host name does not resolve
    kNoSocket,        // no socket could be created
    kConnectFailed,   // refused, unreachable or not accepted within the time-out

    // On a connection.
    kSendFailed,        // a command or text could not be sent
    kConnectionClosed,  // the server closed the connection before the reply was whole
    kConnectionLost,    // a receive failed on a broken connection
    kTimedOut,          // the server stayed silent longer than the time-out
    kServerRefused,     // a complete reply other than the one expected
    kBadReply,          // a reply out of form (a continuation line with another code)
    kBadArgument,       // a text that is missing or would break the command line
    kReplyDeadline,     // a reply did not end within the time-out from its first byte
    kReplyTooLong,      // a reply of more lines than any server sends
    kLiteralTooLarge,   // an IMAP literal larger than what can be kept

    // Securing a connection and logging in to SMTP.
    kNoStartTls,       // STARTTLS or STLS is not offered or is refused
    kTlsHandshake,     // the TLS handshake failed
    kCertRefused,      // an untrusted certificate the user did not trust
    kCertPinMismatch,  // a certificate other than the one trusted for this host and port
    kAuthUnavailable,  // AUTH (or APOP) is wanted but cannot be used here
    kAuthRefused,      // the server refused the login

    // On this machine.
    kNoHostName,        // the local host name cannot be read
    kLocalSocket,       // the listening end of a data connection cannot be set up
    kNoDataConnection,  // the server's data connection did not arrive
    kLocalFile,         // a local file cannot be created, opened, read or written
    kNoMemory,
    kInternal,  // any other exception inside the library
};

// The steps of the conversations, as far as they decide what a failure means.
enum class Step : uint8_t {
    kConnect,   // the service, the host, the socket and the TCP connection
    kGreeting,  // the server's greeting; for FTP also the data socket
    kSecure,    // TLS: from the first byte or after STARTTLS / STLS

    kPopUser,
    kPopPass,
    kPopStat,
    kPopFetch,  // the retrieval into the spool

    kSmtpAuth,    // EHLO and AUTH after connecting
    kSmtpBody,    // opening the body file
    kSmtpSubmit,  // the dialogue of one message, HELO to the final reply

    kFtpUser,
    kFtpPass,
    kFtpLocalAddress,  // the address the control connection uses here
    kFtpBind,          // binding the data socket
    kFtpDataPort,      // reading back the bound port
    kFtpListen,        // putting the data socket into listening state
    kFtpPortCommand,   // PORT and its reply
    kFtpRetr,          // RETR, its first reply and the data connection
    kFtpTempFile,      // creating the file the transfer goes to
    kFtpTransfer,      // receiving the data and the reply after it
    kFtpConvert,       // reading the transfer back for conversion
    kFtpStore,         // writing the local file

    kImapLogin,    // CAPABILITY and the login after connecting
    kImapSelect,   // SELECT or EXAMINE of a folder
    kImapFetch,    // UIDs, flags and messages
    kImapStore,    // setting flags
    kImapExpunge,  // removing messages
    kImapCopy,     // MOVE, or COPY and the removal
    kImapAppend,   // adding a message
    kImapList,     // the server's folders
    kImapIdle,     // waiting for new mail
};

struct Failure {
    Step step;
    Cause cause;
};

}  // namespace mailnet
