// Sending one file as a binary message (command 111), without its dialogs:
// the file is encoded into the ScratchFile, then sent at once over the main
// connection (type BIN, Shift_JIS) or, while offline, queued in the outbox.
#pragma once

#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>

#include "mavo3/compose/outbox_file.h"
#include "mavo3/compose/smtp_transport.h"
#include "platform/types.h"

namespace mavo::compose {

// True when the ScratchFile still holds text (ask ClearScratchText() first).
bool ScratchHoldsText(std::string_view scratchPath);
// Empties the ScratchFile.
bool EmptyScratch(std::string_view scratchPath);

// Empties the ScratchFile and encodes `filePath` into it (an
// EncodedAttachmentFile for one file). False when it is still empty
// afterwards: show NothingToSendText().
bool EncodeFileForSending(MAVO_HWND owner, std::string_view filePath, std::string_view scratchPath);

// The subject of the send-file dialog: the file's name and extension, as
// text (UTF-8 for a name Shift_JIS cannot hold).
std::string SendFileSubject(std::string_view filePath);
// The dialog's send button: "送信(&G)" when connected, "送信ﾄﾚｲへ(&G)" else.
const std::string& SendFileButtonText(int connectionState);

// What the dialog's send button does for a ConnectionState and a To text.
enum class SendFileAction {
    kNoRecipient,  // "宛先が指定されていません。"; the dialog stays
    kBusy,         // BusyText(); the dialog stays
    kQueue,        // offline: set ConnectionState 3, close, QueueFile, then 0
    kSend,         // connected: set ConnectionState 2, close, SendFileNow, then 1
};
SendFileAction SendFileButton(int connectionState, std::string_view to);

struct SendFileFields {
    std::string to;
    std::string cc;
    std::string bcc;
    std::string replyTo;
    std::string subject;  // the file's name
};

// Queues the encoded file as a BIN message in Shift_JIS (never with a kept
// copy) and empties the ScratchFile. False when the outbox could not be
// written; the ScratchFile is kept then.
bool QueueFile(std::string_view home, const SendFileFields& fields, const SenderInfo& sender,
               std::string_view scratchPath, std::time_t now = std::time(nullptr));

enum class SendFileResult { kSent, kRefused, kUnknown, kLoginFailed };
// Sends the encoded file over `smtp` (login, one message, logout) and
// empties the ScratchFile whatever the outcome. No saved copy is filed.
SendFileResult SendFileNow(SmtpTransport& smtp, const SendFileFields& fields,
                           const SenderInfo& sender, std::string_view scratchPath,
                           const std::string& mailer = {});

}  // namespace mavo::compose
