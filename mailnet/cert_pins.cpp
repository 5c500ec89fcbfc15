/*
 * Keeps the pin file as one text in memory and splits it into lines again for each lookup or
 * change. The constructor reads the file once, Find scans that text, and Add builds a new text
 * from it, writes the file and only then replaces the text, so a failed write leaves the pins in
 * memory as they were. Changes made to the file by others after construction are not seen, and the
 * next Add overwrites them.
 */
#include "mailnet/cert_pins.h"

#include <cctype>

#include "platform/file.h"

namespace mailnet {
namespace {

// The cast matters where char is signed: tolower is undefined for negative values other than EOF.
std::string Lower(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// The views point into the line that was split, so they must not be used after the text behind it
// changes.
struct Entry {
    std::string_view host, port, fingerprint;
};

// The three words of a line; false for a line out of form.
bool Split(std::string_view line, Entry& e) {
    size_t a = line.find(' ');
    if (a == std::string_view::npos)
        return false;
    size_t b = line.find(' ', a + 1);
    if (b == std::string_view::npos)
        return false;
    // The third word runs to the end of the line: "h 995 AB CD" gives the fingerprint "AB CD".
    e = {line.substr(0, a), line.substr(a + 1, b - a - 1), line.substr(b + 1)};
    return !e.host.empty() && !e.port.empty() && !e.fingerprint.empty();
}

template <typename Fn>
void ForEachLine(std::string_view text, Fn&& fn) {
    // "a\r\nb\n" yields "a" and "b"; the final line feed does not produce an extra empty line.
    while (!text.empty()) {
        size_t lf = text.find('\n');
        std::string_view line = text.substr(0, lf);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        fn(line);
        if (lf == std::string_view::npos)
            break;
        text.remove_prefix(lf + 1);
    }
}

}  // namespace

CertPins::CertPins(std::string path) : path_(std::move(path)) {
    if (!path_.empty() && mavo::IsRegularFile(path_))
        mavo::ReadFile(path_, text_);
}

std::optional<std::string> CertPins::Find(std::string_view host, uint16_t port) const {
    const std::string h = Lower(host), p = std::to_string(port);
    std::optional<std::string> found;
    ForEachLine(text_, [&](std::string_view line) {
        Entry e;
        // ForEachLine cannot be stopped early, so `!found` makes the first matching line win.
        if (!found && Split(line, e) && Lower(e.host) == h && e.port == p)
            found = std::string(e.fingerprint);
    });
    return found;
}

bool CertPins::Add(std::string_view host, uint16_t port, std::string_view fingerprint) {
    // A space or line break inside either value would shift the words or start a second line when
    // the file is read back.
    if (path_.empty() || host.find_first_of(" \r\n") != std::string_view::npos ||
        fingerprint.find_first_of(" \r\n") != std::string_view::npos)
        return false;
    const std::string h = Lower(host), p = std::to_string(port);
    std::string out;
    ForEachLine(text_, [&](std::string_view line) {
        Entry e;
        // Drops empty lines and the earlier pin of this host and port. Lines out of form are kept
        // unchanged.
        if (line.empty() || (Split(line, e) && Lower(e.host) == h && e.port == p))
            return;
        out.append(line);
        out.push_back('\n');
    });
    out.append(h).append(" ").append(p).append(" ").append(fingerprint).append("\n");
    if (!mavo::WriteFileAtomic(path_, out))
        return false;
    text_ = std::move(out);
    return true;
}

}  // namespace mailnet
