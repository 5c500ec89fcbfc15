// Handing a finished PDF document to a system printer: the CUPS client "lp"
// started directly (no shell) with the printer, the job title and the file.
#pragma once

#include <string>
#include <vector>

namespace mavo {

// The argument vector of the submission: "lp", "-d" and the printer unless
// `printer` is empty (the default printer), "-t" and the title, "-n" and the
// copies when more than one, then the file.
std::vector<std::string> SubmitCommand(const std::string& printer, const std::string& title,
                                       int copies, const std::string& file);

// Runs the command found in PATH and waits for it, keeping the windows
// painted. True when it ran and exited with status 0.
bool RunSubmit(const std::vector<std::string>& argv);

}  // namespace mavo
