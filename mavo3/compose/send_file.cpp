/*
 * Encodes a file into a scratch file and then either queues that text in the outbox or delivers it
 * over SMTP. The scratch file is the only state the steps share: EncodeFileForSending fills it,
 * and QueueFile or SendFileNow reads it as the message body and then empties it. The connection
 * state and the To text decide which of the two applies.
 */
#include "mavo3/compose/send_file.h"

#include "jcodec/jcodec.h"
#include "mavo3/compose/outgoing_mail.h"
#include "mavo3/compose/send_texts.h"
#include "platform/encoding.h"
#include "platform/file.h"
#include "platform/text_form.h"
#include "platform/ui.h"

namespace mavo::compose {

bool ScratchHoldsText(std::string_view scratchPath) {
    return FileSize(scratchPath) > 0;
}

bool EmptyScratch(std::string_view scratchPath) {
    File f;
    return f.Open(scratchPath, File::kWriteBinary) && f.Close();
}

bool EncodeFileForSending(MAVO_HWND owner, std::string_view filePath,
                          std::string_view scratchPath) {
    WaitCursorScope wait;
    // Emptied first, so that a size above zero afterwards can only come from this encoding; that
    // size is the sole sign of success used here.
    if (!EmptyScratch(scratchPath))
        return false;
    std::string path(filePath), scratch(scratchPath);
    MIME_FILEENCODE(owner, path.c_str(), scratch.c_str());
    return ScratchHoldsText(scratchPath);
}

std::string SendFileSubject(std::string_view filePath) {
    // "/a/b.txt" has its last slash at 2 and gives "b.txt"; a path without a slash is used whole.
    size_t slash = filePath.find_last_of('/');
    // The program path's name as text: UTF-8 when Shift_JIS cannot hold it.
    return TextFromUtf8(
        ToFsName(slash == std::string_view::npos ? filePath : filePath.substr(slash + 1)));
}

const std::string& SendFileButtonText(int connectionState) {
    return connectionState == 0 ? QueueButtonText() : SendButtonText();
}

SendFileAction SendFileButton(int connectionState, std::string_view to) {
    // Checked before the connection state, so a To of only spaces and tabs is turned down offline
    // too.
    if (to.find_first_not_of(" \t") == std::string_view::npos)
        return SendFileAction::kNoRecipient;
    if (connectionState == 0)
        return SendFileAction::kQueue;
    if (connectionState == 1)
        return SendFileAction::kSend;
    return SendFileAction::kBusy;
}

bool QueueFile(std::string_view home, const SendFileFields& f, const SenderInfo& sender,
               std::string_view scratchPath, std::time_t now) {
    File body;
    if (!body.Open(scratchPath, File::kReadText))
        return false;
    OutboxFields fields;
    // One flag covers the whole message: a UTF-8 subject or sender name puts every header text
    // below into UTF-8.
    fields.utf8 = IsUtf8Text(f.subject) || IsUtf8Text(sender.realName);
    fields.subject = TextInForm(f.subject, fields.utf8);
    fields.to = TextInForm(f.to, fields.utf8);
    fields.cc = TextInForm(f.cc, fields.utf8);
    fields.bcc = TextInForm(f.bcc, fields.utf8);
    fields.replyTo = TextInForm(f.replyTo, fields.utf8);
    fields.type = kTypeBin;
    fields.kanjiCode = kCodeSjis;
    if (!WriteOutbox(home, fields, sender, body, now))
        return false;
    // Closed first, because EmptyScratch opens the same file for writing.
    body.Close();
    return EmptyScratch(scratchPath);
}

SendFileResult SendFileNow(SmtpTransport& smtp, const SendFileFields& f, const SenderInfo& sender,
                           std::string_view scratchPath, const std::string& mailer) {
    OutgoingMail mail;
    mail.utf8 = IsUtf8Text(f.subject);
    mail.addresses = {f.to, f.cc, f.bcc, f.replyTo};
    mail.subject = f.subject;
    mail.bodyPath = std::string(scratchPath);
    mail.type = kTypeBin;
    mail.kanjiCode = kCodeSjis;
    PreparedMail prepared;
    // Stands unless a delivery outcome replaces it, so a failed Prepare is reported as
    // kLoginFailed too.
    SendFileResult result = SendFileResult::kLoginFailed;
    // Prepare runs first, so no connection is opened for a message that could not be prepared.
    if (prepared.Prepare(mail, sender, nullptr) && smtp.Login()) {
        switch (*prepared.Deliver(smtp, mail.addresses, {}, mailer)) {
            case SendOutcome::kAccepted:
                result = SendFileResult::kSent;
                break;
            case SendOutcome::kRefused:
                result = SendFileResult::kRefused;
                break;
            case SendOutcome::kUnknown:
                result = SendFileResult::kUnknown;
                break;
        }
        smtp.Logout();
    }
    // Waits until delivery is over, since mail.bodyPath names this file.
    EmptyScratch(scratchPath);
    return result;
}

}  // namespace mavo::compose
