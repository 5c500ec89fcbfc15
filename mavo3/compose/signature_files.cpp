/*
 * Finds, reads, writes and names the signature files of the home directory. Listing gives bare
 * file names, which SignaturePath joins to the directory before a file is loaded, saved or
 * deleted. Loading splits overlong lines and ends each piece with "\r\n", while saving cuts
 * overlong lines and ends each with "\n", so the two are not exact opposites. Names are matched by
 * their beginning and without regard to case, both for the compose window's setting and for the
 * check before saving.
 */
#include "mavo3/compose/signature_files.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <memory>

#include "mavo3/res/text_ids.h"
#include "platform/encoding.h"
#include "platform/file.h"
#include "platform/text_form.h"

namespace mavo::compose {
namespace {

// The length must exceed four, so a file called just ".sig", with no name before the extension, is
// not listed.
bool HasSigExtension(std::string_view name) {
    return name.size() > 4 && SjisEqualNoCase(name.substr(name.size() - 4), ".sig");
}

bool BeginsNoCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && SjisEqualNoCase(text.substr(0, prefix.size()), prefix);
}

}  // namespace

std::string SignaturePath(std::string_view home, std::string_view fileName) {
    std::string path(home);
    // An empty home gets the slash too, so "a.sig" becomes "/a.sig"; "/home/u" and "/home/u/" both
    // give "/home/u/a.sig".
    if (path.empty() || path.back() != '/')
        path.push_back('/');
    path.append(fileName);
    return path;
}

std::vector<std::string> ListSignatures(std::string_view home) {
    std::vector<std::string> names;
    std::string dir = ToFsName(home);
    // The pointer closes the directory on every way out. A directory that cannot be opened gives
    // an empty list, the same as one without signatures.
    std::unique_ptr<DIR, int (*)(DIR*)> d(opendir(dir.c_str()), closedir);
    if (!d)
        return names;
    while (dirent* e = readdir(d.get())) {
        std::string name = FromFsName(e->d_name);
        if (!HasSigExtension(name))
            continue;
        struct stat st;
        std::string full = dir + "/" + e->d_name;
        // stat follows symbolic links, so a link to a regular file is listed and a directory named
        // "x.sig" is not.
        if (stat(full.c_str(), &st) == 0 && S_ISREG(st.st_mode))
            names.push_back(std::move(name));
    }
    // Names that differ only in case compare equal at first; the byte comparison then settles
    // them, so the order does not depend on the order readdir returns.
    std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        int c = SjisCompareNoCase(a, b);
        return c != 0 ? c < 0 : a < b;
    });
    return names;
}

SignatureChoices ComposeSignatureChoices(std::string_view home, std::string_view setting) {
    SignatureChoices c;
    c.names = ListSignatures(home);
    if (c.names.empty())
        c.names.emplace_back(kDefaultSignature);
    // The first match in sorted order wins; selected stays empty when no name matches.
    for (size_t i = 0; i < c.names.size(); ++i) {
        if (BeginsNoCase(c.names[i], setting)) {
            c.selected = i;
            break;
        }
    }
    return c;
}

std::string SignatureFor(std::string_view home, std::string_view chosen, bool addSignature) {
    if (!addSignature || chosen.empty())
        return {};
    return SignaturePath(home, chosen);
}

bool LoadSignature(std::string_view path, std::string& text) {
    text.clear();
    std::string data;
    if (!ReadFile(path, data))
        return false;
    std::string_view rest = data;
    while (!rest.empty()) {
        size_t nl = rest.find('\n');
        std::string_view line = rest.substr(0, nl);
        size_t take = LimitCut(line, kSignaturePieceLimit);
        // A line of 300 ASCII letters is taken as 255 and then, on the next round, as 45. Only the
        // round that reaches the end of the line strips its '\r' and steps over its '\n'.
        bool wholeLine = take == line.size();
        std::string_view piece = line.substr(0, take);
        if (wholeLine && !piece.empty() && piece.back() == '\r')
            piece.remove_suffix(1);
        text.append(piece);
        text.append("\r\n");
        if (!wholeLine) {
            rest.remove_prefix(take);
        } else if (nl == std::string_view::npos) {
            // The last line had no '\n' of its own, but it has been given "\r\n" like the others.
            break;
        } else {
            rest.remove_prefix(nl + 1);
        }
    }
    return true;
}

bool SaveSignature(std::string_view path, std::string_view text) {
    std::string data;
    while (!text.empty()) {
        size_t nl = text.find('\n');
        std::string_view line = text.substr(0, nl);
        // Removed before the cut, so the '\r' does not count towards the 128 bytes.
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        // What lies past the cut is dropped, not carried to a new line: 200 ASCII letters are
        // saved as the first 128.
        data.append(line.substr(0, LimitCut(line, kSignatureLineLimit)));
        data.push_back('\n');
        // After a final '\n' nothing remains, so no extra empty line is written. An empty text
        // writes an empty file.
        text = nl == std::string_view::npos ? std::string_view{} : text.substr(nl + 1);
    }
    return WriteFileAtomic(path, data);
}

bool DeleteSignature(std::string_view path) {
    return RemoveFile(path);
}

unsigned CheckSignatureName(std::string_view name) {
    // The limit counts bytes, so four double-byte characters already fill the eight.
    if (name.size() > kSignatureNameLimit)
        return res::kMsgSignatureNameLength;
    if (name.empty())
        return res::kMsgSignatureNameEmpty;
    return 0;
}

std::optional<size_t> FindSignature(const std::vector<std::string>& names,
                                    std::string_view fileName) {
    for (size_t i = 0; i < names.size(); ++i) {
        if (BeginsNoCase(names[i], fileName))
            return i;
    }
    return std::nullopt;
}

std::string SignatureName(std::string_view fileName) {
    return std::string(fileName.substr(0, fileName.size() >= 4 ? fileName.size() - 4 : 0));
}

}  // namespace mavo::compose
