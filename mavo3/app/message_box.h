// The program's one message-box routine: every box of every window goes
// through here. The caption is "Mavo3", or "Mavo3ｴﾃﾞｨﾀ" while the compose
// window is the active window; the owner is the active window; a type that
// names no icon gets the default icon of its button set.
#pragma once

#include <string>
#include <string_view>

#include "platform/types.h"

namespace mavo {

// Tells the routine which window is active. The windows install one; without
// it boxes have no owner and the main caption.
class ActiveWindowInfo {
  public:
    virtual ~ActiveWindowInfo() = default;
    virtual MAVO_HWND ActiveWindow() const = 0;
    virtual bool ComposeWindowActive() const = 0;
};
// Returns the previous one.
ActiveWindowInfo* SetActiveWindowInfo(ActiveWindowInfo* info);

// OK, OK-Cancel, Yes-No and Yes-No-Cancel boxes get the exclamation icon when
// the type names none; Abort-Retry-Ignore and Retry-Cancel get none.
unsigned WithDefaultIcon(unsigned type);

// The caption for the window that is active now (Shift_JIS).
std::string MessageCaption();

// Shows `text` (Shift_JIS). `helpId` is kept for the callers' sake; there is
// no context help.
int AppMessageBox(std::string_view text, unsigned type, unsigned helpId = 0);
// Shows string `id` of the string table with "%1"/"%2" replaced.
int AppMessageBoxId(unsigned id, unsigned type, std::string_view arg1 = {},
                    std::string_view arg2 = {});

}  // namespace mavo
