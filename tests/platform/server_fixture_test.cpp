/*
 * Runs the server fixture against real child processes: one that listens, one that exits early and
 * one that cannot be started. Scopes end inside the tests so that the destructors' cleanup can be
 * checked afterwards.
 */
#include "platform/testing/server_fixture.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

namespace mavo::testing {
namespace {

// Prints only after `listen()`, and flushes, so the line reaches the log while the process is
// still running.
const char kEchoServer[] =
    "import socket,sys\n"
    "s=socket.socket(); s.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)\n"
    "s.bind(('127.0.0.1', int(sys.argv[1]))); s.listen(5)\n"
    "print('listening', flush=True)\n"
    "while True:\n"
    "    c,_=s.accept(); c.sendall(b'+OK hello\\r\\n'); c.close()\n";

TEST(ServerFixtureTest, StartsWaitsAndStopsARealServer) {
    TempDir dir;
    std::string script = dir.Write("srv.py", kEchoServer);
    uint16_t port = FreeLoopbackPort();
    ASSERT_NE(port, 0);
    pid_t pid;
    {
        ServerProcess server;
        ASSERT_TRUE(server.Start({SystemPython(), script, std::to_string(port)}, port))
            << server.Log();
        pid = server.Pid();
        EXPECT_TRUE(WaitForPort(port, 1000));
        EXPECT_NE(server.Log().find("listening"), std::string::npos);
    }
    // Signal 0 delivers nothing and just asks whether the pid exists. A zombie still counts as
    // existing, so the fixture must reap the process as well as end it.
    EXPECT_NE(kill(pid, 0), 0) << "server still running after its fixture went";
    EXPECT_FALSE(WaitForPort(port, 200));
}

TEST(ServerFixtureTest, ReportsAProgramThatNeverListens) {
    ServerProcess server;
    EXPECT_FALSE(
        server.Start({"sh", "-c", "echo broken config; exit 3"}, FreeLoopbackPort(), {}, 3000));
    EXPECT_FALSE(server.Running());
    EXPECT_NE(server.Log().find("broken config"), std::string::npos);
    EXPECT_FALSE(server.Start({"/nonexistent/server"}, FreeLoopbackPort(), {}, 1000));
}

TEST(ServerFixtureTest, TempDirIsRemovedWithEverythingInIt) {
    std::string path;
    {
        TempDir dir;
        // Copied out because the path is needed after `dir` is gone.
        path = dir.Path();
        dir.Write("a/b/c.txt", "x");
        struct stat st;
        ASSERT_EQ(stat((path + "/a/b/c.txt").c_str(), &st), 0);
    }
    struct stat st;
    EXPECT_NE(stat(path.c_str(), &st), 0);
}

}  // namespace
}  // namespace mavo::testing
