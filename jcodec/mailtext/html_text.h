// The text of an HTML part for a plain-text pane.
#pragma once

#include <string>
#include <string_view>

namespace mailtext {

// UTF-8 HTML to UTF-8 text: tags and comments removed, script, style and
// head dropped with their content, character references decoded (named ones
// of the common set, decimal and hexadecimal), white space collapsed except
// inside pre, a line break at block elements and br, a blank line around
// paragraphs, headings, lists, tables and quotes; list items start with
// "・", table cells are set apart by a space. Lines end in "\n".
std::string HtmlToText(std::string_view html);

// Decodes the character reference at s[at] ("&" there). Returns the length
// it takes, 0 when it is not one we know (it then stays as written).
size_t DecodeCharReference(std::string_view s, size_t at, std::string& out);

}  // namespace mailtext
