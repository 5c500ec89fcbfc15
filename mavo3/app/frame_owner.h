// What the main window needs from the application object that owns it.
#pragma once

#include <QPointer>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <string>

#include "mavo3/app/list_font.h"

class QPrinter;

namespace mavo {

class HeaderFilter;
class Profile;
class SettingsStore;
class SavedPassword;
struct ConnectValues;
namespace compose {
class CMavoSend;
}
namespace store {
class MailStore;
}
namespace compose {
struct MessageTemplates;
class RecipientsList;
}  // namespace compose

// Hooks of the compose window (it comes and goes with its commands).
struct ComposeHooks {
    QPointer<QWidget> window;
    std::function<bool()> sending;         // in the middle of a send
    std::function<void()> idleRefresh;     // toolbar and control states
    std::function<void()> closeByProgram;  // closes without asking
    std::function<bool()> listMode;        // recipients-list mode
};

class FrameOwner {
  public:
    virtual ~FrameOwner() = default;
    virtual SettingsStore& Settings() = 0;
    virtual store::MailStore& CurrentFolder() = 0;
    virtual SavedPassword& Password() = 0;
    virtual const ListFont& SmallListFont() const = 0;
    virtual const ListFont& LargeListFont() const = 0;
    virtual QPrinter& Printer() = 0;
    // The header display filter of the body pane.
    virtual HeaderFilter& Filter() = 0;

    // Close of the main window: the busy test (message 211); false keeps the
    // program running.
    virtual bool QueryClose() = 0;
    // Writes every setting to the profile.
    virtual void SaveAllSettings() = 0;

    // The connection's work after the Connect dialog: login test, slot,
    // notification window, outbox question.
    virtual void Connect(const ConnectValues& values) = 0;
    // Receive (120), or delete read mail on the host and receive (32786).
    virtual void Receive(bool deleteRead) = 0;
    // Disconnect (32778).
    virtual void Disconnect() = 0;

    // State of windows and objects outside the main window.
    virtual bool DatabaseLoaded() const = 0;
    virtual bool ComposeListMode() const = 0;
    virtual bool RecipientsNotEmpty() const = 0;

    // The main connection's MAILNET slot (-1 while there is none) and the
    // ScratchFile's path (a file-system name), for the send commands.
    virtual int16_t MainSlot() const = 0;
    virtual std::string ScratchFilePath() const = 0;

    // The profile (the message templates are read from it) and the compose
    // window's hooks, set when the window is made.
    virtual Profile& ProfileFile() = 0;
    // Gives a new compose window what the program keeps for it (its key
    // table, the key names in its menus).
    virtual void InstallComposeWindow(compose::CMavoSend& window) = 0;
    virtual void SetComposeHooks(ComposeHooks hooks) = 0;
    // The message templates (loaded at start, saved at exit and after their
    // dialog) and the recipients list, both owned by the application.
    virtual compose::MessageTemplates& Templates() = 0;
    virtual compose::RecipientsList& Recipients() = 0;
};

}  // namespace mavo
