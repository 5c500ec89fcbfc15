/*
 * Finds the end of a header block and looks up single fields in it, both by walking from LF to LF.
 * Nothing is copied: a field value is a view into the caller's buffer and is valid only as long as
 * that buffer.
 */
#include "jcodec/mailtext/header_fields.h"

#include "jcodec/mailtext/ascii.h"

namespace mailtext {

size_t BodyOffset(std::string_view text) {
    size_t line = 0;
    while (line < text.size()) {
        size_t eol = text.find('\n', line);
        if (eol == std::string_view::npos)
            return text.size();
        // The length leaves out the LF, so an empty CR LF line has length 1.
        size_t len = eol - line;
        if (len == 0 || (len == 1 && text[line] == '\r'))
            return eol + 1;
        line = eol + 1;
    }
    return text.size();
}

std::optional<std::string_view> FieldValue(std::string_view header, std::string_view name) {
    size_t line = 0;
    while (line < header.size()) {
        size_t eol = header.find('\n', line);
        size_t next = eol == std::string_view::npos ? header.size() : eol + 1;
        std::string_view l = header.substr(line, next - line);
        // The size test comes first and guards the index. The colon must follow the name directly,
        // so "Subject" does not match "Subject-X:".
        if (l.size() > name.size() && l[name.size()] == ':' && StartsWithNoCase(l, name)) {
            size_t end = next;
            // Continuation lines start with a space or tab.
            while (end < header.size() && IsWsp(header[end])) {
                size_t e = header.find('\n', end);
                end = e == std::string_view::npos ? header.size() : e + 1;
            }
            std::string_view v =
                header.substr(line + name.size() + 1, end - line - name.size() - 1);
            // Only the ends are trimmed; breaks before continuation lines stay inside the value.
            while (!v.empty() && IsWsp(v.front()))
                v.remove_prefix(1);
            while (!v.empty() && (v.back() == '\n' || v.back() == '\r'))
                v.remove_suffix(1);
            return v;
        }
        line = next;
    }
    return std::nullopt;
}

}  // namespace mailtext
