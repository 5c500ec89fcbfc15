// The external editor: its command line and real editor processes (small
// shell scripts standing in for editors).
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "mavo3/compose/desktop_entry.h"
#include "mavo3/compose/editor_command.h"
#include "mavo3/compose/editor_session.h"
#include "platform/encoding.h"
#include "platform/file.h"
#include "platform/testing/server_fixture.h"
#include "platform/ui.h"

namespace mavo::compose {
namespace {

// Runs shell scripts as editors and checks how an editor command is chosen, started and followed
// to its end. A session writes the text to a file and starts the command with that file's name.
// When the process ends, a message is posted, which WaitForDone() picks up through the fixture's
// poster, and the text is read back. The later tests need no session: they turn a setting, the
// environment's editors or a desktop entry into an argument list.
constexpr uint32_t kEditorDone = 0x522;
// Just a value to recognise posted messages by; no window stands behind it. A reinterpret_cast is
// not a constant expression, hence const and not constexpr.
MAVO_HWND const kWindow = reinterpret_cast<MAVO_HWND>(0x5150);

std::string Script(const mavo::testing::TempDir& dir, const std::string& name,
                   const std::string& body) {
    std::string path = dir.Write(name, "#!/bin/sh\n" + body + "\n");
    ::chmod(path.c_str(), 0755);
    return path;
}

std::string Slurp(const std::string& fsPath) {
    std::string s;
    File f;
    if (f.OpenFs(fsPath, File::kReadBinary)) {
        char buf[4096];
        while (size_t n = f.Read(buf, sizeof buf))
            s.append(buf, n);
    }
    return s;
}

// Sets an environment variable for the length of a test.
class ScopedEnv {
  public:
    // The old value is copied before setenv(), which may make the pointer from getenv() invalid.
    // The name is kept as a pointer only, so it must outlive the object; the tests pass literals.
    ScopedEnv(const char* name, const std::string& value) : name_(name) {
        if (const char* old = std::getenv(name))
            old_ = old;
        ::setenv(name, value.c_str(), 1);
    }
    ~ScopedEnv() {
        if (old_)
            ::setenv(name_, old_->c_str(), 1);
        else
            ::unsetenv(name_);
    }

  private:
    const char* name_;
    std::optional<std::string> old_;
};

class EditorProcessTest : public ::testing::Test {
  protected:
    // The poster is a member of the fixture, so TearDown() must put the old one back before the
    // fixture is destroyed.
    void SetUp() override { old_ = SetMessagePoster(&poster_); }
    void TearDown() override { SetMessagePoster(old_); }

    // Waits for the posted end of the editor.
    bool WaitForDone(int ms) {
        // Each wait lasts up to 100 ms, so the deadline can be passed by about that much. Messages
        // that do not match are taken from the queue and lost.
        auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (std::chrono::steady_clock::now() < until) {
            for (const PostedMessage& m : poster_.WaitAndTakeAll(100)) {
                if (m.window == kWindow && m.message == kEditorDone && m.wParam == 0 &&
                    m.lParam == 0)
                    return true;
            }
        }
        return false;
    }
    // True once the child has been waited for, as waitpid() then fails with ECHILD. For a running
    // child it returns 0, and for one that has ended but was not yet waited for it returns the
    // pid; both give false.
    static bool Reaped(pid_t pid) {
        int status;
        return ::waitpid(pid, &status, WNOHANG) < 0 && errno == ECHILD;
    }

