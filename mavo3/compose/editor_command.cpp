/*
 * Decides which program edits the text and with which arguments. ResolveEditorCommand tries the
 * user's setting, then the desktop default, then VISUAL and EDITOR inside a terminal, and takes
 * the first whose program FindProgram can locate. Its inputs come through EditorEnvironment, so
 * the choice itself does not read the process environment. The file name joins the command either
 * during resolution, for the desktop default, or later in Arguments; fileInWords records which.
 */
#include "mavo3/compose/editor_command.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

#include "mavo3/compose/desktop_entry.h"
#include "platform/encoding.h"

namespace mavo::compose {
namespace {

constexpr std::string_view kTerminal = "x-terminal-emulator";

// The regular file test matters because directories usually carry the execute permission too and
// would pass access alone.
bool IsExecutableFile(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
           ::access(path.c_str(), X_OK) == 0;
}

std::string EnvText(const char* name) {
    const char* v = std::getenv(name);
    return v ? std::string(v) : std::string();
}

// `words` with its program looked up; nullopt when it cannot be found.
std::optional<std::vector<std::string>> Found(std::vector<std::string> words,
                                              std::string_view pathList) {
    if (words.empty())
        return std::nullopt;
    std::optional<std::string> program = FindProgram(words[0], pathList);
    if (!program)
        return std::nullopt;
    // The program becomes the path that passed the check; its arguments stay untouched.
    words[0] = *program;
    return words;
}

}  // namespace

std::vector<std::string> SplitCommandWords(std::string_view text) {
    std::vector<std::string> words;
    size_t i = 0;
    while (i < text.size()) {
        if (text[i] == ' ' || text[i] == '\t') {
            ++i;
            continue;
        }
        std::string w;
        bool quoted = false;
        while (i < text.size() && (quoted || (text[i] != ' ' && text[i] != '\t'))) {
            char c = text[i++];
            if (c == '"') {
                // Quotes only switch the mode and are not stored, so "/opt/my ed/ed" -n gives two
                // words. Unlike in ExecArguments, an unclosed quote is accepted and runs to the
                // end of the text.
                quoted = !quoted;
            } else if (quoted && c == '\\' && i < text.size() &&
                       (text[i] == '"' || text[i] == '\\')) {
                w.push_back(text[i++]);
            } else {
                w.push_back(c);
            }
        }
        words.push_back(std::move(w));
    }
    return words;
}

std::optional<std::string> FindProgram(std::string_view program, std::string_view pathList) {
    if (program.empty())
        return std::nullopt;
    // A name with a slash is taken as a path and not searched for in the list.
    if (program.find('/') != std::string_view::npos) {
        std::string p(program);
        return IsExecutableFile(p) ? std::optional<std::string>(p) : std::nullopt;
    }
    size_t start = 0;
    while (start <= pathList.size()) {
        size_t end = pathList.find(':', start);
        if (end == std::string_view::npos)
            end = pathList.size();
        std::string_view dir = pathList.substr(start, end - start);
        // An empty entry (or ".") would mean the current directory: skipped.
        if (!dir.empty() && dir[0] == '/') {
            std::string candidate = std::string(dir) + "/" + std::string(program);
            if (IsExecutableFile(candidate))
                return candidate;
        }
        start = end + 1;
    }
    return std::nullopt;
}

std::vector<std::string> EditorCommand::Arguments(std::string_view file) const {
    if (source == Source::None)
        return {};
    std::vector<std::string> args = words;
    // When the words already hold the file, `file` is ignored here, so the command fits only the
    // file it was resolved for.
    if (!fileInWords)
        args.emplace_back(file);
    return args;
}

EditorEnvironment EditorEnvironment::FromProcess() {
    EditorEnvironment env;
    env.path = EnvText("PATH");
    env.visual = EnvText("VISUAL");
    env.editor = EnvText("EDITOR");
    std::string path = env.path;
    // The lambda owns a copy of the path list; a reference to the local env would dangle once this
    // function returns.
    env.desktopDefault = [path](std::string_view file) { return DesktopDefaultEditor(file, path); };
    return env;
}

std::optional<std::vector<std::string>> DesktopDefaultEditor(std::string_view file,
                                                             std::string_view pathList) {
    std::optional<std::string> id = QueryDefaultTextEditor();
    if (!id)
        return std::nullopt;
    std::optional<std::string> entryPath = FindDesktopFile(*id);
    if (!entryPath)
        return std::nullopt;
    std::optional<DesktopEntry> entry = ReadDesktopEntry(*entryPath);
    if (!entry)
        return std::nullopt;
    std::optional<std::vector<std::string>> args = ExecArguments(*entry, file);
    if (!args)
        return std::nullopt;
    args = Found(std::move(*args), pathList);
    // A graphical editor is complete at this point; one with Terminal=true needs the wrapper below
    // and is given up when no terminal is found.
    if (!args || !entry->terminal)
        return args;
    std::optional<std::string> terminal = FindProgram(kTerminal, pathList);
    if (!terminal)
        return std::nullopt;
    // The terminal goes in front, so {"/usr/bin/ed", "a.txt"} becomes the terminal, "-e",
    // "/usr/bin/ed", "a.txt".
    args->insert(args->begin(), {*terminal, "-e"});
    return args;
}

EditorCommand ResolveEditorCommand(std::string_view setting, std::string_view file,
                                   const EditorEnvironment& env) {
    EditorCommand cmd;
    std::string fsSetting = ToFsName(setting);
    size_t b = fsSetting.find_first_not_of(" \t");
    size_t e = fsSetting.find_last_not_of(" \t");
    std::string trimmed = b == std::string::npos ? "" : fsSetting.substr(b, e - b + 1);
    if (!trimmed.empty() && !SjisEqualNoCase(trimmed, kStoredDefaultEditor)) {
        // The whole setting is tried as one path before splitting, so an unquoted "/opt/my ed/ed"
        // works. "/usr/bin/ed -n" normally names no such file and goes on to be split.
        if (trimmed.find('/') != std::string::npos && IsExecutableFile(trimmed)) {
            cmd.source = EditorCommand::Source::Setting;
            cmd.words = {trimmed};
            return cmd;
        }
        if (auto words = Found(SplitCommandWords(trimmed), env.path)) {
            cmd.source = EditorCommand::Source::Setting;
            cmd.words = std::move(*words);
            return cmd;
        }
    }
    // Also reached when the setting names a program that cannot be found: it falls back instead of
    // failing. The function may be unset, and calling it then would throw.
    if (env.desktopDefault) {
        if (auto args = env.desktopDefault(file)) {
            cmd.source = EditorCommand::Source::DesktopDefault;
            cmd.words = std::move(*args);
            // The file was already placed by the Exec expansion; without this flag Arguments would
            // append it a second time.
            cmd.fileInWords = true;
            return cmd;
        }
    }
    std::optional<std::string> terminal = FindProgram(kTerminal, env.path);
    // VISUAL goes before EDITOR. An unset or blank variable splits into no words, which Found
    // rejects, so the loop moves on.
    for (const std::string* var : {&env.visual, &env.editor}) {
        if (!terminal)
            break;
        if (auto words = Found(SplitCommandWords(*var), env.path)) {
            cmd.source = EditorCommand::Source::TerminalEditor;
            cmd.words = {*terminal, "-e"};
            cmd.words.insert(cmd.words.end(), words->begin(), words->end());
            return cmd;
        }
    }
    return cmd;
}

}  // namespace mavo::compose
