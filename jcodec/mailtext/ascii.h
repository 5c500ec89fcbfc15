// ASCII helpers shared by the mail text decoders (mail syntax is ASCII;
// other bytes are never folded or classified here).
#pragma once

#include <string>
#include <string_view>

#include "platform/hex.h"

namespace mailtext {

constexpr char LowerAscii(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

constexpr bool IsWsp(char c) {
    return c == ' ' || c == '\t';
}

// Space, tab, CR and LF.
constexpr bool IsMailSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

inline bool EqualNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (LowerAscii(a[i]) != LowerAscii(b[i]))
            return false;
    }
    return true;
}

inline bool StartsWithNoCase(std::string_view s, std::string_view prefix) {
    return s.size() >= prefix.size() && EqualNoCase(s.substr(0, prefix.size()), prefix);
}

inline std::string LowerCopy(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        c = LowerAscii(c);
    return out;
}

inline std::string_view Trim(std::string_view s) {
    while (!s.empty() && IsMailSpace(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && IsMailSpace(s.back()))
        s.remove_suffix(1);
    return s;
}

// The value of a hexadecimal digit, or -1.
using mavo::HexDigitValue;
constexpr int HexValue(char c) {
    return HexDigitValue(c);
}

}  // namespace mailtext
