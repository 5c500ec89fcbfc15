/* MAILNET: connection slots and the POP3, SMTP and FTP clients. C interface;
 * the export list in mailnet.map keeps the ordinals. */
#pragma once

#include <stdint.h>

#include "platform/types.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct MailRecord {
    const char* from;
    const char* to;
    const char* cc;
    const char* bcc;
    const char* replyTo;
    const char* realName;
    const char* subject; /* Shift_JIS */
    const char* bodyPath;
    const char* signaturePath; /* may be NULL */
    const char* attachPath;    /* may be NULL */
    int16_t kanjiCode;         /* 0 EUC, 1 JIS, 2 SJIS */
    int16_t type;              /* 0 TEXT, 1 BIN, 2 MULTI */
} MailRecord;

int16_t INITWINSOCKDLL(int16_t minor, int16_t major);                       /* 2 */
int16_t ENDWINSOCKDLL(void);                                                /* 3 */
int16_t INITSOCKCTRL(const char* user, const char* pass, const char* host); /* 4 */
/* POPREAD: the number of messages on the server (32767 for any larger
 * number); -1 when the connection, the login or STAT failed (a STAT reply
 * without a readable count included); -2 when the fetch into the spool
 * failed: the spool then holds the messages that arrived whole, and nothing
 * has been deleted on the server (the session ends without QUIT). The count
 * saturates the same way. */
int16_t POPREAD(int16_t slot, MAVO_HWND owner, const char* spool, int16_t deleteFlag,
                int16_t readMode, int16_t* count);                                          /* 5 */
int16_t FTPTEXTFILE(int16_t slot, MAVO_HWND owner, const char* remote, const char* local);  /* 6 */
int16_t SMTPLOGIN(int16_t slot, MAVO_HWND owner);                                           /* 7 */
int16_t SMTPMAIL(int16_t slot, MAVO_HWND owner, const MailRecord* rec, const char* mailer); /* 8 */
void SMTPLOGOUT(int16_t slot);                                                              /* 9 */
int16_t ENDSOCKCTRL(int16_t slot);                                                          /* 10 */
/* Extension: sets the TCP port of a service of the fixed service table,
 * named exactly (case-sensitive) "smtp", "pop3" or "ftp" (defaults 25, 110
 * and 21). 0, or -1 for an unknown service or port 0. */
int16_t SETSERVICEPORT(const char* service, uint16_t port);
/* Extension: the time-out in milliseconds for connecting and for every send
 * and receive (default 60000). A peer that stays silent that long is treated
 * as a lost connection. 0, or -1 for a value below 1. */
int16_t SETSOCKTIMEOUT(int32_t milliseconds);

#ifdef __cplusplus
}
#endif
