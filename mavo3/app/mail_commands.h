// The main window's commands on stored mail and on the body pane's
// selection: delete to the trash and empty it, move to a folder (folder box,
// "送る(&N)" submenu, new folder), save and append a body, plain and quoted
// copy, open a URL or address, offer addresses to the address book, and
// extract or delete attachments.
#pragma once

#include <functional>
#include <map>
#include <string>

namespace mavo {

class MainFrame;

// Adds the handlers of these commands to the main window's command table.
void RegisterMailCommands(MainFrame& frame, std::map<unsigned, std::function<void()>>& handlers);

// Where a new message to an address is started (commands 32799 on a mailto
// URL and 32876). The compose window installs its opener here; until then
// the address is computed and handed to nobody.
using NewMessageToAddressHook = std::function<void(const std::string& address)>;
void SetNewMessageToAddressHook(NewMessageToAddressHook hook);

// Where command 32781 hands the caret message's candidate addresses (one
// comma-separated text: reply address, To, Cc). The address book's add
// dialog installs itself here.
using AddToAddressBookHook = std::function<void(const std::string& candidates)>;
void SetAddToAddressBookHook(AddToAddressBookHook hook);

}  // namespace mavo
