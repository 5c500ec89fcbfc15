// The SMTP connection a send runs over: MAILNET's SMTPLOGIN, SMTPMAIL and
// SMTPLOGOUT on one slot, behind a small interface so that the send logic
// can also run over a scripted peer.
#pragma once

#include <cstdint>
#include <string>

#include "mailnet/mailnet.h"

namespace mavo::compose {

enum class SendOutcome {
    kAccepted,  // the server took the message (reply 250 to the final dot)
    kRefused,   // the server did not take it; sending it again is safe
    kUnknown,   // the connection ended after the final dot: it may have been taken;
                // the connection is closed, Login before sending more
};

class SmtpTransport {
  public:
    virtual ~SmtpTransport() = default;
    // Opens the connection; false when it could not (the reason was shown).
    virtual bool Login() = 0;
    // `messageId` goes on the message's "Message-ID: " line; "" lets the
    // transport make one.
    virtual SendOutcome Send(const MailRecord& record, const char* mailer,
                             const std::string& messageId) = 0;
    virtual void Logout() = 0;
};

// MAILNET on a slot taken with INITSOCKCTRL, warnings owned by `owner`.
// SMTPMAILID's -2 (the connection failed after the final dot) is kUnknown;
// MAILNET has closed the connection then, and Login opens it again.
class MailnetSmtp : public SmtpTransport {
  public:
    MailnetSmtp(int16_t slot, MAVO_HWND owner) : slot_(slot), owner_(owner) {}
    bool Login() override;
    SendOutcome Send(const MailRecord& record, const char* mailer,
                     const std::string& messageId) override;
    void Logout() override;

  private:
    int16_t slot_;
    MAVO_HWND owner_;
    bool open_ = false;
};

}  // namespace mavo::compose