    mavo::testing::TempDir dir_;
    HeadlessPoster poster_;
    MessagePoster* old_ = nullptr;
};

TEST_F(EditorProcessTest, EditorThatEditsAndExits) {
    std::string editor = Script(dir_, "ed.sh", "sleep 0.2; printf 'edited\\n' >> \"$1\"");
    EditorSession s;
    ASSERT_TRUE(s.WriteFile("\nprepared\n"));
    EditorCommand cmd = ResolveEditorCommand(editor, s.FilePath(), EditorEnvironment{});
    ASSERT_GE(s.Start(cmd.Arguments(s.FilePath()), kWindow, kEditorDone), 32);
    ASSERT_TRUE(WaitForDone(10000));
    s.StopWatch();
    // The file was changed before the process ended, so this counts as a real edit and not as a
    // program that passed the file on.
    EXPECT_FALSE(s.LooksHandedOff());
    ASSERT_TRUE(s.WaitForExit(5000));
    EXPECT_TRUE(Reaped(s.Pid()));
    std::string text;
    bool cut = true;
    ASSERT_TRUE(s.ReadBack(text, 30000, &cut));
    EXPECT_EQ(text, "\nprepared\nedited\n");
    EXPECT_FALSE(cut);
    // Four bytes are let through, the line feed and "pre", and the rest is reported as cut.
    ASSERT_TRUE(s.ReadBack(text, 4, &cut));
    EXPECT_EQ(text, "\npre");
    EXPECT_TRUE(cut);
    std::string path = s.FilePath();
    s.Discard();
    EXPECT_FALSE(IsRegularFile(FromFsName(path)));
}

TEST_F(EditorProcessTest, EditorThatForksAndReturnsAtOnce) {
    // The background subshell writes half a second after the script itself has exited, like an
    // editor that leaves the file to another process.
    std::string editor = Script(
        dir_, "fork.sh", "( sleep 0.5; printf 'late\\n' >> \"$1\" ) >/dev/null 2>&1 &\nexit 0");
    EditorSession s;
    ASSERT_TRUE(s.WriteFile("text\n"));
    ASSERT_GE(s.Start({editor, s.FilePath()}, kWindow, kEditorDone), 32);
    // The started process ends at once and is reported and reaped; the file
    // is untouched, so the window is to ask before loading it.
    ASSERT_TRUE(WaitForDone(5000));
    s.StopWatch();
    EXPECT_TRUE(s.LooksHandedOff());
    EXPECT_TRUE(Reaped(s.Pid()));
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    std::string text;
    ASSERT_TRUE(s.ReadBack(text, 30000));
    EXPECT_EQ(text, "text\nlate\n");
}

TEST_F(EditorProcessTest, PathWithBlanksAndShellCharactersReachesExecUnchanged) {
    mavo::testing::TempDir work;
    std::string dir = "a b;$(touch PWNED)&|'q\"`x`";
    std::string name = dir + "/ed *$HOME > x.sh";
    std::string editor = Script(dir_, name, "printf '%s|' \"$0\" \"$@\" > \"$1\"");
    EditorSession s;
    ASSERT_TRUE(s.WriteFile("x"));
    // A shell reading the editor's name would run touch and leave PWNED in the working directory,
    // so that is set to a new directory which can be checked.
    ASSERT_EQ(::chdir(work.Path().c_str()), 0);
    EditorCommand cmd = ResolveEditorCommand(editor, s.FilePath(), EditorEnvironment{});
    // The whole setting names an existing file, so it is taken as the program and not split at its
    // blanks.
    ASSERT_EQ(cmd.source, EditorCommand::Source::Setting);
    ASSERT_GE(s.Start(cmd.Arguments(s.FilePath()), nullptr, 0), 32);
    ASSERT_TRUE(s.WaitForExit(5000));
    EXPECT_EQ(Slurp(s.FilePath()), editor + "|" + s.FilePath() + "|");
    EXPECT_FALSE(IsRegularFile(work.File("PWNED")));
    EXPECT_FALSE(IsRegularFile(dir_.File("PWNED")));
}

TEST_F(EditorProcessTest, MissingProgramGivesACodeBelow32) {
    EditorSession s;
    ASSERT_TRUE(s.WriteFile("x"));
    int code = s.Start({dir_.File("no-such-editor"), s.FilePath()}, kWindow, kEditorDone);
    // A program that does not exist gives 2; a file without execute permission gives 5 further
    // down.
    EXPECT_EQ(code, 2);
    EXPECT_EQ(EditorSession::StartFailedText(2),
              Utf8ToSjis("外部ｴﾃﾞｨﾀの起動に失敗しました。\nｴﾗｰｺｰﾄﾞ(2)"));
    std::string notExecutable = dir_.Write("plain.txt", "x");
    EXPECT_EQ(s.Start({notExecutable, s.FilePath()}, nullptr, 0), 5);
    EXPECT_TRUE(poster_.TakeAll().empty());
}

TEST(EditorCommandTest, SettingWordsAndFallbacks) {
    mavo::testing::TempDir bin;
    std::string prog = Script(bin, "myed", "exit 0");
    std::string term = Script(bin, "x-terminal-emulator", "exit 0");
    std::string vis = Script(bin, "vis", "exit 0");
    EditorEnvironment env;
    env.path = "relative:" + bin.Path();

    auto args = [&](std::string_view setting) {
        return ResolveEditorCommand(setting, "/tmp/f", env).Arguments("/tmp/f");
    };
    EXPECT_EQ(args("myed -x --y=1"), (std::vector<std::string>{prog, "-x", "--y=1", "/tmp/f"}));
    EXPECT_EQ(args(" \"" + prog + "\" \"a b\" "),
              (std::vector<std::string>{prog, "a b", "/tmp/f"}));
    EXPECT_EQ(args(prog), (std::vector<std::string>{prog, "/tmp/f"}));
    // Unset, the stored default and programs that cannot be found: nothing
    // without a desktop default or a terminal editor.
    for (std::string_view unset : {"", "notepad.exe", "NOTEPAD.EXE", "nosuch -x", "/no/such"})
        EXPECT_EQ(ResolveEditorCommand(unset, "/tmp/f", env).source, EditorCommand::Source::None)
            << unset;

    env.visual = "vis -n";
    EXPECT_EQ(args("notepad.exe"), (std::vector<std::string>{term, "-e", vis, "-n", "/tmp/f"}));
    env.visual = "missing";
    env.editor = "vis";
    EXPECT_EQ(args(""), (std::vector<std::string>{term, "-e", vis, "/tmp/f"}));

    // The variable env.editor still names vis here, so the result shows that the desktop's default
    // goes before it.
    env.desktopDefault = [](std::string_view file) {
        return std::optional<std::vector<std::string>>(
            {"/usr/bin/gui", "--new", std::string(file)});
    };
    EXPECT_EQ(args("notepad.exe"), (std::vector<std::string>{"/usr/bin/gui", "--new", "/tmp/f"}));
    EXPECT_EQ(ResolveEditorCommand("myed", "/tmp/f", env).source, EditorCommand::Source::Setting);
}

TEST(DesktopEntryTest, ExecLineFieldCodes) {
    struct Case {
        std::string exec;
        std::optional<std::vector<std::string>> args;
    };
    const std::string f = "/tmp/my file";
    // A file code is replaced by the file, within a word too, and the second code in "%F %u" adds
    // nothing. Without a file code the file goes to the end, as for "ed". %d gives nothing, so a
    // line of only that has no program and is refused, like one with an unbalanced quote.
    const Case cases[] = {
        {"gedit %U", std::vector<std::string>{"gedit", f}},
        {"kate -b %f", std::vector<std::string>{"kate", "-b", f}},
        {"ed", std::vector<std::string>{"ed", f}},
        {"\"/opt/my ed/ed\" --new-window %F %u",
         std::vector<std::string>{"/opt/my ed/ed", "--new-window", f}},
        {"ed \"a \\\"q\\\" \\$x\" 100%% %i %c %k %d",
         std::vector<std::string>{"ed", "a \"q\" $x", "100%", "--icon", "ic", "Name",
                                  "/apps/e.desktop", f}},
        {"ed --file=%f", std::vector<std::string>{"ed", "--file=" + f}},
        {"ed \"unbalanced", std::nullopt},
        {"%d", std::nullopt},
    };
    for (const Case& c : cases) {
        DesktopEntry e{c.exec, "Name", "ic", "/apps/e.desktop", false};
        EXPECT_EQ(ExecArguments(e, f), c.args) << c.exec;
    }
}

TEST(DesktopEntryTest, DefaultEditorThroughXdgMime) {
    mavo::testing::TempDir root;
    std::string bin = root.Path() + "/bin";
    Script(root, "bin/xdg-mime",
           "[ \"$*\" = \"query default text/plain\" ] || exit 1\necho kde4-my-editor.desktop");
    std::string gui = Script(root, "bin/gui-editor", "exit 0");
    // The dash in the id stands for the subdirectory kde4. The action group comes first with a
    // wrong Exec, to show that only the main group counts, and \s is a blank in a value.
    root.Write("data/applications/kde4/my-editor.desktop",
               "[Desktop Action New]\nExec=wrong\n[Desktop Entry]\nName=My\\sEditor\n"
               "Exec=gui-editor --name=%c %F\nTerminal=false\n");
    // These are set before FromProcess() reads the environment. The second data directory does not
    // exist, so no entry of the system is found through it, and bin stands first in PATH, so its
    // xdg-mime is the one that runs.
    ScopedEnv home("XDG_DATA_HOME", root.Path() + "/data");
    ScopedEnv dirs("XDG_DATA_DIRS", root.Path() + "/none");
    ScopedEnv path("PATH", bin + ":/usr/bin:/bin");
    EXPECT_EQ(QueryDefaultTextEditor(), "kde4-my-editor.desktop");
    EXPECT_EQ(FindDesktopFile("kde4-my-editor.desktop"),
              root.Path() + "/data/applications/kde4/my-editor.desktop");
    EXPECT_FALSE(FindDesktopFile("../x.desktop").has_value());
    EXPECT_FALSE(FindDesktopFile("a/b.desktop").has_value());

    EditorCommand cmd =
        ResolveEditorCommand("notepad.exe", "/tmp/f", EditorEnvironment::FromProcess());
    EXPECT_EQ(cmd.source, EditorCommand::Source::DesktopDefault);
    EXPECT_EQ(cmd.Arguments("/tmp/f"),
              (std::vector<std::string>{gui, "--name=My Editor", "/tmp/f"}));

    // A terminal program runs in the desktop's terminal.
    std::string term = Script(root, "bin/x-terminal-emulator", "exit 0");
    // Overwrites the entry from above. Exec has no file code now, so the file is added last, after
    // the terminal's -e and the program.
    root.Write("data/applications/kde4/my-editor.desktop",
               "[Desktop Entry]\nExec=gui-editor\nTerminal=true\n");
    EXPECT_EQ(DesktopDefaultEditor("/tmp/f", bin),
              (std::vector<std::string>{term, "-e", gui, "/tmp/f"}));
}

}  // namespace
}  // namespace mavo::compose
