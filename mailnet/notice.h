// Telling the user what went wrong, and the wait cursor of blocking calls.
#pragma once

#include <string_view>

#include "platform/types.h"

namespace mailnet {

// A warning box (exclamation icon, no caption) owned by `owner`; nothing
// when the owner is nullptr.
void Warn(MAVO_HWND owner, std::string_view text);
// The same box, shown also without an owner.
void WarnAlways(MAVO_HWND owner, std::string_view text);

// Shows the wait cursor until End() or the end of the scope.
class BusyCursor {
  public:
    BusyCursor();
    ~BusyCursor() { End(); }
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;
    void End();

  private:
    bool active_ = false;
};

}  // namespace mailnet
