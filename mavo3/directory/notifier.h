// How the directory code reports to the user: one box per message, texts in
// Shift_JIS. The program passes its own message-box routine; PlatformNotifier
// goes straight to the platform's message-box service.
#pragma once

#include <string>
#include <string_view>

#include "platform/types.h"

namespace mavo::directory {

class Notifier {
  public:
    virtual ~Notifier() = default;
    // Shows `text` with the MB_* `type`; returns the button pressed.
    virtual int Show(std::string_view text, unsigned type) = 0;
    // String `id` of the string table, "%1" replaced by `arg1`.
    int ShowId(unsigned id, unsigned type, std::string_view arg1 = {});
};

// Boxes captioned "Mavo3" owned by `owner`, with the exclamation icon when
// the type names none.
class PlatformNotifier : public Notifier {
  public:
    explicit PlatformNotifier(MAVO_HWND owner = nullptr) : owner_(owner) {}
    int Show(std::string_view text, unsigned type) override;

  private:
    MAVO_HWND owner_;
};

}  // namespace mavo::directory
