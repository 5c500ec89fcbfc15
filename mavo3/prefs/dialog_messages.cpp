/*
 * Builds a message from the string table, filling in only the first "%1"; a text without one
 * ignores `arg`.
 */
#include "mavo3/prefs/dialog_messages.h"

#include "mavo3/res/strings.h"

namespace mavo::prefs {

std::string MessageText(unsigned id, std::string_view arg) {
    std::string s = res::String(id);
    size_t at = s.find("%1");
    if (at != std::string::npos) {
        s.replace(at, 2, arg);
    }
    return s;
}

}  // namespace mavo::prefs
