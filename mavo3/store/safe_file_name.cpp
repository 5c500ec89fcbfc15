#include "mavo3/store/safe_file_name.h"

#include "platform/encoding.h"

namespace mavo::store {
namespace {

bool IsSjisTrail(unsigned char b) {
    return b >= 0x40 && b <= 0xFC && b != 0x7F;
}

// Whether every byte belongs to a Shift_JIS character.
bool IsValidSjis(std::string_view s) {
    for (size_t k = 0; k < s.size(); ++k) {
        const auto b = static_cast<unsigned char>(s[k]);
        if (IsSjisLead(b)) {
            if (k + 1 >= s.size() || !IsSjisTrail(static_cast<unsigned char>(s[k + 1])))
                return false;
            ++k;
        } else if (b == 0x80 || b == 0xA0 || b >= 0xFD) {
            return false;
        }
    }
    return true;
}

// Whether the text is UTF-8; `wide` tells whether it holds a character of
// three or four bytes (as every kanji and kana is in UTF-8).
bool IsValidUtf8(std::string_view s, bool* wide) {
    *wide = false;
    for (size_t k = 0; k < s.size();) {
        const auto b = static_cast<unsigned char>(s[k]);
        int more = b < 0x80 ? 0 : (b >> 5) == 6 ? 1 : (b >> 4) == 14 ? 2 : (b >> 3) == 30 ? 3 : -1;
        if (more < 0)
            return false;
        if (more >= 2)
            *wide = true;
        for (int j = 1; j <= more; ++j) {
            if (k + j >= s.size() || (static_cast<unsigned char>(s[k + j]) & 0xC0) != 0x80)
                return false;
        }
        k += static_cast<size_t>(more) + 1;
    }
    return true;
}

// Longest a name may be in bytes of the file system (UTF-8).
constexpr size_t kMaxFsNameBytes = 255;

size_t DefaultFsSize(std::string_view sjis) {
    return ToFsName(sjis).size();
}

}  // namespace

std::string CutShiftJis(std::string_view sjis, size_t maxBytes, const FsNameSize& size) {
    // Shift_JIS converts character by character, so the file-system form of
    // the name is the forms of its characters one after another; ASCII
    // stays as it is.
    size_t used = 0;
    size_t k = 0;
    while (k < sjis.size()) {
        const auto b = static_cast<unsigned char>(sjis[k]);
        const size_t len = IsSjisLead(b) && k + 1 < sjis.size() ? 2 : 1;
        const size_t width = b < 0x80 ? 1 : (size ? size : DefaultFsSize)(sjis.substr(k, len));
        if (used + width > maxBytes)
            break;
        used += width;
        k += len;
    }
    return std::string(sjis.substr(0, k));
}

std::string SafeAttachmentName(std::string_view name, const FsNameSize& fsSize) {
    std::string text(name);
    // A name from a UTF-8 encoded word arrives as UTF-8. Short runs of it can
    // also pass for Shift_JIS; a character of three bytes or more decides.
    bool wide = false;
    if (IsValidUtf8(text, &wide) && (wide || !IsValidSjis(text))) {
        // Characters Shift_JIS lacks come back as "?", which is no name character.
        text = Utf8ToSjis(text);
        for (char& c : text) {
            if (c == '?')
                c = '_';
        }
    }
    // One pass over whole characters: directory parts go, stray and control
    // bytes are replaced.
    std::string out;
    for (size_t k = 0; k < text.size(); ++k) {
        const auto b = static_cast<unsigned char>(text[k]);
        if (IsSjisLead(b) && k + 1 < text.size() &&
            IsSjisTrail(static_cast<unsigned char>(text[k + 1]))) {
            out += text[k];
            out += text[k + 1];
            ++k;
        } else if (b == '/' || b == '\\') {
            out.clear();
        } else if (b < 0x20 || b == 0x7F || b == 0x80 || b == 0xA0 || b >= 0xFD || IsSjisLead(b)) {
            out += '_';
        } else {
            out += static_cast<char>(b);
        }
    }
    const size_t first = out.find_first_not_of(" \t");
    if (first == std::string::npos)
        return "";
    out.erase(0, first);
    out.erase(out.find_last_not_of(" \t") + 1);
    if (out == "." || out == "..")
        return "";
    // Cut at a character boundary where the file-system form would pass
    // its limit (one walk over the characters that fit).
    return CutShiftJis(out, kMaxFsNameBytes, fsSize);
}

}  // namespace mavo::store
