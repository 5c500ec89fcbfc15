/*
 * Gives buffered access to one file descriptor, with optional CR LF translation, and adds
 * whole-file and path helpers. A File reads through buf_ or collects output in wbuf_, never both
 * at once: Write drops the read buffer first, and Fill and Seek flush pending output first.
 * bufStart_ and wStart_ tie the buffers to file offsets, from which Tell and Size compute the
 * logical state. Failures gather in error_, so that a writer can check the result of Close. Paths
 * given as string_view pass through ToFsName before they reach the system.
 */
#include "platform/file.h"

#include <errno.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <vector>

#include "platform/encoding.h"
#include "platform/fd_io.h"
#include "platform/unique_fd.h"

namespace mavo {
namespace {

// Serves as the size of one read, as the fill level at which wbuf_ is written out, and as the size
// from which binary blocks bypass wbuf_.
constexpr size_t kBufferSize = 64 * 1024;

}  // namespace

File::~File() {
    Close();
}

File::File(File&& o) noexcept
    : fd_(o.fd_),
      mode_(o.mode_),
      buf_(std::move(o.buf_)),
      pos_(o.pos_),
      bufStart_(o.bufStart_),
      wbuf_(std::move(o.wbuf_)),
      wStart_(o.wStart_),
      eof_(o.eof_),
      error_(o.error_) {
    // With fd_ at -1 the moved-from object's Close does nothing, so the descriptor has one owner.
    o.fd_ = -1;
}

File& File::operator=(File&& o) noexcept {
    if (this != &o) {
        // Output still pending for the old file has to go out before wbuf_ and fd_ are replaced.
        Close();
        fd_ = o.fd_;
        mode_ = o.mode_;
        buf_ = std::move(o.buf_);
        pos_ = o.pos_;
        bufStart_ = o.bufStart_;
        wbuf_ = std::move(o.wbuf_);
        wStart_ = o.wStart_;
        eof_ = o.eof_;
        error_ = o.error_;
        o.fd_ = -1;
    }
    return *this;
}

bool File::Open(std::string_view path, unsigned mode) {
    return OpenFs(ToFsName(path), mode);
}

bool File::OpenFs(const std::string& fsPath, unsigned mode) {
    Close();
    int flags = O_CLOEXEC;
    if ((mode & kRead) && (mode & kWrite))
        flags |= O_RDWR;
    else if (mode & kWrite)
        flags |= O_WRONLY;
    else
        flags |= O_RDONLY;
    if (mode & kCreate)
        flags |= O_CREAT;
    if (mode & kTruncate)
        flags |= O_TRUNC;
    if (mode & kAppend)
        flags |= O_APPEND;
    if (mode & kExclusive)
        flags |= O_EXCL;
    // Without O_NONBLOCK the open of a FIFO would wait for its other end.
    const bool regularOnly = (mode & kRegularOnly) != 0;
    if (regularOnly)
        flags |= O_NONBLOCK | O_NOCTTY;
    int fd;
    do {
        fd = ::open(fsPath.c_str(), flags, 0666);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return false;
    struct stat st;
    // open(2) accepts a directory for reading, so it is turned away here. errno is set after the
    // close, which could change it.
    if (fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
        ::close(fd);
        errno = EISDIR;
        return false;
    }
    if (regularOnly) {
        // O_NONBLOCK was wanted for the open alone and is taken off again once the file proves
        // regular. A FIFO opens at once, fails S_ISREG and is reported as EINVAL.
        const int fl = ::fcntl(fd, F_GETFL);
        if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || fl < 0 ||
            ::fcntl(fd, F_SETFL, fl & ~O_NONBLOCK) != 0) {
            ::close(fd);
            errno = EINVAL;
            return false;
        }
    }
    return Adopt(fd, mode);
}

// Takes ownership of `fd`: Close and the destructor will close it. The file held before is closed
// even when `fd` is negative and the call fails.
bool File::Adopt(int fd, unsigned mode) {
    Close();
    if (fd < 0)
        return false;
    fd_ = fd;
    mode_ = mode;
    buf_.clear();
    pos_ = 0;
    // Offsets count from where the descriptor stands now; a pipe has no position, so counting
    // starts at 0.
    off_t at = ::lseek(fd, 0, SEEK_CUR);
    bufStart_ = at < 0 ? 0 : at;
    wbuf_.clear();
    wStart_ = 0;
    eof_ = false;
    error_ = false;
    return true;
}

bool File::Close() {
    if (fd_ < 0)
        return true;
    bool ok = FlushWrite();
    // On Linux the descriptor is already released when close reports EINTR, so this is neither
    // repeated nor counted as a failure.
    if (::close(fd_) != 0 && errno != EINTR)
        ok = false;
    fd_ = -1;
    buf_.clear();
    pos_ = 0;
    wbuf_.clear();
    return ok && !error_;
}

// The read buffer holds file bytes [bufStart_, bufStart_ + buf_.size()); the
// kernel position is at its end. With no buffered bytes it is at bufStart_.
void File::DropReadBuffer() {
    if (buf_.empty())
        return;
    int64_t at = bufStart_ + static_cast<int64_t>(pos_);
    // The kernel has read ahead of the caller. With bufStart_ = 0, 65536 bytes buffered and pos_ =
    // 10, the position goes back from 65536 to 10, so that a following write lands where reading
    // stopped.
    if (pos_ != buf_.size())
        ::lseek(fd_, at, SEEK_SET);
    buf_.clear();
    pos_ = 0;
    bufStart_ = at;
}

bool File::FlushWrite() {
    if (wbuf_.empty())
        return true;
    bool ok = WriteAllFd(fd_, wbuf_.data(), wbuf_.size());
    if (!ok)
        error_ = true;
    bufStart_ = wStart_ + static_cast<int64_t>(wbuf_.size());
    // O_APPEND puts the bytes at the end the file has at that moment, which another writer may
    // have moved since wStart_ was taken, so the kernel is asked where they ended.
    if (mode_ & kAppend) {
        off_t end = ::lseek(fd_, 0, SEEK_CUR);
        if (end >= 0)
            bufStart_ = end;
    }
    // The bytes are dropped after a failure too; error_ stays set, so Flush and Close still report
    // it.
    wbuf_.clear();
    return ok;
}

// Makes at least one unread byte available, keeping what is unread.
bool File::Fill() {
    if (fd_ < 0)
        return false;
    if (!wbuf_.empty() && !FlushWrite())
        return false;
    if (pos_ < buf_.size()) {
        // Keep the unread tail and read more behind it.
        buf_.erase(0, pos_);
        bufStart_ += static_cast<int64_t>(pos_);
    } else {
        bufStart_ += static_cast<int64_t>(buf_.size());
        buf_.clear();
    }
    pos_ = 0;
    size_t had = buf_.size();
    buf_.resize(had + kBufferSize);
    ssize_t r = ReadSomeFd(fd_, buf_.data() + had, kBufferSize);
    // A read error goes on like the end of the file, so eof_ is set as well; error_ tells the two
    // apart.
    if (r < 0) {
        error_ = true;
        r = 0;
    }
    buf_.resize(had + static_cast<size_t>(r));
    if (r == 0) {
        eof_ = true;
        // True here means that the kept tail can still be read, although nothing new came.
        return had > 0;
    }
    return true;
}

// Gives the raw byte without consuming it: before a CR LF it returns '\r' even in text mode, where
// GetChar would return '\n'.
int File::Peek() {
    if (pos_ >= buf_.size() && !Fill())
        return -1;
    return static_cast<unsigned char>(buf_[pos_]);
}

int File::GetChar() {
    if (!(mode_ & kRead))
        return -1;
    int c = Peek();
    if (c < 0)
        return -1;
    ++pos_;
    if (c == '\r' && IsText()) {
        // The CR is the last byte buffered. Stepping back makes Fill treat it as unread and keep
        // it, now at index 0, with any new bytes from index 1; the step forward then points at
        // those. A CR at the end of the file finds nothing there and is returned as itself.
        if (pos_ >= buf_.size()) {
            // Look at the next byte without losing this one's place.
            --pos_;
            Fill();
            ++pos_;
        }
        if (pos_ < buf_.size() && buf_[pos_] == '\n') {
            ++pos_;
            return '\n';
        }
    }
    return c;
}

size_t File::Read(void* out, size_t n) {
    if (!(mode_ & kRead) || fd_ < 0)
        return 0;
    char* dst = static_cast<char*>(out);
    size_t done = 0;
    while (done < n) {
        if (pos_ >= buf_.size() && !Fill())
            break;
        size_t avail = buf_.size() - pos_;
        size_t want = n - done;
        const char* src = buf_.data() + pos_;
        if (!IsText()) {
            size_t k = want < avail ? want : avail;
            std::memcpy(dst + done, src, k);
            pos_ += k;
            done += k;
            continue;
        }
        size_t span = want < avail ? want : avail;
        // In text mode the bytes up to a CR are copied in one go, and GetChar decides what the CR
        // becomes: "a\r\nb" arrives as "a\nb", 3 bytes. A CR found within `span` leaves room for
        // at least one more byte, so storing it cannot overrun `out`.
        const void* cr = std::memchr(src, '\r', span);
        size_t k = cr ? static_cast<size_t>(static_cast<const char*>(cr) - src) : span;
        std::memcpy(dst + done, src, k);
        pos_ += k;
        done += k;
        if (cr) {
            int c = GetChar();
            if (c < 0)
                break;
            dst[done++] = static_cast<char>(c);
        }
    }
    return done;
}

// Appends to `out` without clearing it and stops after a '\n', which is included, or after `max`
// bytes counted after translation. A long line thus comes in several pieces; false means that
// nothing was read.
bool File::ReadPiece(std::string& out, size_t max) {
    if (!(mode_ & kRead) || fd_ < 0 || max == 0)
        return false;
    size_t got = 0;
    while (got < max) {
        if (pos_ >= buf_.size() && !Fill())
            break;
        const char* src = buf_.data() + pos_;
        size_t span = buf_.size() - pos_;
        if (span > max - got)
            span = max - got;
        const char* lf = static_cast<const char*>(std::memchr(src, '\n', span));
        const char* cr =
            IsText() ? static_cast<const char*>(std::memchr(src, '\r', span)) : nullptr;
        const char* stop = lf;
        if (cr && (!stop || cr < stop))
            stop = cr;
        size_t k = stop ? static_cast<size_t>(stop - src) : span;
        out.append(src, k);
        pos_ += k;
        got += k;
        if (!stop)
            continue;
        // The byte at `stop` is already buffered, so this cannot return -1. A CR without an LF
        // comes back as itself and the piece goes on.
        int c = GetChar();
        out += static_cast<char>(c);
        ++got;
        if (c == '\n')
            break;
    }
    return got > 0;
}

bool File::ReadLine(std::string& line) {
    line.clear();
    if (!(mode_ & kRead) || fd_ < 0)
        return false;
    bool any = false;
    for (;;) {
        if (pos_ >= buf_.size() && !Fill())
            break;
        // Bytes without a final newline still count as a line: "a\nb" gives "a", then "b", then
        // false.
        any = true;
        const char* src = buf_.data() + pos_;
        size_t span = buf_.size() - pos_;
        const char* lf = static_cast<const char*>(std::memchr(src, '\n', span));
        size_t k = lf ? static_cast<size_t>(lf - src) : span;
        line.append(src, k);
        pos_ += k;
        if (lf) {
            ++pos_;
            // Testing the collected line rather than the buffer also catches a CR that came in an
            // earlier buffer than its LF.
            if (IsText() && !line.empty() && line.back() == '\r')
                line.pop_back();
            return true;
        }
    }
    return any;
}

// Starts at the current position, not at the beginning. After a read error it returns what came
// before it, so the caller has to ask HasError.
std::string File::ReadAll() {
    std::string out;
    char chunk[kBufferSize];
    size_t n;
    while ((n = Read(chunk, sizeof chunk)) > 0)
        out.append(chunk, n);
    return out;
}

bool File::Write(const void* data, size_t n) {
    if (!(mode_ & kWrite) || fd_ < 0) {
        error_ = true;
        return false;
    }
    if (wbuf_.empty()) {
        // Has to come before bufStart_ is used below, because it moves bufStart_ from the start of
        // the read buffer to the caller's position.
        DropReadBuffer();
        if (mode_ & kAppend) {
            struct stat st;
            wStart_ = fstat(fd_, &st) == 0 ? st.st_size : bufStart_;
        } else {
            wStart_ = bufStart_;
        }
    }
    const char* p = static_cast<const char*>(data);
    if (!IsText() && n >= kBufferSize) {
        // Large binary blocks go straight to the file, not through the buffer.
        if (!FlushWrite())
            return false;
        if (!WriteAllFd(fd_, p, n)) {
            error_ = true;
            return false;
        }
        // Valid because FlushWrite and DropReadBuffer have left bufStart_ at the place where this
        // block begins.
        bufStart_ += static_cast<int64_t>(n);
        if (mode_ & kAppend) {
            off_t end = ::lseek(fd_, 0, SEEK_CUR);
            if (end >= 0)
                bufStart_ = end;
        }
        return !error_;
    }
    if (!IsText()) {
        wbuf_.append(p, n);
    } else {
        // Each LF is written as CR LF, so "a\nb" becomes "a\r\nb". A CR already in the data is
        // kept, so callers pass lines ending in LF alone.
        const char* end = p + n;
        while (p < end) {
            const char* lf = static_cast<const char*>(std::memchr(p, '\n', end - p));
            if (!lf) {
                wbuf_.append(p, end - p);
                break;
            }
            wbuf_.append(p, lf - p);
            wbuf_ += "\r\n";
            p = lf + 1;
        }
    }
    if (wbuf_.size() >= kBufferSize)
        return FlushWrite();
    return !error_;
}

bool File::Flush(bool sync) {
    if (fd_ < 0)
        return false;
    bool ok = FlushWrite();
    // Without `sync` the bytes only reach the kernel; with it they are forced to the disk after
    // the buffer has been written.
    if (sync && !SyncFd(fd_)) {
        error_ = true;
        ok = false;
    }
    return ok && !error_;
}

int64_t File::Tell() const {
    // Counts bytes as they stand in the file, not as the caller passed them: "a\n" written in text
    // mode at offset 0 gives 3.
    if (!wbuf_.empty())
        return wStart_ + static_cast<int64_t>(wbuf_.size());
    return bufStart_ + static_cast<int64_t>(pos_);
}

bool File::Seek(int64_t offset, int whence) {
    if (fd_ < 0)
        return false;
    int64_t target;
    if (whence == SEEK_CUR)
        target = Tell() + offset;
    else if (whence == SEEK_END)
        target = Size() + offset;
    else
        target = offset;
    if (target < 0)
        return false;
    // Comes after the target is computed, since Tell and Size take pending output into account,
    // and before the position moves, since that output belongs at the old place.
    if (!FlushWrite())
        return false;
    eof_ = false;
    // Inside the buffered range only pos_ changes and the kernel stays at the buffer's end, as
    // DropReadBuffer expects. With [1000, 5096) buffered, a seek to 1500 sets pos_ to 500; a seek
    // to 5096 is allowed too, and the next read refills.
    if (!buf_.empty() && target >= bufStart_ &&
        target <= bufStart_ + static_cast<int64_t>(buf_.size())) {
        pos_ = static_cast<size_t>(target - bufStart_);
        return true;
    }
    buf_.clear();
    pos_ = 0;
    if (::lseek(fd_, target, SEEK_SET) < 0)
        return false;
    bufStart_ = target;
    return true;
}

int64_t File::Size() const {
    struct stat st;
    if (fd_ < 0 || fstat(fd_, &st) != 0)
        return -1;
    int64_t size = st.st_size;
    // Pending output counts only where it reaches past the end: a file of 100 bytes with 30
    // pending at 90 gives 120, with 30 pending at 40 still 100.
    int64_t pending = wbuf_.empty() ? 0 : wStart_ + static_cast<int64_t>(wbuf_.size());
    return pending > size ? pending : size;
}

bool File::Truncate(int64_t size) {
    if (fd_ < 0 || !FlushWrite())
        return false;
    // Taken before the buffer is cleared, because Tell needs pos_. The buffer may hold bytes
    // beyond the new end and is dropped. From position 500, cutting to 200 leaves the caller at
    // 200, while growing to 800 leaves it at 500.
    int64_t at = Tell();
    buf_.clear();
    pos_ = 0;
    if (::ftruncate(fd_, size) != 0) {
        error_ = true;
        return false;
    }
    if (at > size)
        at = size;
    ::lseek(fd_, at, SEEK_SET);
    bufStart_ = at;
    return true;
}

bool ReadFile(std::string_view path, std::string& out) {
    File f;
    out.clear();
    if (!f.Open(path, File::kReadBinary))
        return false;
    int64_t size = f.Size();
    if (size > 0)
        out.reserve(static_cast<size_t>(size));
    out = f.ReadAll();
    // After a read error `out` holds the part that was read, so its contents count only when this
    // returns true.
    return !f.HasError();
}

bool WriteFileAtomic(std::string_view path, std::string_view data) {
    std::string fsPath = ToFsName(path);
    // The temporary file lies beside the target because rename works only within one file system.
    // mkstemp writes the final name over the X's, hence the writable, NUL-terminated copy.
    std::string templ = fsPath + ".tmpXXXXXX";
    std::vector<char> buf(templ.begin(), templ.end());
    buf.push_back('\0');
    UniqueFd file(mkstemp(buf.data()));
    if (!file.Valid())
        return false;
    const int fd = file.Get();
    std::string tmp(buf.data());
    // Keep the permissions an existing file had; otherwise the usual ones.
    struct stat st;
    if (stat(fsPath.c_str(), &st) == 0) {
        fchmod(fd, st.st_mode & 07777);
    } else {
        // The mask can be read only by setting it, so it is put back at once. mkstemp creates
        // files with mode 0600; a mask of 022 gives 0644 here.
        mode_t mask = umask(0);
        umask(mask);
        fchmod(fd, 0666 & ~mask);
    }
    // The data has to be on disk before the rename; otherwise a crash could leave the final name
    // on an incomplete file.
    bool ok = WriteAllFd(fd, data.data(), data.size()) && SyncFd(fd);
    ok = file.Reset() && ok;
    if (ok)
        ok = ::rename(tmp.c_str(), fsPath.c_str()) == 0;
    if (!ok) {
        ::unlink(tmp.c_str());
        return false;
    }
    // The new file is already in place, so the result of this sync does not change the answer.
    SyncParentDirectory(path);
    return true;
}

bool FileExists(std::string_view path) {
    // access follows symbolic links, so a link whose target is missing counts as absent.
    return ::access(ToFsName(path).c_str(), F_OK) == 0;
}

bool IsRegularFile(std::string_view path) {
    struct stat st;
    return ::stat(ToFsName(path).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool IsDirectory(std::string_view path) {
    struct stat st;
    return ::stat(ToFsName(path).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool RemoveFile(std::string_view path) {
    return ::unlink(ToFsName(path).c_str()) == 0;
}

bool RenameFile(std::string_view from, std::string_view to) {
    // An existing file at `to` is replaced in one step; a move to another file system fails.
    return ::rename(ToFsName(from).c_str(), ToFsName(to).c_str()) == 0;
}

bool MakeDirectory(std::string_view path) {
    // A directory that is already there counts as success, another kind of file under that name
    // does not. Missing parents are not created.
    return ::mkdir(ToFsName(path).c_str(), 0777) == 0 || (errno == EEXIST && IsDirectory(path));
}

int64_t FileSize(std::string_view path) {
    struct stat st;
    if (::stat(ToFsName(path).c_str(), &st) != 0)
        return -1;
    return st.st_size;
}

bool SyncParentDirectory(std::string_view path) {
    return SyncDirectoryOf(ToFsName(path));
}

}  // namespace mavo
