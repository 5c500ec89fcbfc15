/*
 * Runs the transport interface over one MAILNET slot and turns its return codes into send
 * outcomes.
 */
#include "mavo3/compose/smtp_transport.h"

namespace mavo::compose {

bool MailnetSmtp::Login() {
    // Set anew by each Login, so after a failed one Logout leaves the slot alone.
    open_ = SMTPLOGIN(slot_, owner_) == 0;
    return open_;
}

SendOutcome MailnetSmtp::Send(const MailRecord& record, const char* mailer,
                              const std::string& messageId) {
    switch (SMTPMAILID(slot_, owner_, &record, mailer, messageId.c_str())) {
        case 0:
            return SendOutcome::kAccepted;
        case -2:
            return SendOutcome::kUnknown;
        default:
            return SendOutcome::kRefused;
    }
}

void MailnetSmtp::Logout() {
    if (open_)
        SMTPLOGOUT(slot_);
    open_ = false;
}

}  // namespace mavo::compose
