// POPREAD's extensions against dovecot: unique ids of messages taken before
// and the progress callback.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "japanese.h"
#include "mailnet/mailnet.h"
#include "platform/file.h"
#include "platform/testing/server_fixture.h"
#include "pop3_fixture.h"
#include "test_support.h"

namespace {

using mailnet::testing::Crlf;
using mailnet::testing::Pop3Server;
using mailnet::testing::Slot;

std::vector<std::string> Lines(const std::string& path) {
    std::string data;
    mavo::ReadFile(path, data);
    std::vector<std::string> out;
    size_t start = 0;
    while (start < data.size()) {
        size_t lf = data.find('\n', start);
        out.push_back(data.substr(start, lf - start));
        start = lf == std::string::npos ? data.size() : lf + 1;
    }
    return out;
}

std::vector<std::pair<int, int>> gProgress;
void Record(void*, int16_t done, int16_t total) {
    gProgress.emplace_back(done, total);
}

TEST(Pop3Uidl, KnownMessagesAreNeverFetchedTwiceAndCountAsRead) {
    const std::vector<std::string> mails = {
        Crlf("Subject: 1\n\none\n"), Crlf("Subject: 2\n\ntwo\n"),
        Crlf("Subject: 3\nStatus: RO\n\nread elsewhere\n"), Crlf("Subject: 4\n\nfour\n")};
    Pop3Server server;
    server.Seed("ids", mails);
    ASSERT_TRUE(server.Start()) << server.Log();
    SETSERVICEPORT("pop3", server.Port());
    mavo::testing::TempDir dir{"mavouidl"};
    const std::string spool = dir.File("hostmail.$$$");
    const std::string known = dir.File("known");
    const std::string taken = dir.File("taken");

    Slot slot("ids", Pop3Server::kPassword);
    ASSERT_EQ(SETPOPUIDLFILES(*slot, known.c_str(), taken.c_str()), 0);
    SETPROGRESSCALLBACK(Record, nullptr);
    gProgress.clear();
    // First receive, mail left on the server: 1, 2 and 4 are taken.
    EXPECT_EQ(POPREAD(*slot, nullptr, spool.c_str(), 0, 0, nullptr), 4);
    SETPROGRESSCALLBACK(nullptr, nullptr);
    EXPECT_EQ(gProgress,
              (std::vector<std::pair<int, int>>{{0, 4}, {1, 4}, {2, 4}, {3, 4}, {4, 4}}));
    std::string text;
    mavo::ReadFile(spool, text);
    EXPECT_EQ(text, mails[0] + ".\r\n" + mails[1] + ".\r\n" + mails[3] + ".\r\n");
    std::vector<std::string> first = Lines(taken);
    ASSERT_EQ(first.size(), 5u);
    EXPECT_EQ(first[0], "UIDL");
    EXPECT_EQ(first[4], ".");
    std::string ids;
    for (int k = 1; k <= 3; ++k) {
        ASSERT_EQ(first[k].substr(0, 2), "T ");
        ids += first[k].substr(2) + "\n";
    }
    mavo::WriteFileAtomic(known, ids);

    // Second receive with the delete flag: the known ones are read once more
    // (not written again) and deleted, the read-marked one stays (read mode 0).
    EXPECT_EQ(POPREAD(*slot, nullptr, spool.c_str(), 1, 0, nullptr), 4);
    mavo::ReadFile(spool, text);
    EXPECT_EQ(text, "");
    std::vector<std::string> second = Lines(taken);
    EXPECT_EQ(second, (std::vector<std::string>{"UIDL", "K " + first[1].substr(2),
                                                "K " + first[2].substr(2),
                                                "K " + first[3].substr(2), "."}));
    EXPECT_EQ(server.Remaining("ids"), (std::set<int>{3}));

    // Turned off: the conversation is the plain one again (read mode 1 takes
    // the last message).
    ASSERT_EQ(SETPOPUIDLFILES(*slot, nullptr, nullptr), 0);
    EXPECT_EQ(POPREAD(*slot, nullptr, spool.c_str(), 0, 1, nullptr), 1);
    mavo::ReadFile(spool, text);
    EXPECT_EQ(text, mails[2] + ".\r\n");
    EXPECT_EQ(SETPOPUIDLFILES(-1, known.c_str(), taken.c_str()), -1);
}

}  // namespace
