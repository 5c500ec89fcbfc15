// What the notification window needs of the program: the connection state,
// two settings, the main window's status bar and receive command, and the
// POP3 count.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace mavo::notify {

class PostHost {
  public:
    virtual ~PostHost() = default;
    // ConnectionState 2; SetBusy(false) returns a busy connection to idle.
    virtual bool Busy() const = 0;
    virtual void SetBusy(bool busy) = 0;
    virtual int MailCheckMinutes() const = 0;  // MailChkTime
    virtual bool PopUpNotice() const = 0;      // PostTop
    // RealUserName, or the login name when it is empty (Shift_JIS).
    virtual std::string NoticeName() const = 0;
    virtual void SetStatusText(const std::string& sjis) = 0;
    virtual void RefreshCommandStates() = 0;
    // Made on the GUI thread, run on a worker: the number of messages on the
    // server (POPREAD without spool), negative on failure.
    virtual std::function<int16_t()> CountCall() = 0;
    // Command 120 to the main window, which is restored and brought forward.
    virtual void ReceiveMail() = 0;
};

}  // namespace mavo::notify
