/*
 * Turns string-table numbers into text for the virtual Show, which PlatformNotifier implements
 * with a message box.
 */
#include "mavo3/directory/notifier.h"

#include "mavo3/res/strings.h"
#include "platform/ui.h"

namespace mavo::directory {

int Notifier::ShowId(unsigned id, unsigned type, std::string_view arg1) {
    return Show(res::Message(id, arg1), type);
}

int PlatformNotifier::Show(std::string_view text, unsigned type) {
    // Only the icon bits are tested, so a plain MB_OK gains the icon.
    if ((type & MB_ICONMASK) == 0)
        type |= MB_ICONEXCLAMATION;
    return ShowMessageBox(owner_, text, "Mavo3", type);
}

}  // namespace mavo::directory
