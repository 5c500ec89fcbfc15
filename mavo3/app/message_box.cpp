/*
 * Settles the owner, caption and icon of a message box and hands it to ShowMessageBox. Owner and
 * caption come from one shared pointer, read anew for each box.
 */
#include "mavo3/app/message_box.h"

#include "mavo3/res/strings.h"
#include "platform/ui.h"

namespace mavo {
namespace {

// Not owned: the installed object must stay alive until another one, or null, replaces it.
ActiveWindowInfo* g_activeInfo = nullptr;

}  // namespace

ActiveWindowInfo* SetActiveWindowInfo(ActiveWindowInfo* info) {
    ActiveWindowInfo* prev = g_activeInfo;
    g_activeInfo = info;
    return prev;
}

unsigned WithDefaultIcon(unsigned type) {
    // A type that names an icon passes unchanged: MB_YESNO with MB_ICONSTOP keeps its stop icon,
    // while plain MB_YESNO gains the exclamation mark below.
    if ((type & MB_ICONMASK) != 0)
        return type;
    switch (type & MB_TYPEMASK) {
        case MB_OK:
        case MB_OKCANCEL:
        case MB_YESNO:
        case MB_YESNOCANCEL:
            return type | MB_ICONEXCLAMATION;
        default:
            return type;
    }
}

std::string MessageCaption() {
    static const std::string main = "Mavo3";
    static const std::string compose = res::Sjis("Mavo3ｴﾃﾞｨﾀ");
    return g_activeInfo && g_activeInfo->ComposeWindowActive() ? compose : main;
}

int AppMessageBox(std::string_view text, unsigned type, unsigned /*helpId*/) {
    MAVO_HWND owner = g_activeInfo ? g_activeInfo->ActiveWindow() : nullptr;
    return ShowMessageBox(owner, text, MessageCaption(), WithDefaultIcon(type));
}

int AppMessageBoxId(unsigned id, unsigned type, std::string_view arg1, std::string_view arg2) {
    return AppMessageBox(res::Message(id, arg1, arg2), type, id);
}

}  // namespace mavo
