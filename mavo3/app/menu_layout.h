// The main window's menus, context menus and toolbar slots as data, so that
// the window builds them and tests read them from one place.
#pragma once

#include <string>
#include <vector>

namespace mavo {

struct MenuNode {
    enum Kind { Command, Separator, Submenu, FolderSendMenu };
    Kind kind = Command;
    unsigned id = 0;                 // command id (Command)
    std::string text;                // Shift_JIS item text (Command, Submenu)
    std::vector<MenuNode> children;  // Submenu
};

// The menu bar: one Submenu node per menu, in order.
const std::vector<MenuNode>& MainMenuBar();
// Context menus 3 (mail list), 4 (message body) and 5 (folder pane).
const std::vector<MenuNode>& MailListMenu();
const std::vector<MenuNode>& BodyMenu();
const std::vector<MenuNode>& FolderPaneMenu();
// The item text of a command in the menu bar ("" when it has none).
std::string MenuText(unsigned id);

// A toolbar slot: a command id, 0 for a separator, kFolderBoxSlot for the box.
inline constexpr unsigned kFolderBoxSlot = 1093;
const std::vector<unsigned>& ToolbarSlots(int toolbar /*1 or 2*/, bool large);

// A command's prompt: the status-bar text (before "\n") and the tip (after
// it, or the whole prompt when there is no "\n").
std::string CommandPrompt(unsigned id);
std::string CommandStatusText(unsigned id);
std::string CommandTipText(unsigned id);

}  // namespace mavo
