// The directory code's boxes through the program's message-box routine
// (captioned for the active window).
#pragma once

#include "mavo3/app/message_box.h"
#include "mavo3/directory/notifier.h"

namespace mavo {

class AppNotifier : public directory::Notifier {
  public:
    int Show(std::string_view text, unsigned type) override { return AppMessageBox(text, type); }
};

}  // namespace mavo
