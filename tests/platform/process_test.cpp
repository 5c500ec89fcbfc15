/*
 * Runs real programs through ChildProcess, RunForOutput and StartDetached, and checks how
 * arguments, statuses, output and deadlines come through. A child is started by Spawn, may have
 * its output read from OutputFd, and is then waited for, killed or detached; once it has been
 * waited for or let go, Pid is -1. The small commands used are found on the PATH, which Spawn
 * searches only when searchPath is set, while RunForOutput finds them without being told.
 */
#include "platform/process.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "platform/fd_io.h"

namespace mavo {
namespace {

namespace fs = std::filesystem;

// A scratch directory removed with the test.
class ProcessTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // mkdtemp writes the final name over the X's, so this must be a writable array and not a
        // pointer to a literal.
        char tmpl[] = "/tmp/mavo-process-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
    }
    void TearDown() override { fs::remove_all(dir_); }

    // A script at `name` under the scratch directory that prints each of
    // its arguments on a line of its own.
    std::string ArgumentPrinter(const std::string& name) {
        const fs::path path = dir_ / name;
        fs::create_directories(path.parent_path());
        // The quoted "$@" keeps each argument whole, empty ones too, and printf repeats its format
        // for each of them. The stream is a temporary, so the script is written out and closed
        // before it is made executable and run.
        std::ofstream(path) << "#!/bin/sh\nprintf '%s\\n' \"$@\"\n";
        ::chmod(path.c_str(), 0755);
        return path.string();
    }

    // Builds the output expected of ArgumentPrinter: {"a", ""} gives "a" and an empty line.
    static std::string Lines(const std::vector<std::string>& words) {
        std::string out;
        for (const std::string& w : words)
            out += w + "\n";
        return out;
    }

    fs::path dir_;
};

TEST_F(ProcessTest, ArgumentsArriveAsGivenWithNoShellBetween) {
    // The program's own path holds spaces and Japanese as well, so it is put to the same trial as
    // the arguments.
    const std::string printer = ArgumentPrinter("日本語 の/表示 する");
    // Several arguments below would create this file if a shell ever expanded them; its absence at
    // the end is checked besides the output.
    const std::string marker = (dir_ / "made-by-a-shell").string();
    const std::vector<std::vector<std::string>> cases = {
        {"two words", "  leading and trailing  ", ""},
        {"宛先 一覧.txt", "ﾒｰﾙ 読込", "全角　空白"},
        {"$HOME", "`touch " + marker + "`", "$(touch " + marker + ")", "; touch " + marker},
        {"*", "a|b", "x > y", "'quoted'", "\"double\"", "back\\slash", "%s %n"},
        {"line\nbreak", "tab\there"},
    };
    for (const std::vector<std::string>& args : cases) {
        std::vector<std::string> argv{printer};
        argv.insert(argv.end(), args.begin(), args.end());
        EXPECT_EQ(RunForOutput(argv, 5000), Lines(args)) << args.front();
    }
    EXPECT_FALSE(fs::exists(marker)) << "an argument was run by a shell";
}

TEST_F(ProcessTest, ExitStatusesAndSignals) {
    struct Case {
        std::vector<std::string> argv;
        bool clean;
        int code;  // exit code, or -signal
    };
    const Case cases[] = {
        {{"true"}, true, 0},
        {{"false"}, false, 1},
        {{"sh", "-c", "exit 3"}, false, 3},
        {{"sh", "-c", "kill -TERM $$"}, false, -SIGTERM},
    };
    SpawnOptions options;
    options.searchPath = true;
    for (const Case& c : cases) {
        ChildProcess child = ChildProcess::Spawn(c.argv, options);
        ASSERT_TRUE(child.Started()) << c.argv.back();
        const int status = child.Wait();
        EXPECT_EQ(ExitedCleanly(status), c.clean) << c.argv.back();
        // WEXITSTATUS and WTERMSIG have a meaning only after WIFEXITED or WIFSIGNALED has held,
        // hence the ASSERT before each.
        if (c.code >= 0) {
            ASSERT_TRUE(WIFEXITED(status)) << c.argv.back();
            EXPECT_EQ(WEXITSTATUS(status), c.code) << c.argv.back();
        } else {
            ASSERT_TRUE(WIFSIGNALED(status)) << c.argv.back();
            EXPECT_EQ(WTERMSIG(status), -c.code) << c.argv.back();
        }
        EXPECT_EQ(child.Pid(), -1) << "waited for once";
    }
    // What was printed before a failing exit is not returned: the caller gets either the output of
    // a successful run or nothing.
    EXPECT_EQ(RunForOutput({"sh", "-c", "echo partial; exit 2"}, 5000), std::nullopt);
}

