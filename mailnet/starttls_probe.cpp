/*
 * Connects in the clear through OpenWith, asks one capability question and reduces the reply to a
 * StartTlsOffer. POP3 sends CAPA and scans the list here, while SMTP runs Ehlo and then queries
 * Offers. In both cases QUIT is tried and the sockets are closed before the result is returned.
 */
#include "mailnet/starttls_probe.h"

#include <string>
#include <vector>

#include "mailnet/connection.h"
#include "mailnet/line_io.h"
#include "mailnet/replies.h"
#include "mailnet/smtp_session.h"

namespace mailnet {
namespace {

// The lines of the "CAPA" answer up to its "." line (false when it did not
// end well or was refused).
bool Pop3OffersStls(SockControl& s) {
    if (SendLine(s.control, "CAPA") != Cause::kNone || ExpectOk(s) != Cause::kNone)
        return false;
    ReplyScope scope(s);
    bool stls = false;
    for (int n = 0; n < kMaxReplyLines; ++n) {
        std::string line;
        if (RecvReplyLine(s, line) != Cause::kNone)
            return false;
        if (line == ".")
            return stls;
        // A match does not end the loop: the rest of the list must be read up to ".", or the QUIT
        // reply would be taken from it. OR with 0x20 folds ASCII case, so 'S' (0x53) becomes 's'
        // (0x73).
        const std::string word = line.substr(0, line.find(' '));
        if (word.size() == 4 && (word[0] | 0x20) == 's' && (word[1] | 0x20) == 't' &&
            (word[2] | 0x20) == 'l' && (word[3] | 0x20) == 's')
            stls = true;
    }
    return false;
}

}  // namespace

StartTlsOffer ProbeStartTls(SockControl& s, std::string_view service) {
    if (service != "pop3" && service != "smtp")
        return StartTlsOffer::kNoAnswer;
    if (OpenWith(s, service, Security::kNone).cause != Cause::kNone)
        return StartTlsOffer::kNoAnswer;
    const bool offered =
        service == "pop3" ? Pop3OffersStls(s) : Ehlo(s) == Cause::kNone && Offers(s, "STARTTLS");
    if (SendLine(s.control, "QUIT") == Cause::kNone) {
        std::string line;
        RecvReplyLine(s, line);
    }
    CloseSockets(s);
    return offered ? StartTlsOffer::kOffered : StartTlsOffer::kNotOffered;
}

}  // namespace mailnet
