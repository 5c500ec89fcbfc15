/*
 * Opens a file and checks the type on the descriptor itself, so the name cannot come to mean
 * another file between check and use. A separate test compares resolved paths to tell whether a
 * symbolic link leads out of a directory.
 */
#include "mavo3/store/regular_file.h"

#include <errno.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <memory>

namespace mavo::store {

UniqueFd OpenRegularFile(const std::string& fsPath, int flags, mode_t mode, bool* notRegular) {
    if (notRegular) {
        *notRegular = false;
    }
    // O_NONBLOCK keeps the open of a FIFO from waiting for its other end; it
    // is taken off again once the file is known to be a regular one.
    UniqueFd fd(::open(fsPath.c_str(), flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, mode));
    if (!fd.Valid()) {
        // A directory opened for writing fails here with EISDIR; opened for reading only, it opens
        // and is refused by the S_ISREG test.
        if (errno == EISDIR && notRegular) {
            *notRegular = true;
        }
        return fd;
    }
    struct stat st;
    if (::fstat(fd.Get(), &st) != 0) {
        // Closing may overwrite errno, so the cause is put back afterwards.
        int err = errno;
        fd.Reset();
        errno = err;
        return fd;
    }
    if (!S_ISREG(st.st_mode)) {
        fd.Reset();
        if (notRegular) {
            *notRegular = true;
        }
        errno = EINVAL;
        return fd;
    }
    int fl = ::fcntl(fd.Get(), F_GETFL);
    if (fl < 0 || ::fcntl(fd.Get(), F_SETFL, fl & ~O_NONBLOCK) != 0) {
        int err = errno;
        fd.Reset();
        errno = err;
    }
    return fd;
}

bool LinkLeaves(const std::string& fsPath, const std::string& fsDir) {
    struct stat st;
    // lstat looks at the link itself, where stat would follow it.
    if (::lstat(fsPath.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) {
        return false;
    }
    auto resolved = [](const std::string& p) {
        // Given a null buffer, realpath allocates the result with malloc, hence free.
        std::unique_ptr<char, decltype(&::free)> r(::realpath(p.c_str(), nullptr), &::free);
        return r ? std::string(r.get()) : std::string();
    };
    const std::string target = resolved(fsPath);
    std::string dir = resolved(fsDir);
    if (target.empty() || dir.empty()) {
        return true;
    }
    // Without the slash, "/home/ab/x" would pass as lying inside "/home/a".
    if (dir.back() != '/') {
        dir += '/';
    }
    return target.compare(0, dir.size(), dir) != 0;
}

}  // namespace mavo::store
