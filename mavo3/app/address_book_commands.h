// The address book and recipients-list commands: the editing dialog (128),
// the add dialog of the mail list (32781), the recipients list's commands of
// the main window (112, 126, 127, 101) and of the compose window (the
// picker 32861 and 126, 127, 101 there).
#pragma once

#include <functional>
#include <map>

namespace mavo {

class MavoApp;
class MainFrame;
namespace compose {
class CMavoSend;
}

void RegisterAddressBookCommands(MainFrame& frame, MavoApp& owner,
                                 std::map<unsigned, std::function<void()>>& handlers);

// Gives a new compose window its address book and recipients-list handlers.
void InstallComposeAddressCommands(MainFrame& frame, MavoApp& owner, compose::CMavoSend& w);

// Command 112: the compose window in recipients-list mode.
void OpenRecipientsListCompose(MainFrame& frame, MavoApp& owner);

}  // namespace mavo
