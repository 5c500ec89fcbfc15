// The command that starts the external editor: the Editor setting split into
// words without a shell, or, when it names no program here, the desktop's
// default text editor, else $VISUAL or $EDITOR in the desktop's terminal.
// The file to edit is always the last argument. Arguments are file-system
// (UTF-8) strings.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace mavo::compose {

// Blank-separated words; double quotes group (and are removed), a "\" before
// a double quote or another "\" inside quotes stands for it. No variables,
// globs or other shell expansion.
std::vector<std::string> SplitCommandWords(std::string_view text);

// The executable file `program` names: itself when it holds a "/", else the
// first match in the directories of `pathList` (":"-separated).
std::optional<std::string> FindProgram(std::string_view program, std::string_view pathList);

struct EditorCommand {
    enum class Source { Setting, DesktopDefault, TerminalEditor, None };
    Source source = Source::None;
    // Everything but the file; for DesktopDefault the whole vector with the
    // file placeholder already replaced (see Arguments).
    std::vector<std::string> words;
    bool fileInWords = false;

    // The argument vector for `file` (empty for Source::None).
    std::vector<std::string> Arguments(std::string_view file) const;
};

// Where the resolution looks; Environment() takes it from the process.
struct EditorEnvironment {
    std::string path;    // $PATH
    std::string visual;  // $VISUAL
    std::string editor;  // $EDITOR
    // The desktop's default text editor for `file`: its argument vector
    // (file included), or nullopt.
    std::function<std::optional<std::vector<std::string>>(std::string_view file)> desktopDefault;
    static EditorEnvironment FromProcess();
};

// The stored default of the setting; it names no program here.
inline constexpr std::string_view kStoredDefaultEditor = "notepad.exe";

// Resolves the Editor setting (Shift_JIS) for `file` (file-system form).
// A setting that is an executable file as a whole is the program, blanks and
// all; otherwise its first word must name a program. "notepad.exe", an empty
// setting or one whose program cannot be found is treated as unset.
EditorCommand ResolveEditorCommand(std::string_view setting, std::string_view file,
                                   const EditorEnvironment& env);

// The desktop's default text editor through xdg-mime and its desktop entry
// (Terminal=true entries run in x-terminal-emulator).
std::optional<std::vector<std::string>> DesktopDefaultEditor(std::string_view file,
                                                             std::string_view pathList);

}  // namespace mavo::compose
