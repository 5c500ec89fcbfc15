// The main window's preference commands: auto-save (119) and its rules
// (121), key customization (32785), the header filter (32795), the body font
// and colours (32863), the split style (32802) and the browser (32801).
#pragma once

#include <functional>
#include <map>

namespace mavo {

class MainFrame;
class MavoApp;

// Adds the handlers to the main window's table.
void RegisterPrefsCommands(MainFrame& frame, MavoApp& app,
                           std::map<unsigned, std::function<void()>>& handlers);

}  // namespace mavo
