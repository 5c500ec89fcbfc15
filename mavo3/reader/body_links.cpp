/*
 * Prepares quoted text for copying and decides what a selection in the body stands for. The text
 * before the first colon is lower-cased to compare it as a scheme, while the returned text keeps
 * its own spelling: "MAILTO:Abc" gives "Abc".
 */
#include "mavo3/reader/body_links.h"

#include "mavo3/store/text_case.h"

namespace mavo {

std::string QuotedCopyText(const std::vector<std::string>& parts, std::string_view prefix) {
    std::string out;
    for (const std::string& p : parts) {
        out.append(prefix);
        out += p;
        // The last line gets its CR LF too; no parts give an empty text.
        out += "\r\n";
    }
    return out;
}

UrlChoice ChooseUrlAction(std::string_view selected) {
    UrlChoice c;
    const size_t colon = selected.find(':');
    if (selected.empty() || colon == std::string_view::npos)
        return c;
    const std::string scheme = store::SjisLower(selected.substr(0, colon));
    if (scheme == "http" || scheme == "ftp" || scheme == "gopher") {
        c.action = UrlChoice::Browser;
        c.text = std::string(selected);
    } else if (scheme == "mailto") {
        c.action = UrlChoice::NewMessage;
        c.text = std::string(selected.substr(colon + 1));
    }
    return c;
}

std::optional<std::string> AddressOfSelection(std::string_view selected) {
    if (selected.empty())
        return std::nullopt;
    const size_t colon = selected.find(':');
    // Without a colon the whole selection is taken as an address, unchecked, whereas
    // ChooseUrlAction leaves such a selection at its default.
    if (colon == std::string_view::npos)
        return std::string(selected);
    if (store::SjisLower(selected.substr(0, colon)) == "mailto")
        return std::string(selected.substr(colon + 1));
    return std::nullopt;
}

}  // namespace mavo
