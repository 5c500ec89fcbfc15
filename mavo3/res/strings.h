// The program's numbered texts (messages, prompts, file-dialog titles and
// filters), kept in Shift_JIS as the program shows and stores them.
#pragma once

#include <string>
#include <string_view>

namespace mavo::res {

// The text of string `id` in Shift_JIS; an empty string when there is none.
const std::string& String(unsigned id);
bool HasString(unsigned id);

// A text written in the source as UTF-8, converted once to Shift_JIS. Used for
// the program's unnumbered texts.
std::string Sjis(std::string_view utf8);

// `text` with each "%1" and "%2" replaced by the values (the values are not
// searched again).
std::string Format(std::string_view text, std::string_view arg1 = {}, std::string_view arg2 = {});
// String `id` of the table so formatted.
std::string Message(unsigned id, std::string_view arg1 = {}, std::string_view arg2 = {});
// `text` with its first `mark` ("%d", "%s") replaced by `value`.
std::string ReplaceFirst(std::string_view text, std::string_view mark, std::string_view value);

}  // namespace mavo::res
