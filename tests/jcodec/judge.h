// Runs the independent judges of the differential tests (Python's codecs,
// coreutils base64, sharutils) as child processes.
#pragma once

#include <string>

namespace jcodec::testing {

// Runs a shell command; returns its exit status and appends its standard
// output to `out` when given.
int RunCommand(const std::string& command, std::string* out = nullptr);

// Quotes one argument for the shell.
std::string ShellQuote(const std::string& arg);

}  // namespace jcodec::testing
