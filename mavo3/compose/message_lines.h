// The pieces both message writers (outbox and saved copy) share: the Date
// line, header values kept on one line, "."-stuffed text, the signature
// block, the terminator, and filing the finished text into a folder.
//
// All output goes to a file opened in text mode, so each "\n" is stored as
// CR LF, the line form of the mailbox files.
#pragma once

#include <ctime>
#include <functional>
#include <string>
#include <string_view>

namespace mavo {
class File;
}

namespace mavo::compose {

// "Date: Tue, 03 Feb 1998 09:05:07 +0900" for `when` in local time (English
// day and month names, numeric zone), without a line feed.
std::string DateLine(std::time_t when);

// A header value as one line: every CR and LF becomes a blank, so a typed
// value can never start a header line of its own.
std::string OneLine(std::string_view value);

// Copies `source` from its start line by line, a line that begins with "."
// getting one more "." in front. `endedWithLineFeed` tells whether the text
// copied ended with a line feed (true for an empty text).
bool CopyStuffed(File& source, File& out, bool* endedWithLineFeed = nullptr);

// "\n---\n" and the signature file's lines "."-stuffed; nothing when the file
// cannot be opened. False only when a write fails. With `utf8` the lines
// are written in that form (a signature file tells its own, see
// platform/text_form.h).
bool WriteSignatureBlock(std::string_view signaturePath, File& out);
bool WriteSignatureBlock(std::string_view signaturePath, File& out, bool utf8);

// "\n.\n": ends an unterminated last line (or adds an empty line after a
// terminated one) and adds the terminator line.
bool WriteTerminator(File& out);

// Appends a finished spool-format file to folder `folder` of `home` through
// the mail store (which keeps the folder whole if the process dies).
bool AppendToFolder(std::string_view home, std::string_view folder, std::string_view spoolPath);

// Writes one message with `write` into a temporary spool-format file (under
// the wait cursor) and appends it to folder `folder` of `home`.
bool WriteMessageToFolder(std::string_view home, std::string_view folder,
                          const std::function<bool(File& out)>& write);

}  // namespace mavo::compose
