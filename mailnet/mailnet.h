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
/* Extension: a function that POPREAD calls while it fetches into a spool, on
 * the thread that runs POPREAD: once after STAT with (0, n) and after each
 * of the n messages on the server with (i, n), whether it was fetched,
 * skipped or a failure ended the fetch. NULL stops the calls. Always 0. */
typedef void (*MAILNET_PROGRESS)(void* context, int16_t done, int16_t total);
int16_t SETPROGRESSCALLBACK(MAILNET_PROGRESS callback, void* context);
/* Extension: unique ids for the POPREADs with a spool path on a slot, until
 * changed, turned off (takenPath NULL or "") or the slot is freed.
 * knownPath (may be NULL or missing) lists the ids of messages taken before,
 * one per line. Each POPREAD then sends "UIDL" after "STAT"; a message whose
 * id is known counts as read: it is never fetched or written again, and is
 * deleted when the delete flag is set or the read mode is 2. takenPath is
 * truncated and receives "UIDL" (when the server listed its ids), "T <id>"
 * for each message written to the spool (after its text), "K <id>" for each
 * known message still on the server and "." when every message was handled.
 * DELE is sent only after the spool and takenPath are on disk. A server that
 * refuses UIDL gets the conversation without ids (takenPath stays empty).
 * 0, or -1 when the slot is not in use. */
int16_t SETPOPUIDLFILES(int16_t slot, const char* knownPath, const char* takenPath);

#ifdef __cplusplus
}
#endif
