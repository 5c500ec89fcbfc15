/*
 * Wraps the read, write, sync and copy system calls in loops that finish the whole job or report
 * failure. The sequential functions move the descriptor's own position, while the pread and pwrite
 * ones take an offset and leave it alone. CopyFdRange builds on the positional ones when the
 * kernel cannot do the copy, and the directory syncs go through SyncFd.
 */
#include "platform/fd_io.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstring>

#include "platform/unique_fd.h"

namespace mavo {

ssize_t ReadSomeFd(int fd, void* buf, size_t n) {
    ssize_t r;
    do {
        r = ::read(fd, buf, n);
    } while (r < 0 && errno == EINTR);
    return r;
}

bool ReadFullFd(int fd, void* buf, size_t n, size_t& got) {
    char* p = static_cast<char*>(buf);
    got = 0;
    while (got < n) {
        ssize_t r = ReadSomeFd(fd, p + got, n - got);
        if (r < 0) {
            return false;
        }
        // The end of the input is no error: the result is true with got < n, so callers that need
        // all the bytes must compare the two.
        if (r == 0) {
            break;
        }
        got += static_cast<size_t>(r);
    }
    return true;
}

bool ReadAllFd(int fd, std::string& out) {
    constexpr size_t kStep = 64 * 1024;
    for (;;) {
        size_t had = out.size();
        out.resize(had + kStep);
        ssize_t r = ReadSomeFd(fd, out.data() + had, kStep);
        // Cuts the string back to what really arrived: with had = 100 and 30 bytes read, it ends
        // at 130. On an error the bytes of earlier rounds stay in `out`.
        out.resize(had + (r > 0 ? static_cast<size_t>(r) : 0));
        if (r <= 0) {
            return r == 0;
        }
    }
}

bool WriteAllFd(int fd, const void* data, size_t n) {
    const char* p = static_cast<const char*>(data);
    while (n > 0) {
        ssize_t w = ::write(fd, p, n);
        if (w < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        // A short write is continued behind the bytes already taken.
        p += w;
        n -= static_cast<size_t>(w);
    }
    return true;
}

bool PreadFull(int fd, void* buf, size_t n, int64_t offset, size_t& got) {
    char* p = static_cast<char*>(buf);
    got = 0;
    while (got < n) {
        // pread does not move the file position, so each round works out its own: offset 100 with
        // got = 30 reads on at 130.
        ssize_t r = ::pread(fd, p + got, n - got, offset + static_cast<int64_t>(got));
        if (r < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        if (r == 0) {
            break;
        }
        got += static_cast<size_t>(r);
    }
    return true;
}

bool PreadAll(int fd, void* buf, size_t n, int64_t offset) {
    size_t got = 0;
    if (!PreadFull(fd, buf, n, offset, got)) {
        return false;
    }
    if (got < n) {
        // Reaching the end sets no errno, so one is set here for callers that report the reason.
        errno = EIO;  // shorter than the caller knew it to be
        return false;
    }
    return true;
}

bool PwriteAll(int fd, const void* data, size_t n, int64_t offset) {
    const char* p = static_cast<const char*>(data);
    while (n > 0) {
        ssize_t w = ::pwrite(fd, p, n, offset);
        if (w < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        // A write that takes nothing would repeat forever, since n would not shrink.
        if (w == 0) {
            errno = EIO;
            return false;
        }
        p += w;
        n -= static_cast<size_t>(w);
        offset += w;
    }
    return true;
}

namespace {

// Calls `sync` (fsync or fdatasync) until no signal interrupts it.
bool SyncWith(int (*sync)(int), int fd) {
    int r;
    do {
        r = sync(fd);
    } while (r != 0 && errno == EINTR);
    return r == 0;
}

}  // namespace

bool SyncFd(int fd) {
    return SyncWith(::fsync, fd);
}

bool SyncDataFd(int fd) {
    return SyncWith(::fdatasync, fd);
}

bool SyncDirectory(const std::string& fsDir) {
    // O_DIRECTORY makes the open fail when the name is not a directory.
    UniqueFd fd(::open(fsDir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!fd.Valid()) {
        return false;
    }
    return SyncFd(fd.Get());
}

std::string DirectoryOfFs(const std::string& fsPath) {
    size_t slash = fsPath.rfind('/');
    if (slash == std::string::npos) {
        return ".";
    }
    // For "/x" the substr below would give an empty name instead of the root.
    if (slash == 0) {
        return "/";
    }
    return fsPath.substr(0, slash);
}

bool SyncDirectoryOf(const std::string& fsPath) {
    return SyncDirectory(DirectoryOfFs(fsPath));
}

std::string ErrnoText(int err) {
    return std::strerror(err);
}

bool CopyFdRange(int in, int64_t from, int out, int64_t outOff, int64_t n) {
    loff_t inPos = from;
    loff_t outPos = outOff;
    // Copy in steps and start writing each step out at once, so that the
    // fsync that follows waits for little more than the last step.
    constexpr int64_t kStep = 8 << 20;
    while (n > 0) {
        // copy_file_range advances outPos, so the start of the step is kept for the write-out
        // request. That request is only a head start: its result is not looked at, and durability
        // still needs a later fsync.
        const loff_t stepStart = outPos;
        ssize_t c =
            ::copy_file_range(in, &inPos, out, &outPos, static_cast<size_t>(std::min(n, kStep)), 0);
        if (c < 0 && errno == EINTR) {
            continue;
        }
        // Both an error and a count of 0 end the kernel copy. inPos, outPos and n already reflect
        // the finished steps, so the loop below goes on from there; if `in` really has ended,
        // PreadAll fails there with EIO.
        if (c <= 0) {
            break;
        }
        ::sync_file_range(out, stepStart, c, SYNC_FILE_RANGE_WRITE);
        n -= c;
    }
    if (n == 0) {
        return true;
    }
    // Fallback for file systems without copy_file_range.
    std::string buf(1 << 20, '\0');
    while (n > 0) {
        size_t want = static_cast<size_t>(std::min<int64_t>(n, static_cast<int64_t>(buf.size())));
        if (!PreadAll(in, buf.data(), want, inPos) || !PwriteAll(out, buf.data(), want, outPos)) {
            return false;
        }
        inPos += static_cast<int64_t>(want);
        outPos += static_cast<int64_t>(want);
        n -= static_cast<int64_t>(want);
    }
    return true;
}

}  // namespace mavo
