// The main window's staff-directory commands: search (124), search for the
// sender (32797) or the selected body text (32798), display options (106)
// and loading from the local file (32777); and Help (32787), which opens the
// user manual in the desktop's browser.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace mavo {

class MavoApp;
class MainFrame;

void RegisterDirectoryCommands(MainFrame& frame, MavoApp& app,
                               std::map<unsigned, std::function<void()>>& handlers);

// Opens the manual with xdg-open; message 3001 when there is none or it
// cannot be opened.
void OpenManual();
// The same for the manual at `manual` ("" : none), started by `start`.
void OpenManual(const std::string& manual,
                const std::function<bool(const std::vector<std::string>& argv)>& start);

}  // namespace mavo
