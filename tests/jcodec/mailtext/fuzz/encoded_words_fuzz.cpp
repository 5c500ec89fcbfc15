// DecodeEncodedWords on any bytes: UTF-8 out, and text without encoded words
// is only unfolded and converted. Bytes 0xF0-0xF5 stand for word pieces.
#include <cstdint>
#include <string>

#include "check.h"
#include "jcodec/mailtext/encoded_words.h"
#include "jcodec/mailtext/text_convert.h"

using mailtext::fuzz::ExpectUtf8;
using mailtext::fuzz::Fail;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const char* const kPieces[] = {"=?UTF-8?B?", "=?iso-2022-jp?q?", "?=", "=?Shift_JIS?b?",
                                          "\r\n ",      "=?euc-jp?Q?"};
    std::string s;
    for (size_t i = 0; i < size; ++i) {
        if (data[i] >= 0xF0 && data[i] <= 0xF5)
            s += kPieces[data[i] - 0xF0];
        else
            s += static_cast<char>(data[i]);
    }
    std::string out = mailtext::DecodeEncodedWords(s);
    ExpectUtf8(out, "output is not UTF-8");
    if (s.find("=?") == std::string::npos && out != mailtext::StoredToUtf8(mailtext::Unfold(s)))
        Fail("text without words changed");
    return 0;
}
