#include "mavo3/compose/outgoing_mail.h"

#include "jcodec/jcodec.h"
#include "mavo3/compose/katakana_widen.h"
#include "mavo3/compose/saved_copy.h"
#include "mavo3/compose/send_texts.h"
#include "platform/encoding.h"
#include "platform/file.h"
#include "platform/message_id.h"
#include "platform/ui.h"

namespace mavo::compose {
namespace {

bool EmptyFile(const std::string& fsPath) {
    File f;
    return f.OpenFs(fsPath, File::kWriteBinary) && f.Close();
}

// `from` copied into a new temporary file with its half-width katakana
// widened; `to` keeps the program path of the copy. False when the copy
// could not be made (the caller keeps the original).
bool WidenedCopy(const std::string& from, TempFile& file, std::string& to) {
    if (!file.Create("mavo"))
        return false;
    const std::string path = FromFsName(file.Path());
    if (!WidenKatakanaFile(from, path))
        return false;
    to = path;
    return true;
}

}  // namespace

bool PreparedMail::Prepare(const OutgoingMail& mail, const SenderInfo& sender, MAVO_HWND owner) {
    mail_ = mail;
    sender_ = sender;
    // Header words travel as ISO-2022-JP, which has no half-width katakana;
    // neither has EUC-JP as the codecs write it, so the text goes widened
    // in those codes. The saved copy keeps what was written.
    realName_ = WidenHalfWidthKatakana(sender.realName);
    subject_ = WidenHalfWidthKatakana(mail.subject);
    const bool widen = mail.type != kTypeBin && mail.kanjiCode != kCodeSjis;
    bodyPath_ = mail.bodyPath;
    if (widen && !WidenedCopy(mail.bodyPath, body_, bodyPath_))
        return false;
    signaturePath_.clear();
    if (mail.type != kTypeBin && !mail.signaturePath.empty()) {
        signaturePath_ = mail.signaturePath;
        // A signature that cannot be read is left to MAILNET, which leaves
        // it out.
        if (widen)
            WidenedCopy(mail.signaturePath, signature_, signaturePath_);
    }
    attachPath_.clear();
    if (mail.type == kTypeMulti) {
        if (!attach_.Create("mavo"))
            return false;
        attachPath_ = FromFsName(attach_.Path());
        EmptyFile(attach_.Path());
        WaitCursorScope wait;
        MIME_FILEENCODE(owner, mail.attachments.c_str(), attachPath_.c_str());
    }
    return true;
}

std::optional<SendOutcome> PreparedMail::Deliver(SmtpTransport& smtp,
                                                 const MailAddresses& addresses,
                                                 const std::string& messageId,
                                                 const std::string& mailer,
                                                 const std::optional<JournalEntry>& journal) const {
    const std::string id = messageId.empty() ? MakeMessageId(sender_.address) : messageId;
    const std::string mailerText = mailer.empty() ? MailerText() : mailer;
    const MailRecord record{sender_.address.c_str(),
                            addresses.to.c_str(),
                            addresses.cc.c_str(),
                            addresses.bcc.c_str(),
                            addresses.replyTo.c_str(),
                            realName_.c_str(),
                            subject_.c_str(),
                            bodyPath_.c_str(),
                            signaturePath_.empty() ? nullptr : signaturePath_.c_str(),
                            attachPath_.empty() ? nullptr : attachPath_.c_str(),
                            mail_.kanjiCode,
                            mail_.type};
    // Without the record a crash could send the message twice.
    if (journal && !journal->journal.Sending(journal->position, journal->key, id))
        return std::nullopt;
    const SendOutcome outcome = smtp.Send(record, mailerText.c_str(), id);
    if (journal) {
        switch (outcome) {
            case SendOutcome::kAccepted:
                journal->journal.Accepted(journal->position);
                break;
            case SendOutcome::kRefused:
                journal->journal.Refused(journal->position);
                break;
            case SendOutcome::kUnknown:
                journal->journal.Hold(journal->key, id);
                break;
        }
    }
    return outcome;
}

bool PreparedMail::FileSavedCopy(std::string_view home, std::string_view to, std::string_view cc,
                                 std::time_t now) const {
    File body;
    if (!body.Open(mail_.bodyPath, File::kReadText))
        return false;
    return WriteSavedCopy(home,
                          {mail_.subject, std::string(to), std::string(cc), mail_.signaturePath},
                          sender_, body, now);
}

}  // namespace mavo::compose
