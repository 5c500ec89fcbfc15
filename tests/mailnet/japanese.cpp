/*
 * Converts UTF-8 text to the Japanese mail encodings and LF line ends to CR LF. Euc and Jis go
 * through Encode, which cuts the text at each LF and gives every piece its own iconv conversion,
 * while Sjis relies on the program's converter. A failed iconv call throws.
 */
#include "japanese.h"

#include <iconv.h>

#include <stdexcept>

#include "platform/encoding.h"

namespace mailnet::testing {
namespace {

std::string IconvLine(std::string_view utf8, const char* encoding) {
    iconv_t cd = iconv_open(encoding, "UTF-8");
    if (cd == reinterpret_cast<iconv_t>(-1))
        throw std::runtime_error("iconv_open");
    std::string out(utf8.size() * 4 + 16, '\0');
    char* in = const_cast<char*>(utf8.data());
    size_t inLeft = utf8.size();
    char* o = out.data();
    size_t oLeft = out.size();
    // The second call has no input and writes what returns the output to its initial state: a Jis
    // line ending in kanji gets its closing ESC ( B here.
    if (iconv(cd, &in, &inLeft, &o, &oLeft) == static_cast<size_t>(-1) ||
        iconv(cd, nullptr, nullptr, &o, &oLeft) == static_cast<size_t>(-1)) {
        iconv_close(cd);
        throw std::runtime_error("iconv");
    }
    iconv_close(cd);
    out.resize(out.size() - oLeft);
    return out;
}

}  // namespace

std::string Encode(std::string_view utf8, const char* encoding) {
    std::string out;
    size_t start = 0;
    // The bound includes utf8.size(): for "a\n" the second pass starts at 2, converts an empty
    // piece and ends without a second LF.
    while (start <= utf8.size()) {
        size_t lf = utf8.find('\n', start);
        std::string_view line =
            utf8.substr(start, lf == std::string_view::npos ? std::string_view::npos : lf - start);
        out += IconvLine(line, encoding);
        if (lf == std::string_view::npos)
            break;
        out.push_back('\n');
        start = lf + 1;
    }
    return out;
}

std::string Sjis(std::string_view utf8) {
    return mavo::Utf8ToSjis(utf8);
}
std::string Euc(std::string_view utf8) {
    return Encode(utf8, "EUC-JP");
}
std::string Jis(std::string_view utf8) {
    return Encode(utf8, "ISO-2022-JP");
}

std::string Crlf(std::string_view text) {
    std::string out;
    for (char c : text) {
        if (c == '\n')
            out.push_back('\r');
        out.push_back(c);
    }
    return out;
}

}  // namespace mailnet::testing
