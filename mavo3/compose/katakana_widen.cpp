/*
 * Turns each half-width katakana byte of a Shift_JIS text into a two-byte code, taking a following
 * sound mark into the same code where one exists. The scans step over double-byte characters
 * whole, since their second byte can also lie in 0xA1 to 0xDF. Text without such katakana is
 * returned unchanged, and the file version applies the string version to one line at a time.
 */
#include "mavo3/compose/katakana_widen.h"

#include <cstdint>

#include "mavo3/compose/line_read.h"
#include "platform/file.h"

namespace mavo::compose {
namespace {

// Full-width Shift_JIS codes of 0xA1 .. 0xDF, in order.
constexpr uint16_t kFullWidth[] = {
    0x8142, 0x8175, 0x8176, 0x8141, 0x8145, 0x8392, 0x8340, 0x8342, 0x8344, 0x8346, 0x8348,
    0x8383, 0x8385, 0x8387, 0x8362, 0x815B, 0x8341, 0x8343, 0x8345, 0x8347, 0x8349, 0x834A,
    0x834C, 0x834E, 0x8350, 0x8352, 0x8354, 0x8356, 0x8358, 0x835A, 0x835C, 0x835E, 0x8360,
    0x8363, 0x8365, 0x8367, 0x8369, 0x836A, 0x836B, 0x836C, 0x836D, 0x836E, 0x8371, 0x8374,
    0x8377, 0x837A, 0x837D, 0x837E, 0x8380, 0x8381, 0x8382, 0x8384, 0x8386, 0x8388, 0x8389,
    0x838A, 0x838B, 0x838C, 0x838D, 0x838F, 0x8393, 0x814A, 0x814B};
// The table is indexed by c - 0xA1, so it needs exactly 63 entries; this checks their number, not
// their order.
static_assert(sizeof(kFullWidth) / sizeof(kFullWidth[0]) == 0xDF - 0xA1 + 1);

constexpr unsigned char kVoicedMark = 0xDE;
constexpr unsigned char kSemiVoicedMark = 0xDF;

// The gap between the two ranges holds the half-width katakana, so no byte is both a lead byte and
// a kana.
bool IsLeadByte(unsigned char c) {
    return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
}
bool IsHalfKana(unsigned char c) {
    return c >= 0xA1 && c <= 0xDF;
}

// The combined code of kana `c` with the mark `mark`, or 0 when none exists.
uint16_t Combined(unsigned char c, unsigned char mark) {
    // The caller must have checked c with IsHalfKana, or the index leaves the table.
    uint16_t base = kFullWidth[c - 0xA1];
    if (mark == kVoicedMark) {
        // This one has no neighbouring voiced code: 0x8345 + 1 is 0x8346, which the table gives to
        // 0xAA.
        if (c == 0xB3)  // ｳﾞ
            return 0x8394;
        // Voiced forms directly follow the plain ones: 0xB6 gives 0x834A, and with the mark
        // 0x834B.
        if ((c >= 0xB6 && c <= 0xC4) || (c >= 0xCA && c <= 0xCE))  // ｶ..ﾄ, ﾊ..ﾎ
            return static_cast<uint16_t>(base + 1);
    } else if (mark == kSemiVoicedMark && c >= 0xCA && c <= 0xCE) {  // ﾊ..ﾎ
        // The semi-voiced form comes after the voiced one: 0xCA gives 0x836E, voiced 0x836F,
        // semi-voiced 0x8370.
        return static_cast<uint16_t>(base + 2);
    }
    return 0;
}

void Put(std::string& out, uint16_t code) {
    out += static_cast<char>(code >> 8);
    out += static_cast<char>(code & 0xFF);
}

}  // namespace

bool HasHalfWidthKatakana(std::string_view sjis) {
    for (size_t k = 0; k < sjis.size(); ++k) {
        unsigned char c = static_cast<unsigned char>(sjis[k]);
        if (IsHalfKana(c))
            return true;
        if (IsLeadByte(c))
            ++k;
    }
    return false;
}

std::string WidenHalfWidthKatakana(std::string_view sjis) {
    if (!HasHalfWidthKatakana(sjis))
        return std::string(sjis);
    std::string out;
    // No input byte yields more than two output bytes, so this is enough.
    out.reserve(sjis.size() * 2);
    for (size_t k = 0; k < sjis.size(); ++k) {
        unsigned char c = static_cast<unsigned char>(sjis[k]);
        if (IsLeadByte(c)) {
            out += sjis[k];
            // A lead byte at the very end has no partner and is copied alone.
            if (k + 1 < sjis.size())
                out += sjis[++k];
            continue;
        }
        if (!IsHalfKana(c)) {
            out += sjis[k];
            continue;
        }
        if (k + 1 < sjis.size()) {
            uint16_t joined = Combined(c, static_cast<unsigned char>(sjis[k + 1]));
            if (joined != 0) {
                Put(out, joined);
                ++k;
                continue;
            }
        }
        // A mark that joins nothing gets here on its own turn and is widened by itself, 0xDE to
        // 0x814A.
        Put(out, kFullWidth[c - 0xA1]);
    }
    return out;
}

bool WidenKatakanaFile(std::string_view fromPath, std::string_view toPath) {
    File in, out;
    if (!in.Open(fromPath, File::kReadBinary) || !out.Open(toPath, File::kWriteBinary))
        return false;
    // Line by line: a kana and its mark never stand on two lines.
    std::string line;
    // Splitting at a line feed cuts no double-byte character, as second bytes start at 0x40.
    while (ReadLineWithEnd(in, line)) {
        if (!out.Write(WidenHalfWidthKatakana(line)))
            return false;
    }
    // The loop also ends on a read error, so that is told apart from the end of the file here.
    return !in.HasError() && out.Close();
}

}  // namespace mavo::compose
