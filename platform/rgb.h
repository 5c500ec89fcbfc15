// A colour as its red, green and blue bytes: how the settings hold a colour
// and what the colour dialog is handed and returns.
#pragma once

#include <cstdint>

namespace mavo {

struct Rgb {
    uint8_t r = 0, g = 0, b = 0;
    bool operator==(const Rgb&) const = default;
};

}  // namespace mavo
