#include "platform/text_form.h"

#include <bitset>
#include <cstdint>
#include <vector>

#include "platform/encoding.h"
#include "platform/iconv_converter.h"
#include "platform/utf8.h"

namespace mavo {
namespace {

constexpr std::string_view kGeta = "\x81\xAC";  // "〓"

// One well-formed UTF-8 sequence at s[0, left): its length and code point,
// or 0.
size_t DecodeUtf8(const unsigned char* s, size_t left, char32_t& cp) {
    const size_t n = Utf8SequenceLength(s, left);
    if (n != 0)
        cp = Utf8CodePoint(s, n);
    return n;
}

bool IsHalfWidthKanaPoint(char32_t cp) {
    return cp >= 0xFF61 && cp <= 0xFF9F;
}

// The double-byte codes of Shift_JIS read two ways: as code page 932 reads
// them (the screen) and as JIS X 0208 (what ISO-2022-JP and EUC-JP readers
// take the same code for). The few codes the two read differently (the wave
// dash, the double vertical line, the minus, the cent, pound and not signs)
// carry either reading to ISO-2022-JP, as mailers have always sent them.
struct Tables {
    std::bitset<0x10000> held;         // code points code page 932 or JIS X 0208 hold
    std::bitset<0x10000> jisAssigned;  // Shift_JIS codes of JIS X 0208 characters
    // Code point -> the JIS X 0208 code that carries it (0: none).
    std::vector<uint16_t> jisCode = std::vector<uint16_t>(0x10000);

    Tables() {
        IconvConverter cp932("UTF-8", "CP932");
        IconvConverter jis("UTF-8", "SHIFT_JIS");
        for (unsigned lead = 0x81; lead <= 0xFC; ++lead) {
            if (lead > 0x9F && lead < 0xE0)
                continue;
            for (unsigned trail = 0x40; trail <= 0xFC; ++trail) {
                if (trail == 0x7F)
                    continue;
                const uint16_t code = static_cast<uint16_t>(lead << 8 | trail);
                const char32_t asCp932 = Read(cp932, code);
                const char32_t asJis = Read(jis, code);
                if (asCp932 != 0 && asCp932 < 0x10000)
                    held.set(asCp932);
                if (asJis == 0 || asJis >= 0x10000)
                    continue;
                held.set(asJis);
                jisAssigned.set(code);
                jisCode[asJis] = code;
                if (asCp932 != 0 && asCp932 < 0x10000 && jisCode[asCp932] == 0)
                    jisCode[asCp932] = code;
            }
        }
    }

