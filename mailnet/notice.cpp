/*
 * Shows warning boxes and pairs the wait cursor's Begin with a single End.
 */
#include "mailnet/notice.h"

#include "platform/ui.h"

namespace mailnet {

void Warn(MAVO_HWND owner, std::string_view text) {
    if (owner != nullptr)
        WarnAlways(owner, text);
}

void WarnAlways(MAVO_HWND owner, std::string_view text) {
    mavo::ShowMessageBox(owner, text, "", mavo::MB_OK | mavo::MB_ICONEXCLAMATION);
}

BusyCursor::BusyCursor() : active_(true) {
    mavo::WaitCursor().Begin();
}

void BusyCursor::End() {
    // A caller may end the cursor early; the destructor's second call then does nothing.
    if (!active_)
        return;
    active_ = false;
    mavo::WaitCursor().End();
}

}  // namespace mailnet
