// The desktop's default text editor: its desktop entry found by id in the
// XDG data directories and its Exec line turned into an argument vector
// without a shell.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace mavo::compose {

// Exec value (after the key file's own escapes) split into arguments: blanks
// separate, double quotes group with "\" escaping the next character; field
// codes %f %F %u %U become `file`, %c the name, %k the entry's path, %i
// "--icon" and the icon (when there is one), %% a "%"; the others are
// dropped. When no file field code occurs the file is appended as the last
// argument. nullopt for an unbalanced quote or an empty result.
struct DesktopEntry {
    std::string exec;
    std::string name;
    std::string icon;
    std::string path;  // of the entry file
    bool terminal = false;
};
std::optional<std::vector<std::string>> ExecArguments(const DesktopEntry& entry,
                                                      std::string_view file);

// Reads the [Desktop Entry] group of a .desktop file: Exec, Name, Icon,
// Terminal ("\s", "\n", "\t", "\r", "\\" decoded). nullopt when the file
// cannot be read or has no Exec.
std::optional<DesktopEntry> ReadDesktopEntry(const std::string& path);

// The entry file of a desktop-file id in $XDG_DATA_HOME/applications (or
// ~/.local/share) and then each of $XDG_DATA_DIRS (or /usr/local/share:
// /usr/share) /applications; a "-" in the id may also stand for a
// subdirectory. An id holding "/" or starting with "." is refused.
std::optional<std::string> FindDesktopFile(std::string_view id);

// The id `xdg-mime query default text/plain` prints (the program found in
// PATH, started without a shell), or nullopt.
std::optional<std::string> QueryDefaultTextEditor();

}  // namespace mavo::compose
