// A child process deletes, appends and copies on a large folder and is killed
// at random moments; after every kill the folder must still hold each
// original message exactly once, byte for byte, with its flags, and an index
// that agrees with the mailbox.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <map>
#include <random>
#include <set>

#include "mavo3/store/folder_check.h"
#include "mavo3/store/mail_store.h"
#include "store_fixture.h"

namespace mavo::store {
namespace {

using testing::Home;

// Original messages ("O") must survive; deletable ones ("D") may go; the
// child only ever deletes D messages, appends new D messages and copies.
std::string Msg(char kind, int id, int size) {
    std::string body(static_cast<size_t>(size), static_cast<char>('a' + id % 26));
    return testing::Message({"Message-ID: <" + std::string(1, kind) + std::to_string(id) + ">",
                             "Subject: " + std::string(1, kind) + std::to_string(id)},
                            {body, ".dot", "."});
}

std::string IdOf(const std::string& text) {
    size_t a = text.find('<');
    size_t b = text.find('>');
    return text.substr(a + 1, b - a - 1);
}

[[noreturn]] void Child(const std::string& home, unsigned seed) {
    std::mt19937 rng(seed);
    MailStore s(home);
    if (!s.Open("F")) {
        _exit(3);
    }
    int next = 100000 + static_cast<int>(seed % 1000) * 1000;
    for (int round = 0;; ++round) {
        // Delete a D message somewhere in the folder.
        std::vector<int32_t> ds;
        std::string text;
        for (int32_t k = 0; k < s.Count(); ++k) {
            std::vector<std::string> lines;
            s.HeaderLines(k, lines);
            if (!lines.empty() && lines[0].find("<D") != std::string::npos) {
                ds.push_back(k);
            }
        }
        if (!ds.empty()) {
            s.Delete(ds[rng() % ds.size()]);
        }
        // Append new D messages.
        std::string spool;
        for (int k = 0; k < 3; ++k) {
            spool += Msg('D', next++, 2000 + static_cast<int>(rng() % 30000));
        }
        std::string path = home + "/spool" + std::to_string(seed);
        FILE* f = fopen(path.c_str(), "wb");
        fwrite(spool.data(), 1, spool.size(), f);
        fclose(f);
        s.AppendSpool(path);
        // Copy a random message out and back in (as a new D it would need a
        // new id, so copies go to another folder only).
        s.CopyTo(static_cast<int32_t>(rng() % s.Count()), "G");
    }
}

TEST(StoreCrash, KilledAtRandomMomentsLosesAndCorruptsNothing) {
    Home h;
    std::map<std::string, std::string> originals;
    std::map<std::string, uint32_t> flags;
    std::string box;
    std::vector<uint32_t> entries;
    std::mt19937 rng(12345);
    for (int k = 0; k < 600; ++k) {
        bool original = k % 3 != 1;
        std::string m = Msg(original ? 'O' : 'D', k, 500 + static_cast<int>(rng() % 20000));
        uint32_t f = (k % 4 == 0 ? ReadFlag : 0) | (k % 5 == 0 ? RepliedFlag : 0);
        if (original) {
            originals[IdOf(m)] = m;
            flags[IdOf(m)] = f;
        }
        entries.push_back(static_cast<uint32_t>(box.size()) | f);
        box += m;
    }
    std::string idx = testing::Index(entries);
    h.Folder("F", box, &idx);  // about 6 MB

    std::mt19937 killer(777);
    const int rounds = 40;
    for (int round = 0; round < rounds; ++round) {
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            Child(h.Path(), static_cast<unsigned>(round));
        }
        usleep(2000 + killer() % 60000);
        kill(pid, SIGKILL);
        int status = 0;
        waitpid(pid, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the child ended by itself: " << status;

        for (const char* folder : {"F", "G"}) {
            SCOPED_TRACE(std::string("round ") + std::to_string(round) + " folder " + folder);
            MailStore s(h.Path());
            ASSERT_TRUE(s.Open(folder)) << s.LastError();
            FolderCheck c = CheckFolder(h.Layout(), folder);
            ASSERT_TRUE(c.Consistent()) << (c.problems.empty() ? "" : c.problems[0]);
            std::map<std::string, int> seen;
            for (int32_t k = 0; k < s.Count(); ++k) {
                std::string text;
                ASSERT_TRUE(s.MessageText(k, text));
                std::string id = IdOf(text);
                ++seen[id];
                if (id[0] == 'O') {
                    ASSERT_EQ(text, originals[id]) << id;
                    if (std::string(folder) == "F") {
                        ASSERT_EQ(s.RawFlags(k), flags[id]) << id;
                    }
                }
                if (std::string(folder) == "F") {
                    ASSERT_EQ(seen[id], 1) << id << " twice";
                }
            }
            if (std::string(folder) == "F") {
                for (const auto& [id, text] : originals) {
                    ASSERT_EQ(seen[id], 1) << id << " lost";
                }
            }
        }
    }
}

}  // namespace
}  // namespace mavo::store
