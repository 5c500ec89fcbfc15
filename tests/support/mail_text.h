// Mail text for test folders, shared by the store, reader and program tests.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace mavo::testing {

// The header lines of a plain message: From, Subject and Date, in that order.
std::vector<std::string> PlainHeader(const std::string& from, const std::string& subject,
                                     const std::string& date);

// One message as a mailbox stores it: the header lines, an empty line, the
// body lines (a line that begins with "." gets a second one) and the "."
// line, every line ended by CR LF.
std::string StoredMessage(const std::vector<std::string>& header,
                          const std::vector<std::string>& body);

// A message as sent (LF or CR LF lines) as the receiving loop stores it:
// each part converted or kept as the arrival plan says, LF lines, lines that
// begin with "." doubled, without the terminator line.
std::string StoredAsReceived(std::string_view sent);

// LF line ends turned into CR LF.
std::string Crlf(std::string_view lf);

}  // namespace mavo::testing
