/*
 * Builds the version, help and usage-error texts and turns each outcome into an exit status.
 * AnswerStandardOption scans the arguments through FindStandardOption before a program handles its
 * own; any result but -1 is the status to exit with.
 */
#include "platform/command_line.h"

#include <cstdio>
#include <cstring>

namespace mavo {

const char* PackageVersion() {
    return MAVO_PACKAGE_VERSION;
}

std::string VersionText(std::string_view program) {
    std::string text(program);
    text += " (Mavo3) ";
    text += PackageVersion();
    text += "\nCopyright (C) 2026 the Mavo3 developers.\n";
    return text;
}

std::string HelpHint(std::string_view program) {
    std::string text = "Try '";
    text += program;
    text += " --help' for more information.\n";
    return text;
}

StandardOption FindStandardOption(int argc, const char* const* argv) {
    // Starts after the program name and compares whole arguments, so "--help=x" does not match.
    // For "prog -- --help" the scan stops at i = 1 and the answer is None.
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--") == 0)
            break;
        if (std::strcmp(argv[i], "--help") == 0)
            return StandardOption::Help;
        if (std::strcmp(argv[i], "--version") == 0)
            return StandardOption::Version;
    }
    return StandardOption::None;
}

int AnswerStandardOption(int argc, const char* const* argv, std::string_view program,
                         std::string_view help) {
    std::string text;
    switch (FindStandardOption(argc, argv)) {
        case StandardOption::None:
            return -1;
        case StandardOption::Help:
            text = help;
            break;
        case StandardOption::Version:
            text = VersionText(program);
            break;
    }
    const bool written = std::fwrite(text.data(), 1, text.size(), stdout) == text.size();
    // fwrite may only fill the stdio buffer, so a full disk can show first in fflush. The flush
    // stands before `written` so that it runs in either case.
    return std::fflush(stdout) == 0 && written ? kExitSuccess : kExitFailure;
}

int UsageError(std::string_view program, std::string_view message) {
    std::string text(program);
    text += ": ";
    text += message;
    text += '\n';
    text += HelpHint(program);
    std::fwrite(text.data(), 1, text.size(), stderr);
    return kExitUsage;
}

}  // namespace mavo
