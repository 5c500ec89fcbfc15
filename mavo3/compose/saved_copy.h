// The copy of a sent message filed in "保管ﾄﾚｲ", in the form of received
// mail: Date, From with the name MIME-encoded, To, Cc, the encoded Subject,
// the "."-stuffed body, the signature block and the terminator. Bcc and the
// reply address are not kept.
#pragma once

#include <ctime>
#include <string>
#include <string_view>

#include "mavo3/compose/outbox_file.h"

namespace mavo {
class File;
}

namespace mavo::compose {

struct SavedCopyFields {
    std::string subject;  // Shift_JIS
    std::string to;
    std::string cc;
    std::string signaturePath;  // "" for none
};

// "=?ISO-2022-JP?B?...?=" words for a Shift_JIS header text (JIS, then MIME);
// half-width katakana are widened first, as JIS cannot carry them.
std::string EncodeHeaderText(std::string_view sjis);

bool WriteSavedCopyText(File& out, const SavedCopyFields& fields, const SenderInfo& sender,
                        File& body, std::time_t now);

// Builds the copy in a temporary file and appends it to "保管ﾄﾚｲ" of `home`.
bool WriteSavedCopy(std::string_view home, const SavedCopyFields& fields, const SenderInfo& sender,
                    File& body, std::time_t now = std::time(nullptr));

// The copy of a message that went as UTF-8 (its texts, the name, the body
// and the signature file UTF-8), as it went: the name and subject in UTF-8
// words, the body and signature block as one text part in the transfer
// encoding that suits it.
bool WriteUtf8SavedCopyText(File& out, const SavedCopyFields& fields, const SenderInfo& sender,
                            File& body, std::time_t now);
bool WriteUtf8SavedCopy(std::string_view home, const SavedCopyFields& fields,
                        const SenderInfo& sender, File& body, std::time_t now = std::time(nullptr));

}  // namespace mavo::compose
