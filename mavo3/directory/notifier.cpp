#include "mavo3/directory/notifier.h"

#include "mavo3/res/strings.h"
#include "platform/ui.h"

namespace mavo::directory {

int Notifier::ShowId(unsigned id, unsigned type, std::string_view arg1) {
    return Show(ReplaceArg(res::String(id), arg1), type);
}

int PlatformNotifier::Show(std::string_view text, unsigned type) {
    if ((type & MB_ICONMASK) == 0)
        type |= MB_ICONEXCLAMATION;
    return ShowMessageBox(owner_, text, "Mavo3", type);
}

std::string ReplaceArg(std::string_view text, std::string_view arg) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 1 < text.size() && text[i + 1] == '1') {
            out += arg;
            ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}

std::string ReplaceNumber(std::string_view text, long n) {
    std::string out(text);
    size_t at = out.find("%d");
    if (at != std::string::npos)
        out.replace(at, 2, std::to_string(n));
    return out;
}

}  // namespace mavo::directory
