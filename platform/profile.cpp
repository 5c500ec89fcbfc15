/*
 * Keeps an INI-style settings file as a list of lines, so that comments, blank lines and order
 * survive a rewrite. Lookups and edits first call Refresh, which reloads the lines when the file's
 * signature has changed, then find the section header and the key by scanning. Edits change the
 * lines, mark them dirty and save at once, unless a Batch is open, in which case the outermost
 * Batch saves when it commits. The functions at the end work out where profiles live.
 */
#include "platform/profile.h"

#include <sys/stat.h>

#include <cstdlib>
#include <string>

#include "platform/encoding.h"
#include "platform/file.h"

namespace mavo {
namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

std::string_view Trim(std::string_view s) {
    while (!s.empty() && IsBlank(s.front()))
        s.remove_prefix(1);
    // A carriage return is dropped only at the end, where a CR LF line may have left it.
    while (!s.empty() && (IsBlank(s.back()) || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

// "[name]" -> name, or false when the line is no section header.
bool SectionName(std::string_view line, std::string_view& name) {
    line = Trim(line);
    if (line.size() < 2 || line.front() != '[')
        return false;
    // Text after the bracket is ignored: "[Mail] x" names the section "Mail".
    size_t close = line.find(']');
    if (close == std::string_view::npos)
        return false;
    name = Trim(line.substr(1, close - 1));
    return true;
}

// "key=value" -> key and value, or false when the line holds no '='.
bool KeyValue(std::string_view line, std::string_view& key, std::string_view& value) {
    // The first "=" splits the line, so "a=b=c" has the key "a" and the value "b=c". Both results
    // are views into the line and last only as long as it is unchanged.
    size_t eq = line.find('=');
    if (eq == std::string_view::npos)
        return false;
    key = Trim(line.substr(0, eq));
    value = Trim(line.substr(eq + 1));
    return true;
}

bool IsComment(std::string_view line) {
    line = Trim(line);
    return !line.empty() && line.front() == ';';
}

}  // namespace

// Nothing is read here; the first lookup or edit loads the file. The path is a file-system name,
// not a Shift_JIS program path.
Profile::Profile(std::string path) : path_(std::move(path)) {}

Profile::Signature Profile::CurrentSignature() const {
    struct stat st;
    Signature now;
    // When stat fails, the signature keeps its default value, which stands for a missing file.
    if (::stat(path_.c_str(), &st) == 0) {
        now = {st.st_dev, st.st_ino, st.st_size,
               static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec};
    }
    return now;
}

void Profile::Refresh() const {
    Signature now = CurrentSignature();
    // Unsaved changes win over an outside change.
    if (loaded_ && (now == sig_ || dirty_))
        return;
    // The signature is taken before the file is read. If the file changes between the two steps,
    // the next Refresh sees a difference and loads again.
    sig_ = now;
    Load();
}

void Profile::Load() const {
    loaded_ = true;
    lines_.clear();
    endsWithNewline_ = true;
    File f;
    // A file that cannot be opened counts as an empty profile, and its first save will end with a
    // newline.
    if (!f.OpenFs(path_, File::kReadBinary))
        return;
    std::string data = f.ReadAll();
    size_t start = 0;
    while (start < data.size()) {
        size_t lf = data.find('\n', start);
        if (lf == std::string::npos) {
            // A last line without a line feed is kept and remembered, so Save does not add an
            // ending the file did not have.
            lines_.push_back(data.substr(start));
            endsWithNewline_ = false;
            break;
        }
        size_t end = lf;
        if (end > start && data[end - 1] == '\r')
            --end;
        lines_.push_back(data.substr(start, end - start));
        start = lf + 1;
    }
}

int Profile::FindSection(std::string_view section) const {
    std::string_view name;
    // The first header that matches wins; a later section of the same name is not looked at.
    for (size_t i = 0; i < lines_.size(); ++i) {
        if (SectionName(lines_[i], name) && SjisEqualNoCase(name, section))
            return static_cast<int>(i);
    }
    return -1;
}

// Gives the index one past the section's last line: that of the next header, or the number of
// lines when none follows.
int Profile::SectionEnd(int header) const {
    std::string_view name;
    size_t i = static_cast<size_t>(header) + 1;
    while (i < lines_.size() && !SectionName(lines_[i], name))
        ++i;
    return static_cast<int>(i);
}

int Profile::FindKey(int header, std::string_view key) const {
    int end = SectionEnd(header);
    std::string_view k, v;
    for (int i = header + 1; i < end; ++i) {
        const std::string& line = lines_[i];
        // A line such as ";key=1" would otherwise be found under the key ";key".
        if (IsComment(line))
            continue;
        if (KeyValue(line, k, v) && SjisEqualNoCase(k, key))
            return i;
    }
    return -1;
}

std::string Profile::GetString(std::string_view section, std::string_view key, std::string_view def,
                               size_t size) const {
    Refresh();
    std::string value(def);
    int header = FindSection(section);
    int at = header < 0 ? -1 : FindKey(header, key);
    if (at >= 0) {
        std::string_view k, v;
        KeyValue(lines_[at], k, v);
        // One pair of matching quotes is taken off, which lets a value keep blanks at its ends. A
        // lone quote mark stays.
        if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
            v = v.substr(1, v.size() - 2);
        value.assign(v);
    }
    // The size counts a terminating zero as a C buffer would: 4 leaves at most 3 bytes. Zero means
    // no limit, and the default is cut as well.
    if (size > 0 && value.size() > size - 1)
        value.resize(size - 1);
    return value;
}

int Profile::GetInt(std::string_view section, std::string_view key, int def) const {
    // The default serves only for a missing key. One that is present without digits gives 0, and
    // "-12abc" gives -12.
    if (!HasKey(section, key))
        return def;
    std::string v = GetString(section, key, "");
    size_t i = 0;
    while (i < v.size() && IsBlank(v[i]))
        ++i;
    bool negative = false;
    if (i < v.size() && (v[i] == '-' || v[i] == '+'))
        negative = v[i++] == '-';
    long long n = 0;
    for (; i < v.size() && v[i] >= '0' && v[i] <= '9'; ++i) {
        n = n * 10 + (v[i] - '0');
        // Capping at each digit keeps a long number from overflowing. Values above the int range
        // wrap in the cast: 4294967295 comes back as -1.
        if (n > 0xFFFFFFFFLL)
            n = 0xFFFFFFFFLL;
    }
    return static_cast<int>(negative ? -n : n);
}

bool Profile::HasKey(std::string_view section, std::string_view key) const {
    Refresh();
    int header = FindSection(section);
    return header >= 0 && FindKey(header, key) >= 0;
}

bool Profile::HasSection(std::string_view section) const {
    Refresh();
    return FindSection(section) >= 0;
}

std::vector<std::string> Profile::Keys(std::string_view section) const {
    Refresh();
    std::vector<std::string> keys;
    int header = FindSection(section);
    if (header < 0)
        return keys;
    int end = SectionEnd(header);
    std::string_view k, v;
    for (int i = header + 1; i < end; ++i) {
        if (IsComment(lines_[i]) || !KeyValue(lines_[i], k, v) || k.empty())
            continue;
        // A repeated key is listed once, in its first spelling, compared without case as FindKey
        // does.
        bool seen = false;
        for (const auto& have : keys)
            seen = seen || SjisEqualNoCase(have, k);
        if (!seen)
            keys.emplace_back(k);
    }
    return keys;
}

bool Profile::WriteString(std::string_view section, std::string_view key, std::string_view value) {
    Refresh();
    std::string line = std::string(key) + "=" + std::string(value);
    int header = FindSection(section);
    if (header < 0) {
        // A blank line sets the new section off from the text before it.
        if (!lines_.empty() && !Trim(lines_.back()).empty())
            lines_.emplace_back();
        lines_.push_back("[" + std::string(section) + "]");
        lines_.push_back(line);
    } else {
        int at = FindKey(header, key);
        if (at >= 0) {
            // The key keeps the spelling it has in the file.
            std::string_view k, v;
            KeyValue(lines_[at], k, v);
            line = std::string(k) + "=" + std::string(value);
            // An identical line needs no write. The whole line is compared, so "a = 1" is still
            // rewritten as "a=1".
            if (lines_[at] == line)
                return lastSaveOk_;
            lines_[at] = line;
        } else {
            // After the section's last non-blank line.
            int end = SectionEnd(header);
            // With the header at 0, a key at 1, a blank at 2 and the next header at 3, end goes
            // from 3 to 2 and the new key lands before the blank.
            while (end > header + 1 && Trim(lines_[end - 1]).empty())
                --end;
            lines_.insert(lines_.begin() + end, line);
        }
    }
    Touch();
    // Inside a batch, true means only that the change is held in memory; the outermost Commit
    // reports the save.
    return batchDepth_ > 0 ? true : Save();
}

bool Profile::WriteInt(std::string_view section, std::string_view key, long value) {
    return WriteString(section, key, std::to_string(value));
}

bool Profile::DeleteKey(std::string_view section, std::string_view key) {
    Refresh();
    int header = FindSection(section);
    int at = header < 0 ? -1 : FindKey(header, key);
    if (at < 0)
        return true;
    lines_.erase(lines_.begin() + at);
    Touch();
    return batchDepth_ > 0 ? true : Save();
}

bool Profile::DeleteSection(std::string_view section) {
    Refresh();
    int header = FindSection(section);
    if (header < 0)
        return true;
    int end = SectionEnd(header);
    // Comments and blank lines up to the next header go with the section.
    lines_.erase(lines_.begin() + header, lines_.begin() + end);
    Touch();
    return batchDepth_ > 0 ? true : Save();
}

void Profile::Touch() {
    dirty_ = true;
}

bool Profile::Save() {
    if (!dirty_)
        return lastSaveOk_;
    std::string data;
    for (size_t i = 0; i < lines_.size(); ++i) {
        data += lines_[i];
        if (i + 1 < lines_.size() || endsWithNewline_)
            data += "\r\n";
    }
    // The profile directory is made on first write.
    std::string dir = path_.substr(0, path_.rfind('/'));
    // For a path without "/", rfind finds nothing and dir equals the whole path; for one directly
    // under the root, dir is empty. Neither has a directory to make.
    if (!dir.empty() && dir != path_) {
        std::string partial;
        for (size_t i = 0; i <= dir.size(); ++i) {
            // Each prefix is made in turn: "/a/b" for "/a/b/f" takes "/a", then "/a/b". Results
            // are ignored because existing directories fail too; a real problem shows in the write
            // below.
            if (i == dir.size() || (dir[i] == '/' && i > 0)) {
                partial = dir.substr(0, i);
                ::mkdir(partial.c_str(), 0700);
            }
        }
    }
    // WriteFileAtomic expects a program path, so the file-system name is converted back first. On
    // failure dirty_ stays set: Refresh keeps the edited lines and the next Save tries again.
    lastSaveOk_ = WriteFileAtomic(FromFsName(path_), data);
    if (lastSaveOk_) {
        dirty_ = false;
        // Our own write is not an outside change.
        sig_ = CurrentSignature();
    }
    return lastSaveOk_;
}

// Batches nest by a depth count. The profile is held by reference and must outlive the batch.
Profile::Batch::Batch(Profile& p) : p_(p) {
    ++p_.batchDepth_;
}

Profile::Batch::~Batch() {
    Commit();
}

bool Profile::Batch::Commit() {
    // After an explicit Commit the destructor's call ends here, so the depth is lowered once per
    // batch.
    if (done_)
        return p_.lastSaveOk_;
    done_ = true;
    if (--p_.batchDepth_ > 0)
        return true;
    return p_.Save();
}

std::string ProfileDirectory() {
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    // A relative value is ignored, and the home directory is used instead.
    if (xdg && *xdg == '/')
        return std::string(xdg) + "/mavo3";
    const char* home = std::getenv("HOME");
    return std::string(home && *home ? home : ".") + "/.config/mavo3";
}

std::string ProfilePath(std::string_view name, bool create) {
    std::string dir = ProfileDirectory();
    if (create) {
        // Starting at 1 skips the leading "/", so no empty name is passed to mkdir.
        for (size_t i = 1; i <= dir.size(); ++i) {
            if (i == dir.size() || dir[i] == '/')
                ::mkdir(dir.substr(0, i).c_str(), 0700);
        }
    }
    return dir + "/" + std::string(name);
}

}  // namespace mavo
