/*
 * Turns a failure into box text in two stages: NoticeFor picks a helper by the step, and the
 * helper picks the text by the cause, or by the step again where the cause alone does not settle
 * it. An empty optional means that nothing is shown, and Report then returns without a box. Texts
 * that name a host, a recipient or a port are filled from the NoticeContext, so the caller must
 * set the fields its step needs. No state is kept between calls.
 */
#include "mailnet/cause_messages.h"

#include <string>

#include "mailnet/notice.h"
#include "mailnet/texts.h"

namespace mailnet {
namespace {

// The flag stays false, so the box depends on an owner window. The submit failure in NoticeFor
// builds its Notice directly because it needs the flag set.
Notice Box(const std::string& text) {
    return Notice{text, false};
}

// The two causes of giving up on a reply that had already begun. POP3 and FTP treat them as a lost
// connection, while ImapNotice has a separate text for each.
bool EndedReply(Cause c) {
    return c == Cause::kReplyDeadline || c == Cause::kReplyTooLong;
}

// The lost-connection text of the service, where it has one.
std::optional<Notice> LostNotice(const NoticeContext& c) {
    // The names are compared exactly, so they must arrive in lower case: "POP3" would fall through
    // to the SMTP text below.
    if (c.service == "pop3")
        return Box(text::Pop3ConnectionLost());
    if (c.service == "ftp")
        return Box(text::FtpConnectionLost());
    if (c.service == "imap")
        return Box(text::ImapConnectionLost());
    // SMTP ends here, and so does any other service name. This is the only one of the four texts
    // that is given the host.
    return Box(text::Format(text::SmtpConnectionLost(), {c.host}));
}

std::optional<Notice> SecureNotice(Failure f, const NoticeContext& c) {
    // A certificate is trusted per host and port, so the text about a changed one names both along
    // with the new fingerprint.
    const std::string port = std::to_string(c.port);
    switch (f.cause) {
        case Cause::kNoStartTls:
            return Box(text::Format(text::NoStartTls(), {c.service, c.host}));
        case Cause::kCertRefused:
            return Box(text::Format(text::CertNotTrusted(), {c.service, c.host}));
        case Cause::kCertPinMismatch:
            return Box(text::Format(text::CertChanged(), {c.service, c.host, port, c.fingerprint}));
        case Cause::kTlsHandshake:
            return Box(text::Format(text::TlsFailed(), {c.service, c.host}));
        default:
            // Causes such as a time-out or a failed send can also occur while securing but say
            // nothing about TLS itself: kTimedOut on "pop3" gives the POP3 connection-lost text.
            return LostNotice(c);
    }
}

std::optional<Notice> AuthNotice(Failure f, const NoticeContext& c) {
    switch (f.cause) {
        case Cause::kAuthUnavailable:
            return Box(text::Format(text::SmtpAuthUnavailable(), {c.host}));
        case Cause::kAuthRefused:
        // A login text that cannot be put into a command is told like a refused login, since in
        // both cases it is the user name or password that has to change.
        case Cause::kBadArgument:
            return Box(text::Format(text::SmtpLoginFailed(), {c.host}));
        default:
            return LostNotice(c);
    }
}

std::optional<Notice> ConnectNotice(Failure f, const NoticeContext& c) {
    // Such a greeting shows that the server was reached, so "connect failed" would mislead. With
    // kReplyDeadline, "ftp" gets the FTP connection-lost text here, while "smtp" goes on to the
    // default below and gets ConnectFailed.
    if (f.step == Step::kGreeting && EndedReply(f.cause) && c.service != "smtp")
        return LostNotice(c);
    switch (f.cause) {
        case Cause::kUnknownService:
            return Box(text::NoPortForProtocol());
        case Cause::kHostNotFound:
            return Box(text::Format(text::ServerNotFound(), {c.service, c.host}));
        // Reached from two places in OpenWith: no socket for any connection attempt that decided
        // the result, or no data socket after the greeting.
        case Cause::kNoSocket:
            return Box(text::SocketCreateFailed());
        default:
            return Box(text::Format(text::ConnectFailed(), {c.service, c.host}));
    }
}

// POP3 and FTP say "connection lost" when a command cannot be sent;
// otherwise the step decides.
std::optional<Notice> PopNotice(Failure f, const NoticeContext& c) {
    // A close or a time-out while waiting for the reply is not counted as lost: kTimedOut after
    // USER gives BadLoginName, because there the step decides.
    bool lost = f.cause == Cause::kSendFailed || EndedReply(f.cause);
    switch (f.step) {
        case Step::kPopUser:
            return Box(lost ? text::Pop3ConnectionLost() : text::BadLoginName());
        case Step::kPopPass:
            // Tested before `lost` is used, since otherwise a server without APOP would be
            // reported as a wrong password.
            if (f.cause == Cause::kAuthUnavailable)
                return Box(text::Format(text::ApopUnavailable(), {c.host}));
            return Box(lost ? text::Pop3ConnectionLost() : text::BadLoginOrPassword());
        case Step::kPopStat:
            // A server that refuses STAT ends the conversation silently.
            if (f.cause == Cause::kServerRefused)
                return std::nullopt;
            // A reply without a readable count: no mail can be read.
            if (f.cause == Cause::kBadReply)
                return Box(text::MailReadFailed());
            return Box(text::Pop3ConnectionLost());
        // The retrieval has one text for every cause, including the kNoMemory and kInternal that
        // the POPREAD export reports under kPopFetch.
        default:
            return Box(text::MailReadFailed());
    }
}

// Takes no context because none of the FTP texts names a host or a file.
std::optional<Notice> FtpNotice(Failure f) {
    // Tested before the step, so a RETR that could not be sent gives the connection-lost text and
    // not FtpDataFailed.
    if (f.cause == Cause::kSendFailed || EndedReply(f.cause))
        return Box(text::FtpConnectionLost());
    switch (f.step) {
        case Step::kFtpUser:
        case Step::kFtpPass:
            // A login text with a line break is never sent: it counts as a
            // command that could not be sent.
            if (f.cause == Cause::kBadArgument)
                return Box(text::FtpConnectionLost());
            return Box(text::FtpLoginFailed());
        case Step::kFtpLocalAddress:
            return Box(text::LocalAddressFailed());
        case Step::kFtpBind:
            return Box(text::BindFailed());
        case Step::kFtpDataPort:
            return Box(text::PortFailed());
        case Step::kFtpTempFile:
            return Box(text::TempCreateFailed());
        // The FTPTEXTFILE export also reports its exceptions under this step, so they get this
        // text whatever the transfer was doing.
        case Step::kFtpTransfer:
            return Box(text::DataReadFailed());
        case Step::kFtpConvert:
            return Box(text::TempOpenFailed());
        case Step::kFtpStore:
            return Box(text::FileCreateFailed());
        default:  // listen, PORT, RETR and the data connection
            return Box(text::FtpDataFailed());
    }
}

// IMAP: the cause decides, the step names the folder where one was refused.
std::optional<Notice> ImapNotice(Failure f, const NoticeContext& c) {
    switch (f.cause) {
        case Cause::kSendFailed:
        case Cause::kConnectionClosed:
        case Cause::kConnectionLost:
            return Box(text::ImapConnectionLost());
        case Cause::kTimedOut:
        case Cause::kReplyDeadline:
            return Box(text::Format(text::ImapTimedOut(), {c.host}));
        case Cause::kReplyTooLong:
            return Box(text::Format(text::ImapReplyTooLong(), {c.host}));
        case Cause::kLiteralTooLarge:
            return Box(text::Format(text::ImapTooLarge(), {c.host}));
        case Cause::kBadReply:
            return Box(text::Format(text::ImapBadReply(), {c.host}));
        case Cause::kAuthRefused:
            return Box(text::BadLoginOrPassword());
        case Cause::kAuthUnavailable:
            return Box(text::Format(text::ImapAuthUnavailable(), {c.host}));
        // At login the unusable text is the user name or password. At other steps it is some other
        // argument, told as a refusal with `detail`.
        case Cause::kBadArgument:
            if (f.step == Step::kImapLogin)
                return Box(text::BadLoginOrPassword());
            return Box(text::Format(text::ImapRefused(), {c.host, c.detail}));
        case Cause::kServerRefused:
            // The constructor of NoticeContext does not take `folder` and `detail`, so a caller
            // that starts from ContextOf must set both before a refusal is reported, or the text
            // names nothing.
            if (f.step == Step::kImapSelect)
                return Box(text::Format(text::ImapFolderRefused(), {c.host, c.folder, c.detail}));
            return Box(text::Format(text::ImapRefused(), {c.host, c.detail}));
        // Takes the causes without an IMAP text of their own, among them kLocalFile, kNoMemory and
        // kInternal.
        default:
            return Box(text::MailReadFailed());
    }
}

}  // namespace

std::optional<Notice> NoticeFor(Failure f, const NoticeContext& c) {
    // Tested before the step: kSlotNotInUse comes with kConnect, and ConnectNotice would turn it
    // into a ConnectFailed box.
    if (f.cause == Cause::kNone || f.cause == Cause::kSlotNotInUse)
        return std::nullopt;
    // There is no default case, so a compiler that checks enum switches can point out a new Step
    // that has no helper yet. The return after the switch covers values outside the enum.
    switch (f.step) {
        case Step::kConnect:
        case Step::kGreeting:
            return ConnectNotice(f, c);
        case Step::kSecure:
            return SecureNotice(f, c);
        case Step::kSmtpAuth:
            return AuthNotice(f, c);
        case Step::kPopUser:
        case Step::kPopPass:
        case Step::kPopStat:
        case Step::kPopFetch:
            return PopNotice(f, c);
        // The cause does not matter here, as the step consists of opening the body file only.
        case Step::kSmtpBody:
            return Box(text::FileOpenFailed());
        case Step::kSmtpSubmit:
            // The one box shown also when no owner window was given.
            return Notice{text::Format(text::MailSendFailed(), {c.to}), true};
        case Step::kFtpUser:
        case Step::kFtpPass:
        case Step::kFtpLocalAddress:
        case Step::kFtpBind:
        case Step::kFtpDataPort:
        case Step::kFtpListen:
        case Step::kFtpPortCommand:
        case Step::kFtpRetr:
        case Step::kFtpTempFile:
        case Step::kFtpTransfer:
        case Step::kFtpConvert:
        case Step::kFtpStore:
            return FtpNotice(f);
        case Step::kImapLogin:
        case Step::kImapSelect:
        case Step::kImapFetch:
        case Step::kImapStore:
        case Step::kImapExpunge:
        case Step::kImapCopy:
        case Step::kImapAppend:
        case Step::kImapList:
        case Step::kImapIdle:
            return ImapNotice(f, c);
    }
    return std::nullopt;
}

void Report(MAVO_HWND owner, Failure failure, const NoticeContext& context) {
    std::optional<Notice> notice = NoticeFor(failure, context);
    if (!notice)
        return;
    // The notice, not the caller, decides which function shows the box, so `owner` can be passed
    // on as it is, nullptr included.
    if (notice->withoutOwner)
        WarnAlways(owner, notice->text);
    else
        Warn(owner, notice->text);
}

}  // namespace mailnet
