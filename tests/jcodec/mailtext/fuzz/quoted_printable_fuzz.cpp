// Quoted-printable and base64 text: what an encoder writes decodes back to
// the bytes, and any input decodes within its size.
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "check.h"
#include "jcodec/mailtext/base64_text.h"
#include "jcodec/mailtext/quoted_printable.h"

using mailtext::fuzz::Fail;

namespace {

// Every byte as =XX but letters, with a soft break every 60 characters.
std::string QpEncode(std::string_view bytes) {
    std::string out;
    size_t column = 0;
    for (unsigned char c : bytes) {
        // Room for "=XX" and the terminating zero.
        char piece[4];
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) {
            piece[0] = static_cast<char>(c);
            piece[1] = 0;
        } else {
            std::snprintf(piece, sizeof piece, "=%02X", c);
        }
        out += piece;
        column += std::string_view(piece).size();
        // The test follows a whole piece, so a soft break cannot split an escape. A line holds at
        // most 59 + 3 characters and the closing "=". CR and LF in the input are escaped, which
        // leaves soft breaks as the only raw ones.
        if (column >= 60) {
            out += "=\r\n";
            column = 0;
        }
    }
    return out;
}

std::string Base64Encode(std::string_view bytes) {
    static const char kA[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    for (size_t i = 0; i < bytes.size(); i += 3) {
        // Three bytes fill 24 bits, read out six at a time. A lone "M" (4D) gives 19 and 16, then
        // two pads: "TQ==".
        uint32_t v = static_cast<unsigned char>(bytes[i]) << 16;
        if (i + 1 < bytes.size())
            v |= static_cast<unsigned char>(bytes[i + 1]) << 8;
        if (i + 2 < bytes.size())
            v |= static_cast<unsigned char>(bytes[i + 2]);
        out += kA[v >> 18];
        out += kA[(v >> 12) & 63];
        out += i + 1 < bytes.size() ? kA[(v >> 6) & 63] : '=';
        out += i + 2 < bytes.size() ? kA[v & 63] : '=';
        // Breaks the line after the group at offset 54, the 19th, which makes 76 characters.
        if (i % 57 == 54)
            out += "\r\n";
    }
    return out;
}

}  // namespace

// The same input serves twice: first as encoded text for the decoders, then as plain bytes to
// encode and read back.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view in(reinterpret_cast<const char*>(data), size);
    if (mailtext::DecodeQuotedPrintable(in).size() > in.size())
        Fail("quoted-printable grew");
    if (mailtext::DecodeQWord(in).size() > in.size())
        Fail("Q word grew");
    if (mailtext::DecodeBase64(in).size() > in.size())
        Fail("base64 grew");
    if (mailtext::DecodeQuotedPrintable(QpEncode(in)) != in)
        Fail("quoted-printable does not round-trip");
    std::string b64 = Base64Encode(in);
    if (mailtext::DecodeBase64(b64) != in)
        Fail("base64 does not round-trip");
    // Inputs of 55 bytes or more contain a line break, so the word decoder is compared only on
    // shorter ones.
    if (b64.find('\r') == std::string::npos && mailtext::DecodeBase64Word(b64) != in)
        Fail("base64 word does not round-trip");
    return 0;
}
