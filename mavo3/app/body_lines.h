// The lines of the message body pane as Shift_JIS texts, one per line of
// the shown text.
#pragma once

#include <string>
#include <vector>

namespace mavo {

class MainFrame;

std::vector<std::string> BodyLines(MainFrame& frame);

}  // namespace mavo
