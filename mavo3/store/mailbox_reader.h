// Buffered reading of a mailbox file by lines, with positions that are byte
// offsets of the file as stored. A CR LF pair reads as "\n"; every line read
// ends in "\n" (one is added at the end of a file that lacks it).
#pragma once

#include <cstdint>
#include <string>

namespace mavo::store {

class MailboxReader {
  public:
    // Reads from `fd`, which the caller owns; -1 detaches.
    void Attach(int fd);
    // Forgets buffered data (after the file was written or cut).
    void Invalidate();

    // Next read starts at `offset`.
    void Seek(int64_t offset);
    int64_t Tell() const { return pos_; }

    // Reads one whole line, ending in "\n". False at the end of the file with
    // nothing read, or on a read error (Error() then says so).
    bool ReadLine(std::string& line);
    // Reads the next piece of the current line, at most `max` bytes (max >= 2),
    // into `piece` (replaced). `complete` tells that the piece ends the line:
    // it then ends in "\n" as ReadLine's lines do. An incomplete piece never
    // ends in a CR, so a CR LF is never split. False at the end or on an error.
    bool ReadLinePiece(std::string& piece, size_t max, bool& complete);
    // ReadLine keeping at most `max` bytes of a long line (the rest of it is
    // read and dropped, a "\n" ends what is kept): memory stays bounded.
    bool ReadLineCapped(std::string& line, size_t max);
    // Reads up to `n` raw bytes from the position into `out` (appended).
    // Returns the count; 0 at the end or on an error.
    size_t ReadRaw(std::string& out, size_t n);
    bool Error() const { return error_; }
    void ClearError() { error_ = false; }

    // The buffer size used for reads.
    static constexpr size_t kBlock = 64 * 1024;

  private:
    bool Fill();  // makes bytes at pos_ available; false at end or error

    int fd_ = -1;
    std::string buf_;
    int64_t bufStart_ = 0;  // file offset of buf_[0]
    int64_t pos_ = 0;       // file offset of the next byte to read
    bool error_ = false;
};

}  // namespace mavo::store
