// The main window's commands that open the compose window or the signature
// editor: new message (114), new message to an address (32876) and the
// signature editor (32877). Installs the opener of 32876 in the mail
// operations.
#pragma once

#include <functional>
#include <map>
#include <string>

namespace mavo {

class MainFrame;
class FrameOwner;

// Adds the handlers to the main window's table.
void RegisterComposeCommands(MainFrame& frame, FrameOwner& owner,
                             std::map<unsigned, std::function<void()>>& handlers);

// Opens (or brings forward) the compose window with `to` preset; the mail
// operations call this for 32876 with the address they took.
void OpenNewMessage(MainFrame& frame, FrameOwner& owner, const std::string& to);

}  // namespace mavo
