// The JCODEC operations for C++ callers: no destination sizing by hand.
// Each one runs the same code as its C export.
#pragma once

#include <string>
#include <string_view>

#include "jcodec/jcodec.h"

namespace jcodec {

std::string EucToSjis(std::string_view src);
std::string SjisToEuc(std::string_view src);
std::string SjisToJis(std::string_view src);
std::string JisToSjis(std::string_view src);
// 0 EUC, 2 SJIS, as CHECKEUCORSJIS.
int CheckEucOrSjis(std::string_view text);
std::string MimeDecode(std::string_view src);
std::string MimeEncode(std::string_view src);

}  // namespace jcodec
