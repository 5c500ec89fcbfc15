// The compose body as text files see it: loading a file in pieces of at
// most 255 bytes up to 30,000 bytes, and writing the editor's display lines
// out, each at most 1024 bytes and ended by a line feed.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace mavo {
class File;
}

namespace mavo::compose {

inline constexpr size_t kBodyCapacity = 30512;                 // the load buffer
inline constexpr size_t kBodyLoadLimit = kBodyCapacity - 512;  // text a load keeps
inline constexpr size_t kLoadPieceLimit = 255;
inline constexpr size_t kDisplayLineLimit = 1024;

// The longest start of `s` of at most `limit` bytes that does not end inside
// a double-byte character.
size_t SjisCut(std::string_view s, size_t limit);

struct LoadedBody {
    std::vector<std::string> lines;  // without line ends
    bool cut = false;                // the file did not fit: message 6
    // The text for the editor: every line followed by a line feed.
    std::string Text() const;
    // Bytes the lines take with their "\r\n" ends.
    size_t Bytes() const;
};

// Reads `file` from its start: a piece ends after a line feed or at 255
// bytes (one less when the 255th byte would start a double-byte
// character), the line feed is dropped and each piece is a line of its own.
// Reading stops before the text would exceed `limit` bytes counting "\r\n"
// per line, and the load is marked cut. A file of UTF-8 (`utf8`) is cut on
// its character boundaries, its lengths counted as the field limits count.
LoadedBody ReadBodyPieces(File& file, size_t limit = kBodyLoadLimit, bool utf8 = false);

// Writes each line (cut by the caller) followed by "\n"; an empty list
// writes one empty line. Flushes the file; false when a write failed.
bool WriteDisplayLines(File& out, const std::vector<std::string>& lines);

}  // namespace mavo::compose
