// Pieces shared by the attachment file functions.
#pragma once

#include <cstdint>
#include <cstring>
#include <new>
#include <string>
#include <string_view>
#include <vector>

namespace jcodec::internal {

// Files are read and decoded output written in chunks of this size, a
// multiple of the 54 bytes one 72-character base64 line holds.
inline constexpr size_t kChunkSize = 5400;
// The working buffer: a chunk and room for one more decoded line.
inline constexpr size_t kWorkBufferSize = 5500;

// The heap block each encode or base64 decode call works in.
class WorkBuffer {
  public:
    // False when the memory cannot be had.
    bool Obtain() {
        try {
            bytes_.assign(kWorkBufferSize, 0);
            return true;
        } catch (const std::bad_alloc&) {
            return false;
        }
    }
    uint8_t* Data() { return bytes_.data(); }

  private:
    std::vector<uint8_t> bytes_;
};

// A piece read from a text file, as the C string it was: up to its first NUL
// byte, without the line feed at its end.
inline std::string_view LineOfPiece(const std::string& piece) {
    std::string_view line(piece.data(), std::strlen(piece.c_str()));
    if (!line.empty() && line.back() == '\n')
        line.remove_suffix(1);
    return line;
}

}  // namespace jcodec::internal
