// Whole lines out of a platform file, with their line feed when they have one.
#pragma once

#include <string>

namespace mavo {
class File;
}

namespace mavo::compose {

// Replaces `line` with the next line of any length, keeping its final "\n"
// (absent only on an unterminated last line). False at the end of the file
// with nothing read.
bool ReadLineWithEnd(File& file, std::string& line);

}  // namespace mavo::compose
