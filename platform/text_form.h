// What the user writes, as the program keeps it: Shift_JIS wherever Shift_JIS
// holds the text exactly, else UTF-8. Both forms tell themselves apart: a
// text is UTF-8 when it is well-formed UTF-8 with a byte above 0x7F (stored
// mail follows the same rule), and TextFromUtf8 never gives Shift_JIS bytes
// that would read as UTF-8.
//
// Shift_JIS here is code page 932, as the screen reads it.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace mavo {

// True when the text is held as UTF-8.
bool IsUtf8Text(std::string_view text);

// The text as UTF-8 for the screen, the clipboard or UTF-8 output.
std::string TextToUtf8(std::string_view text);

// UTF-8 (ill-formed bytes as U+FFFD) as the program keeps it: the Shift_JIS
// bytes when every character goes to Shift_JIS and back unchanged (and the
// bytes do not read as UTF-8), the UTF-8 otherwise.
std::string TextFromUtf8(std::string_view utf8);

// The text as Shift_JIS for a place that holds nothing else; a character
// Shift_JIS lacks becomes "〓".
std::string TextToSjis(std::string_view text);

// A text in the other form when `utf8` asks for it: Shift_JIS bytes to UTF-8,
// or UTF-8 to Shift_JIS (with "〓" for what it lacks).
std::string TextInForm(std::string_view text, bool utf8);

// Two texts as one: the Shift_JIS bytes joined when both are Shift_JIS (and
// the result cannot be read as UTF-8), else the UTF-8 of both.
std::string JoinTexts(std::string_view a, std::string_view b);

// The length the field limits count: Shift_JIS bytes (one for ASCII and
// half-width katakana, two for a double-byte character), a character that
// Shift_JIS lacks counting as the bytes of its UTF-8.
size_t LimitLength(std::string_view text);
// The longest start of `text` (in bytes) whose LimitLength is at most
// `limit`, ending on a character boundary.
size_t LimitCut(std::string_view text, size_t limit);

// True when every character of the Shift_JIS text travels in ISO-2022-JP
// and EUC-JP as the codecs write them: ASCII, half-width katakana (which go
// widened) and JIS X 0208. Row 13 and the IBM extensions of code page 932,
// the user-defined area and bytes that are not Shift_JIS do not.
bool SjisFitsJis(std::string_view sjis);
// UTF-8 as Shift_JIS that ISO-2022-JP carries: nothing when a character is
// not ASCII, half-width katakana or JIS X 0208 (as code page 932 or
// ISO-2022-JP readers read its code: both the wave dash U+301C and the
// full-width tilde U+FF5E go as the wave dash of JIS X 0208).
std::optional<std::string> Utf8ToJisSjis(std::string_view utf8);
// A text of either form as that Shift_JIS; nothing when it does not fit.
std::optional<std::string> TextToJisSjis(std::string_view text);

}  // namespace mavo
