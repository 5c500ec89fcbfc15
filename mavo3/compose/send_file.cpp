#include "mavo3/compose/send_file.h"

#include "jcodec/jcodec.h"
#include "mavo3/compose/katakana_widen.h"
#include "mavo3/compose/send_texts.h"
#include "platform/file.h"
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
    if (!EmptyScratch(scratchPath))
        return false;
    std::string path(filePath), scratch(scratchPath);
    MIME_FILEENCODE(owner, path.c_str(), scratch.c_str());
    return ScratchHoldsText(scratchPath);
}

std::string SendFileSubject(std::string_view filePath) {
    size_t slash = filePath.find_last_of('/');
    return std::string(slash == std::string_view::npos ? filePath : filePath.substr(slash + 1));
}

const std::string& SendFileButtonText(int connectionState) {
    return connectionState == 0 ? QueueButtonText() : SendButtonText();
}

SendFileAction SendFileButton(int connectionState, std::string_view to) {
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
    OutboxFields fields{f.subject, f.to, f.cc, f.bcc, f.replyTo, "", "", kTypeBin, kCodeSjis};
    if (!WriteOutbox(home, fields, sender, body, now))
        return false;
    body.Close();
    return EmptyScratch(scratchPath);
}

SendFileResult SendFileNow(SmtpTransport& smtp, const SendFileFields& f, const SenderInfo& sender,
                           std::string_view scratchPath, const std::string& mailer) {
    const std::string text = mailer.empty() ? MailerText() : mailer;
    const std::string scratch(scratchPath);
    // Header words travel as ISO-2022-JP, which has no half-width katakana.
    const std::string subject = WidenHalfWidthKatakana(f.subject);
    const std::string realName = WidenHalfWidthKatakana(sender.realName);
    MailRecord record{sender.address.c_str(),
                      f.to.c_str(),
                      f.cc.c_str(),
                      f.bcc.c_str(),
                      f.replyTo.c_str(),
                      realName.c_str(),
                      subject.c_str(),
                      scratch.c_str(),
                      nullptr,
                      nullptr,
                      kCodeSjis,
                      kTypeBin};
    SendFileResult result = SendFileResult::kLoginFailed;
    if (smtp.Login()) {
        switch (smtp.Send(record, text.c_str(), {})) {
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
    EmptyScratch(scratchPath);
    return result;
}

}  // namespace mavo::compose
