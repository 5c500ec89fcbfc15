// Small home directories with fixture folders for the mail store tests.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "mavo3/store/home_layout.h"
#include "platform/encoding.h"
#include "platform/testing/server_fixture.h"
#include "tests/support/mail_text.h"

namespace mavo::store::testing {

// One stored message: header lines, an empty line, body lines (a line that
// begins with "." gets a second one), the "." line; all with CR LF.
inline std::string Message(const std::vector<std::string>& header,
                           const std::vector<std::string>& body) {
    return mavo::testing::StoredMessage(header, body);
}

// A simple message with a subject and one body line.
inline std::string Simple(const std::string& subject, const std::string& body = "text") {
    return Message(
        mavo::testing::PlainHeader("a@example.jp", subject, "Tue, 3 Feb 1998 09:05:07 +0900"),
        {body});
}

inline std::string Index(const std::vector<uint32_t>& entries) {
    std::string raw;
    for (uint32_t e : entries) {
        for (int k = 0; k < 4; ++k) {
            raw += static_cast<char>((e >> (8 * k)) & 0xFF);
        }
    }
    return raw;
}

inline std::vector<uint32_t> ReadIndex(const std::string& raw) {
    std::vector<uint32_t> out;
    for (size_t k = 0; k + 4 <= raw.size(); k += 4) {
        auto b = [&](size_t i) { return uint32_t{static_cast<unsigned char>(raw[k + i])}; };
        out.push_back(b(0) | b(1) << 8 | b(2) << 16 | b(3) << 24);
    }
    return out;
}

inline std::string Slurp(const std::string& path) {
    std::string s;
    FILE* f = fopen(path.c_str(), "rb");
    if (!f) {
        return "<missing>";
    }
    char buf[65536];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, f)) > 0) {
        s.append(buf, n);
    }
    fclose(f);
    return s;
}

// Every entry under `dir` (links not followed): its path relative to `dir`
// with "dir", "link -> <target>" or the file's bytes.
inline std::map<std::string, std::string> Snapshot(const std::string& dir) {
    namespace fs = std::filesystem;
    std::map<std::string, std::string> out;
    for (const fs::directory_entry& e : fs::recursive_directory_iterator(dir)) {
        const std::string rel = fs::relative(e.path(), dir).string();
        if (e.is_symlink()) {
            out[rel] = "link -> " + fs::read_symlink(e.path()).string();
        } else if (e.is_directory()) {
            out[rel] = "dir";
        } else {
            out[rel] = Slurp(e.path().string());
        }
    }
    return out;
}

// A home directory in a temporary directory.
class Home {
  public:
    Home() : layout_(dir_.Path()) {}
    const HomeLayout& Layout() const { return layout_; }
    const std::string& Path() const { return dir_.Path(); }
    // Writes a folder's mailbox (and its index when `index` is not null).
    void Folder(const std::string& name, const std::string& mailbox,
                const std::string* index = nullptr) const {
        dir_.Write("FORDER/" + mavo::ToFsName(name), mailbox);
        if (index) {
            dir_.Write("IDX/" + mavo::ToFsName(name) + ".IDX", *index);
        }
    }
    std::string Mailbox(const std::string& name) const {
        return Slurp(dir_.File("FORDER/" + mavo::ToFsName(name)));
    }
    std::string IndexBytes(const std::string& name) const {
        return Slurp(dir_.File("IDX/" + mavo::ToFsName(name) + ".IDX"));
    }
    std::string File(const std::string& rel) const { return dir_.File(rel); }
    std::string Write(const std::string& rel, const std::string& data) const {
        return dir_.Write(rel, data);
    }

  private:
    mavo::testing::TempDir dir_;
    HomeLayout layout_;
};

}  // namespace mavo::store::testing
