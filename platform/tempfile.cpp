/*
 * Creates empty files under unique names and ties each to a TempFile, whose non-empty path_ means
 * that it must delete the file; moving, releasing and removing all empty path_.
 */
#include "platform/tempfile.h"

#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <vector>

#include "platform/unique_fd.h"

namespace mavo {

std::string TempDirectory() {
    const char* dir = std::getenv("TMPDIR");
    std::string d = (dir && *dir) ? dir : "/tmp";
    // "/var/tmp//" becomes "/var/tmp", while a lone "/" is kept.
    while (d.size() > 1 && d.back() == '/')
        d.pop_back();
    return d;
}

std::string CreateTempFileName(std::string_view prefix) {
    std::string templ = TempDirectory() + "/" + std::string(prefix) + "XXXXXX";
    // mkstemp writes the chosen name over the X's, so it needs a writable, null-terminated buffer.
    std::vector<char> buf(templ.begin(), templ.end());
    buf.push_back('\0');
    UniqueFd created(mkstemp(buf.data()));
    if (!created.Valid())
        return {};
    return std::string(buf.data());
}

TempFile::TempFile(TempFile&& other) noexcept : path_(std::move(other.path_)) {
    other.path_.clear();
}

TempFile& TempFile::operator=(TempFile&& other) noexcept {
    // Without this test, a self-move would delete the file the object still owns.
    if (this != &other) {
        Remove();
        path_ = std::move(other.path_);
        other.path_.clear();
    }
    return *this;
}

bool TempFile::Create(std::string_view prefix) {
    Remove();
    path_ = CreateTempFileName(prefix);
    return !path_.empty();
}

void TempFile::Remove() {
    if (!path_.empty()) {
        unlink(path_.c_str());
        path_.clear();
    }
}

std::string TempFile::Release() {
    std::string p = std::move(path_);
    path_.clear();
    return p;
}

}  // namespace mavo
