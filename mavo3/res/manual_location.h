// Where the user manual (HTML, docs/manual in the sources) is to be found: in
// the source tree when the program runs from its build tree, else installed
// beside the program (<prefix>/share/doc/mavo3/manual).
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace mavo::res {

// The directory of the running program (file-system name), "" when unknown.
std::string ProgramDirectory();

// The manual's start pages that are looked for, in order, for a program in
// `programDir` (file-system names).
std::vector<std::string> ManualCandidates(std::string_view programDir);

// The first candidate that exists, "" when there is none.
std::string FindManual(std::string_view programDir);
inline std::string FindManual() {
    return FindManual(ProgramDirectory());
}

}  // namespace mavo::res