TEST_F(ProcessTest, AMissingProgramIsNotStarted) {
    SpawnOptions searched;
    searched.searchPath = true;
    const std::string notExecutable = (dir_ / "plain file").string();
    // Created without execute permission, which is why starting it gives EACCES and not ENOENT.
    std::ofstream(notExecutable) << "not a program\n";
    struct Case {
        std::vector<std::string> argv;
        SpawnOptions options;
        int error;
    };
    const Case cases[] = {
        {{(dir_ / "no such program").string()}, {}, ENOENT},
        {{"mavo-no-such-program"}, searched, ENOENT},
        {{"true"}, {}, ENOENT},  // a bare name is a path unless searched for
        {{notExecutable}, {}, EACCES},
        {{}, searched, ENOENT},
        {{""}, searched, ENOENT},
    };
    for (const Case& c : cases) {
        int error = 0;
        // The error of a program that cannot be executed has to be known when Spawn returns, not
        // through a later exit status.
        ChildProcess child = ChildProcess::Spawn(c.argv, c.options, &error);
        EXPECT_FALSE(child.Started());
        // Two rows have no usable name, and one of them has an empty list, on which front() must
        // not be called.
        EXPECT_EQ(error, c.error) << (c.argv.empty() ? "(none)" : c.argv.front());
        EXPECT_FALSE(StartDetached(c.argv, c.options));
    }
    EXPECT_EQ(RunForOutput({"mavo-no-such-program"}, 5000), std::nullopt);
}

TEST_F(ProcessTest, OutputInputAndWorkingDirectory) {
    SpawnOptions options;
    options.searchPath = true;
    options.output = SpawnOptions::Output::Capture;
    options.workDir = dir_.string();
    // Standard input is empty: cat ends at once; the directory is ours to
    // choose.
    ChildProcess child = ChildProcess::Spawn({"sh", "-c", "cat; pwd; echo to-stderr >&2"}, options);
    ASSERT_TRUE(child.Started());
    std::string out;
    // Read to the end before waiting: a child that fills the pipe would otherwise block while its
    // parent waits for it to exit.
    ASSERT_TRUE(ReadAllFd(child.OutputFd(), out));
    EXPECT_TRUE(ExitedCleanly(child.Wait()));
    // Only the directory is expected, so the line sent to stderr must not be mixed into the
    // captured output. The path is made canonical because the shell may report it with symbolic
    // links resolved.
    EXPECT_EQ(out, fs::canonical(dir_).string() + "\n");

    // Only `limit` bytes are taken; a child still writing then fails.
    EXPECT_EQ(RunForOutput({"yes"}, 5000, 1000), std::nullopt);
    // Exactly as many bytes as the limit allows is still a success.
    EXPECT_EQ(RunForOutput({"printf", "12345"}, 5000, 5), "12345");
}

TEST_F(ProcessTest, ASlowChildIsKilledAtItsDeadline) {
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(RunForOutput({"sleep", "30"}, 200), std::nullopt);
    // A child that closes its output but goes on running counts as slow too.
    EXPECT_EQ(RunForOutput({"sh", "-c", "exec >&-; exec sleep 30"}, 200), std::nullopt);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));

    SpawnOptions options;
    options.searchPath = true;
    ChildProcess child = ChildProcess::Spawn({"sleep", "30"}, options);
    ASSERT_TRUE(child.Started());
    // Running out of time here leaves the child alive and still ours, so it can be asked about
    // again, killed and waited for.
    EXPECT_EQ(child.WaitFor(50), std::nullopt);
    EXPECT_EQ(child.TryWait(), std::nullopt);
    child.Kill(SIGKILL);
    const std::optional<int> status = child.WaitFor(5000);
    ASSERT_TRUE(status);
    EXPECT_TRUE(WIFSIGNALED(*status));
}

TEST_F(ProcessTest, ADetachedChildIsReapedAndItsEndReported) {
    SpawnOptions options;
    options.searchPath = true;
    options.ownGroup = true;
    // The short sleep keeps the child alive while its process group is looked up below.
    ChildProcess child = ChildProcess::Spawn({"sh", "-c", "sleep 0.2; exit 7"}, options);
    ASSERT_TRUE(child.Started());
    // Kept because Detach sets Pid to -1, and the number is needed to show that the child was
    // reaped.
    const pid_t pid = child.Pid();
    EXPECT_EQ(::getpgid(pid), pid) << "a process group of its own";
    std::promise<int> ended;
    // The callback holds `ended` by reference, so the promise must live until the status has
    // arrived; the wait below sees to that.
    child.Detach([&ended](int status) { ended.set_value(status); });
    EXPECT_EQ(child.Pid(), -1);
    std::future<int> status = ended.get_future();
    ASSERT_EQ(status.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    const int s = status.get();
    ASSERT_TRUE(WIFEXITED(s));
    EXPECT_EQ(WEXITSTATUS(s), 7);
    // Reaped: the number names no child of ours any more.
    EXPECT_EQ(::waitpid(pid, nullptr, WNOHANG), -1);
    EXPECT_EQ(errno, ECHILD);

    // A child let go with its owner is reaped all the same.
    pid_t dropped = -1;
    {
        ChildProcess c = ChildProcess::Spawn({"true"}, options);
        ASSERT_TRUE(c.Started());
        dropped = c.Pid();
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // Signal 0 sends nothing and only asks whether the pid exists. A zombie still does, so the
    // loop ends early only when the child has been reaped.
    while (::kill(dropped, 0) == 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_NE(::kill(dropped, 0), 0) << "left a zombie";
}

}  // namespace
}  // namespace mavo
