// A new message asked for from outside the program: a mailto: link clicked
// in a browser or files sent from a file manager, given on the command line
// of this start or handed over by a later one.
#pragma once

#include <string>
#include <vector>

#include "mavo3/app/command_line.h"

namespace mavo {

class MainFrame;
class MavoApp;

// Opens the compose window filled from the link and with the files
// attached. A link that cannot be read, or files that cannot be attached,
// give their message; nothing opens when the link is refused or no file of
// a request without a link can be attached. While a compose window exists
// it comes forward instead, with a message that it is still open. False
// when no window was opened.
bool OpenLaunchRequest(MainFrame& frame, MavoApp& owner, const LaunchRequest& request);

// The request's files that can be attached, as program paths, each once:
// regular files that can be read and whose names hold no ",". The others
// are reported (messages 3104 and 3105).
std::vector<std::string> AttachableFiles(const std::vector<std::string>& fsNames);

}  // namespace mavo
