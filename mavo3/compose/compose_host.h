// What the compose window needs from the program: the settings it reads and
// stores back, the scratch file of the draft and a word when it has queued a
// message or goes away. The application implements it.
#pragma once

#include <cstdint>
#include <string>

#include "mavo3/settings/settings_store.h"

namespace mavo::compose {

class RecipientsList;

class ComposeHost {
  public:
    virtual ~ComposeHost() = default;
    // The program's settings: what the window reads (sender, home
    // directory, connection state, editor) and what it stores back (the
    // signature chosen, its toolbar, font, colours and placement).
    virtual SettingsStore& Settings() const = 0;
    // A MAILNET slot of its own for a send from the window, logging in as
    // the main connection does (its login name, password and server); the
    // window ends it with ENDSOCKCTRL. -1 when there is none.
    virtual int16_t OpenSendSlot() { return -1; }
    // The ScratchFile the creator wrote the draft into.
    virtual std::string ScratchPath() const = 0;
    // The generic template as a file opened into the body starts with it
    // ("" when switched off, or when NotUseReadFile is set).
    virtual std::string FileTemplate() const { return {}; }
    // Before and after the window changes the outbox: the main window closes
    // its own store of it and opens it again.
    virtual void OutboxWillChange() {}
    virtual void OutboxChanged() {}
    // The message was queued in the outbox or sent (a re-edited message's
    // original leaves the outbox now).
    virtual void Delivered() {}
    // The recipients list of the list mode (nullptr: none).
    virtual RecipientsList* Recipients() const { return nullptr; }
    // The window is being destroyed.
    virtual void ComposeClosed() {}
};

}  // namespace mavo::compose
