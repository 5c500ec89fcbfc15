// The stored form of message text, for every writer that puts converted text
// into a folder or a spool file: each line gets a second "." in front when it
// begins with ".", and lines end in CR LF. Stuffing is done on the text as it
// is written (after any kanji conversion), so that only the terminator the
// writer adds ends a message: a line that reads "." only after conversion
// (an escape sequence in front of it taken away) is stored as "..".
#pragma once

#include <string>
#include <string_view>

namespace mavo::store {

// The terminator line that ends every stored message.
inline constexpr std::string_view kStoredTerminator = ".\r\n";

// True when `line` gets a second "." in front in stored form: it begins
// with ".". Writers that put out lines of their own (text-mode files) use
// this; the others use the appenders below.
inline bool NeedsStuffing(std::string_view line) {
    return !line.empty() && line.front() == '.';
}

// Appends one line of text (without its line end; a trailing CR is dropped)
// in stored form.
void AppendStoredLine(std::string& out, std::string_view line);

// Appends a whole text (lines ended by LF or CR LF; a last line without an
// end counts as a line) in stored form, followed by the terminator.
void AppendStoredMessage(std::string& out, std::string_view text);

}  // namespace mavo::store
