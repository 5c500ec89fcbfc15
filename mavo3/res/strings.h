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

}  // namespace mavo::res
