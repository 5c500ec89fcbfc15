// Buffered files with the desktop's text and binary modes.
//
// In text mode a CR LF pair in the file reads as LF and an LF written goes to
// the file as CR LF; Tell and Seek always count bytes of the file as stored,
// so mailbox offsets stay file offsets. Paths are the program's Shift_JIS
// paths; they are converted to file-system names here (see encoding.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace mavo {

class File {
  public:
    enum Mode : unsigned {
        kRead = 1,        // open for reading
        kWrite = 2,       // open for writing
        kCreate = 4,      // create when missing
        kTruncate = 8,    // empty it on open
        kAppend = 16,     // every write goes to the end
        kText = 32,       // CR LF <-> LF translation
        kExclusive = 64,  // fail if it exists (with kCreate)
        // Refuse anything but a regular file (a FIFO, a device), without
        // waiting for a FIFO's other end.
        kRegularOnly = 128
    };
    // Common combinations, after the C library's fopen modes.
    static constexpr unsigned kReadText = kRead | kText;                          // "rt"
    static constexpr unsigned kReadBinary = kRead;                                // "rb"
    static constexpr unsigned kWriteText = kWrite | kCreate | kTruncate | kText;  // "wt"
    static constexpr unsigned kWriteBinary = kWrite | kCreate | kTruncate;        // "wb"
    static constexpr unsigned kAppendText = kWrite | kCreate | kAppend | kText;   // "at"
    static constexpr unsigned kAppendBinary = kWrite | kCreate | kAppend;         // "ab"
    static constexpr unsigned kUpdateBinary = kRead | kWrite;                     // "r+b"

    File() = default;
    ~File();
    File(File&& other) noexcept;
    File& operator=(File&& other) noexcept;
    File(const File&) = delete;
    File& operator=(const File&) = delete;

    // Opens a program path (Shift_JIS). Returns false and leaves the file
    // closed on failure; errno tells why.
    bool Open(std::string_view path, unsigned mode);
    // Opens a file-system path as it is.
    bool OpenFs(const std::string& fsPath, unsigned mode);
    // Takes over an open descriptor (closed by this object).
    bool Adopt(int fd, unsigned mode);
    // Flushes and closes; false when a pending write or the close failed.
    bool Close();
    bool IsOpen() const { return fd_ >= 0; }
    int Descriptor() const { return fd_; }
    bool IsText() const { return (mode_ & kText) != 0; }

    // Reads up to n bytes (after text translation). Returns the count; 0 at
    // the end or on error.
    size_t Read(void* buf, size_t n);
    // Appends to `out` up to `max` bytes, stopping after a line feed (the
    // C library's fgets with a buffer of max + 1). Returns false when nothing
    // could be read (end of file or error).
    bool ReadPiece(std::string& out, size_t max);
    // Reads a whole line of any length into `line`, without its line feed.
    // Returns false at the end of the file when nothing was read.
    bool ReadLine(std::string& line);
    // One byte, or -1 at the end.
    int GetChar();
    // Reads the rest of the file.
    std::string ReadAll();

    bool Write(const void* buf, size_t n);
    bool Write(std::string_view s) { return Write(s.data(), s.size()); }
    bool PutChar(char c) { return Write(&c, 1); }

    // Writes out the buffer. `sync` also asks the disk to keep it (fsync).
    bool Flush(bool sync = false);
    // Offsets in bytes of the file as stored.
    int64_t Tell() const;
    bool Seek(int64_t offset, int whence = 0 /* SEEK_SET */);
    int64_t Size() const;
    // Cuts or extends the file to `size` bytes (flushing first).
    bool Truncate(int64_t size);

    bool AtEnd() const { return eof_; }
    // True after any failed read or write since Open or ClearError.
    bool HasError() const { return error_; }
    void ClearError() {
        error_ = false;
        eof_ = false;
    }

  private:
    bool Fill();
    bool FlushWrite();
    void DropReadBuffer();
    int Peek();

    int fd_ = -1;
    unsigned mode_ = 0;
    std::string buf_;       // read buffer contents
    size_t pos_ = 0;        // next unread byte in buf_
    int64_t bufStart_ = 0;  // file offset of buf_[0]
    std::string wbuf_;      // pending writes (already translated)
    int64_t wStart_ = 0;    // file offset where wbuf_ goes
    bool eof_ = false;
    bool error_ = false;
};

// Whole-file helpers over program paths.
bool ReadFile(std::string_view path, std::string& out);
// Writes atomically: temporary file beside it, fsync, rename.
bool WriteFileAtomic(std::string_view path, std::string_view data);
bool FileExists(std::string_view path);
bool IsRegularFile(std::string_view path);
bool IsDirectory(std::string_view path);
bool RemoveFile(std::string_view path);
bool RenameFile(std::string_view from, std::string_view to);
bool MakeDirectory(std::string_view path);
int64_t FileSize(std::string_view path);  // -1 when missing
// fsyncs the directory holding `path` so a rename in it is kept.
bool SyncParentDirectory(std::string_view path);

}  // namespace mavo
