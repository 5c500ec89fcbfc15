/*
 * Reads the arguments in two passes: the first looks only for --help and --version, the second
 * collects files and the link and finds errors. In the second, each word goes to the first case
 * that fits, and the flags set by earlier words decide what a plain word means. The first error
 * ends the reading with a fresh result, so nothing collected before it is passed on.
 */
#include "mavo3/app/command_line.h"

#include <filesystem>

#include "mavo3/compose/mailto_link.h"

namespace mavo {
namespace {

constexpr char kAttach[] = "--attach";

CommandLine Error(std::string what) {
    CommandLine c;
    c.action = CommandLine::Action::UsageError;
    c.error = std::move(what);
    return c;
}

// Works on the text alone and does not ask the file system, so a file that does not exist gets a
// name too: "../a.txt" from "/home/u" becomes "/home/a.txt".
std::string Absolute(const std::string& name, const std::string& workingDir) {
    std::filesystem::path p(name);
    if (p.is_relative())
        p = std::filesystem::path(workingDir) / p;
    return p.lexically_normal().string();
}

}  // namespace

CommandLine ParseCommandLine(const std::vector<std::string>& args, const std::string& workingDir,
                             bool qtOptionsLeft) {
    CommandLine c;
    // After "--attach" every word is a file; at least one must follow.
    bool attaching = false, fileWanted = false, optionsEnd = false;
    // Either option wins wherever it stands before "--", even after a wrong one: "--foo --help"
    // shows the help and no error.
    for (const std::string& a : args) {
        if (a == "--")
            break;
        if (a == "--help" || a == "--version") {
            c.action = a == "--help" ? CommandLine::Action::Help : CommandLine::Action::Version;
            return c;
        }
    }
    for (const std::string& a : args) {
        if (!optionsEnd && a == "--") {
            optionsEnd = true;
        } else if (!optionsEnd && a == kAttach) {
            // Each --attach asks for a file anew, so "--attach a --attach" is still an error.
            attaching = fileWanted = true;
        } else if (!optionsEnd && a.starts_with(std::string(kAttach) + "=")) {
            // sizeof counts the terminating null as well, which makes 9, the length of
            // "--attach=".
            const std::string file = a.substr(sizeof kAttach);
            if (file.empty())
                return Error("option '--attach' requires a file");
            // Takes this one file only; attaching is not set, so plain words after it do not
            // become files.
            c.request.files.push_back(Absolute(file, workingDir));
        } else if (!optionsEnd && a.starts_with("--")) {
            return Error("unrecognized option '" + a + "'");
        } else if (!optionsEnd && a.size() > 1 && a[0] == '-') {
            // A lone "-" does not get here, as it is too short; it is treated as a plain word.
            if (!qtOptionsLeft)
                return Error("unrecognized option '" + a + "'");
        } else if (compose::IsMailtoLink(a)) {
            // Links are recognised before files, so a link among the words after --attach is still
            // taken as the link.
            if (!c.request.mailto.empty())
                return Error("only one mailto: link can be given");
            c.request.mailto = a;
        } else if (attaching) {
            c.request.files.push_back(Absolute(a, workingDir));
            fileWanted = false;
        } else if (!qtOptionsLeft) {
            return Error("'" + a + "' is neither a mailto: link nor a file to attach");
        }
    }
    // Only a plain word clears the flag, so "--attach" followed by nothing but a link ends here.
    if (fileWanted)
        return Error("option '--attach' requires a file");
    return c;
}

const char* ProgramHelp() {
    return "Usage: mavo3 [mailto:ADDRESS[?FIELD=VALUE&...]] [--attach FILE...]\n"
           "Mavo3: read, file and send mail (POP3/SMTP) in Japanese.\n"
           "\n"
           "With a mailto: link, a new message is opened with the link's To, Cc, Bcc,\n"
           "Subject and body filled in; other fields of the link (\"attach\" among\n"
           "them) are not taken.\n"
           "\n"
           "      --attach FILE...  open a new message with the FILEs attached\n"
           "      --help            display this help and exit\n"
           "      --version         output version information and exit\n"
           "\n"
           "When Mavo3 is already running, the running program comes to the front and\n"
           "opens the new message; this start then ends at once. Settings are kept in\n"
           "$XDG_CONFIG_HOME/mavo3/MAVO3.INI (by default ~/.config/mavo3).\n"
           "\n"
           "Exit status: 0 when the program ran (or the running one took the request),\n"
           "1 when it could not start, 2 on a usage error.\n";
}

}  // namespace mavo
