/*
 * Runs the command line parser over a table of argument lists and compares the action, the error
 * text and the request it returns. Nothing is started and no file is needed: the working directory
 * is passed in as a plain string, and relative names are resolved against it. The table covers
 * links, attachments, the standard options and usage errors, each with the flag that tells whether
 * Qt's own options may still be among the words.
 */
#include <gtest/gtest.h>

#include "mavo3/app/command_line.h"

namespace mavo {
namespace {

using Action = CommandLine::Action;

// The rows are filled by position, so the order of these members must match the table.
struct Row {
    std::vector<std::string> args;
    // With false, an unknown option such as "-x" is an error. With true, "-platform" and its value
    // "offscreen" are passed over, yet "--bogus" is still refused.
    bool qtOptionsLeft;
    Action action;
    std::string mailto;
    std::vector<std::string> files;
    std::string error;
};

TEST(CommandLine, ReadsLinksFilesAndTheStandardOptions) {
    const Row rows[] = {
        {{}, false, Action::Run, "", {}, ""},
        {{"mailto:a@x.jp?subject=hi"}, false, Action::Run, "mailto:a@x.jp?subject=hi", {}, ""},
        {{"MAILTO:a@x.jp"}, false, Action::Run, "MAILTO:a@x.jp", {}, ""},
        // Files are taken from the working directory; "--" lets a name start
        // with "-"; "--attach=FILE" names one.
        {{"--attach", "a.txt", "/tmp/b.pdf", "../c"},
         false,
         Action::Run,
         "",
         {"/home/u/a.txt", "/tmp/b.pdf", "/home/c"},
         ""},
        {{"--attach", "--", "-x.txt"}, false, Action::Run, "", {"/home/u/-x.txt"}, ""},
        {{"--attach=a.txt", "mailto:b@x.jp"},
         false,
         Action::Run,
         "mailto:b@x.jp",
         {"/home/u/a.txt"},
         ""},
        {{"mailto:b@x.jp", "--attach", "a.txt"},
         false,
         Action::Run,
         "mailto:b@x.jp",
         {"/home/u/a.txt"},
         ""},
        // GNU options win wherever they stand before "--".
        {{"mailto:b@x.jp", "--help"}, false, Action::Help, "", {}, ""},
        {{"--bogus", "--version"}, false, Action::Version, "", {}, ""},
        {{"--attach", "--", "--help"}, false, Action::Run, "", {"/home/u/--help"}, ""},
        // Usage errors.
        {{"--bogus"}, false, Action::UsageError, "", {}, "unrecognized option '--bogus'"},
        {{"-x"}, false, Action::UsageError, "", {}, "unrecognized option '-x'"},
        {{"--attach"}, false, Action::UsageError, "", {}, "option '--attach' requires a file"},
        {{"--attach="}, false, Action::UsageError, "", {}, "option '--attach' requires a file"},
        {{"mailto:a@x.jp", "mailto:b@x.jp"},
         false,
         Action::UsageError,
         "",
         {},
         "only one mailto: link can be given"},
        {{"notes.txt"},
         false,
         Action::UsageError,
         "",
         {},
         "'notes.txt' is neither a mailto: link nor a file to attach"},
        // Before Qt has taken its options, their words are left alone; ours
        // are still read.
        {{"-platform", "offscreen", "mailto:a@x.jp"}, true, Action::Run, "mailto:a@x.jp", {}, ""},
        {{"-style", "fusion", "--bogus"},
         true,
         Action::UsageError,
         "",
         {},
         "unrecognized option '--bogus'"},
    };
    for (const Row& row : rows) {
        std::string joined;
        for (const std::string& a : row.args)
            joined += a + " ";
        // All rows share the same checks, so the trace with the joined arguments is what
        // identifies the row that failed.
        SCOPED_TRACE(joined);
        // Paths come back absolute and tidied: from "/home/u", "../c" becomes "/home/c" and
        // "/tmp/b.pdf" stays as it is.
        const CommandLine c = ParseCommandLine(row.args, "/home/u", row.qtOptionsLeft);
        EXPECT_EQ(c.action, row.action);
        EXPECT_EQ(c.error, row.error);
        // The link and the files count only when the program goes on to run, so they are not
        // compared for help, version or a usage error.
        if (row.action == Action::Run) {
            EXPECT_EQ(c.request.mailto, row.mailto);
            EXPECT_EQ(c.request.files, row.files);
        }
    }
}

}  // namespace
}  // namespace mavo
