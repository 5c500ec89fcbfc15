/*
 * Measures text with LimitLength and builds the refusal message. A length equal to the limit fits:
 * with 10, refusal starts at 11.
 */
#include "mavo3/app/field_length.h"

#include "mavo3/app/message_box.h"
#include "mavo3/res/strings.h"
#include "platform/text_form.h"

namespace mavo {

std::optional<std::string> FieldLengthError(std::string_view text, size_t limit,
                                            unsigned messageId) {
    if (LimitLength(text) <= limit)
        return std::nullopt;
    return res::Message(messageId, std::to_string(limit));
}

}  // namespace mavo
