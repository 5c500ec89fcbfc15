// The one place where mail text changes encoding outside JCODEC's exports.
//
// Stored text is what the mailbox holds: Shift_JIS (every legacy Japanese
// message, converted on arrival) or UTF-8 (text that arrived as UTF-8 and was
// kept as received). The screen, clipboard and printer take UTF-8; the
// list-key table and ISO-2022-JP output take Shift_JIS, in which a character
// that Shift_JIS cannot hold is "〓" (0x81 0xAC).
#pragma once

#include <string>
#include <string_view>

#include "jcodec/mailtext/charset.h"

namespace mailtext {

// Shift_JIS bytes of "〓".
inline constexpr std::string_view kGetaSjis = "\x81\xAC";

// EUC-JP to Shift_JIS as JCODEC converts it, except that half-width katakana
// (0x8E xx) stay half-width katakana and a JIS X 0212 character (0x8F xx xx)
// becomes "〓" instead of shifting the rest of the line.
std::string EucToSjisKeepKana(std::string_view euc);
// ISO-2022-JP to Shift_JIS as JCODEC converts it, except that ESC ( I
// switches to half-width katakana (0x21-0x5F as 0xA1-0xDF) until the next
// escape sequence.
std::string JisToSjisKeepKana(std::string_view jis);

// The charset that undeclared bytes most likely are: JIS when they hold an
// escape sequence, UTF-8 when they are well-formed UTF-8 with non-ASCII
// bytes, else Shift_JIS or EUC-JP as CHECKEUCORSJIS decides; kUsAscii for
// 7-bit text without escapes.
Charset GuessCharset(std::string_view bytes);

// Bytes in a charset as UTF-8 for the screen. kUnknown, kUsAscii with 8-bit
// bytes and kOther are guessed; ill-formed bytes become U+FFFD.
std::string ToUtf8(std::string_view bytes, Charset charset);
// The same for a declared charset name; a name we do not convert ourselves
// goes through iconv (7-bit charsets such as UTF-7 and ISO-2022-KR too), and
// is guessed when iconv does not know it either (CanConvertCharset false).
std::string ToUtf8(std::string_view bytes, std::string_view charsetName);

// True when ToUtf8 can convert text declared with this name: one of ours, or
// one that iconv knows.
bool CanConvertCharset(std::string_view charsetName);

// UTF-8 to Shift_JIS (CP932); a character Shift_JIS lacks, and an ill-formed
// byte, becomes "〓".
std::string Utf8ToSjis(std::string_view utf8);

// Stored text as UTF-8: kept UTF-8 as it is, anything else as Shift_JIS.
std::string StoredToUtf8(std::string_view stored);
// Stored text as Shift_JIS: kept UTF-8 through Utf8ToSjis, Shift_JIS as it is.
std::string StoredToSjis(std::string_view stored);

}  // namespace mailtext
