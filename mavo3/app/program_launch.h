// Starting other programs for the user: the web browser with a URL and the
// desktop's application for an extracted file. Programs are started
// directly with an argument vector, never through a shell, so that text from
// a message cannot change what runs.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace mavo {

// Starts argv (argv[0] a path, or a name searched in PATH) in `workDir`
// ("" : the current directory) with no input, and does not wait for it.
// False when it could not be started.
bool StartProgram(const std::vector<std::string>& argv, const std::string& workDir = {});

// The browser for a URL: the `Browser` `Path` setting when it is set, else
// the desktop's opener "xdg-open". The URL is its one argument.
std::vector<std::string> BrowserCommand(const std::string& browserPath, const std::string& url);

// The command of the desktop's default application for a file (its type
// from `xdg-mime query filetype`, the application from `xdg-mime query
// default`, the desktop entry's Exec line split without a shell); nothing
// when no application is associated.
std::optional<std::vector<std::string>> AssociatedCommand(const std::string& fsPath);

}  // namespace mavo
