// Kanji-code detection and conversion of the lines MAILNET fetches and sends.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace mailnet {

// kUtf8 (an extension): the record's texts are UTF-8 and go as UTF-8.
enum KanjiCode : int { kEuc = 0, kJis = 1, kSjis = 2, kUtf8 = 3 };

// True when the text holds ESC "$" or ESC "(" (a JIS mode change).
bool HasJisEscape(std::string_view text);

// Folds one more line into the code found so far for a text: any JIS escape
// makes it JIS; while nothing is decided, a line that the Shift_JIS/EUC-JP
// detector calls Shift_JIS decides Shift_JIS; otherwise it stays EUC.
KanjiCode DetectLine(std::string_view line, KanjiCode sofar);

// A received line in `code` converted to Shift_JIS.
std::string ToSjis(std::string_view line, KanjiCode code);
// A Shift_JIS line converted to `code` for sending (kSjis and kUtf8 send
// the line as it is).
std::string FromSjis(std::string_view line, KanjiCode code);

// The length of the first piece of at most `max` bytes of a Shift_JIS text
// that does not split a double-byte character (at least one byte when the
// text is not empty).
size_t SjisPieceLength(std::string_view text, size_t max);

}  // namespace mailnet
