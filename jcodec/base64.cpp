#include "jcodec/base64.h"

#include <array>
#include <cstring>

namespace jcodec::internal {
namespace {

constexpr std::array<uint8_t, 256> MakeValues() {
    std::array<uint8_t, 256> v{};
    for (int i = 0; i < 64; ++i)
        v[static_cast<uint8_t>(kBase64Alphabet[i])] = static_cast<uint8_t>(i);
    return v;
}
constexpr std::array<uint8_t, 256> kValues = MakeValues();

inline void PutGroup(uint8_t c1, uint8_t c2, uint8_t c3, uint8_t c4, uint8_t* out) {
    out[0] = static_cast<uint8_t>((c1 << 2) | (c2 >> 4));
    out[1] = static_cast<uint8_t>((c2 << 4) | (c3 >> 2));
    out[2] = static_cast<uint8_t>((c3 << 6) | c4);
}

}  // namespace

uint8_t Base64Value(uint8_t c) {
    return kValues[c];
}

size_t Base64Encode(const uint8_t* src, size_t n, char* out) {
    size_t full = n / 3 * 3;
    char* o = out;
    for (size_t i = 0; i < full; i += 3) {
        uint32_t v = (uint32_t{src[i]} << 16) | (uint32_t{src[i + 1]} << 8) | src[i + 2];
        o[0] = kBase64Alphabet[v >> 18];
        o[1] = kBase64Alphabet[(v >> 12) & 0x3F];
        o[2] = kBase64Alphabet[(v >> 6) & 0x3F];
        o[3] = kBase64Alphabet[v & 0x3F];
        o += 4;
    }
    size_t rest = n - full;
    if (rest > 0) {
        uint8_t b0 = src[full];
        uint8_t b1 = rest > 1 ? src[full + 1] : 0;
        o[0] = kBase64Alphabet[b0 >> 2];
        o[1] = kBase64Alphabet[((b0 << 4) | (b1 >> 4)) & 0x3F];
        o[2] = rest > 1 ? kBase64Alphabet[(b1 << 2) & 0x3F] : '=';
        o[3] = '=';
        o += 4;
    }
    return static_cast<size_t>(o - out);
}

size_t Base64DecodeText(const char* text, size_t m, uint8_t* out) {
    const void* eq = std::memchr(text, '=', m);
    size_t live = eq ? static_cast<size_t>(static_cast<const char*>(eq) - text) : m;
    const auto* t = reinterpret_cast<const uint8_t*>(text);
    size_t full = live / 4 * 4;
    uint8_t* o = out;
    for (size_t i = 0; i < full; i += 4) {
        PutGroup(kValues[t[i]], kValues[t[i + 1]], kValues[t[i + 2]], kValues[t[i + 3]], o);
        o += 3;
    }
    // The group that holds the first "=" or the end, then groups of zeros.
    size_t groups = (m + 3) / 4;
    for (size_t g = full / 4; g < groups; ++g) {
        uint8_t c[4] = {0, 0, 0, 0};
        for (size_t k = 0; k < 4; ++k) {
            size_t at = g * 4 + k;
            if (at < live)
                c[k] = kValues[t[at]];
        }
        PutGroup(c[0], c[1], c[2], c[3], o);
        o += 3;
    }
    return live;
}

}  // namespace jcodec::internal
