// The text functions of the library: the C exports and their C++ forms, both
// over the same cores.
#include <cstdint>
#include <cstring>

#include "jcodec/export.h"
#include "jcodec/jcodec.h"
#include "jcodec/jcodec.hpp"
#include "jcodec/kanji_convert.h"
#include "jcodec/kanji_detect.h"
#include "jcodec/mime_header.h"

namespace jcodec {
namespace {

using internal::Progress;

// Gives the cores unsigned bytes, since values from 0x80 up are negative where char is signed. The
// address stays the same and nothing is copied.
const uint8_t* Bytes(const char* s) {
    return reinterpret_cast<const uint8_t*>(s);
}
uint8_t* Bytes(char* s) {
    return reinterpret_cast<uint8_t*>(s);
}

enum class Kind { kEucToSjis, kSjisToEuc, kSjisToJis, kJisToSjis };

// Runs one core over all of src in a single call. dbcs starts false every time, so no shift state
// passes from one call to the next; only the two cores for JIS take it.
size_t ConvertWhole(Kind kind, const char* src, size_t n, char* dst) {
    bool dbcs = false;
    Progress p{};
    switch (kind) {
        case Kind::kEucToSjis:
            p = internal::EucToSjis(Bytes(src), n, Bytes(dst), true);
            break;
        case Kind::kSjisToEuc:
            p = internal::SjisToEuc(Bytes(src), n, Bytes(dst), true);
            break;
        case Kind::kSjisToJis:
            p = internal::SjisToJis(Bytes(src), n, Bytes(dst), dbcs, true);
            break;
        case Kind::kJisToSjis:
            p = internal::JisToSjis(Bytes(src), n, Bytes(dst), dbcs, true);
            break;
    }
    return p.written;
}

// The terminator goes in after the converted bytes, so dst needs one byte more than the result. A
// null src converts as empty text, and a null dst makes the call do nothing.
void ConvertC(Kind kind, const char* src, char* dst) {
    if (dst == nullptr)
        return;
    size_t n = src ? std::strlen(src) : 0;
    dst[ConvertWhole(kind, src ? src : "", n, dst)] = '\0';
}

std::string ConvertString(Kind kind, std::string_view src) {
    // SJIS to JIS may grow through its three-byte escapes. A lone two-byte character becomes 3 + 2
    // + 3 = 8 bytes, within the 3 * 2 + 3 = 9 given here. The other directions must not write more
    // than they read.
    size_t room = kind == Kind::kSjisToJis ? 3 * src.size() + 3 : src.size();
    std::string out(room, '\0');
    // Cuts the string back from the reserved room to the bytes written, so no padding NULs stay at
    // its end.
    out.resize(ConvertWhole(kind, src.data(), src.size(), out.data()));
    return out;
}

}  // namespace

JCODEC_EXPORT std::string EucToSjis(std::string_view src) {
    return ConvertString(Kind::kEucToSjis, src);
}
JCODEC_EXPORT std::string SjisToEuc(std::string_view src) {
    return ConvertString(Kind::kSjisToEuc, src);
}
JCODEC_EXPORT std::string SjisToJis(std::string_view src) {
    return ConvertString(Kind::kSjisToJis, src);
}
JCODEC_EXPORT std::string JisToSjis(std::string_view src) {
    return ConvertString(Kind::kJisToSjis, src);
}
JCODEC_EXPORT int CheckEucOrSjis(std::string_view text) {
    return internal::CheckEucOrSjis(Bytes(text.data()), text.size());
}
JCODEC_EXPORT std::string MimeDecode(std::string_view src) {
    std::string out(src.size(), '\0');
    out.resize(internal::MimeDecode(src.data(), src.size(), out.data()));
    return out;
}
JCODEC_EXPORT std::string MimeEncode(std::string_view src) {
    // Encoding grows the text, so its size is measured first: a 10-byte segment takes 18 + 4 * 4 =
    // 34 characters.
    std::string out(internal::MimeEncodedSize(src.data(), src.size()), '\0');
    out.resize(internal::MimeEncode(src.data(), src.size(), out.data()));
    return out;
}

}  // namespace jcodec

extern "C" {

JCODEC_EXPORT void EUC_TO_SJIS(const char* src, char* dst) {
    jcodec::ConvertC(jcodec::Kind::kEucToSjis, src, dst);
}
JCODEC_EXPORT void SJIS_TO_EUC(const char* src, char* dst) {
    jcodec::ConvertC(jcodec::Kind::kSjisToEuc, src, dst);
}
JCODEC_EXPORT void SJIS_TO_JIS(const char* src, char* dst) {
    jcodec::ConvertC(jcodec::Kind::kSjisToJis, src, dst);
}
JCODEC_EXPORT void JIS_TO_SJIS(const char* src, char* dst) {
    jcodec::ConvertC(jcodec::Kind::kJisToSjis, src, dst);
}
JCODEC_EXPORT int16_t CHECKEUCORSJIS(const char* text) {
    if (text == nullptr)
        return 0;
    return static_cast<int16_t>(
        jcodec::internal::CheckEucOrSjis(jcodec::Bytes(text), std::strlen(text)));
}
JCODEC_EXPORT void MIME_DECODE(const char* src, char* dst) {
    if (dst == nullptr)
        return;
    if (src == nullptr)
        src = "";
    dst[jcodec::internal::MimeDecode(src, std::strlen(src), dst)] = '\0';
}
// dst must have room for MimeEncodedSize characters plus the terminator.
JCODEC_EXPORT void MIME_ENCODE(const char* src, char* dst) {
    if (dst == nullptr)
        return;
    if (src == nullptr)
        src = "";
    dst[jcodec::internal::MimeEncode(src, std::strlen(src), dst)] = '\0';
}

}  // extern "C"
