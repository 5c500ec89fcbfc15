/*
 * Saves a byte range of an open file as a new text file in the recovery directory. The bytes are
 * copied to a hidden file, synced and closed, and that file is then linked to the first free name
 * built from folder and local time. A failure at any step removes the hidden file and fills in the
 * error.
 */
#include "mavo3/store/recovery_file.h"

#include <errno.h>
#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>

#include "platform/encoding.h"
#include "platform/fd_io.h"
#include "platform/file.h"
#include "platform/unique_fd.h"

namespace mavo::store {

namespace {

// Local time, so 5 March 2024 at 14:07:09 gives "20240305-140709".
std::string TimeStamp() {
    time_t now = ::time(nullptr);
    struct tm t;
    ::localtime_r(&now, &t);
    char buf[32];
    ::strftime(buf, sizeof buf, "%Y%m%d-%H%M%S", &t);
    return buf;
}

bool CopyOut(int in, int64_t from, int64_t to, int out) {
    std::string buf(1 << 20, '\0');
    int64_t at = from;
    while (at < to) {
        // With from 0 and to 1500000, the first piece is 1048576 bytes and the second 451424. An
        // empty range copies nothing and succeeds.
        size_t want = static_cast<size_t>(std::min<int64_t>(to - at, int64_t{1} << 20));
        if (!PreadAll(in, buf.data(), want, at) || !PwriteAll(out, buf.data(), want, at - from)) {
            return false;
        }
        at += static_cast<int64_t>(want);
    }
    return true;
}

}  // namespace

bool SaveRecoveredBytes(const HomeLayout& layout, std::string_view folder, int fd, int64_t from,
                        int64_t to, std::string& path, StoreError& why) {
    MakeDirectory(layout.RecoverDir());
    const std::string base = layout.RecoverDir() + "/" + std::string(folder) + "-" + TimeStamp();
    // Written under a hidden name and linked to its final name, so that the
    // final name only ever holds the whole text, and an existing file of
    // that name is never replaced.
    const std::string tmp = ToFsName(layout.RecoverDir() + "/.recovering-" + std::string(folder));
    UniqueFd out(::open(tmp.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600));
    bool ok = out.Valid() && CopyOut(fd, from, to, out.Get()) && SyncFd(out.Get());
    // Reset stands first so that the file is closed even when the copy has failed; a failed close
    // counts as a failed write.
    ok = out.Reset() && ok;
    if (!ok) {
        // Taken before the unlink, which may set errno anew.
        why = SystemError(StoreCause::kWriteFailed, StoreFile::kRecovery, layout.RecoverDir());
        ::unlink(tmp.c_str());
        return false;
    }
    for (int n = 1; n < 1000; ++n) {
        std::string name = base + (n > 1 ? "-" + std::to_string(n) : "") + ".txt";
        // link fails with EEXIST on a taken name, where rename would replace the file. The names
        // tried are base.txt, then base-2.txt up to base-999.txt.
        if (::link(tmp.c_str(), ToFsName(name).c_str()) == 0) {
            ::unlink(tmp.c_str());
            SyncDirectoryOf(tmp);
            path = name;
            return true;
        }
        if (errno != EEXIST) {
            break;
        }
    }
    why = SystemError(StoreCause::kWriteFailed, StoreFile::kRecovery, layout.RecoverDir());
    ::unlink(tmp.c_str());
    return false;
}

}  // namespace mavo::store
