// What the compose window needs from the program: the settings it reads and
// stores back, the connection state, the scratch file of the draft and a
// word when it has queued a message or goes away. The application
// implements it over its settings.
#pragma once

#include <cstdint>
#include <string>

namespace mavo::compose {

class RecipientsList;

enum class ComposeInt {
    AddSignature,
    OutBoxSave,
    MailCode,
    SendMailAll,
    SendToolBarType,
    UseExtEditor,
    EdtAutoChk,          // 0: the editor's end is noticed by itself, 1: the user confirms it
    EditerDispFontSize,  // tenths of a point
    SendWindowPosX,      // -32768: the system places the window
    SendWindowPosY,
    SendWindowSizeX,
    SendWindowSizeY,
};
enum class ComposeStr {
    Signature,
    EditerDispFontName,
    RealUserName,
    HomeDir,  // in effect
    Server,
    UserName,
    MailAddress,  // the login name when no address is set
    Editor,       // the external editor's command line
};
struct ComposeColor {
    uint8_t r = 0, g = 0, b = 0;
    bool operator==(const ComposeColor&) const = default;
};

inline constexpr int kSystemPlacement = -32768;

class ComposeHost {
  public:
    virtual ~ComposeHost() = default;
    virtual int Get(ComposeInt k) const = 0;
    virtual void Set(ComposeInt k, int v) = 0;
    virtual std::string Get(ComposeStr k) const = 0;
    virtual void Set(ComposeStr k, std::string v) = 0;
    // SendfColor (fore) and SendbColor.
    virtual ComposeColor Color(bool fore) const = 0;
    virtual void SetColor(bool fore, ComposeColor c) = 0;
    // 0 offline, 1 connected, 2 busy, 3 queueing a file.
    virtual int ConnectionState() const = 0;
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
