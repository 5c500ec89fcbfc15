// tools/demo/demo.sh run with the headless program that connects with the
// demo password, receives once and ends.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "mavo3/store/mail_store.h"
#include "platform/encoding.h"
#include "platform/testing/server_fixture.h"

namespace {

namespace fs = std::filesystem;

// Runs the script with `program` (a shell command) and HOME, XDG_CONFIG_HOME
// and XDG_CACHE_HOME inside `dir`; returns its exit status.
int RunDemo(const mavo::testing::TempDir& dir, const std::string& program,
            const std::string& demoDir, const std::string& protocol = "pop3") {
    // `program` lands between single quotes and so must not contain one itself. Variables in it,
    // such as $MAVO3_DEMO_PROFILE, stay unexpanded until the inner sh runs with the environment
    // the script gives it.
    const std::string cmd =
        "cd '" + dir.Path() + "' && env MAVO3_DEMO_PROTOCOL=" + protocol + " HOME='" +
        dir.File("user") + "' XDG_CONFIG_HOME='" + dir.File("user/.config") +
        "' XDG_CACHE_HOME= QT_QPA_PLATFORM=offscreen MAVO3_DEMO_DIR='" + demoDir +
        "' '" MAVO_DEMO_SCRIPT "' sh -c '" + program + "' >'" + dir.File("demo.log") + "' 2>&1";
    const int status = std::system(cmd.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Holds standard output and standard error together; the tests search it and print it when a run
// goes wrong.
std::string Log(const mavo::testing::TempDir& dir) {
    std::ifstream in(dir.File("demo.log"));
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Tells whether the process named in a pid file exists. A missing or unreadable file counts as not
// alive, and so does a number of 0 or less, which kill would take for a process group.
bool Alive(const std::string& pidFile) {
    std::ifstream in(pidFile);
    pid_t pid = 0;
    if (!(in >> pid) || pid <= 0)
        return false;
    // Signal 0 delivers nothing and just asks whether the process could be signalled.
    return kill(pid, 0) == 0;
}

TEST(DemoTest, TheProgramReceivesTheSampleMailAndNothingIsLeftRunning) {
    mavo::testing::TempDir dir{"mavodemo"};
    const std::string demo = dir.File("user/.cache/mavo3-demo");
    // What a previous run left is replaced.
    dir.Write("user/.cache/mavo3-demo/home/FORDER/old", "old");
    // `exec` puts timeout in the place of the shell, so its status is the program's own, or 124
    // when the 60 seconds run out. A receive that hangs thus fails the test instead of blocking
    // it.
    const std::string child = std::string("exec timeout 60 ") + MAVO_RECEIVE_CHILD +
                              " \"$MAVO3_DEMO_PROFILE\" \"$XDG_RUNTIME_DIR/instance\" mavo3-demo";
    // The checks below read what the run left behind, so the test stops here, showing the log, if
    // the run failed.
    ASSERT_EQ(RunDemo(dir, child, demo), 0) << Log(dir);

    // The store takes its paths in Shift_JIS, while the file-system checks below use the UTF-8
    // path as it is.
    mavo::store::MailStore inbox(mavo::Utf8ToSjis(demo + "/home"));
    ASSERT_TRUE(inbox.Open(mavo::Utf8ToSjis("受信ﾄﾚｲ"), mavo::store::MailStore::Access::ReadOnly));
    // The number has to follow the sample mail: adding a message to the demo changes it here and
    // in the IMAP test.
    EXPECT_EQ(inbox.Count(), 12);
    EXPECT_FALSE(fs::exists(demo + "/home/FORDER/old"));
    // The profile and the program's files stay in the sandbox.
    EXPECT_TRUE(fs::exists(demo + "/config/mavo3/MAVO3.INI"));
    // This is below the XDG_CONFIG_HOME that RunDemo sets, so its absence shows that the program
    // was given another configuration directory.
    EXPECT_FALSE(fs::exists(dir.File("user/.config/mavo3")));
    // The same password is the last argument of the child command above.
    EXPECT_NE(Log(dir).find("password \"mavo3-demo\""), std::string::npos);
    EXPECT_FALSE(Alive(demo + "/dovecot.pid"));
    EXPECT_FALSE(Alive(demo + "/smtp.pid"));
}

TEST(DemoTest, TheImapAccountReceivesTheSameSampleMail) {
    mavo::testing::TempDir dir{"mavodemo"};
    const std::string demo = dir.File("user/.cache/mavo3-demo");
    const std::string child = std::string("exec timeout 60 ") + MAVO_RECEIVE_CHILD +
                              " \"$MAVO3_DEMO_PROFILE\" \"$XDG_RUNTIME_DIR/instance\" mavo3-demo";
    // The child command is the same as for POP3; the protocol handed to the script is the one
    // difference.
    ASSERT_EQ(RunDemo(dir, child, demo, "imap"), 0) << Log(dir);
    mavo::store::MailStore inbox(mavo::Utf8ToSjis(demo + "/home"));
    ASSERT_TRUE(inbox.Open(mavo::Utf8ToSjis("受信ﾄﾚｲ"), mavo::store::MailStore::Access::ReadOnly));
    EXPECT_EQ(inbox.Count(), 12);
    // Both protocols deliver 12 messages, so the count cannot tell which was used; the log line
    // does.
    EXPECT_NE(Log(dir).find("receives by IMAP"), std::string::npos) << Log(dir);
    EXPECT_FALSE(Alive(demo + "/dovecot.pid"));
}

TEST(DemoTest, AFailingProgramStillStopsTheServersAndItsStatusIsKept) {
    mavo::testing::TempDir dir{"mavodemo"};
    const std::string demo = dir.File("user/.cache/mavo3-demo");
    // The inner sh ends with 7, and RunDemo returns the script's own status, so the script has to
    // pass the 7 on after its clean-up.
    EXPECT_EQ(RunDemo(dir, "exit 7", demo), 7) << Log(dir);
    EXPECT_FALSE(Alive(demo + "/dovecot.pid"));
    EXPECT_FALSE(Alive(demo + "/smtp.pid"));
    // Both servers were up while the program ran.
    EXPECT_NE(Log(dir).find("POP3 127.0.0.1:"), std::string::npos) << Log(dir);
}

TEST(DemoTest, ADirectoryNotNamedForTheDemoIsNeverCleared) {
    mavo::testing::TempDir dir{"mavodemo"};
    dir.Write("precious/keep", "x");
    // `true` would end with 0, so the 2 comes from the script refusing the directory. The file
    // written before would be missing if it had been cleared.
    EXPECT_EQ(RunDemo(dir, "true", dir.File("precious")), 2);
    EXPECT_TRUE(fs::exists(dir.File("precious/keep")));
}

}  // namespace
