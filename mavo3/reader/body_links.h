// What the body pane's selection commands make of the selected text: the
// lines of a quoted copy, and the address or URL a selection names.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace mavo {

// The selected parts of the body lines, each with `prefix` in front and
// CR LF after it.
std::string QuotedCopyText(const std::vector<std::string>& parts, std::string_view prefix);

// The open-URL command's reading of a selection.
struct UrlChoice {
    enum Action { None, Browser, NewMessage } action = None;
    std::string text;  // the URL as selected, or the address after "mailto:"
};
UrlChoice ChooseUrlAction(std::string_view selected);

// The address a new message goes to from a selection: the whole text
// without ":", the part after "mailto:" (any case); nothing otherwise.
std::optional<std::string> AddressOfSelection(std::string_view selected);

}  // namespace mavo
