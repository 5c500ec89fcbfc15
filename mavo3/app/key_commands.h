// The key tables in the windows: the shortcut texts in the menus, the
// translation hook-up of each window and the key customization command
// (32785) of both windows.
#pragma once

#include <string_view>

#include "mavo3/prefs/key_table.h"

class QMenuBar;

namespace mavo {

class MainFrame;
class MavoApp;
namespace compose {
class CMavoSend;
}

// LabelMenus: every item of every pop-up of `bar` whose command is in the
// table shows its text before the first tab, a tab and the shortcut.
void LabelMenus(QMenuBar* bar, const prefs::KeyTable& table);

// At start-up: the main table translates the main window's keys (the body
// pane is its text area) and labels its menus.
void InstallMainKeys(MavoApp& app, MainFrame& frame);
// When the compose window is created: the same with the compose table (its
// body edit the text area), and its key customization command.
void InstallComposeKeys(MavoApp& app, compose::CMavoSend& window);
// Command 32785 of the main window.
void RunMainKeyCustomize(MavoApp& app, MainFrame& frame);

}  // namespace mavo
