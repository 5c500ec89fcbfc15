// POPREAD with unique ids against a scripted server that lies: listings
// that cannot be trusted, answers without an end, a count far beyond what
// the maildrop holds, and known or taken files that are no regular files.
// Whatever the server says, nothing is deleted that was not fetched in the
// same receive.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <future>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/file.h"
#include "platform/testing/scripted_ui.h"
#include "platform/testing/server_fixture.h"
#include "pop3_play.h"
#include "scripted_server.h"
#include "test_support.h"

extern char** environ;

namespace {

using mailnet::testing::Msg;
using mailnet::testing::Pop3Play;
using mailnet::testing::ScriptedConnection;
using mailnet::testing::ScriptedServer;
using mailnet::testing::Slot;
using mailnet::testing::TestOwner;
using mailnet::testing::UidlAnswer;
using mavo::testing::ScriptedMessageBox;
using Clock = std::chrono::steady_clock;

std::string Wire(int i) {
    return "Subject: " + std::to_string(i) + "\r\n\r\nbody\r\n.\r\n";
}

std::vector<std::string> FiveMessages() {
    return {Wire(1), Wire(2), Wire(3), Wire(4), Wire(5)};
}

std::string Slurp(const std::string& path) {
    std::string data;
    mavo::ReadFile(path, data);
    return data;
}

// The messages numbered in `lines` by `command` ("RETR", "DELE").
std::vector<int> Numbers(const std::vector<std::string>& lines, const std::string& command) {
    std::vector<int> out;
    for (const std::string& l : lines)
        if (l.rfind(command + " ", 0) == 0)
            out.push_back(std::atoi(l.c_str() + command.size() + 1));
    return out;
}

// Every DELE of the conversation names a message whose RETR came before it.
void ExpectOnlyFetchedDeleted(const std::vector<std::string>& lines) {
    std::set<int> fetched;
    for (const std::string& l : lines) {
        if (l.rfind("RETR ", 0) == 0) {
            fetched.insert(std::atoi(l.c_str() + 5));
        } else if (l.rfind("DELE ", 0) == 0) {
            EXPECT_TRUE(fetched.count(std::atoi(l.c_str() + 5))) << l << " before its RETR";
        }
    }
}

class Pop3HostileTest : public ::testing::Test {
  protected:
    std::string Spool() const { return dir_.File("hostmail.$$$"); }
    std::string Known() const { return dir_.File("known"); }
    std::string Taken() const { return dir_.File("taken"); }
    mavo::testing::TempDir dir_{"mavohostile"};
};

// A listing that breaks RFC 1939's form is not used: the receive runs as
// with a server without UIDL, every message fetched and written, each
// deleted after its own RETR. A listing that holds is used: the known
// message is not written again, and read once more before it is deleted.
TEST_F(Pop3HostileTest, UntrustedListingsReceiveAsWithoutIds) {
    const std::string id71(71, 'x');
    struct Row {
        const char* name;
        std::string known;    // the known file
        std::string listing;  // the whole answer to UIDL
        bool trusted;
    } rows[] = {
        {"an id twice, known", "dup\n", UidlAnswer({"dup", "dup", "u3", "u4", "u5"}), false},
        {"one known id for all", "dup\n", UidlAnswer({"dup", "dup", "dup", "dup", "dup"}), false},
        {"an id twice, not known", "", UidlAnswer({"u1", "u2", "u1", "u4", "u5"}), false},
        {"an id of 71 bytes", "u1\n", UidlAnswer({"u1", "u2", id71, "u4", "u5"}), false},
        {"a control byte in an id", "u1\n", UidlAnswer({"u1", "u2", "u\x01", "u4", "u5"}), false},
        {"an eight-bit id", "u1\n", UidlAnswer({"u1", "u2", "\xc3\xbc", "u4", "u5"}), false},
        {"text after the id", "u1\n", UidlAnswer({"u1", "u2 more", "u3", "u4", "u5"}), false},
        {"a number past the count", "u1\n", "+OK\r\n1 u1\r\n2 u2\r\n3 u3\r\n4 u4\r\n6 u6\r\n.\r\n",
         false},
        {"a number twice", "u1\n", "+OK\r\n1 u1\r\n2 u2\r\n2 u3\r\n3 u4\r\n4 u5\r\n.\r\n", false},
        {"number 0", "u1\n", "+OK\r\n0 u0\r\n1 u1\r\n2 u2\r\n3 u3\r\n4 u4\r\n.\r\n", false},
        {"fewer entries than STAT", "u1\n", "+OK\r\n1 u1\r\n2 u2\r\n3 u3\r\n4 u4\r\n.\r\n", false},
        {"more entries than STAT", "u1\n", UidlAnswer({"u1", "u2", "u3", "u4", "u5", "u6"}), false},
        {"no number", "u1\n", "+OK\r\n1 u1\r\n u2\r\n3 u3\r\n4 u4\r\n5 u5\r\n.\r\n", false},
        {"in another order, one known", "k1\n",
         "+OK\r\n5 u5\r\n1 k1\r\n3 u3\r\n2 u2\r\n4 u4\r\n.\r\n", true},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        Pop3Play play;
        play.messages = FiveMessages();
        play.uidlAnswer = r.listing;
        ScriptedServer server(play);
        SETSERVICEPORT("pop3", server.Port());
        mavo::WriteFileAtomic(Known(), r.known);
        ScriptedMessageBox boxes;
        Slot slot("u", "p");
        ASSERT_EQ(SETPOPUIDLFILES(*slot, Known().c_str(), Taken().c_str()), 0);
        int16_t left = -1;
        EXPECT_EQ(POPREAD(*slot, TestOwner(), Spool().c_str(), 1, 0, &left), 5);
        const std::vector<std::string> lines = server.Join();
        ExpectOnlyFetchedDeleted(lines);
        EXPECT_EQ(Numbers(lines, "RETR"), (std::vector<int>{1, 2, 3, 4, 5}));
        EXPECT_EQ(Numbers(lines, "DELE"), (std::vector<int>{1, 2, 3, 4, 5}));
        EXPECT_EQ(lines.back(), "QUIT");
        if (r.trusted) {
            EXPECT_EQ(Slurp(Spool()), Wire(2) + Wire(3) + Wire(4) + Wire(5));
            EXPECT_EQ(Slurp(Taken()), "UIDL\nK k1\nT u2\nT u3\nT u4\nT u5\n.\n");
        } else {
            EXPECT_EQ(Slurp(Spool()), Wire(1) + Wire(2) + Wire(3) + Wire(4) + Wire(5));
            EXPECT_EQ(Slurp(Taken()), "") << "no ids are noted";
            // Without ids each message goes right after its RETR.
            const auto retr1 = std::find(lines.begin(), lines.end(), "RETR 1");
            ASSERT_NE(retr1, lines.end());
            EXPECT_EQ(*(retr1 + 1), "DELE 1");
        }
    }
}

// The answer to UIDL keeps to one deadline from its first byte and to the
// lines the count allows; a listing that breaks either fails the fetch
// before any RETR, and nothing is deleted.
TEST_F(Pop3HostileTest, ListingWithoutAnEndFailsTheFetch) {
    mailnet::testing::TimeoutScope timeout(400);
    // Sends pieces every 150 ms (each well within the time-out) until the
    // client says something, for 15 s at most.
    auto trickle = [](std::function<std::string(int)> piece) {
        return [piece](ScriptedConnection& c) {
            c.Send("+OK\r\n");
            for (int k = 1; k <= 100; ++k) {
                c.Send(piece(k));
                if (c.ReadLine(150))
                    break;
            }
            return false;
        };
    };
    std::string flood = "+OK\r\n";
    for (int k = 1; k <= 50000; ++k)
        flood += std::to_string(k) + " id" + std::to_string(k) + "\r\n";
    flood += ".\r\n";
    struct Row {
        const char* name;
        std::function<bool(ScriptedConnection&)> uidl;
    } rows[] = {
        {"a line every 150 ms",
         trickle([](int k) { return std::to_string(k) + " id" + std::to_string(k) + "\r\n"; })},
        {"one line without end",
         trickle([](int k) { return k == 1 ? "1 " : std::string(50, 'x'); })},
        {"more lines than the count, at full speed",
         [&](ScriptedConnection& c) {
             c.Send(flood);
             return true;
         }},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        Pop3Play play;
        play.messages = FiveMessages();
        play.uidl = r.uidl;
        ScriptedServer server(play);
        SETSERVICEPORT("pop3", server.Port());
        ScriptedMessageBox boxes;
        boxes.Expect(Msg("ﾒｰﾙの読み出しに失敗しました。"));
        Slot slot("u", "p");
        ASSERT_EQ(SETPOPUIDLFILES(*slot, Known().c_str(), Taken().c_str()), 0);
        const Clock::time_point start = Clock::now();
        EXPECT_EQ(POPREAD(*slot, TestOwner(), Spool().c_str(), 1, 0, nullptr), -2);
        EXPECT_LT(Clock::now() - start, std::chrono::seconds(5)) << "the server goes on for 15 s";
        const std::vector<std::string> lines = server.Join();
        EXPECT_TRUE(Numbers(lines, "RETR").empty());
        EXPECT_TRUE(Numbers(lines, "DELE").empty());
        EXPECT_EQ(std::count(lines.begin(), lines.end(), "QUIT"), 0);
        EXPECT_EQ(Slurp(Spool()), "");
    }
}

// A known or taken file that is no regular file fails the fetch at once,
// before any RETR: the fetch never waits for the other end of a FIFO.
TEST_F(Pop3HostileTest, KnownOrTakenFileThatIsNoRegularFile) {
    struct Row {
        const char* name;
        bool known;  // which file is replaced
        bool fifo;   // else a directory
    } rows[] = {
        {"known file a FIFO", true, true},
        {"taken file a FIFO", false, true},
        {"known file a directory", true, false},
        {"taken file a directory", false, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        mavo::testing::TempDir dir{"mavofifo"};
        const std::string known = dir.File("known"), taken = dir.File("taken");
        const std::string& odd = r.known ? known : taken;
        ASSERT_EQ(r.fifo ? ::mkfifo(odd.c_str(), 0600) : ::mkdir(odd.c_str(), 0700), 0);
        if (r.known)
            mavo::WriteFileAtomic(taken, "");
        Pop3Play play;
        play.messages = FiveMessages();
        play.uidlAnswer = UidlAnswer({"u1", "u2", "u3", "u4", "u5"});
        ScriptedServer server(play);
        SETSERVICEPORT("pop3", server.Port());
        ScriptedMessageBox boxes;
        boxes.Expect(Msg("ﾒｰﾙの読み出しに失敗しました。"));
        Slot slot("u", "p");
        ASSERT_EQ(SETPOPUIDLFILES(*slot, known.c_str(), taken.c_str()), 0);
        const std::string spool = dir.File("hostmail.$$$");
        const int16_t s = *slot;
        auto done = std::async(std::launch::async, [&] {
            return POPREAD(s, TestOwner(), spool.c_str(), 1, 0, nullptr);
        });
        if (done.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
            ADD_FAILURE() << "POPREAD waits for the FIFO's other end";
            // Gives the open its other end, then ends the read.
            int fd = ::open(odd.c_str(), O_RDWR | O_NONBLOCK);
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            if (r.known)
                ::close(fd);
            done.wait();
            if (!r.known)
                ::close(fd);
        }
        EXPECT_EQ(done.get(), -2);
        const std::vector<std::string> lines = server.Join();
        EXPECT_TRUE(Numbers(lines, "RETR").empty());
        EXPECT_TRUE(Numbers(lines, "DELE").empty());
    }
}

// The STAT count of a lying server: memory follows what arrives, not the
// claim. The receive runs in a child process of its own, whose peak memory
// is measured.
constexpr int32_t kClaimed = 50'000'000;  // a vector of ids that big is 1.6 GB

TEST_F(Pop3HostileTest, HugeStatClaimChild) {
    if (!std::getenv("MAVO_HUGE_STAT_CHILD"))
        GTEST_SKIP() << "run by HugeStatClaimTakesLittleMemory";
    Pop3Play play;
    play.messages = FiveMessages();
    play.statReply = "+OK " + std::to_string(kClaimed) + " 1000\r\n";
    play.uidlAnswer = UidlAnswer({"u1", "u2", "u3", "u4", "u5"});
    ScriptedServer server(play);
    SETSERVICEPORT("pop3", server.Port());
    ScriptedMessageBox boxes;
    boxes.Expect(Msg("ﾒｰﾙの読み出しに失敗しました。"));
    Slot slot("u", "p");
    ASSERT_EQ(SETPOPUIDLFILES(*slot, Known().c_str(), Taken().c_str()), 0);
    // Five messages arrive, the sixth is refused.
    EXPECT_EQ(POPREAD(*slot, TestOwner(), Spool().c_str(), 1, 0, nullptr), -2);
    EXPECT_EQ(Slurp(Spool()), Wire(1) + Wire(2) + Wire(3) + Wire(4) + Wire(5));
    const std::vector<std::string> lines = server.Join();
    EXPECT_EQ(Numbers(lines, "RETR"), (std::vector<int>{1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(lines.back(), "RSET") << "the deletions withdrawn, no QUIT";
}

TEST_F(Pop3HostileTest, HugeStatClaimTakesLittleMemory) {
    std::string self(4096, '\0');
    const ssize_t n = ::readlink("/proc/self/exe", self.data(), self.size() - 1);
    ASSERT_GT(n, 0);
    self.resize(static_cast<size_t>(n));
    std::string filter = "--gtest_filter=Pop3HostileTest.HugeStatClaimChild";
    std::vector<char*> argv = {self.data(), filter.data(), nullptr};
    std::vector<std::string> env = {"MAVO_HUGE_STAT_CHILD=1"};
    for (char** e = environ; *e; ++e)
        env.emplace_back(*e);
    std::vector<char*> envp;
    for (std::string& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    pid_t pid = -1;
    ASSERT_EQ(posix_spawn(&pid, self.c_str(), nullptr, nullptr, argv.data(), envp.data()), 0);
    int status = 0;
    rusage usage{};
    ASSERT_EQ(::wait4(pid, &status, 0, &usage), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the child's checks failed";
    // ru_maxrss counts kilobytes; the sanitizers' own share included.
    EXPECT_LT(usage.ru_maxrss, 600 * 1024) << "peak " << usage.ru_maxrss / 1024 << " MB";
}

}  // namespace
