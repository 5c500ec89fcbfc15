// The main window's commands that open the compose window or the signature
// editor: new message (114), new message to an address (32876) and the
// signature editor (32877), the opener of 32876 in the mail operations, and
// the opening of the compose window that the reply, forward, re-edit and
// recipients-list commands share.
#pragma once

#include <functional>
#include <map>
#include <string>

#include "mavo3/compose/compose_window.h"
#include "mavo3/compose/reply_draft.h"

namespace mavo {

class MainFrame;
class MavoApp;

// Adds the handlers to the main window's table.
void RegisterComposeCommands(MainFrame& frame, MavoApp& owner,
                             std::map<unsigned, std::function<void()>>& handlers);

// Opens (or brings forward) the compose window with `to` preset; the mail
// operations call this for 32876 with the address they took.
void OpenNewMessage(MainFrame& frame, MavoApp& owner, const std::string& to);

// The compose window while one exists (hidden while an external editor
// runs), else nullptr.
compose::CMavoSend* CurrentComposeWindow();
// Brings an existing compose window (restored when minimised) and its last
// active pop-up to the top; false when there is none.
bool BringComposeForward();

// The draft preparation's view of the templates and the user.
compose::DraftContext DraftContextOf(MavoApp& owner);

// What an opener gives the new window besides its preset.
struct ComposeOpen {
    compose::ComposePreset preset;
    // Runs once when the window has queued or sent its message.
    std::function<void()> delivered;
};
// Creates and shows the compose window over the scratch file the caller has
// written (message 230 when the window cannot be made).
compose::CMavoSend* ShowComposeWindow(MainFrame& frame, MavoApp& owner, ComposeOpen open);

}  // namespace mavo
