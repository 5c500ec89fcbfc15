// ASCII case folding for mail text that skips the second byte of Shift_JIS
// double-byte characters.
#pragma once

#include <string>
#include <string_view>

#include "platform/encoding.h"

namespace mavo::store {

inline char LowerAscii(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
}
inline char UpperAscii(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
}

inline std::string SjisLower(std::string_view s) {
    std::string out(s);
    for (size_t i = 0; i < out.size(); ++i) {
        if (IsSjisLead(static_cast<unsigned char>(out[i])) && i + 1 < out.size()) {
            ++i;
        } else {
            out[i] = LowerAscii(out[i]);
        }
    }
    return out;
}

}  // namespace mavo::store
