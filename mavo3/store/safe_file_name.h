// A file name that came with a message (an attachment's name) made safe to
// propose in a save dialog: anyone can send mail, so the name must not be
// able to point outside the folder the user chose.
#pragma once

#include <cstddef>
#include <functional>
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
//
// `fsSize` tells how many bytes a piece of the name takes as a file-system
// name (ToFsName's length, the default). The cut asks it about each
// non-ASCII character once, and only about characters that may still fit:
// a name of any length costs the same few conversions.
using FsNameSize = std::function<size_t(std::string_view sjis)>;
std::string SafeAttachmentName(std::string_view name, const FsNameSize& fsSize = {});

// The longest prefix of `sjis` (valid Shift_JIS), cut at a character
// boundary, that takes at most `maxBytes` bytes as `size` counts its
// characters (by default as a file-system name; an ASCII character counts
// one without asking).
std::string CutShiftJis(std::string_view sjis, size_t maxBytes, const FsNameSize& size = {});

}  // namespace mavo::store
