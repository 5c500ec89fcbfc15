/*
 * Starts five command-line programs as real processes and checks that they answer help, version
 * and a wrong call in the same form. A table gives the name, path and wrong arguments of each
 * program, and the single test runs every row three times. A run goes through the shell with both
 * output streams sent to files, and comes back as exit status and texts, so that what belongs on
 * standard output and what belongs on standard error are checked apart.
 */
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/command_line.h"
#include "platform/testing/server_fixture.h"

namespace {

struct Outcome {
    // Exit statuses run from 0 to 255, so -1 cannot be mistaken for one; it also marks a shell
    // that did not end normally.
    int status = -1;
    std::string out, err;
};

std::string Slurp(const std::string& path) {
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Runs `program` with `args` (shell words) and no display to connect to.
Outcome RunProgram(const std::string& program, const std::string& args) {
    mavo::testing::TempDir dir;
    // With the xcb platform and no display, a program that tried to open a window first would
    // fail. `args` is left unquoted so that the shell splits it, and reading /dev/null ends at
    // once instead of waiting for a terminal.
    const std::string cmd = "env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=xcb '" + program +
                            "' " + args + " >'" + dir.File("out") + "' 2>'" + dir.File("err") +
                            "' </dev/null";
    const int status = std::system(cmd.c_str());
    Outcome r;
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.out = Slurp(dir.File("out"));
    r.err = Slurp(dir.File("err"));
    return r;
}

struct Program {
    const char* name;
    const char* path;
    const char* badUse;  // arguments that are a usage error
};

// The wrong arguments are otherwise well formed: "frobnicate a b" has enough words to pass
// mavofolder's first count, and "-z host user spool" has popfetch's three operands.
const Program kPrograms[] = {
    {"mavo3", MAVO_PROGRAM, "--bogus"},
    {"jconv", MAVO_JCONV, "-X"},
    {"mavofolder", MAVO_MAVOFOLDER, "frobnicate a b"},
    {"popfetch", MAVO_POPFETCH, "-z host user spool"},
    {"smtpsend", MAVO_SMTPSEND, "-c latin1 host a@x b@y body"},
};

TEST(CommandLine, EveryProgramAnswersHelpVersionAndUsageErrorsTheGnuWay) {
    for (const Program& p : kPrograms) {
        SCOPED_TRACE(p.name);
        const std::string name = p.name;
        const Outcome help = RunProgram(p.path, "--help");
        EXPECT_EQ(help.status, 0);
        EXPECT_TRUE(help.out.starts_with("Usage: " + name + " ")) << help.out;
        EXPECT_NE(help.out.find("--version"), std::string::npos);
        EXPECT_NE(help.out.find("Exit status:"), std::string::npos);
        EXPECT_EQ(help.err, "");

        const Outcome version = RunProgram(p.path, "--version");
        EXPECT_EQ(version.status, 0);
        EXPECT_TRUE(version.out.starts_with(name + " (Mavo3) " + mavo::PackageVersion() + "\n"))
            << version.out;

        const Outcome bad = RunProgram(p.path, p.badUse);
        EXPECT_EQ(bad.status, 2);
        // The complaint goes to standard error alone, so a script reading the output does not take
        // it for data.
        EXPECT_EQ(bad.out, "");
        EXPECT_NE(bad.err.find("Try '" + name + " --help' for more information."),
                  std::string::npos)
            << bad.err;
    }
}

}  // namespace
