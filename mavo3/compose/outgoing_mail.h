// The one way a message leaves the program. Every sending path (sending at
// once from the compose window, the outbox, the send-file command and both
// recipients-list modes) describes its message as an OutgoingMail, prepares
// it once, delivers it one or more times over an SmtpTransport and files
// the saved copy after the attempt.
//
// Preparing chooses the code of the wire: the message's own (ISO-2022-JP,
// EUC-JP or Shift_JIS) when every character of its subject, sender's name,
// body, signature and attachment names travels in it, else UTF-8. It then
// makes the files the transport reads: the body and signature in that code
// (half-width katakana widened where the code has none) and the encoded
// attachments. The record handed to MAILNET points into the prepared
// message, so it lives as long as that.
#pragma once

#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>

#include "mavo3/compose/outbox_file.h"
#include "mavo3/compose/send_journal.h"
#include "mavo3/compose/smtp_transport.h"
#include "platform/tempfile.h"
#include "platform/types.h"

namespace mavo::compose {

// The envelope and the address lines of one delivery.
struct MailAddresses {
    std::string to;
    std::string cc;
    std::string bcc;
    std::string replyTo;
};

struct OutgoingMail {
    // The addresses, the subject and the body file are UTF-8, else Shift_JIS
    // (see platform/text_form.h; the signature file and the sender's name
    // tell their form themselves).
    bool utf8 = false;
    MailAddresses addresses;
    std::string subject;
    std::string bodyPath;       // program path of the body text; BIN: an EncodedAttachmentFile
    std::string signaturePath;  // "" for none (never for BIN)
    std::string attachments;    // MULTI: program paths separated by ",", encoded when prepared
    int16_t type = kTypeText;
    int16_t kanjiCode = kCodeJis;  // the code chosen for the message
};

// Where a delivery is recorded before and after it goes (the outbox's send
// journal and the message's place and fingerprint in the outbox).
struct JournalEntry {
    SendJournal& journal;
    int32_t position;
    MessageKey key;
};

class PreparedMail {
  public:
    PreparedMail() = default;
    PreparedMail(const PreparedMail&) = delete;
    PreparedMail& operator=(const PreparedMail&) = delete;

    // Writes the files of `mail` from `sender`. MIME_FILEENCODE reports the
    // attached files it cannot read to `owner`; the message goes without
    // them. False when a temporary file cannot be made.
    bool Prepare(const OutgoingMail& mail, const SenderInfo& sender, MAVO_HWND owner);

    const OutgoingMail& Mail() const { return mail_; }
    const SenderInfo& Sender() const { return sender_; }
    // The code on the wire: the mail's own, or kCodeUtf8.
    int16_t WireCode() const { return wireCode_; }

    // One delivery to `addresses` under `messageId` ("" for a new one of the
    // sender's domain) with the mailer text ("" for MailerText()). With a
    // journal entry the attempt is recorded first and its outcome after;
    // nothing when that record cannot be written (nothing was sent).
    std::optional<SendOutcome> Deliver(SmtpTransport& smtp, const MailAddresses& addresses,
                                       const std::string& messageId = {},
                                       const std::string& mailer = {},
                                       const std::optional<JournalEntry>& journal = {}) const;
    std::optional<SendOutcome> Deliver(SmtpTransport& smtp) const {
        return Deliver(smtp, mail_.addresses);
    }

    // Files the copy of the message as it went, addressed to `to` and `cc`,
    // into "保管ﾄﾚｲ" of `home`. Callers file it after the attempt: the
    // outbox after every attempt, the compose window after a delivery.
    bool FileSavedCopy(std::string_view home, std::string_view to, std::string_view cc,
                       std::time_t now = std::time(nullptr)) const;

  private:
    // Whether every text of the message travels in its own code.
    bool FitsItsCode(std::string_view body, std::string_view signature) const;
    // The body or signature in the wire code's text (Shift_JIS or UTF-8),
    // a copy when the file holds the other form.
    bool TextFile(const std::string& path, std::string_view bytes, bool utf8, TempFile& copy,
                  std::string& textPath) const;

    OutgoingMail mail_;
    SenderInfo sender_;
    int16_t wireCode_ = kCodeJis;
    // An address text (either form) in the wire code's form.
    std::string WireAddress(const std::string& text) const;

    // The texts in the wire code as written (the saved copy's), and what
    // MAILNET reads (widened where the code needs it).
    std::string subjectText_, realNameText_, bodyText_, signatureText_;
    std::string realName_, subject_, bodyPath_, signaturePath_, attachPath_;
    TempFile bodyCopy_, signatureCopy_, body_, signature_, attach_;
};

}  // namespace mavo::compose
