// The main window's sending commands: send everything waiting in "送信ﾄﾚｲ"
// (32774) and send a chosen file as a binary message (111).
//
// Both run the network off the GUI thread while the main window is disabled
// and the status bar tells how far the send is ("ﾒｰﾙ送信中... 3/10"); they
// hold ConnectionState at 2 and give it back as 1 (a file queued while
// offline leaves it at 0).
#pragma once

#include <functional>
#include <map>

namespace mavo {

class MavoApp;
class MainFrame;

// Adds both commands to the main window's command table.
void AddSendCommands(MainFrame& frame, MavoApp& owner,
                     std::map<unsigned, std::function<void()>>& handlers);

void SendOutboxCommand(MainFrame& frame, MavoApp& owner);
void SendFileCommand(MainFrame& frame, MavoApp& owner);

}  // namespace mavo
