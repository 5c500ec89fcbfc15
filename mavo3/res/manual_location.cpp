#include "mavo3/res/manual_location.h"

#include <sys/stat.h>
#include <unistd.h>

#include <climits>

namespace mavo::res {
namespace {

constexpr std::string_view kStartPage = "index.html";
constexpr std::string_view kInstalledDir = "share/doc/mavo3/manual/";

bool IsFile(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool Below(std::string_view dir, std::string_view root) {
    if (root.empty() || !dir.starts_with(root))
        return false;
    return dir.size() == root.size() || root.back() == '/' || dir[root.size()] == '/';
}

std::string WithSlash(std::string_view dir) {
    std::string d(dir);
    if (!d.empty() && d.back() != '/')
        d += '/';
    return d;
}

}  // namespace

std::string ProgramDirectory() {
    char buf[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0)
        return {};
    std::string path(buf, static_cast<size_t>(n));
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

std::vector<std::string> ManualCandidates(std::string_view programDir) {
    std::vector<std::string> out;
    if (Below(programDir, MAVO_BUILD_DIR))
        out.push_back(WithSlash(MAVO_MANUAL_SOURCE_DIR) + std::string(kStartPage));
    if (!programDir.empty())
        out.push_back(WithSlash(programDir) + "../" + std::string(kInstalledDir) +
                      std::string(kStartPage));
    out.push_back(WithSlash(MAVO_INSTALL_PREFIX) + std::string(kInstalledDir) +
                  std::string(kStartPage));
    return out;
}

std::string FindManual(std::string_view programDir) {
    for (const std::string& c : ManualCandidates(programDir)) {
        if (IsFile(c))
            return c;
    }
    return {};
}

}  // namespace mavo::res
