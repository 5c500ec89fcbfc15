/*
 * Reduces a byte string to a 64-bit hash kept together with its length, and turns that pair into
 * text and back. Bytes are loaded in the machine's own order, so hashes are comparable between
 * machines of the same byte order. A change to a constant or a mixing step changes the results,
 * and texts made earlier then stop matching.
 */
#include "mavo3/store/message_fingerprint.h"

#include <cstring>

namespace mavo::store {
namespace {

constexpr uint64_t kMul = 0x9E3779B97F4A7C15ull;

uint64_t Mix(uint64_t h) {
    h ^= h >> 31;
    h *= 0xBF58476D1CE4E5B9ull;
    h ^= h >> 27;
    h *= 0x94D049BB133111EBull;
    return h ^ (h >> 31);
}

uint64_t Load(const char* p) {
    uint64_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

}  // namespace

Fingerprint FingerprintOf(std::string_view bytes) {
    // Four lanes of eight bytes at a time, then the tail; each lane mixed
    // with its own seed, the lanes folded together with the length.
    uint64_t lane[4] = {0x243F6A8885A308D3ull, 0x13198A2E03707344ull, 0xA4093822299F31D0ull,
                        0x082EFA98EC4E6C89ull};
    const char* p = bytes.data();
    size_t n = bytes.size();
    // 45 bytes take one round here, one step of 8 below, and leave a tail of 5.
    while (n >= 32) {
        for (int k = 0; k < 4; ++k) {
            lane[k] = (lane[k] ^ Load(p + 8 * k)) * kMul;
            lane[k] ^= lane[k] >> 29;
        }
        p += 32;
        n -= 32;
    }
    uint64_t h = Mix(lane[0]) ^ Mix(lane[1] + 1) ^ Mix(lane[2] + 2) ^ Mix(lane[3] + 3);
    while (n >= 8) {
        h = Mix(h ^ Load(p));
        p += 8;
        n -= 8;
    }
    // At most 7 bytes are left, padded with zeros. Mixing in their count keeps a tail that ends in
    // zero bytes apart from a shorter one.
    uint64_t tail = 0;
    std::memcpy(&tail, p, n);
    h = Mix(h ^ tail ^ (uint64_t{n} << 56));
    return {Mix(h ^ bytes.size()), bytes.size()};
}

std::string Fingerprint::Text() const {
    static const char hex[] = "0123456789abcdef";
    std::string out(16, '0');
    for (int i = 0; i < 16; ++i)
        out[static_cast<size_t>(15 - i)] = hex[(hash >> (4 * i)) & 15];
    return out + ":" + std::to_string(length);
}

bool Fingerprint::Parse(std::string_view text, Fingerprint& out) {
    if (text.size() < 18 || text[16] != ':')
        return false;
    uint64_t h = 0;
    for (size_t i = 0; i < 16; ++i) {
        char c = text[i];
        int v = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
        if (v < 0)
            return false;
        h = (h << 4) | static_cast<uint64_t>(v);
    }
    uint64_t len = 0;
    for (size_t i = 17; i < text.size(); ++i) {
        // At most 19 digits pass (i from 17 to 35), and the largest such number still fits 64
        // bits, so len cannot overflow.
        if (text[i] < '0' || text[i] > '9' || i > 17 + 18)
            return false;
        len = len * 10 + static_cast<uint64_t>(text[i] - '0');
    }
    out = {h, len};
    return true;
}

}  // namespace mavo::store
