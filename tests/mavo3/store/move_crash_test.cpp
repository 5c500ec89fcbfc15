// A child process moves groups of messages from one folder to another and is
// killed at random moments. Afterwards every message is in the source or the
// target or both, byte for byte, and both indexes agree with their mailboxes.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <map>
#include <random>

#include "mavo3/store/folder_check.h"
#include "mavo3/store/mail_operations.h"
#include "mavo3/store/mail_store.h"
#include "store_fixture.h"

namespace mavo::store {
namespace {

using testing::Home;

std::string Msg(int id, int size) {
    std::string body(static_cast<size_t>(size), static_cast<char>('a' + id % 26));
    return testing::Message(
        {"Message-ID: <m" + std::to_string(id) + ">", "Subject: m" + std::to_string(id)},
        {body, ".dot"});
}

std::string IdOf(const std::string& text) {
    const size_t a = text.find('<');
    const size_t b = text.find('>');
    return text.substr(a + 1, b - a - 1);
}

[[noreturn]] void Mover(const std::string& home, unsigned seed) {
    std::mt19937 rng(seed);
    MailStore s(home);
    if (!s.Open("SRC"))
        _exit(3);
    while (s.Count() > 0) {
        std::vector<int32_t> pick;
        for (int k = 0; k < 4 && k < s.Count(); ++k)
            pick.push_back(static_cast<int32_t>(rng() % s.Count()));
        if (!MoveMessages(s, pick, "DST"))
            _exit(4);
    }
    _exit(0);
}

TEST(MoveCrash, KilledMovesNeverLoseAMessage) {
    std::mt19937 rng(4242);
    std::map<std::string, std::string> originals;
    std::string box;
    for (int k = 0; k < 200; ++k) {
        const std::string m = Msg(k, 1000 + static_cast<int>(rng() % 12000));
        originals[IdOf(m)] = m;
        box += m;
    }
    std::mt19937 killer(99);
    int killed = 0;
    for (int round = 0; round < 100; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        Home h;
        h.Folder("SRC", box);
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0)
            Mover(h.Path(), static_cast<unsigned>(round));
        usleep(static_cast<useconds_t>(killer() % 25000));
        kill(pid, SIGKILL);
        int status = 0;
        waitpid(pid, &status, 0);
        killed += WIFSIGNALED(status) ? 1 : 0;

        std::map<std::string, int> seen;
        for (const char* folder : {"SRC", "DST"}) {
            SCOPED_TRACE(folder);
            MailStore s(h.Path());
            ASSERT_TRUE(s.Open(folder)) << s.LastError();
            const FolderCheck c = CheckFolder(h.Layout(), folder);
            ASSERT_TRUE(c.Consistent()) << (c.problems.empty() ? "" : c.problems[0]);
            std::map<std::string, int> here;
            for (int32_t k = 0; k < s.Count(); ++k) {
                std::string text;
                ASSERT_TRUE(s.MessageText(k, text));
                const std::string id = IdOf(text);
                ASSERT_EQ(text, originals[id]) << id;
                ASSERT_EQ(++here[id], 1) << id << " twice in " << folder;
                ++seen[id];
            }
        }
        for (const auto& [id, text] : originals)
            ASSERT_GE(seen[id], 1) << id << " lost";
    }
    // Most kills must land while the moves are still going on.
    // Enough of the kills land inside a run for the test to mean something.
    EXPECT_GT(killed, 40);
}

}  // namespace
}  // namespace mavo::store
