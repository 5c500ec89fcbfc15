// SMTP submission: one connection per slot, any number of messages on it.
#pragma once

#include <cstdint>

#include "mailnet/mailnet.h"

namespace mailnet {

int16_t SmtpLogin(int16_t slot, MAVO_HWND owner);
// Sends one message built from the record; 0 when the server accepted it.
int16_t SmtpMail(int16_t slot, MAVO_HWND owner, const MailRecord* rec, const char* mailer);
void SmtpLogout(int16_t slot);

}  // namespace mailnet
