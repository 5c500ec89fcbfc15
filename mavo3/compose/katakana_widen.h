// Half-width katakana (Shift_JIS single bytes 0xA1-0xDF) to their full-width
// Shift_JIS forms, a voiced or semi-voiced mark joined with the kana before
// it where a combined character exists ("ｶﾞ" becomes "ガ", "ﾊﾟ" "パ").
//
// The codecs turn half-width katakana into "@" on the way to ISO-2022-JP and
// EUC-JP, so text is widened before it is handed over in those codes. The
// stored copies keep what the user wrote.
#pragma once

#include <string>
#include <string_view>

namespace mavo::compose {

// True when the Shift_JIS text holds a half-width katakana byte (double-byte
// characters are stepped over whole).
bool HasHalfWidthKatakana(std::string_view sjis);

std::string WidenHalfWidthKatakana(std::string_view sjis);

// Copies a Shift_JIS text file line by line with its katakana widened.
// False when either file cannot be opened or a write fails.
bool WidenKatakanaFile(std::string_view fromPath, std::string_view toPath);

}  // namespace mavo::compose
