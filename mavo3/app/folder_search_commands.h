// The modeless folder search of the main window: command 32796 opens dialog
// 1540; its reports become MSG_FIND_FOLDER, MSG_FIND_MAIL and MSG_FIND_TEXT,
// handled here with the window's FolderSearchState.
#pragma once

#include <functional>
#include <map>

namespace mavo {

class MainFrame;

void RegisterFolderSearch(MainFrame& frame, std::map<unsigned, std::function<void()>>& handlers);

}  // namespace mavo
