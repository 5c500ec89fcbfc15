// Character set names as mail declares them, reduced to the few the program
// converts itself.
#pragma once

#include <string_view>

namespace mailtext {

enum class Charset {
    kUnknown,  // no name given
    kUsAscii,
    kUtf8,
    kIso2022Jp,  // JIS
    kShiftJis,   // Shift_JIS and its Windows extension (CP932)
    kEucJp,
    kIso8859_1,
    kOther,  // a name we do not convert ourselves (iconv may know it)
};

// The charset a name stands for, without regard to case; an RFC 2231
// language suffix ("utf-8*ja") is ignored. An empty name is kUnknown.
Charset CharsetFromName(std::string_view name);

// The charsets whose text the program stores as Shift_JIS.
constexpr bool IsJapaneseLegacy(Charset c) {
    return c == Charset::kIso2022Jp || c == Charset::kShiftJis || c == Charset::kEucJp;
}

}  // namespace mailtext
