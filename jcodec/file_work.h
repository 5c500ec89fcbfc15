// Pieces shared by the attachment file functions.
#pragma once

#include <errno.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <new>
#include <string_view>
#include <vector>

#include "platform/file.h"

namespace jcodec::internal {

// The heap block an encode or base64 decode call works in, zero-filled.
class WorkBuffer {
  public:
    // False when the memory cannot be had.
    bool Obtain(size_t size) {
        try {
            bytes_.assign(size, 0);
            return true;
        } catch (const std::bad_alloc&) {
            return false;
        }
    }
    uint8_t* Data() { return bytes_.data(); }

  private:
    std::vector<uint8_t> bytes_;
};

// A line read from a text file as the C string it was: up to its first NUL.
inline std::string_view CStringPrefix(const char* data, size_t length) {
    const void* nul = std::memchr(data, '\0', length);
    return std::string_view(
        data, nul ? static_cast<size_t>(static_cast<const char*>(nul) - data) : length);
}

}  // namespace jcodec::internal
