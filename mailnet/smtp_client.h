// SMTP submission: one connection per slot, any number of messages on it.
#pragma once

#include <cstdint>

#include "mailnet/mailnet.h"

namespace mailnet {

int16_t SmtpLogin(int16_t slot, MAVO_HWND owner);
// SmtpMail's result when the message went out whole and the connection
// failed before the server's reply to it: it may have been delivered.
constexpr int16_t kDeliveryUnknown = -2;

// Sends one message built from the record; 0 when the server accepted it,
// kDeliveryUnknown, else -1. After a failure that leaves the session out of
// step the connection is closed, so that a late reply cannot answer the
// next message's commands.
int16_t SmtpMail(int16_t slot, MAVO_HWND owner, const MailRecord* rec, const char* mailer);
void SmtpLogout(int16_t slot);

}  // namespace mailnet
