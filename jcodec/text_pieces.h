// A text file read piece by piece as the C library reads a text-mode file
// with fgets: a CR LF pair reads as LF, and each piece holds at most `max`
// characters, ending after a line feed when one comes in time (the same
// pieces as mavo::File::ReadPiece in text mode). The file is mapped, or read
// whole when it cannot be, so a piece is a view into it.
#pragma once

#include <cstddef>
#include "jcodec/binary_input.h"
#include "platform/file.h"

namespace jcodec::internal {

class TextPieces {
  public:
    struct Piece {
        const char* data;  // the characters before the line feed (no CR of a CR LF)
        size_t length;
        bool lineFeed;  // the piece ended with a line feed
        bool marked;    // the characters hold one of the marks
    };

    // Pieces report whether they hold either of two marks (a reader that
    // wants none passes the same byte twice and ignores the flag).
    explicit TextPieces(char markA = '\n', char markB = '\n') : markA_(markA), markB_(markB) {}

    // Takes the contents of a file opened for reading. False when it cannot
    // be read.
    bool Load(mavo::File& file);
    // The next piece of at most `max` characters; false at the end.
    bool Next(size_t max, Piece& piece);
    // Bytes from the current position to the end of the file.
    size_t Remaining() const { return size_ - pos_; }
    const char* Position() const { return base_ + pos_; }
    // Moves on by `n` bytes (at most Remaining()) read some other way.
    void Advance(size_t n) { pos_ += n; }

  private:
    char markA_;
    char markB_;
    BinaryInput input_;
    const char* base_ = nullptr;
    size_t size_ = 0;
    size_t pos_ = 0;
};

}  // namespace jcodec::internal
