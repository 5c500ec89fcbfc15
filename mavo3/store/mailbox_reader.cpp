/*
 * Turns positioned reads of a file into lines, pieces of lines or raw bytes through one buffer.
 * The reading methods share one pattern: Fill makes the byte at pos_ available, they take bytes
 * from there and move pos_ on, so pos_ counts stored bytes even where a CR was dropped from the
 * result. Seek moves pos_ alone; a buffer that does not cover the new place is replaced at the
 * next Fill. A failed read sets error_, which stays set until ClearError or Attach.
 */
#include "mavo3/store/mailbox_reader.h"

#include <algorithm>
#include <cstring>

#include "platform/fd_io.h"

namespace mavo::store {

void MailboxReader::Attach(int fd) {
    fd_ = fd;
    Invalidate();
    pos_ = 0;
    error_ = false;
}

// An empty buffer covers no position, so the next Fill has to read the file again; pos_ is kept,
// and reading goes on at the same offset.
void MailboxReader::Invalidate() {
    buf_.clear();
    bufStart_ = 0;
}

void MailboxReader::Seek(int64_t offset) {
    pos_ = offset < 0 ? 0 : offset;
}

bool MailboxReader::Fill() {
    if (pos_ >= bufStart_ && pos_ < bufStart_ + static_cast<int64_t>(buf_.size())) {
        return true;
    }
    if (fd_ < 0) {
        return false;
    }
    buf_.resize(kBlock);
    size_t n = 0;
    if (!PreadFull(fd_, buf_.data(), kBlock, pos_, n)) {
        error_ = true;
        buf_.clear();
        return false;
    }
    buf_.resize(n);
    bufStart_ = pos_;
    return n > 0;
}

bool MailboxReader::ReadLine(std::string& line) {
    line.clear();
    bool any = false;
    while (Fill()) {
        size_t at = static_cast<size_t>(pos_ - bufStart_);
        const char* p = buf_.data() + at;
        size_t avail = buf_.size() - at;
        const void* nl = std::memchr(p, '\n', avail);
        size_t take = nl ? static_cast<size_t>(static_cast<const char*>(nl) - p) + 1 : avail;
        line.append(p, take);
        pos_ += static_cast<int64_t>(take);
        any = true;
        // The CR is looked for in the line, not in the buffer, since the two bytes of a pair can
        // come from different fills.
        if (nl) {
            // CR LF reads as LF.
            if (line.size() >= 2 && line[line.size() - 2] == '\r') {
                line.erase(line.size() - 2, 1);
            }
            return true;
        }
    }
    if (!any || error_) {
        return false;
    }
    line += '\n';
    return true;
}

bool MailboxReader::ReadLinePiece(std::string& piece, size_t max, bool& complete) {
    piece.clear();
    complete = false;
    bool any = false;
    while (piece.size() < max && Fill()) {
        size_t at = static_cast<size_t>(pos_ - bufStart_);
        const char* p = buf_.data() + at;
        size_t avail = std::min(buf_.size() - at, max - piece.size());
        const void* nl = std::memchr(p, '\n', avail);
        size_t take = nl ? static_cast<size_t>(static_cast<const char*>(nl) - p) + 1 : avail;
        piece.append(p, take);
        pos_ += static_cast<int64_t>(take);
        any = true;
        if (nl) {
            if (piece.size() >= 2 && piece[piece.size() - 2] == '\r') {
                piece.erase(piece.size() - 2, 1);
            }
            complete = true;
            return true;
        }
    }
    if (!any || error_) {
        return false;
    }
    if (piece.size() >= max) {
        // With max 4, a line of "abc", CR and LF first gives "abc" with pos_ set back onto the CR;
        // the next piece is then "\n" and complete.
        if (piece.back() == '\r') {
            piece.pop_back();  // read again with the next piece
            --pos_;
        }
        return true;
    }
    piece += '\n';  // the end of a file without a final line feed
    complete = true;
    return true;
}

bool MailboxReader::ReadLineCapped(std::string& line, size_t max) {
    bool complete = false;
    if (!ReadLinePiece(line, max, complete)) {
        return false;
    }
    if (complete) {
        return true;
    }
    std::string rest;
    // When the file ends right after the kept bytes, the first call here returns false without an
    // error, and the line still counts as read.
    while (!complete && ReadLinePiece(rest, kBlock, complete)) {
    }
    line += '\n';
    return !error_;
}

size_t MailboxReader::ReadRaw(std::string& out, size_t n) {
    size_t done = 0;
    while (done < n && Fill()) {
        size_t at = static_cast<size_t>(pos_ - bufStart_);
        size_t take = std::min(n - done, buf_.size() - at);
        out.append(buf_.data() + at, take);
        pos_ += static_cast<int64_t>(take);
        done += take;
    }
    return done;
}

}  // namespace mavo::store
