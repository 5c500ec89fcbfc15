// MIME_DECODE and MIME_ENCODE on any bytes: within their bounds and equal to
// the literal model. Inputs are steered towards encoded words and JIS runs.
#include <cstdint>
#include <string>

#include "../reference_model.h"
#include "guarded.h"
#include "jcodec/jcodec.h"
#include "jcodec/jcodec.hpp"

using jcodec::fuzz::Fail;
using jcodec::fuzz::Guarded;

namespace {

// Bytes 0xF0-0xF4 stand for pieces the fuzzer would rarely find alone.
std::string Expand(const uint8_t* data, size_t size) {
    std::string s;
    for (size_t i = 0; i < size; ++i) {
        switch (data[i]) {
            case 0xF0:
                s += "=?ISO-2022-JP?B?";
                break;
            case 0xF1:
                s += "=?iso-2022-jp?B?";
                break;
            case 0xF2:
                s += "?=";
                break;
            case 0xF3:
                s += "\x1B$B";
                break;
            case 0xF4:
                s += "\x1B(B";
                break;
            case 0xF5:
                s += std::string(100, 'Q');
                break;
            default:
                s += static_cast<char>(data[i]);
        }
    }
    return s;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text = Expand(data, size).c_str();

    Guarded decoded(text.size() + 1);
    MIME_DECODE(text.c_str(), decoded.Data());
    if (decoded.Result("MIME_DECODE bound") != jcodec::reference::MimeDecode(text.c_str()))
        Fail("MIME_DECODE differs from the model");

    std::string want = jcodec::reference::MimeEncode(text.c_str());
    Guarded encoded(want.size() + 1);
    MIME_ENCODE(text.c_str(), encoded.Data());
    if (encoded.Result("MIME_ENCODE bound") != want)
        Fail("MIME_ENCODE differs from the model");
    if (jcodec::MimeEncode(text) != want || jcodec::MimeDecode(text) != decoded.Result(""))
        Fail("C++ forms differ from C");
    return 0;
}
