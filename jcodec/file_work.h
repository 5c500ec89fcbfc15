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

// Writes a large block of a binary output file straight to its descriptor,
// after whatever the file holds buffered: the block is not copied through
// the file's own buffer first.
inline bool WriteBlock(mavo::File& file, const void* data, size_t n) {
    if (!file.Flush())
        return false;
    const char* p = static_cast<const char*>(data);
    while (n > 0) {
        ssize_t w = ::write(file.Descriptor(), p, n);
        if (w < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        p += w;
        n -= static_cast<size_t>(w);
    }
    return true;
}

// A line read from a text file as the C string it was: up to its first NUL.
inline std::string_view CStringPrefix(const char* data, size_t length) {
    const void* nul = std::memchr(data, '\0', length);
    return std::string_view(
        data, nul ? static_cast<size_t>(static_cast<const char*>(nul) - data) : length);
}

}  // namespace jcodec::internal
