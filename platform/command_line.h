// What every program of the package answers on its command line the GNU way:
// --help and --version on standard output with exit status 0, a usage error
// with a hint on standard error and exit status 2.
#pragma once

#include <string>
#include <string_view>

namespace mavo {

inline constexpr int kExitSuccess = 0;
inline constexpr int kExitFailure = 1;
inline constexpr int kExitUsage = 2;

// The package's version, as the Debian package and the manual pages carry it.
const char* PackageVersion();

// "NAME (Mavo3) VERSION" and the copyright line.
std::string VersionText(std::string_view program);

// "Try 'NAME --help' for more information."
std::string HelpHint(std::string_view program);

enum class StandardOption { None, Help, Version };
// The first "--help" or "--version" among the arguments before "--".
StandardOption FindStandardOption(int argc, const char* const* argv);

// Prints `help` or the version text when the arguments ask for it and
// returns kExitSuccess (kExitFailure when standard output cannot be
// written); -1 when they ask for neither.
int AnswerStandardOption(int argc, const char* const* argv, std::string_view program,
                         std::string_view help);

// Writes "NAME: MESSAGE" and the help hint to standard error; returns
// kExitUsage.
int UsageError(std::string_view program, std::string_view message);

}  // namespace mavo