    // The one character a code converts to, or 0.
    static char32_t Read(IconvConverter& cd, uint16_t code) {
        if (!cd.Ok())
            return 0;
        const char in[2] = {static_cast<char>(code >> 8), static_cast<char>(code & 0xFF)};
        bool bad = false;
        const std::string out =
            cd.Run(std::string_view(in, 2), [&bad](char*& p, size_t& left, std::string&) {
                bad = true;
                p += left;
                left = 0;
            });
        char32_t cp = 0;
        if (bad || out.empty() ||
            DecodeUtf8(reinterpret_cast<const unsigned char*>(out.data()), out.size(), cp) !=
                out.size())
            return 0;
        return cp;
    }
};

const Tables& T() {
    static const Tables tables;
    return tables;
}

// Walks the characters of well-formed UTF-8; false at an ill-formed byte.
template <typename Each>
bool ForEachChar(std::string_view utf8, Each each) {
    const auto* s = reinterpret_cast<const unsigned char*>(utf8.data());
    for (size_t i = 0; i < utf8.size();) {
        char32_t cp = 0;
        const size_t n = DecodeUtf8(s + i, utf8.size() - i, cp);
        if (n == 0)
            return false;
        if (!each(cp, i, n))
            return false;
        i += n;
    }
    return true;
}

// The bytes a character of the UTF-8 text counts for the limits.
size_t LimitBytes(char32_t cp, size_t utf8Length) {
    if (cp < 0x80 || IsHalfWidthKanaPoint(cp))
        return 1;
    if (cp < 0x10000 && T().held.test(cp))
        return 2;
    return utf8Length;
}

}  // namespace

bool IsUtf8Text(std::string_view text) {
    return HasNonAscii(text) && IsValidUtf8(text);
}

std::string TextToUtf8(std::string_view text) {
    if (!HasNonAscii(text) || IsValidUtf8(text))
        return std::string(text);
    return SjisToUtf8(text);
}

std::string TextFromUtf8(std::string_view utf8) {
    if (!HasNonAscii(utf8))
        return std::string(utf8);
    std::string u = IsValidUtf8(utf8) ? std::string(utf8) : SanitizeUtf8(utf8);
    const std::string sjis = Utf8ToSjis(u);
    if (SjisToUtf8(sjis) != u || IsUtf8Text(sjis))
        return u;
    return sjis;
}

std::string TextToSjis(std::string_view text) {
    return IsUtf8Text(text) ? Utf8ToSjis(text, kGeta) : std::string(text);
}

std::string TextInForm(std::string_view text, bool utf8) {
    return utf8 ? TextToUtf8(text) : TextToSjis(text);
}

std::string JoinTexts(std::string_view a, std::string_view b) {
    if (!IsUtf8Text(a) && !IsUtf8Text(b)) {
        std::string joined = std::string(a) + std::string(b);
        if (!IsUtf8Text(joined))
            return joined;
    }
    return TextToUtf8(a) + TextToUtf8(b);
}

size_t LimitLength(std::string_view text) {
    if (!IsUtf8Text(text))
        return text.size();
    size_t n = 0;
    ForEachChar(text, [&n](char32_t cp, size_t, size_t len) {
        n += LimitBytes(cp, len);
        return true;
    });
    return n;
}

size_t LimitCut(std::string_view text, size_t limit) {
    if (!IsUtf8Text(text)) {
        // Shift_JIS: never between a lead byte and its trail byte.
        size_t i = 0;
        while (i < text.size() && i < limit) {
            const size_t step = IsSjisLead(static_cast<unsigned char>(text[i])) ? 2 : 1;
            if (i + step > limit)
                break;
            i += step;
        }
        return std::min(i, text.size());
    }
    size_t counted = 0, cut = 0;
    ForEachChar(text, [&](char32_t cp, size_t at, size_t len) {
        counted += LimitBytes(cp, len);
        if (counted > limit)
            return false;
        cut = at + len;
        return true;
    });
    return cut;
}

bool SjisFitsJis(std::string_view sjis) {
    for (size_t i = 0; i < sjis.size(); ++i) {
        const unsigned char c = sjis[i];
        if (c < 0x80 || (c >= 0xA1 && c <= 0xDF))
            continue;
        if (!IsSjisLead(c) || i + 1 >= sjis.size())
            return false;
        const uint16_t code = static_cast<uint16_t>(c << 8 | static_cast<unsigned char>(sjis[++i]));
        if (!T().jisAssigned.test(code))
            return false;
    }
    return true;
}

std::optional<std::string> Utf8ToJisSjis(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    const bool fits = ForEachChar(utf8, [&out](char32_t cp, size_t, size_t) {
        if (cp < 0x80) {
            out.push_back(static_cast<char>(cp));
        } else if (IsHalfWidthKanaPoint(cp)) {
            out.push_back(static_cast<char>(cp - 0xFF61 + 0xA1));
        } else {
            const uint16_t code = cp < 0x10000 ? T().jisCode[cp] : 0;
            if (code == 0)
                return false;
            out.push_back(static_cast<char>(code >> 8));
            out.push_back(static_cast<char>(code & 0xFF));
        }
        return true;
    });
    if (!fits)
        return std::nullopt;
    return out;
}

std::optional<std::string> TextToJisSjis(std::string_view text) {
    if (IsUtf8Text(text))
        return Utf8ToJisSjis(text);
    if (!SjisFitsJis(text))
        return std::nullopt;
    return std::string(text);
}

}  // namespace mavo
