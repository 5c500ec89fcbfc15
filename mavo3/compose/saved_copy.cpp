#include "mavo3/compose/saved_copy.h"

#include "jcodec/jcodec.hpp"
#include "mavo3/compose/katakana_widen.h"
#include "mavo3/compose/message_lines.h"
#include "mavo3/store/folder_tree.h"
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
    return out.Write(h) && CopyStuffed(body, out) && WriteSignatureBlock(f.signaturePath, out) &&
           WriteTerminator(out) && out.Flush();
}

bool WriteSavedCopy(std::string_view home, const SavedCopyFields& fields, const SenderInfo& sender,
                    File& body, std::time_t now) {
    return WriteMessageToFolder(home, store::SystemFolderName(store::kStorage), [&](File& out) {
        return WriteSavedCopyText(out, fields, sender, body, now);
    });
}

}  // namespace mavo::compose
