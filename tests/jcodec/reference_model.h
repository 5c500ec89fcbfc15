// A literal, slow model of the codec rules, written step by step from the
// rules as documented, on NUL-terminated strings. The fuzzers and the
// fast-path tests hold the library's optimised code to it.
#pragma once

#include <cstring>
#include <string>
#include <vector>

namespace jcodec::reference {

// Two JIS rows share one lead byte: the odd row takes the lower trail bytes, the even row those
// from 9F up. For 30 21 the row is even: 47 / 2 + 0x71 is 88 and 21 + 7E is 9F, giving 88 9F.
inline void Jis2Sjis(int j1, int j2, std::string& out) {
    // Lead bytes jump from 9F to E0, past the single-byte katakana: row 5E gives 2E + 71 = 9F, and
    // row 5F gives 2F + B1 = E0.
    int s1 = (j1 - 1) / 2 + (j1 <= 0x5E ? 0x71 : 0xB1);
    int s2;
    if (j1 % 2 == 1) {
        s2 = j2 + 0x1F;
        // 7F is no trail byte, so values from there on move up by one: j2 of 60 gives 7F and then
        // 80.
        if (s2 >= 0x7F)
            s2 += 1;
    } else {
        s2 = j2 + 0x7E;
    }
    out += static_cast<char>(s1 % 256);
    out += static_cast<char>(s2 % 256);
}

// The inverse of Jis2Sjis: 88 9F gives 2 * 88 - E0 = 30 and 9F - 7E = 21. With orBits 0x80 the
// pair comes out as EUC (B0 A1), with 0 as JIS.
inline void Sjis2Jis(int s1, int s2, int orBits, std::string& out) {
    int j1, j2;
    if (s2 <= 0x9E) {
        j1 = s1 <= 0x9F ? 2 * s1 - 0xE1 : 2 * s1 - 0x161;
        j2 = s2 >= 0x80 ? s2 - 0x1F - 1 : s2 - 0x1F;
    } else {
        j1 = s1 <= 0x9F ? 2 * s1 - 0xE0 : 2 * s1 - 0x160;
        j2 = s2 - 0x7E;
    }
    // A trail byte below 1F makes j2 negative, and % would keep the sign. Adding 256 first gives a
    // byte value: s2 of 01 gives -30 and then E2.
    out += static_cast<char>(((j1 + 256) % 256) | orBits);
    out += static_cast<char>(((j2 + 256) % 256) | orBits);
}

// Plain char may be signed, so a byte such as 88 would compare as negative without this cast.
inline int U(const char* s, size_t i) {
    return static_cast<unsigned char>(s[i]);
}

// Looking at s[i + 1] stays inside the string, because s[i] is not NUL and the next byte is at
// worst the terminator.
inline std::string EucToSjis(const char* s) {
    std::string out;
    for (size_t i = 0; s[i] != 0;) {
        int b = U(s, i);
        if (b <= 0x7F) {
            out += s[i++];
        } else if (s[i + 1] == 0) {
            break;  // orphan: dropped
        } else if (b == 0x8E) {
            // A half-width katakana takes two bytes in EUC, and both are replaced by the one "@".
            out += '@';
            i += 2;
        } else {
            // Without their high bits the two bytes are the JIS pair: B0 A1 becomes 30 21.
            Jis2Sjis(b & 0x7F, U(s, i + 1) & 0x7F, out);
            i += 2;
        }
    }
    return out;
}

inline std::string SjisToEuc(const char* s) {
    std::string out;
    for (size_t i = 0; s[i] != 0;) {
        int b = U(s, i);
        if (b <= 0x7F) {
            out += s[i++];
        } else if (b >= 0xA0 && b <= 0xDF) {
            // In Shift_JIS these are single bytes, so only one is consumed. Taking two would put
            // the rest of the text out of step.
            out += '@';
            ++i;
        } else if (s[i + 1] == 0) {
            break;
        } else {
            Sjis2Jis(b, U(s, i + 1), 0x80, out);
            i += 2;
        }
    }
    return out;
}

// The kanji flag says which mode the output is in, so escapes are written only when the mode
// changes: 88 9F 88 9F gives ESC $ B, "0!0!" and one ESC ( B.
inline std::string SjisToJis(const char* s) {
    std::string out;
    bool kanji = false;
    for (size_t i = 0; s[i] != 0;) {
        int b = U(s, i);
        if (b <= 0x7F || (b >= 0xA0 && b <= 0xDF)) {
            if (kanji) {
                out += "\x1B(B";
                kanji = false;
            }
            out += b <= 0x7F ? s[i] : '@';
            ++i;
        } else if (s[i + 1] == 0) {
            // A lead byte without a trail byte is dropped, but the loop is left rather than the
            // function, so an open kanji run still gets its closing escape.
            break;
        } else {
            if (!kanji) {
                out += "\x1B$B";
                kanji = true;
            }
            Sjis2Jis(b, U(s, i + 1), 0, out);
            i += 2;
        }
    }
    if (kanji)
        out += "\x1B(B";
    return out;
}

inline std::string JisToSjis(const char* s) {
    std::string out;
    bool kanji = false;
    for (size_t i = 0; s[i] != 0;) {
        // The tests run from left to right and stop at the first mismatch, so a NUL inside a cut
        // escape is never passed.
        if (s[i] == 0x1B && s[i + 1] == '$' && (s[i + 2] == 'B' || s[i + 2] == '@')) {
            kanji = true;
            i += 3;
        } else if (s[i] == 0x1B && s[i + 1] == '(' &&
                   (s[i + 2] == 'B' || s[i + 2] == 'J' || s[i + 2] == 'H')) {
            kanji = false;
            i += 3;
        } else if (!kanji) {
            // An escape other than those above is ordinary data: copied here, and taken as part of
            // a pair in kanji mode.
            out += s[i++];
        } else if (s[i + 1] == 0) {
            break;
        } else {
            Jis2Sjis(U(s, i), U(s, i + 1), out);
            i += 2;
        }
    }
    return out;
}

// Returns 2 for Shift_JIS and 0 otherwise, also for pure ASCII. The first pass looks for a byte
// from 80 to 9F, which EUC has only as 8E before a katakana byte. The second checks that the bytes
// above 7F can be taken in pairs.
inline int CheckEucOrSjis(const char* s) {
    bool sjis = false;
    for (size_t i = 0; s[i] != 0;) {
        int b = U(s, i);
        if (b <= 0x7F || b >= 0xA0) {
            ++i;
            continue;
        }
        // This comes before the test for the end, so a lone 88 or 8E as the last byte also counts
        // as Shift_JIS.
        if (!(b == 0x8E && U(s, i + 1) >= 0xA0 && U(s, i + 1) <= 0xDF))
            sjis = true;
        if (s[i + 1] == 0)
            break;
        i += 2;
    }
    if (sjis)
        return 2;
    for (size_t i = 0; s[i] != 0;) {
        if (U(s, i) >= 0x80) {
            // A lead byte with nothing after it cannot be EUC: a single B1 passes the first loop
            // and gets 2 here.
            if (s[i + 1] == 0)
                return 2;
            i += 2;
        } else {
            ++i;
        }
    }
    return 0;
}

inline int Base64Index(char c) {
    const char* alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    // strchr also finds the terminator, so without the test a NUL would get index 64. Other
    // characters outside the alphabet count 0, like "A".
    const char* at = c ? std::strchr(alphabet, c) : nullptr;
    return at ? static_cast<int>(at - alphabet) : 0;
}

// Decodes text as the header and file decoders do; 3 bytes per group.
inline std::string Base64Groups(const std::string& text) {
    // p counts everything from the first "=" to the end, whatever it is, and those characters all
    // read as 0. A started group still gives three bytes: "Q*==" gives 40 00 00, and the callers
    // cut off the surplus.
    size_t p = text.find('=') == std::string::npos ? 0 : text.size() - text.find('=');
    std::string out;
    for (size_t g = 0; g < text.size(); g += 4) {
        int c[4];
        for (size_t k = 0; k < 4; ++k)
            c[k] = g + k < text.size() - p ? Base64Index(text[g + k]) : 0;
        out += static_cast<char>(((c[0] << 2) | (c[1] >> 4)) & 0xFF);
        out += static_cast<char>(((c[1] << 4) | (c[2] >> 2)) & 0xFF);
        out += static_cast<char>(((c[2] << 6) | c[3]) & 0xFF);
    }
    return out;
}

inline std::string Base64(const std::string& bytes) {
    const char* alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    // The outer % 3 adds nothing when the size is already a multiple of three.
    std::string padded = bytes + std::string((3 - bytes.size() % 3) % 3, '\0');
    std::string out;
    for (size_t i = 0; i < padded.size(); i += 3) {
        int b0 = static_cast<unsigned char>(padded[i]);
        int b1 = static_cast<unsigned char>(padded[i + 1]);
        int b2 = static_cast<unsigned char>(padded[i + 2]);
        out += alphabet[b0 >> 2];
        out += alphabet[((b0 << 4) | (b1 >> 4)) & 0x3F];
        out += alphabet[((b1 << 2) | (b2 >> 6)) & 0x3F];
        out += alphabet[b2 & 0x3F];
    }
    // Characters that carry real bits, 8n / 6 rounded up: for 8 bytes (64 + 5) / 6 is 11, so the
    // last of the 12 becomes "=".
    size_t keep = (8 * bytes.size() + 5) / 6;
    for (size_t i = keep; i < out.size(); ++i)
        out[i] = '=';
    return out;
}

// MIME_DECODE into a C string buffer, as the steps describe it.
inline std::string MimeDecode(const char* src) {
    std::string dst;  // a C string: appends go after its first NUL
    // Going through c_str() cuts dst at its first NUL before adding. The word "QQBC" decodes to 41
    // 00 42, and only "A" is left when the next text is appended.
    auto cat = [&dst](const std::string& s) { dst = std::string(dst.c_str()) + s; };
    auto hasPrefix = [](const char* s) {
        return std::strstr(s, "=?ISO-2022-JP?B?") || std::strstr(s, "=?iso-2022-jp?B?");
    };
    if (!hasPrefix(src)) {
        cat(src);
        return dst.c_str();
    }
    const char* s = src;
    for (;;) {
        // Never null, since hasPrefix has just found a prefix in s. It may be an earlier "=?" of
        // another kind, though, which is then treated as the word.
        const char* start = std::strstr(s, "=?");
        cat(std::string(s, start));
        const char* end = std::strstr(start, "?=");
        if (!end) {
            cat(start);
            break;
        }
        size_t len = static_cast<size_t>(end - start);
        // The length includes the 16 characters of the prefix. The first test must come first, as
        // len - 16 would wrap round for a shorter word. Either way the rest is copied, with any
        // later words undecoded.
        if (len < 16 || len - 16 > 512) {
            cat(start);
            break;
        }
        cat(Base64Groups(std::string(start + 16, end)));
        s = end + 2;
        if (!hasPrefix(s)) {
            cat(s);
            break;
        }
    }
    return dst.c_str();
}

inline std::string MimeEncode(const char* src) {
    std::string out;
    const char* s = src;
    if (!std::strstr(s, "\x1B$B"))
        return src;
    // Each round starts with an ESC $ B known to be ahead, from the test before the loop or the
    // one at its end, so start is never null.
    for (;;) {
        const char* start = std::strstr(s, "\x1B$B");
        out.append(s, start);
        const char* leave = std::strstr(start, "\x1B(B");
        if (!leave) {
            out += start;
            break;
        }
        // The segment keeps both escapes, so each word decodes by itself to a complete JIS run.
        std::string segment(start, leave + 3);
        if (segment.size() > 512) {
            out += start;
            break;
        }
        out += "=?ISO-2022-JP?B?" + Base64(segment) + "?=";
        s = leave + 3;
        if (!std::strstr(s, "\x1B$B")) {
            out += s;
            break;
        }
    }
    return out;
}

// A text-mode file read with fgets(buf, max + 1): CR LF reads as LF, and each
// piece ends after a line feed or at max characters.
inline std::vector<std::string> TextPieces(const std::string& file, size_t max) {
    std::string text;
    for (size_t i = 0; i < file.size(); ++i) {
        if (file[i] == '\r' && i + 1 < file.size() && file[i + 1] == '\n')
            continue;
        text += file[i];
    }
    std::vector<std::string> pieces;
    std::string piece;
    for (char c : text) {
        piece += c;
        // A line of exactly max characters leaves its line feed to a piece of its own: with max 3,
        // "abc\n" gives "abc" and "\n".
        if (c == '\n' || piece.size() == max) {
            pieces.push_back(piece);
            piece.clear();
        }
    }
    if (!piece.empty())
        pieces.push_back(piece);
    return pieces;
}

// MIME_FILEDECODE's output for a file's contents.
inline std::string Base64FileDecode(const std::string& file) {
    std::string out;
    for (const std::string& piece : TextPieces(file, 126)) {
        // c_str() ends the line at its first NUL, so whatever follows in the piece is ignored.
        std::string line = piece.c_str();
        if (!line.empty() && line.back() == '\n')
            line.pop_back();
        size_t p = line.find('=') == std::string::npos ? 0 : line.size() - line.find('=');
        // Only whole bytes of the characters before "=" are kept: "QQ==" has two, and 2 * 6 / 8 is
        // 1.
        out += Base64Groups(line).substr(0, (line.size() - p) * 6 / 8);
    }
    return out;
}

// The output also holds what was decoded before a failure, so a result of 0 does not mean that it
// is empty.
struct UuResult {
    int result;  // 1 decoded, 0 failed
    std::string output;
};

// UU_FILEDECODE's result and output for a file's contents.
inline UuResult UuFileDecode(const std::string& file) {
    std::vector<std::string> pieces = TextPieces(file, 80);
    size_t at = 0;
    while (at < pieces.size() && pieces[at].compare(0, 6, "begin ") != 0)
        ++at;
    if (at == pieces.size())
        return {0, ""};
    while (at < pieces.size() && pieces[at].back() != '\n')
        ++at;  // the rest of a long begin line
    // If the begin line is the last one and has no line feed, at ends up past the size. The loop
    // is then skipped and the result is 0.
    ++at;
    // Space and "`" both give 0, as 60 - 20 is 40 and the mask removes it.
    auto value = [](char c) { return (static_cast<unsigned char>(c) - 0x20u) & 0x3Fu; };
    std::string out;
    bool checking = false;
    for (; at < pieces.size(); ++at) {
        std::string line = pieces[at].c_str();
        if (line.find('\n') != std::string::npos)
            line.erase(line.find('\n'));
        for (char& c : line) {
            // "~" would count 30 by itself; as "^" it counts 62.
            if (c == '~')
                c = '^';
        }
        // Blanks lost at the end of a line come back as spaces, which count 0. An empty line thus
        // has a first character too, and its count of 0 ends the decoding with success.
        line.resize(79, ' ');
        unsigned n = value(line[0]);
        if (n == 0)
            return {1, out};
        size_t groups = (n + 2) / 3;
        // The mark after the groups must lie within the 79 characters. A count of 57 needs 19
        // groups and has its mark at 77; 58 needs 20 and fails.
        if (1 + 4 * groups > 79)
            return {0, out};
        std::string bytes;
        for (size_t g = 0; g < groups; ++g) {
            unsigned c1 = value(line[1 + 4 * g]), c2 = value(line[2 + 4 * g]);
            unsigned c3 = value(line[3 + 4 * g]), c4 = value(line[4 + 4 * g]);
            bytes += static_cast<char>(((c1 << 2) | (c2 >> 4)) & 0xFF);
            bytes += static_cast<char>(((c2 << 4) | (c3 >> 2)) & 0xFF);
            bytes += static_cast<char>(((c3 << 6) | c4) & 0xFF);
        }
        // Added before the checksum is looked at, so the bytes of a line that fails are in the
        // output as well.
        out += bytes.substr(0, n);
        char mark = line[1 + 4 * groups];
        // The first mark that is not white space turns checking on for this line and all later
        // ones. From then on a space there is compared as 0.
        if (!std::strchr(" \t\n\v\f\r", mark))
            checking = true;
        unsigned sum = 0;
        // The sum takes in all bytes of the groups, also those beyond n that were not put out.
        for (char b : bytes)
            sum += static_cast<unsigned char>(b);
        if (checking && value(mark) != sum % 64)
            return {0, out};
    }
    return {0, out};
}

}  // namespace jcodec::reference
