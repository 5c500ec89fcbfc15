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
    int16_t kanjiCode;         /* 0 EUC, 1 JIS, 2 SJIS; extension: 3 UTF-8 */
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
                int16_t readMode, int16_t* count);                                         /* 5 */
int16_t FTPTEXTFILE(int16_t slot, MAVO_HWND owner, const char* remote, const char* local); /* 6 */
int16_t SMTPLOGIN(int16_t slot, MAVO_HWND owner);                                          /* 7 */
/* SMTPMAIL: 0 when the server took the message, else -1.
 * Extension: with kanji code 3 every text of the record (full name, subject,
 * body and signature files) is UTF-8, and the message goes as UTF-8: the
 * name and subject as RFC 2047 "B" words of charset UTF-8 (folded, each
 * holding whole characters), the text as "text/plain; charset=UTF-8" in
 * quoted-printable or base64 (the shorter), attachment names (the name
 * lines of the attachment file, program paths) as RFC 2231
 * "filename*=UTF-8''..." with the RFC 2047 form in "name=" beside it. A failure that
 * leaves the session out of step (the connection lost, a reply that did not
 * come, a message cut off inside DATA) closes the connection. */
int16_t SMTPMAIL(int16_t slot, MAVO_HWND owner, const MailRecord* rec, const char* mailer); /* 8 */
void SMTPLOGOUT(int16_t slot);                                                              /* 9 */
int16_t ENDSOCKCTRL(int16_t slot);                                                          /* 10 */
/* Extension: a second slot with the login name, password and server of slot
 * `slot`, for a send that runs beside the connection that holds it (the
 * password never leaves the library). The new slot, or -1 when `slot` is not
 * in use or no slot is free. */
int16_t COPYSOCKCTRL(int16_t slot);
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
/* Extension: how connections to "pop3" or "smtp" are secured:
 *   0 in the clear (the default: every wire form as without TLS);
 *   1 STARTTLS: POP3 "STLS" after the greeting, SMTP "EHLO" and "STARTTLS";
 *     a server that does not offer it, or a failed handshake, ends the
 *     connection before any login is sent, never falling back to the clear;
 *   2 TLS from the first byte (POP3S, usually port 995; SMTPS, 465).
 * TLS is 1.2 at least. The certificate must chain to the system's trust
 * store and name the slot's host; otherwise its SHA-256 fingerprint is put
 * to the user as a Yes/No question owned by the call's owner window (no
 * owner: refused), and a Yes is kept as a pin (see SETCERTPINFILE). A pinned
 * host and port whose certificate changes is refused with a warning.
 * With an SMTP session opened by EHLO, each message starts with EHLO
 * instead of HELO. 0, or -1 for another service or mode. */
int16_t SETSERVICESECURITY(const char* service, int16_t mode);
/* Extension: SMTP login by SMTPLOGIN with the slot's user name and password,
 * after EHLO (and STARTTLS):
 *   0 none (the default); 1 only over TLS, with PLAIN or LOGIN, or CRAM-MD5
 *   on a connection in the clear; 2 also PLAIN or LOGIN in the clear, as the
 *   user explicitly allowed.
 * A server that offers no usable mechanism gets no password and SMTPLOGIN
 * fails with a warning; so it does when the server refuses the login.
 * 0, or -1 for another mode. */
int16_t SETSMTPAUTH(int16_t mode);
/* Extension: with a nonzero value, POP3 logs in with "APOP" and the
 * greeting's time stamp (its last "<...@...>"). Without a time stamp the
 * login goes on with USER and PASS only over TLS; in the clear it fails with
 * a warning and the password is never sent. 0. */
int16_t SETAPOP(int16_t on);
/* Extension: asks the slot's host in the clear, before any login, whether
 * "pop3" offers STLS (in its CAPA answer) or "smtp" offers STARTTLS (in its
 * EHLO answer), then ends the session with QUIT; for choosing the security
 * of a new profile. The service's port setting applies; its security
 * setting does not. Nothing is shown to the user. 1 offered; 0 not offered
 * (also when CAPA or EHLO is refused); -1 when the slot is not in use, for
 * another service, or when no greeting came. */
int16_t PROBESTARTTLS(int16_t slot, const char* service);
/* Extension: the file (a program path, usually in the profile folder) that
 * keeps the certificates the user trusted: lines "<host> <port> <SHA-256>",
 * rewritten atomically. NULL or "" for none: a trusted answer then holds
 * for that connection only. 0. */
int16_t SETCERTPINFILE(const char* path);
/* Extension, for tests: one more trust anchor file (PEM) besides the
 * system's trust store; NULL or "" for none. 0, or -1 for a file that
 * cannot be read. */
int16_t SETTRUSTANCHORFILE(const char* path);
/* Extension: SMTPMAIL with the message's Message-ID given by the caller (for
 * a record of what was sent), "<" local "@" domain ">" in printable ASCII
 * without blanks, at most 250 bytes; NULL or "" makes one as SMTPMAIL does
 * (random, of the sender's domain). The result is SMTPMAIL's, except that
 * a message whose delivery is unknown gives -2: it went out whole up to the
 * final ".", and the connection was closed, reset or stayed silent past the
 * time-out before the reply to it (the server may have taken it; sending it
 * again may deliver it twice). SMTPMAIL gives -1 for that case too. After
 * -2, and after any failure that leaves the session out of step, the
 * connection is closed: later SMTPMAIL calls on the slot fail until
 * SMTPLOGIN opens it again. -1 without sending anything, and without a
 * message, for an id of any other form.
 * Every message also carries a "Date: " line (RFC 5322, numeric zone), and
 * both lines follow the "From: " line. */
int16_t SMTPMAILID(int16_t slot, MAVO_HWND owner, const MailRecord* rec, const char* mailer,
                   const char* messageId);

#ifdef __cplusplus
}
#endif
