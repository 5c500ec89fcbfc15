// What tells one stored message from another without keeping its text: a
// 64-bit hash of its bytes (terminator included) and their count. Copies of
// a message (CopyTo, a spool appended) have the same fingerprint; different
// messages have different ones but by a chance of about 2^-64.
#pragma once

#include <compare>
#include <cstdint>
#include <string>
#include <string_view>

namespace mavo::store {

struct Fingerprint {
    uint64_t hash = 0;
    uint64_t length = 0;

    auto operator<=>(const Fingerprint&) const = default;
    // "<16 hex digits>:<length>", and back (false when out of form).
    std::string Text() const;
    static bool Parse(std::string_view text, Fingerprint& out);
};

Fingerprint FingerprintOf(std::string_view bytes);

}  // namespace mavo::store
