// Shift_JIS (code page 932, half-width katakana included) to and from UTF-8.
//
// The program keeps text in Shift_JIS; these run only where text meets the
// screen, the clipboard, the printer or a file-system name. Bytes that do not
// convert never stop the conversion: text shows them as U+FFFD, and file-system
// names keep them as they are so that names round-trip.
#pragma once

#include <string>
#include <string_view>

namespace mavo {

// Shift_JIS bytes to UTF-8 for display; invalid bytes become U+FFFD.
std::string SjisToUtf8(std::string_view sjis);
// UTF-8 to Shift_JIS; characters Shift_JIS lacks become "?" (and invalid
// UTF-8 bytes too), or `substitute` when one is given.
std::string Utf8ToSjis(std::string_view utf8);
std::string Utf8ToSjis(std::string_view utf8, std::string_view substitute);

// A program path (Shift_JIS) as a file-system name (UTF-8). Bytes that are not
// Shift_JIS pass through unchanged.
std::string ToFsName(std::string_view sjis);
// A file-system name in the program's Shift_JIS. Bytes that are not UTF-8 or
// characters Shift_JIS lacks are kept escaped, so that ToFsName gives the
// same name back: ToFsName(FromFsName(n)) == n for every name n, and
// FromFsName(ToFsName(s)) == s for valid Shift_JIS.
std::string FromFsName(std::string_view fs);

// True when `b` is a Shift_JIS lead byte (0x81-0x9F, 0xE0-0xFC).
constexpr bool IsSjisLead(unsigned char b) {
    return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
}

// ASCII letters folded to upper case, double-byte characters left as they are.
std::string SjisUpper(std::string_view s);
// Compares without regard to ASCII case, skipping trail bytes of double-byte
// characters. Returns <0, 0, >0.
int SjisCompareNoCase(std::string_view a, std::string_view b);
bool SjisEqualNoCase(std::string_view a, std::string_view b);

}  // namespace mavo
