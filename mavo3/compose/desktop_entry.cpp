/*
 * Turns the desktop's default text editor into an argument vector in four separate steps that the
 * caller chains: QueryDefaultTextEditor gets an id, FindDesktopFile maps it to an entry file,
 * ReadDesktopEntry parses that file, and ExecArguments splits and expands its Exec value. The
 * steps share no state, and each reports failure as nullopt. Exec is unescaped twice, first as a
 * key file string while reading and then by the quoting rules while splitting, so the two passes
 * must keep their order.
 */
#include "mavo3/compose/desktop_entry.h"

#include <cstdlib>

#include "platform/encoding.h"
#include "platform/file.h"
#include "platform/process.h"

namespace mavo::compose {
namespace {

// Newline is not in the set because lines are already split by then; "\r" is, so files with CRLF
// line ends parse the same.
std::string Trim(std::string_view s) {
    size_t b = s.find_first_not_of(" \t\r");
    if (b == std::string_view::npos)
        return {};
    size_t e = s.find_last_not_of(" \t\r");
    return std::string(s.substr(b, e - b + 1));
}

// The escapes of a key file's string values.
std::string Unescape(std::string_view v) {
    std::string out;
    for (size_t i = 0; i < v.size(); ++i) {
        // A backslash at the very end has nothing to escape and is copied as it is.
        if (v[i] != '\\' || i + 1 == v.size()) {
            out.push_back(v[i]);
            continue;
        }
        char c = v[++i];
        switch (c) {
            case 's':
                out.push_back(' ');
                break;
            case 'n':
                out.push_back('\n');
                break;
            case 't':
                out.push_back('\t');
                break;
            case 'r':
                out.push_back('\r');
                break;
            case '\\':
                out.push_back('\\');
                break;
            default:
                // An unknown escape keeps its backslash, since ExecArguments has its own use for
                // it: \" must arrive there intact.
                out.push_back('\\');
                out.push_back(c);
        }
    }
    return out;
}

std::vector<std::string> Split(std::string_view s, char sep) {
    std::vector<std::string> out;
    size_t start = 0;
    while (start <= s.size()) {
        size_t end = s.find(sep, start);
        if (end == std::string_view::npos)
            end = s.size();
        // Empty pieces are left out: "a::b" gives "a" and "b", and an empty input gives no pieces.
        if (end > start)
            out.emplace_back(s.substr(start, end - start));
        start = end + 1;
    }
    return out;
}

std::string EnvOr(const char* name, std::string def) {
    const char* v = std::getenv(name);
    // A variable set to an empty value counts as unset and yields the default.
    return v && *v ? std::string(v) : def;
}

}  // namespace

std::optional<std::vector<std::string>> ExecArguments(const DesktopEntry& entry,
                                                      std::string_view file) {
    // Words first, with the quoting of Exec values.
    struct Word {
        // Text with quotes and escapes already removed; `quoted` is kept beside it because the
        // expansion below can no longer see the quotes.
        std::string text;
        bool quoted = false;
    };
    std::vector<Word> words;
    const std::string& e = entry.exec;
    size_t i = 0;
    while (i < e.size()) {
        if (e[i] == ' ' || e[i] == '\t') {
            ++i;
            continue;
        }
        Word w;
        // A quoted part joins the text that touches it: a"b c"d becomes the one word "ab cd",
        // marked quoted as a whole.
        while (i < e.size() && e[i] != ' ' && e[i] != '\t') {
            if (e[i] == '"') {
                w.quoted = true;
                ++i;
                while (i < e.size() && e[i] != '"') {
                    if (e[i] == '\\' && i + 1 < e.size())
                        ++i;
                    w.text.push_back(e[i++]);
                }
                if (i == e.size())
                    return std::nullopt;  // unbalanced quote
                ++i;
            } else {
                w.text.push_back(e[i++]);
            }
        }
        words.push_back(std::move(w));
    }

    // Codes are expanded only after splitting, so a file path or name with blanks stays within one
    // argument.
    std::vector<std::string> args;
    bool fileUsed = false;
    for (const Word& w : words) {
        // Handled apart from the other codes because one word turns into two arguments, or into
        // none without an icon. Inside a longer word %i reaches the default case and just
        // vanishes.
        if (!w.quoted && (w.text == "%i")) {
            if (!entry.icon.empty()) {
                args.emplace_back("--icon");
                args.push_back(entry.icon);
            }
            continue;
        }
        std::string out;
        bool dropWord = false;
        for (size_t k = 0; k < w.text.size(); ++k) {
            if (w.text[k] != '%' || k + 1 == w.text.size()) {
                out.push_back(w.text[k]);
                continue;
            }
            char code = w.text[++k];
            switch (code) {
                case 'f':
                case 'F':
                case 'u':
                case 'U':
                    if (fileUsed) {
                        // Only the first file code receives the file. In "ed %f %U" the second
                        // word is dropped whole, while a longer word such as "-x%U" keeps its
                        // "-x".
                        dropWord = w.text.size() == 2;
                    } else {
                        out.append(file);
                        fileUsed = true;
                    }
                    break;
                case 'c':
                    out.append(entry.name);
                    break;
                case 'k':
                    out.append(entry.path);
                    break;
                case '%':
                    out.push_back('%');
                    break;
                default:
                    // Deprecated and unknown codes stand for nothing; a word
                    // that was only such a code goes away.
                    if (w.text.size() == 2 && !w.quoted)
                        dropWord = true;
                    break;
            }
        }
        if (!dropWord)
            args.push_back(std::move(out));
    }
    // Tested before the file is appended; otherwise an Exec that yields no words would leave the
    // file in the program's place.
    if (args.empty())
        return std::nullopt;
    if (!fileUsed)
        args.emplace_back(file);
    return args;
}

std::optional<DesktopEntry> ReadDesktopEntry(const std::string& path) {
    std::string data;
    if (!ReadFile(FromFsName(path), data))
        return std::nullopt;
    DesktopEntry d;
    d.path = path;
    // Keys count only inside the main group, so the Exec of another group, such as a desktop
    // action, does not replace the editor's own.
    bool inGroup = false;
    // A flag rather than a test for empty text: an empty first Exec still blocks later ones, and
    // the entry is then refused at the end.
    bool haveExec = false;
    for (const std::string& raw : Split(data, '\n')) {
        std::string line = Trim(raw);
        if (line.empty() || line[0] == '#')
            continue;
        if (line[0] == '[') {
            inGroup = line == "[Desktop Entry]";
            continue;
        }
        if (!inGroup)
            continue;
        size_t eq = line.find('=');
        if (eq == std::string::npos)
            continue;
        std::string key = Trim(std::string_view(line).substr(0, eq));
        // Trimmed before unescaping, so a blank written as "\s" at either end of the value
        // survives.
        std::string value = Unescape(Trim(std::string_view(line).substr(eq + 1)));
        // The first of each key counts (keys with a locale differ by name).
        if (key == "Exec" && !haveExec) {
            d.exec = value;
            haveExec = true;
        } else if (key == "Name" && d.name.empty()) {
            d.name = value;
        } else if (key == "Icon" && d.icon.empty()) {
            d.icon = value;
        } else if (key == "Terminal") {
            d.terminal = value == "true";
        }
    }
    if (!haveExec || d.exec.empty())
        return std::nullopt;
    return d;
}

std::optional<std::string> FindDesktopFile(std::string_view id) {
    if (id.empty() || id.find('/') != std::string_view::npos || id[0] == '.')
        return std::nullopt;
    std::vector<std::string> dirs;
    const char* home = std::getenv("HOME");
    // The user's directory goes first, so an entry there wins over a system one with the same id.
    dirs.push_back(EnvOr("XDG_DATA_HOME", home ? std::string(home) + "/.local/share" : ""));
    for (std::string& d : Split(EnvOr("XDG_DATA_DIRS", "/usr/local/share:/usr/share"), ':'))
        dirs.push_back(std::move(d));
    // "kde4-kate.desktop" may be "kde4/kate.desktop".
    std::vector<std::string> names{std::string(id)};
    std::string sub(id);
    // Dashes are replaced from the left and stay replaced: "a-b-c.desktop" adds "a/b-c.desktop"
    // and then "a/b/c.desktop". The unchanged id is tried first in each directory.
    for (size_t p = sub.find('-'); p != std::string::npos; p = sub.find('-', p + 1)) {
        sub[p] = '/';
        names.push_back(sub);
    }
    for (const std::string& d : dirs) {
        // Relative directories are ignored, as they would depend on the current directory; the
        // empty test must precede the look at d[0].
        if (d.empty() || d[0] != '/')
            continue;
        for (const std::string& n : names) {
            std::string path = d + "/applications/" + n;
            if (IsRegularFile(FromFsName(path)))
                return path;
        }
    }
    return std::nullopt;
}

std::optional<std::string> QueryDefaultTextEditor() {
    std::optional<std::string> out =
        RunForOutput({"xdg-mime", "query", "default", "text/plain"}, 5000);
    if (!out)
        return std::nullopt;
    // Only the first line is used; without a newline find gives npos and substr takes the whole
    // output.
    std::string id = Trim(out->substr(0, out->find('\n')));
    if (id.empty())
        return std::nullopt;
    return id;
}

}  // namespace mavo::compose
