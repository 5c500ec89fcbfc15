/*
 * Decodes quoted-printable bodies and "Q" header words to raw bytes, leaving the charset to the
 * caller. Both decoders read escapes through EscapedByte and keep an "=" without two hex digits as
 * written; only the body decoder looks at line structure.
 */
#include "jcodec/mailtext/quoted_printable.h"

#include "jcodec/mailtext/ascii.h"

namespace mailtext {
namespace {

// The byte of "=XX" at s[k], or -1.
int EscapedByte(std::string_view s, size_t k) {
    // Both digits must lie inside s, so "=4" at the end is no escape.
    if (k + 2 >= s.size())
        return -1;
    int hi = HexValue(s[k + 1]);
    int lo = HexValue(s[k + 2]);
    return (hi < 0 || lo < 0) ? -1 : hi * 16 + lo;
}

}  // namespace

std::string DecodeQuotedPrintable(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    size_t i = 0;
    const size_t n = text.size();
    while (i < n) {
        size_t eol = text.find('\n', i);
        bool hasEol = eol != std::string_view::npos;
        size_t end = hasEol ? eol : n;
        size_t contentEnd = end;
        if (hasEol && contentEnd > i && text[contentEnd - 1] == '\r')
            --contentEnd;
        std::string_view line = text.substr(i, contentEnd - i);
        // Blanks go before the "=" test, so "abc= " still counts as a soft break. An encoded
        // space, "=20", survives because nothing is decoded yet.
        while (!line.empty() && IsWsp(line.back()))
            line.remove_suffix(1);
        bool soft = !line.empty() && line.back() == '=';
        if (soft)
            line.remove_suffix(1);
        for (size_t k = 0; k < line.size(); ++k) {
            char c = line[k];
            int b = c == '=' ? EscapedByte(line, k) : -1;
            if (b >= 0) {
                out += static_cast<char>(b);
                k += 2;
            } else {
                out += c;
            }
        }
        // A soft break drops the line end, which lets a character continue on the next line:
        // "=E3=81=\r\n=82" gives the bytes E3 81 82.
        if (hasEol && !soft)
            out.append(text.substr(contentEnd, end + 1 - contentEnd));
        i = hasEol ? end + 1 : n;
    }
    return out;
}

std::string DecodeQWord(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t k = 0; k < text.size(); ++k) {
        char c = text[k];
        if (c == '_') {
            out += ' ';
        } else if (int b = c == '=' ? EscapedByte(text, k) : -1; b >= 0) {
            out += static_cast<char>(b);
            k += 2;
        } else {
            out += c;
        }
    }
    return out;
}

}  // namespace mailtext
