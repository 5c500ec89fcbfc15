// Quoted-printable (RFC 2045) and the "Q" encoding of header words (RFC 2047).
#pragma once

#include <string>
#include <string_view>

namespace mailtext {

// A body: "=XX" (either case) becomes the byte, "=" at the end of a line
// (spaces after it allowed) joins the line to the next, spaces and tabs
// before a line end are dropped, and any other "=" stays as written. Line
// ends (LF or CR LF) are kept as they are.
std::string DecodeQuotedPrintable(std::string_view text);

// The text of a "Q" encoded word: "_" is a space, "=XX" the byte, any other
// character itself.
std::string DecodeQWord(std::string_view text);

}  // namespace mailtext
