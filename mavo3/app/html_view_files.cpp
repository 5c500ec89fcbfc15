#include "mavo3/app/html_view_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

#include "platform/fd_io.h"
#include "platform/tempfile.h"
#include "platform/unique_fd.h"

namespace mavo {

HtmlViewFiles::~HtmlViewFiles() {
    for (const std::string& f : files_)
        ::unlink(f.c_str());
    if (!dir_.empty())
        ::rmdir(dir_.c_str());
}

std::string HtmlViewFiles::Write(std::string_view html) {
    if (dir_.empty()) {
        std::string pattern = TempDirectory() + "/mavo-html-XXXXXX";
        // mkdtemp makes the directory with mode 0700.
        if (!::mkdtemp(pattern.data()))
            return {};
        dir_ = pattern;
    }
    const std::string path = dir_ + "/message-" + std::to_string(++next_) + ".html";
    UniqueFd fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!fd.Valid())
        return {};
    files_.push_back(path);
    // The byte order mark outranks any charset the HTML names: the text has
    // been converted to UTF-8 already.
    static constexpr char kBom[] = "\xEF\xBB\xBF";
    if (!WriteAllFd(fd.Get(), kBom, 3) || !WriteAllFd(fd.Get(), html.data(), html.size()) ||
        !fd.Reset()) {
        ::unlink(path.c_str());
        files_.pop_back();
        return {};
    }
    return path;
}

}  // namespace mavo
