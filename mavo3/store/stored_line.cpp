/*
 * Writes text as stored lines, split at each LF.
 */
#include "mavo3/store/stored_line.h"

namespace mavo::store {

void AppendStoredLine(std::string& out, std::string_view line) {
    if (!line.empty() && line.back() == '\r') {
        line.remove_suffix(1);
    }
    if (NeedsStuffing(line)) {
        out += '.';
    }
    out.append(line);
    out += "\r\n";
}

void AppendStoredMessage(std::string& out, std::string_view text) {
    // "a\n.b" becomes "a\r\n..b\r\n" plus the terminator. A final LF adds no empty line, and empty
    // text gives the terminator alone.
    while (!text.empty()) {
        size_t nl = text.find('\n');
        if (nl == std::string_view::npos) {
            AppendStoredLine(out, text);
            break;
        }
        AppendStoredLine(out, text.substr(0, nl));
        text.remove_prefix(nl + 1);
    }
    out.append(kStoredTerminator);
}

}  // namespace mavo::store
