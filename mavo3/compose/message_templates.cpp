/*
 * Keeps the three message texts in a profile section as a byte count plus hexadecimal digits, so
 * that line ends and Shift_JIS bytes are stored as plain ASCII. Load first goes back to the
 * defaults and then overlays the keys it finds; Save writes its keys in one batch. Both walk the
 * same key table, whose rows stand in the order of TemplateKind, so index k means the same text in
 * the table and in the arrays.
 */
#include "mavo3/compose/message_templates.h"

#include <algorithm>

#include "platform/encoding.h"
#include "platform/hex.h"
#include "platform/profile.h"

namespace mavo::compose {
namespace {

struct Keys {
    const char* off;
    const char* size;
    const char* text;
};
constexpr Keys kKeys[3] = {
    {"NotUseReplayMsg", "ReplayMsgSize", "ReplayMsg"},
    {"NotUseForwardMsg", "ForwardMsgSize", "ForwardMsg"},
    {"NotUseGenericMsg", "GenericMsgSize", "GenericMsg"},
};

}  // namespace

const std::string& DefaultReplyTemplate() {
    static const std::string text =
        Utf8ToSjis(" $M の、\r\n \"$S\" において\r\n $F さんは書きました。\r\n");
    return text;
}

MessageTemplates::MessageTemplates() {
    text[0] = DefaultReplyTemplate();
}

std::string HexEncode(std::string_view bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    out.reserve(bytes.size() * 2);
    // Unsigned, since a negative char would give a negative index after the shift. Byte 0x8e gives
    // digits 8 and 14, written "8e".
    for (unsigned char b : bytes) {
        out.push_back(digits[b >> 4]);
        out.push_back(digits[b & 0x0F]);
    }
    return out;
}

std::string HexDecode(std::string_view hex, size_t size) {
    std::string out;
    out.reserve(std::min(size, hex.size() / 2));
    // Stops at `size` bytes or at the last full pair: "4d6" with size 5 gives the single byte
    // 0x4d, the odd digit being dropped.
    for (size_t i = 0; out.size() < size && i + 1 < hex.size(); i += 2) {
        int hi = HexDigitValue(hex[i]);
        int lo = HexDigitValue(hex[i + 1]);
        if (hi < 0 || lo < 0)
            break;
        out.push_back(static_cast<char>(hi << 4 | lo));
    }
    return out;
}

void MessageTemplates::Load(const Profile& profile) {
    *this = MessageTemplates{};
    for (int k = 0; k < 3; ++k) {
        off[k] = profile.GetInt(kTemplateSection, kKeys[k].off, off[k] ? 1 : 0) != 0;
        // Without a size key the default text stays. A stored size of 0 gives an empty text, so a
        // reply text the user emptied does not come back as the default.
        if (!profile.HasKey(kTemplateSection, kKeys[k].size))
            continue;
        int size = profile.GetInt(kTemplateSection, kKeys[k].size, 0);
        text[k] = size > 0 ? HexDecode(profile.GetString(kTemplateSection, kKeys[k].text, ""),
                                       static_cast<size_t>(size))
                           : std::string();
    }
    nameInQuotePrefix = profile.GetInt(kTemplateSection, "UseUserName", 0) != 0;
    notUseReadFile = profile.GetInt(kTemplateSection, "NotUseReadFile", 0) != 0;
    quoteString = profile.GetString(kTemplateSection, "Char", ">", kQuoteStringLimit + 1);
}

bool MessageTemplates::Save(Profile& profile) const {
    Profile::Batch batch(profile);
    for (int k = 0; k < 3; ++k) {
        profile.WriteInt(kTemplateSection, kKeys[k].off, off[k] ? 1 : 0);
        profile.WriteInt(kTemplateSection, kKeys[k].size, static_cast<long>(text[k].size()));
        profile.WriteString(kTemplateSection, kKeys[k].text, HexEncode(text[k]));
    }
    profile.WriteInt(kTemplateSection, "UseUserName", nameInQuotePrefix ? 1 : 0);
    profile.WriteInt(kTemplateSection, "NotUseReadFile", notUseReadFile ? 1 : 0);
    profile.WriteString(kTemplateSection, "Char", quoteString);
    return batch.Commit();
}

}  // namespace mavo::compose
