/*
 * Lays out a sent message as stored mail text and appends it to a folder. The two functions that
 * take `home` pass a callback to WriteMessageToFolder, which hands it the file to write header,
 * body, signature and terminator into. The Shift_JIS form copies the body straight through. The
 * UTF-8 form first gathers every line, because its header names a transfer encoding chosen from
 * them.
 */
#include "mavo3/compose/saved_copy.h"

#include <vector>

#include "jcodec/jcodec.hpp"
#include "jcodec/mailtext/outgoing_mime.h"
#include "mavo3/compose/katakana_widen.h"
#include "mavo3/compose/message_lines.h"
#include "mavo3/store/folder_tree.h"
#include "mavo3/store/stored_line.h"
#include "platform/encoding.h"
#include "platform/file.h"

namespace mavo::compose {

std::string EncodeHeaderText(std::string_view sjis) {
    return jcodec::MimeEncode(jcodec::SjisToJis(WidenHalfWidthKatakana(OneLine(sjis))));
}

bool WriteSavedCopyText(File& out, const SavedCopyFields& f, const SenderInfo& sender, File& body,
                        std::time_t now) {
    std::string h = DateLine(now) + "\n";
    if (sender.realName.empty())
        h += "From: <" + OneLine(sender.address) + ">\n";
    else
        h += "From: " + EncodeHeaderText(sender.realName) + " <" + OneLine(sender.address) + ">\n";
    if (!f.to.empty())
        h += "To: " + OneLine(f.to) + "\n";
    if (!f.cc.empty())
        h += "Cc: " + OneLine(f.cc) + "\n";
    h += "Subject: " + EncodeHeaderText(f.subject) + "\n\n";
    // The chain writes in file order and stops at the first step that fails. Flush stands last so
    // that an error in buffered output still makes the result false.
    return out.Write(h) && CopyStuffed(body, out) && WriteSignatureBlock(f.signaturePath, out) &&
           WriteTerminator(out) && out.Flush();
}

namespace {

// A folded field for a file written in text mode, where "\n" is stored as
// CR LF.
std::string TextModeField(std::string field) {
    // Erasing at `at` drops the CR, so the next search starts on the LF that moved into its place:
    // "a\r\n b" becomes "a\n b" and the search goes on from index 1.
    for (size_t at = field.find("\r\n"); at != std::string::npos; at = field.find("\r\n", at))
        field.erase(at, 1);
    return field;
}

// The lines of the text part: the body's, then the signature block's.
std::vector<std::string> TextPartLines(File& body, std::string_view signaturePath) {
    std::vector<std::string> lines;
    std::string line;
    // The body may have been read before, so it is rewound, and an old error is cleared so that
    // the caller's HasError check speaks for this read alone.
    body.Seek(0);
    body.ClearError();
    while (body.ReadLine(line))
        lines.push_back(line);
    // A signature file that cannot be opened counts as none: the blank line and "---" are added
    // only once it is open.
    File sig;
    if (!signaturePath.empty() && sig.Open(signaturePath, File::kReadText)) {
        lines.emplace_back();
        lines.emplace_back("---");
        while (sig.ReadLine(line))
            lines.push_back(line);
    }
    return lines;
}

}  // namespace

bool WriteUtf8SavedCopyText(File& out, const SavedCopyFields& f, const SenderInfo& sender,
                            File& body, std::time_t now) {
    const std::vector<std::string> lines = TextPartLines(body, f.signaturePath);
    if (body.HasError())
        return false;
    mailtext::TransferChoice choice;
    for (const std::string& l : lines)
        choice.Line(l);
    const mailtext::TextTransfer transfer = choice.Choice();

    const std::string address = "<" + OneLine(sender.address) + ">";
    std::string h = DateLine(now) + "\n";
    if (sender.realName.empty())
        h += "From: " + address + "\n";
    else
        h += TextModeField(
                 mailtext::Utf8HeaderField("From: ", OneLine(sender.realName), " " + address)) +
             "\n";
    if (!f.to.empty())
        h += "To: " + OneLine(f.to) + "\n";
    if (!f.cc.empty())
        h += "Cc: " + OneLine(f.cc) + "\n";
    h += TextModeField(mailtext::Utf8HeaderField("Subject: ", OneLine(f.subject))) + "\n";
    h += "MIME-Version: 1.0\nContent-Type: text/plain; charset=UTF-8\n";
    h += "Content-Transfer-Encoding: " + std::string(mailtext::TransferName(transfer)) + "\n\n";
    if (!out.Write(h))
        return false;
    bool ok = true;
    // Stuffing is decided on the encoded line, the one that is stored. `ok` outlives each call, so
    // after one failed write nothing more is written.
    mailtext::TextPartEncoder text(transfer, [&out, &ok](std::string_view line) {
        ok = ok && (!store::NeedsStuffing(line) || out.Write(".")) && out.Write(line) &&
             out.Write("\n");
        return ok;
    });
    for (const std::string& l : lines)
        if (!text.Line(l))
            return false;
    // Finish comes before the terminator, since lines it still puts out belong to the body.
    return text.Finish() && WriteTerminator(out) && out.Flush();
}

bool WriteUtf8SavedCopy(std::string_view home, const SavedCopyFields& fields,
                        const SenderInfo& sender, File& body, std::time_t now) {
    return WriteMessageToFolder(home, store::SystemFolderName(store::kStorage), [&](File& out) {
        return WriteUtf8SavedCopyText(out, fields, sender, body, now);
    });
}

bool WriteSavedCopy(std::string_view home, const SavedCopyFields& fields, const SenderInfo& sender,
                    File& body, std::time_t now) {
    return WriteMessageToFolder(home, store::SystemFolderName(store::kStorage), [&](File& out) {
        return WriteSavedCopyText(out, fields, sender, body, now);
    });
}

}  // namespace mavo::compose
