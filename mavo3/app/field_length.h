// The field-length rule shared by every dialog: a text longer (in Shift_JIS
// bytes, a character Shift_JIS lacks counting the bytes of its UTF-8) than
// its limit is refused with the field's message, "%1" replaced by the limit
// in decimal.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace mavo {

// The message text (messageId: one of the res::kMsg...Length texts) when `text` exceeds `limit`
// bytes; nothing when it fits.
std::optional<std::string> FieldLengthError(std::string_view text, size_t limit,
                                            unsigned messageId);

}  // namespace mavo
