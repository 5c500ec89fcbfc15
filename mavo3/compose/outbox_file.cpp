/*
 * Turns the fields of a composed message into the text stored in the outbox folder.
 * WriteOutboxText collects the option lines and the header in one string, then writes it, the
 * stuffed body, the signature block and the terminator in that order, stopping at the first
 * failure. WriteOutbox runs it inside WriteMessageToFolder, so the folder is touched only after
 * the whole text has been written.
 */
#include "mavo3/compose/outbox_file.h"

#include "mavo3/compose/message_lines.h"
#include "mavo3/store/folder_tree.h"
#include "platform/encoding.h"
#include "platform/file.h"
#include "platform/text_form.h"

namespace mavo::compose {
namespace {

std::string FromLine(const SenderInfo& sender, bool utf8) {
    if (sender.realName.empty())
        return "From: <" + OneLine(sender.address) + ">";
    return "From: " + OneLine(TextInForm(sender.realName, utf8)) + " <" + OneLine(sender.address) +
           ">";
}

// The attached file list as the message keeps it: program paths, or for a
// UTF-8 message the file-system names.
std::string AddFileValue(const OutboxFields& f) {
    return f.utf8 ? ToFsName(f.attachments) : f.attachments;
}

}  // namespace

std::string_view KanjiCodeName(int kanjiCode) {
    // kCodeUtf8 gives "SJIS" too; a UTF-8 message is told by its TextCode line instead.
    switch (kanjiCode) {
        case kCodeEuc:
            return "EUC";
        case kCodeJis:
            return "JIS";
        default:
            return "SJIS";
    }
}

bool WriteOutboxText(File& out, const OutboxFields& f, const SenderInfo& sender, File& body,
                     std::time_t now) {
    std::string h;
    // An empty value drops the whole line. The readers return "" for a missing line, so nothing is
    // lost.
    auto line = [&h](std::string_view name, std::string_view value) {
        if (!value.empty())
            h.append(name).append(OneLine(value)).append("\n");
    };
    line("Bcc: ", f.bcc);
    line("Replay-To: ", f.replyTo);
    h.append("MailCode: ").append(KanjiCodeName(f.kanjiCode)).append("\n");
    if (f.utf8)
        h += "TextCode: UTF-8\n";
    switch (f.type) {
        case kTypeText:
            h += "Type: TEXT\n";
            break;
        case kTypeMulti:
            h += "Type: MULTI\nContent-Type: multipart/mixed\n";
            h.append("AddFile: ").append(OneLine(AddFileValue(f))).append("\n");
            break;
        default:
            h += "Type: BIN\nContent-Transfer-Encoding: base64\n";
            h.append("Content-Type: application/octet-stream; name=\"")
                .append(OneLine(f.subject))
                .append("\"\n");
            break;
    }
    // A BIN message is marked OFF whatever the setting says.
    bool keep = sender.outBoxSave && f.type != kTypeBin;
    h += keep ? "OutBoxSave: ON\n" : "OutBoxSave: OFF\n";
    h.append(DateLine(now)).append("\n");
    h.append(FromLine(sender, f.utf8)).append("\n");
    line("To: ", f.to);
    line("Cc: ", f.cc);
    line("Subject: ", f.subject);
    h += "\n";
    // Flush comes last so that a write error still held back in the buffer makes the result false.
    return out.Write(h) && CopyStuffed(body, out) &&
           WriteSignatureBlock(f.signaturePath, out, f.utf8) && WriteTerminator(out) && out.Flush();
}

bool WriteOutbox(std::string_view home, const OutboxFields& fields, const SenderInfo& sender,
                 File& body, std::time_t now) {
    return WriteMessageToFolder(home, store::SystemFolderName(store::kOutbox), [&](File& out) {
        return WriteOutboxText(out, fields, sender, body, now);
    });
}

}  // namespace mavo::compose
