// HTML as text: any input gives UTF-8 for UTF-8 input, and text without
// markup comes out with only its white space collapsed.
#include <cstdint>
#include <string>

#include "check.h"
#include "jcodec/mailtext/ascii.h"
#include "jcodec/mailtext/html_text.h"
#include "jcodec/mailtext/utf8.h"

using mailtext::fuzz::ExpectUtf8;
using mailtext::fuzz::Fail;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string in(reinterpret_cast<const char*>(data), size);
    std::string out = mailtext::HtmlToText(in);
    if (!mailtext::IsValidUtf8(in))
        return 0;
    ExpectUtf8(out, "text is not UTF-8");
    if (in.find_first_of("<&") != std::string::npos)
        return 0;
    std::string want;
    bool space = false;
    for (char c : in) {
        if (mailtext::IsMailSpace(c)) {
            space = !want.empty();
        } else {
            if (space)
                want += ' ';
            space = false;
            want += c;
        }
    }
    // U+00A0 is written as a plain space.
    std::string plain;
    for (size_t i = 0; i < want.size(); ++i) {
        if (want[i] == '\xC2' && i + 1 < want.size() && want[i + 1] == '\xA0') {
            plain += ' ';
            ++i;
        } else {
            plain += want[i];
        }
    }
    while (!plain.empty() && plain.back() == ' ')
        plain.pop_back();
    if (!plain.empty())
        plain += '\n';
    if (out != plain)
        Fail("plain text changed");
    return 0;
}
