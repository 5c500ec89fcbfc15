// The four conversions and the guesser on any bytes: within their bounds,
// equal to the literal model, and the same whole or in pieces.
#include <cstdint>
#include <string>

#include "../reference_model.h"
#include "guarded.h"
#include "jcodec/jcodec.h"
#include "jcodec/jcodec.hpp"

using jcodec::fuzz::Fail;
using jcodec::fuzz::Guarded;

namespace {

// A C string result: a zero byte the arithmetic produced ends it.
std::string AsC(const std::string& s) {
    return s.c_str();
}

std::string RunC(void (*fn)(const char*, char*), const std::string& src, size_t room,
                 const char* what) {
    Guarded dst(room + 1);
    fn(src.c_str(), dst.Data());
    return dst.Result(what);
}

void CheckPieces(jcodec::Conversion c, const std::string& text, size_t cut,
                 const std::string& whole) {
    jcodec::KanjiStream stream(c);
    std::string out;
    size_t piece = cut % 7 + 1;
    for (size_t at = 0; at < text.size(); at += piece)
        stream.Convert(std::string_view(text).substr(at, piece), out);
    stream.Finish(out);
    if (out != whole)
        Fail("pieces differ from the whole");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string raw(reinterpret_cast<const char*>(data), size);
    std::string text = raw.c_str();  // as a C caller passes it
    size_t n = text.size();

    if (RunC(EUC_TO_SJIS, text, n, "EUC_TO_SJIS bound") !=
        AsC(jcodec::reference::EucToSjis(text.c_str())))
        Fail("EUC_TO_SJIS differs from the model");
    if (RunC(SJIS_TO_EUC, text, n, "SJIS_TO_EUC bound") !=
        AsC(jcodec::reference::SjisToEuc(text.c_str())))
        Fail("SJIS_TO_EUC differs from the model");
    if (RunC(SJIS_TO_JIS, text, 3 * n + 3, "SJIS_TO_JIS bound") !=
        AsC(jcodec::reference::SjisToJis(text.c_str())))
        Fail("SJIS_TO_JIS differs from the model");
    if (RunC(JIS_TO_SJIS, text, n, "JIS_TO_SJIS bound") !=
        AsC(jcodec::reference::JisToSjis(text.c_str())))
        Fail("JIS_TO_SJIS differs from the model");
    if (CHECKEUCORSJIS(text.c_str()) != jcodec::reference::CheckEucOrSjis(text.c_str()))
        Fail("CHECKEUCORSJIS differs from the model");

    // The C++ forms take NUL bytes as data; streams must agree with them.
    size_t cut = size ? data[0] : 0;
    CheckPieces(jcodec::Conversion::kEucToSjis, raw, cut, jcodec::EucToSjis(raw));
    CheckPieces(jcodec::Conversion::kSjisToEuc, raw, cut, jcodec::SjisToEuc(raw));
    CheckPieces(jcodec::Conversion::kSjisToJis, raw, cut, jcodec::SjisToJis(raw));
    CheckPieces(jcodec::Conversion::kJisToSjis, raw, cut, jcodec::JisToSjis(raw));
    if (jcodec::SjisToJis(text) != jcodec::reference::SjisToJis(text.c_str()))
        Fail("C++ SjisToJis differs from C");
    return 0;
}
