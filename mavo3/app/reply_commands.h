// The main window's commands that prepare the compose window from a stored
// message: reply (115), reply to all (32882), forward (116) and re-edit of a
// queued message (32879); and the template dialog (32800).
#pragma once

#include <functional>
#include <map>

namespace mavo {

class MavoApp;
class MainFrame;

void RegisterReplyCommands(MainFrame& frame, MavoApp& owner,
                           std::map<unsigned, std::function<void()>>& handlers);

}  // namespace mavo
