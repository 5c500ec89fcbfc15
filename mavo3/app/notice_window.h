// The notification window of the program: hooks that create it at connect
// (with the settings, the main window and the connection's slot behind it)
// and destroy it at disconnect and exit.
#pragma once

#include "mavo3/notify/post_window.h"

namespace mavo {

class MainFrame;
class MavoApp;

// Installs the hooks on the application that owns `frame`. Called while the
// main window registers its commands.
void RegisterNoticeWindow(MainFrame& frame, MavoApp& app);
// The same with window options (tests use a short timer "minute").
void InstallNoticeWindow(MavoApp& app, MainFrame& frame, notify::PostWindow::Options options);

}  // namespace mavo
