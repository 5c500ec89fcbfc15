// Failure reporting for the mail text fuzz targets.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "jcodec/mailtext/utf8.h"

namespace mailtext::fuzz {

[[noreturn]] inline void Fail(const char* what) {
    std::fprintf(stderr, "mailtext fuzz: %s\n", what);
    std::abort();
}

inline void ExpectUtf8(std::string_view s, const char* what) {
    if (!IsValidUtf8(s))
        Fail(what);
}

}  // namespace mailtext::fuzz
