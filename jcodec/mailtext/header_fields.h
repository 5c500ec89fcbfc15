// The header block of a message or a part: where it ends and its fields.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace mailtext {

// The offset of the first body byte of text that starts with a header block:
// just after the first empty line (LF or CR LF); text.size() when there is
// none. Text that starts with an empty line has no header.
size_t BodyOffset(std::string_view text);

// The value of the first field of that name (any case) in a header block,
// with its continuation lines (line breaks kept, see Unfold); nothing when
// there is no such field.
std::optional<std::string_view> FieldValue(std::string_view header, std::string_view name);

}  // namespace mailtext
