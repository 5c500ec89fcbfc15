// The field-length rule shared by every dialog: a text longer (in Shift_JIS
// bytes) than its limit is refused with the field's message, "%1" replaced by
// the limit in decimal.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace mavo {

// Message numbers of the length rule.
enum FieldMessage : unsigned {
    kMsgSignatureNameLength = 9,
    kMsgAliasNameLength = 138,
    kMsgMailAddressLength = 139,
    kMsgHeaderNameLength = 140,
    kMsgKeywordLength = 141,
    kMsgFolderNameLength = 142,
    kMsgLoginNameLength = 143,
    kMsgPasswordLength = 144,
    kMsgToLength = 145,
    kMsgCcLength = 146,
    kMsgSubjectLength = 147,
    kMsgBccLength = 148,
    kMsgReplyToLength = 149,
    kMsgServerLength = 150,
    kMsgDataBaseLength = 151,
    kMsgRealNameLength = 152,
    kMsgHomeDirLength = 153,
    kMsgQuoteLength = 250,
};

// The message text when `text` exceeds `limit` bytes; nothing when it fits.
std::optional<std::string> FieldLengthError(std::string_view text, size_t limit,
                                            unsigned messageId);

}  // namespace mavo
