// Japanese test texts in the three kanji codes.
#pragma once

#include <string>
#include <string_view>

namespace mailnet::testing {

// UTF-8 text in an iconv encoding ("SHIFT_JIS", "EUC-JP", "ISO-2022-JP"),
// converted line by line so that every JIS line returns to ASCII.
std::string Encode(std::string_view utf8, const char* encoding);
// Shift_JIS (CP932) as the program keeps text.
std::string Sjis(std::string_view utf8);
std::string Euc(std::string_view utf8);
std::string Jis(std::string_view utf8);

// CR LF line ends for a text written with LF.
std::string Crlf(std::string_view text);

}  // namespace mailnet::testing
