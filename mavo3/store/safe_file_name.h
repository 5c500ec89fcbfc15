// A file name that came with a message (an attachment's name) made safe to
// propose in a save dialog: anyone can send mail, so the name must not be
// able to point outside the folder the user chose.
#pragma once

#include <string>
#include <string_view>

namespace mavo::store {

// The Shift_JIS name reduced to one plain file name: only the part after
// the last "/" or "\" (a "\" that is the second byte of a double-byte
// character does not count), control characters replaced by "_", blanks at
// both ends dropped, and cut to what a file-system name can hold. Bytes
// that are not Shift_JIS: a name that is UTF-8 (not Shift_JIS, or holding a
// character of three bytes or more) is converted (characters Shift_JIS
// lacks as "_"), other stray bytes become "_". "", "." and ".."
// give "".
std::string SafeAttachmentName(std::string_view name);

}  // namespace mavo::store
