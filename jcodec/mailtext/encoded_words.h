// Header values with RFC 2047 encoded words, as UTF-8.
#pragma once

#include <string>
#include <string_view>

namespace mailtext {

// Decodes every encoded word "=?charset?B|Q?text?=" of a header value, in any
// case, with an optional RFC 2231 language ("=?utf-8*ja?B?...?="):
// - folded lines are joined first (a line break before a space or tab is
//   dropped), so a value may be given as it stands in the message;
// - white space that stands only between two encoded words is dropped, and
//   the bytes of adjacent words of one charset are decoded together, so a
//   character split between two words comes out whole;
// - a word with bad base64, an empty text or a charset that cannot be
//   converted stays as written;
// - text outside the words is stored text (see
//   text_convert.h: Shift_JIS or UTF-8) and comes out as UTF-8 too.
std::string DecodeEncodedWords(std::string_view value);

// Joins folded lines: a CR LF or LF followed by a space or tab is dropped,
// a final line break too.
std::string Unfold(std::string_view value);

}  // namespace mailtext
