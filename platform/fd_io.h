// Reading, writing and syncing through file descriptors. Every loop goes on
// after short transfers and after interruptions by a signal (EINTR); a
// failure leaves errno telling why.
#pragma once

#include <errno.h>
#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <string>

namespace mavo {

// One read(2), repeated while a signal interrupts it: the count, 0 at the
// end, -1 on an error.
ssize_t ReadSomeFd(int fd, void* buf, size_t n);
// Reads until `n` bytes are in or the end comes; `got` counts them. False on
// an error.
bool ReadFullFd(int fd, void* buf, size_t n, size_t& got);
// Appends everything up to the end to `out`. False on an error.
bool ReadAllFd(int fd, std::string& out);
// Writes all of `n` bytes. False on an error.
bool WriteAllFd(int fd, const void* data, size_t n);
// Copies [from, from + n) of `in` to `out` at `outOff`, in the kernel where
// it can, starting the write-out of each step at once so that a following
// fsync waits for little more than the last step. False on an error or when
// `in` ends early.
bool CopyFdRange(int in, int64_t from, int out, int64_t outOff, int64_t n);

// Reads at `offset` until `n` bytes are in or the end of the file comes;
// `got` counts them. False on an error.
bool PreadFull(int fd, void* buf, size_t n, int64_t offset, size_t& got);
// Reads exactly `n` bytes at `offset`; a file that ends before them is an
// error (EIO).
bool PreadAll(int fd, void* buf, size_t n, int64_t offset);
// Writes all of `n` bytes at `offset`.
bool PwriteAll(int fd, const void* data, size_t n, int64_t offset);

// fsync and fdatasync, repeated while a signal interrupts them.
bool SyncFd(int fd);
bool SyncDataFd(int fd);
// fsyncs a directory (a file-system name), so that names created, renamed or
// removed in it are kept.
bool SyncDirectory(const std::string& fsDir);
// The directory holding a file-system name: "." for a bare name, "/" for a
// name in the root.
std::string DirectoryOfFs(const std::string& fsPath);
// SyncDirectory(DirectoryOfFs(fsPath)).
bool SyncDirectoryOf(const std::string& fsPath);

// The system's text for an errno value.
std::string ErrnoText(int err = errno);

}  // namespace mavo
