// The program: the command line, start-up, the message loop, and the exit
// steps.
#include <QApplication>
#include <QSessionManager>
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "mavo3/app/command_line.h"
#include "mavo3/app/mavo_app.h"
#include "platform/command_line.h"
#include "platform/qt/translations.h"

namespace {

constexpr char kProgram[] = "mavo3";

// --help and --version on standard output, a usage error on standard error;
// -1 when the program is to run.
int Answer(const mavo::CommandLine& c) {
    using Action = mavo::CommandLine::Action;
    switch (c.action) {
        case Action::Run:
            return -1;
        case Action::Help:
            std::fputs(mavo::ProgramHelp(), stdout);
            return std::fflush(stdout) == 0 ? mavo::kExitSuccess : mavo::kExitFailure;
        case Action::Version:
            std::fputs(mavo::VersionText(kProgram).c_str(), stdout);
            return std::fflush(stdout) == 0 ? mavo::kExitSuccess : mavo::kExitFailure;
        case Action::UsageError:
            return mavo::UsageError(kProgram, c.error);
    }
    return -1;
}

std::string WorkingDirectory() {
    std::error_code ec;
    const std::filesystem::path p = std::filesystem::current_path(ec);
    return ec ? std::string("/") : p.string();
}

}  // namespace

int main(int argc, char** argv) {
    const std::string cwd = WorkingDirectory();
    // Answered before Qt needs a display: --help, --version and options
    // that do not exist.
    if (const int rc =
            Answer(mavo::ParseCommandLine({argv + 1, argv + argc}, cwd, /*qtOptionsLeft=*/true));
        rc >= 0)
        return rc;
    QApplication app(argc, argv);
    // What Qt has left of the arguments is ours.
    const mavo::CommandLine command = mavo::ParseCommandLine({argv + 1, argv + argc}, cwd);
    if (const int rc = Answer(command); rc >= 0)
        return rc;

    QApplication::setApplicationName("mavo3");
    mavo::qt::InstallJapaneseQtTranslations(app);
    mavo::MavoApp::Options options;
    options.request = command.request;
    options.request.activationToken = qEnvironmentVariable("XDG_ACTIVATION_TOKEN").toStdString();
    mavo::MavoApp mavo(options);
    QObject::connect(&app, &QGuiApplication::commitDataRequest, [&mavo](QSessionManager& m) {
        if (!mavo.QueryEndSession()) {
            m.cancel();
            return;
        }
        mavo.EndSession();
    });
    switch (mavo.Startup()) {
        case mavo::MavoApp::Start::OtherInstance:
            return mavo::kExitSuccess;
        case mavo::MavoApp::Start::Failed:
            return mavo::kExitFailure;
        case mavo::MavoApp::Start::Running:
            break;
    }
    const int rc = app.exec();
    mavo.Exit(mavo.ShuttingDown());
    return rc;
}
