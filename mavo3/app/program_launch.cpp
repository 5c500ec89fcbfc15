/*
 * Starts other programs and works out which command to run. AssociatedCommand asks xdg-mime twice,
 * first for the file's type and then for that type's application, and turns the desktop entry
 * found into an argument vector. It only returns the vector, in the same form that StartProgram
 * takes.
 */
#include "mavo3/app/program_launch.h"

#include "mavo3/compose/desktop_entry.h"
#include "platform/process.h"

namespace mavo {
namespace {

constexpr int kQueryTimeoutMs = 5000;

// xdg-mime ends its answer with a line break: "text/plain\n" becomes "text/plain", which can then
// be an argument of the second query. An answer of nothing but blanks becomes empty.
std::string Trimmed(std::string s) {
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r' || s.back() == ' '))
        s.pop_back();
    return s;
}

}  // namespace

bool StartProgram(const std::vector<std::string>& argv, const std::string& workDir) {
    SpawnOptions options;
    options.searchPath = true;
    options.workDir = workDir;
    options.ownGroup = true;
    return StartDetached(argv, options);
}

std::vector<std::string> BrowserCommand(const std::string& browserPath, const std::string& url) {
    return {browserPath.empty() ? std::string("xdg-open") : browserPath, url};
}

std::optional<std::vector<std::string>> AssociatedCommand(const std::string& fsPath) {
    const std::optional<std::string> type =
        RunForOutput({"xdg-mime", "query", "filetype", fsPath}, kQueryTimeoutMs);
    // No answer and a blank answer both count as no association.
    if (!type || Trimmed(*type).empty())
        return std::nullopt;
    const std::optional<std::string> id =
        RunForOutput({"xdg-mime", "query", "default", Trimmed(*type)}, kQueryTimeoutMs);
    if (!id || Trimmed(*id).empty())
        return std::nullopt;
    const std::optional<std::string> file = compose::FindDesktopFile(Trimmed(*id));
    if (!file)
        return std::nullopt;
    const std::optional<compose::DesktopEntry> entry = compose::ReadDesktopEntry(*file);
    if (!entry)
        return std::nullopt;
    return compose::ExecArguments(*entry, fsPath);
}

}  // namespace mavo
