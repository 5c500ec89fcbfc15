// Content-Type and Content-Disposition values: the type (or disposition) and
// its parameters, quoted strings and comments understood, RFC 2231 forms
// joined and decoded.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace mailtext {

// File names are cut to this many bytes of UTF-8 where the MIME reading
// takes them: no file system keeps a name of more than 255, and a hostile
// name of any length then costs every later step little.
inline constexpr size_t kMaxFileNameBytes = 1024;

struct Parameter {
    std::string name;   // lower case, without RFC 2231 marks
    std::string value;  // UTF-8 when `decoded`, else as written (quotes removed)
    bool decoded = false;
};

struct ContentField {
    std::string value;  // "text/plain", "attachment": lower case
    std::vector<Parameter> params;

    // The parameter of that name (lower case), or null.
    const Parameter* Find(std::string_view name) const;
    // A parameter as UTF-8 for the screen: RFC 2231 values as decoded, plain
    // ones with their RFC 2047 words decoded (as many mailers write file
    // names). Empty when the parameter is missing.
    std::string Text(std::string_view name) const;
    // A file name parameter as Text() gives it, cut at a character boundary
    // to at most kMaxFileNameBytes bytes.
    std::string FileNameText(std::string_view name) const;
    // A parameter as written, for syntax values (boundary, charset).
    std::string Raw(std::string_view name) const;
};

// Parses a field value (folded lines allowed).
ContentField ParseContentField(std::string_view value);

}  // namespace mailtext
