// The program's command line: a mailto: link, files to attach, and the GNU
// options --help and --version. Qt's own options (one dash: -platform,
// -style, ...) are Qt's; what is left after Qt has taken them is read here.
#pragma once

#include <string>
#include <vector>

namespace mavo {

// What a start asks for besides the main window: a new message filled from
// a mailto: link and with files attached.
struct LaunchRequest {
    std::string mailto;              // the link as given
    std::vector<std::string> files;  // absolute file-system names
    // The desktop's token that lets the window come to the front
    // (XDG_ACTIVATION_TOKEN of the start that asked).
    std::string activationToken;
    bool Empty() const { return mailto.empty() && files.empty(); }
};

struct CommandLine {
    enum class Action { Run, Help, Version, UsageError } action = Action::Run;
    LaunchRequest request;
    std::string error;  // UsageError: what is wrong, for "mavo3: ..."
};

// Reads the arguments (without the program's name). Relative file names are
// taken from `workingDir`. With `qtOptionsLeft` the arguments still hold
// Qt's options and their values: anything with one dash and any word that
// is neither a link nor a file to attach is left alone, so that only
// --help, --version and options of ours that do not exist are answered.
CommandLine ParseCommandLine(const std::vector<std::string>& args, const std::string& workingDir,
                             bool qtOptionsLeft = false);

// The text of --help.
const char* ProgramHelp();

}  // namespace mavo
