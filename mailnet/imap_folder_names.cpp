// Folder names in modified UTF-7: printable ASCII stands for itself ("&" as
// "&-"), anything else as UTF-16 in a base64 of "+" and "," between "&" and
// "-".
#include <cstdint>
#include <string>

#include "mailnet/imap.h"

namespace mailnet::imap {
namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+,";

// The reverse of kAlphabet: 'A' gives 0, 'a' 26, '0' 52. Ordinary base64's '/' and '=' give -1,
// which makes FolderNameToUtf8 give up on decoding the name.
int Sextet(char c) {
    if (c >= 'A' && c <= 'Z')
        return c - 'A';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 26;
    if (c >= '0' && c <= '9')
        return c - '0' + 52;
    if (c == '+')
        return 62;
    if (c == ',')
        return 63;
    return -1;
}

// Picks the length by the size of cp and spreads its bits over the bytes, six to each byte after
// the first. U+65E5 takes the three-byte branch and becomes E6 97 A5.
void PutUtf8(std::string& out, uint32_t cp) {
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

// The next code point of UTF-8 text; false for bytes out of form.
bool NextUtf8(std::string_view s, size_t& i, uint32_t& cp) {
    const auto b = static_cast<unsigned char>(s[i]);
    // The lead byte tells how many bytes follow: 0xE6 >> 4 is 14, so two. A continuation byte in
    // lead position, or 0xF8 and above, gives -1.
    int extra = b < 0x80 ? 0 : (b >> 5) == 6 ? 1 : (b >> 4) == 14 ? 2 : (b >> 3) == 30 ? 3 : -1;
    // Also refuses a sequence cut off by the end of the text, so the loop below stays inside s.
    // The caller must pass i < s.size().
    if (extra < 0 || i + static_cast<size_t>(extra) >= s.size())
        return false;
    // The mask keeps the payload bits of the lead byte: 0x1F, 0x0F or 0x07 for one, two or three
    // following bytes.
    cp = extra == 0 ? b : b & (0x3F >> extra);
    for (int k = 1; k <= extra; ++k) {
        const auto c = static_cast<unsigned char>(s[i + static_cast<size_t>(k)]);
        if ((c & 0xC0) != 0x80)
            return false;
        cp = (cp << 6) | (c & 0x3F);
    }
    i += static_cast<size_t>(extra) + 1;
    return cp <= 0x10FFFF;
}

// Writes the units high byte first and cuts the bits into groups of six. U+65E5 gives the bytes 65
// E5 and so "ZeU": two full groups, then four bits filled up with two zeros. No '=' padding is
// written.
void FlushUtf16(std::string& out, const std::u16string& units) {
    std::string bytes;
    for (char16_t u : units) {
        bytes.push_back(static_cast<char>(u >> 8));
        bytes.push_back(static_cast<char>(u & 0xFF));
    }
    uint32_t acc = 0;
    int bits = 0;
    for (unsigned char c : bytes) {
        acc = (acc << 8) | c;
        bits += 8;
        while (bits >= 6) {
            bits -= 6;
            out.push_back(kAlphabet[(acc >> bits) & 0x3F]);
        }
    }
    if (bits > 0)
        out.push_back(kAlphabet[(acc << (6 - bits)) & 0x3F]);
}

}  // namespace

// Decodes each "&...-" section and copies the rest, so "&ZeU-" becomes U+65E5 in UTF-8. A section
// without its '-' or with a foreign character returns the whole name as it came, never a
// half-decoded one.
std::string FolderNameToUtf8(std::string_view name) {
    std::string out;
    for (size_t i = 0; i < name.size(); ++i) {
        char c = name[i];
        if (c != '&') {
            out.push_back(c);
            continue;
        }
        size_t end = name.find('-', i + 1);
        if (end == std::string_view::npos)
            return std::string(name);
        if (end == i + 1) {
            out.push_back('&');
            i = end;
            continue;
        }
        uint32_t acc = 0;
        int bits = 0;
        std::u16string units;
        for (size_t k = i + 1; k < end; ++k) {
            int v = Sextet(name[k]);
            if (v < 0)
                return std::string(name);
            acc = (acc << 6) | static_cast<uint32_t>(v);
            bits += 6;
            // Bits short of a full unit at the end of a section are padding and are dropped: "ZeU"
            // holds 18 bits, one unit and two left over.
            if (bits >= 16) {
                bits -= 16;
                units.push_back(static_cast<char16_t>((acc >> bits) & 0xFFFF));
            }
        }
        for (size_t k = 0; k < units.size(); ++k) {
            uint32_t cp = units[k];
            if (cp >= 0xD800 && cp < 0xDC00 && k + 1 < units.size() && units[k + 1] >= 0xDC00 &&
                units[k + 1] < 0xE000) {
                // Joins a surrogate pair: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 =
                // 0x1F600.
                cp = 0x10000 + ((cp - 0xD800) << 10) + (units[k + 1] - 0xDC00);
                ++k;
            }
            PutUtf8(out, cp);
        }
        i = end;
    }
    return out;
}

// Collects consecutive characters outside printable ASCII in `pending`, so that a whole run shares
// one "&...-" section instead of one section for each character.
std::string FolderNameFromUtf8(std::string_view utf8) {
    std::string out;
    std::u16string pending;
    auto flush = [&] {
        if (pending.empty())
            return;
        out.push_back('&');
        FlushUtf16(out, pending);
        out.push_back('-');
        pending.clear();
    };
    for (size_t i = 0; i < utf8.size();) {
        uint32_t cp = 0;
        if (!NextUtf8(utf8, i, cp)) {
            cp = 0xFFFD;
            // After a malformed or truncated sequence NextUtf8 has left i in place; without this
            // step the loop would not end.
            ++i;
        }
        if (cp >= 0x20 && cp <= 0x7E) {
            // The pending run must be written before this character, or the two would change
            // places.
            flush();
            if (cp == '&')
                out += "&-";
            else
                out.push_back(static_cast<char>(cp));
            continue;
        }
        if (cp >= 0x10000) {
            cp -= 0x10000;
            // Splits into a surrogate pair: U+1F600 less 0x10000 is 0xF600, giving D83D and DE00.
            pending.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
            pending.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
        } else {
            pending.push_back(static_cast<char16_t>(cp));
        }
    }
    // Writes the run that a name ending outside printable ASCII still has pending.
    flush();
    return out;
}

}  // namespace mailnet::imap
