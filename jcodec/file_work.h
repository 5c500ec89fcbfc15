// Pieces shared by the attachment file functions.
#pragma once

#include <cstdint>
#include <cstring>
#include <new>
#include <string_view>
#include <vector>

namespace jcodec::internal {

// Input files are encoded in chunks of this size, a multiple of the 54
// bytes one 72-character base64 line holds, so only a file's last line is
// short.
inline constexpr size_t kChunkSize = 5400;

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
