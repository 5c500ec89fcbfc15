/*
 * Cuts the loaded text into pieces that point into it, with pos_ marking where the next one
 * starts; until Load succeeds, Next finds nothing.
 */
#include "jcodec/text_pieces.h"

#include <cstring>

#include "jcodec/byte_scan.h"

namespace jcodec::internal {

bool TextPieces::Load(mavo::File& file) {
    if (!input_.Load(file))
        return false;
    base_ = reinterpret_cast<const char*>(input_.Data());
    size_ = input_.Size();
    pos_ = 0;
    return true;
}

bool TextPieces::Next(size_t max, Piece& piece) {
    if (pos_ >= size_ || max == 0)
        return false;
    const char* p = base_ + pos_;
    size_t avail = size_ - pos_;
    // A line feed counts as one character, and so does a CR LF pair.
    size_t reach = avail < max + 1 ? avail : max + 1;
    Scan scan = ScanPiece(p, reach, avail, markA_, markB_);
    if (scan.lineFeed < reach) {
        size_t at = scan.lineFeed;
        size_t length = at > 0 && p[at - 1] == '\r' ? at - 1 : at;
        // The line feed takes one of the max places. With max 80, 79 characters and CR LF fit; 80
        // characters come back without it, and the next piece is empty with lineFeed set.
        if (length + 1 <= max) {
            piece = {p, length, true, scan.marks < at};
            pos_ += at + 1;
            return true;
        }
    }
    size_t take = avail < max ? avail : max;
    piece = {p, take, false, scan.marks < take};
    pos_ += take;
    return true;
}

}  // namespace jcodec::internal
