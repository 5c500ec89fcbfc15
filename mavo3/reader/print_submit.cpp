#include "mavo3/reader/print_submit.h"

#include "platform/process.h"
#include "platform/qt/off_gui_thread.h"

namespace mavo {

std::vector<std::string> SubmitCommand(const std::string& printer, const std::string& title,
                                       int copies, const std::string& file) {
    std::vector<std::string> argv{"lp"};
    if (!printer.empty()) {
        argv.push_back("-d");
        argv.push_back(printer);
    }
    if (!title.empty()) {
        argv.push_back("-t");
        argv.push_back(title);
    }
    if (copies > 1) {
        argv.push_back("-n");
        argv.push_back(std::to_string(copies));
    }
    argv.push_back(file);
    return argv;
}

bool RunSubmit(const std::vector<std::string>& argv) {
    SpawnOptions options;
    options.searchPath = true;
    options.output = SpawnOptions::Output::Discard;
    ChildProcess child = ChildProcess::Spawn(argv, options);
    if (!child.Started())
        return false;
    const int status =
        qt::RunOffGuiThread([&child] { return child.Wait(); }, qt::WhileWaiting::kHoldInput);
    return ExitedCleanly(status);
}

}  // namespace mavo
