// Several processes writing and reading one folder at once, through the
// mavofolder tool: every append lands whole and exactly once, readers never
// see half of a change, and a store kept open takes up what others did.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <map>

#include "mavo3/store/folder_check.h"
#include "mavo3/store/mail_store.h"
#include "store_fixture.h"

namespace mavo::store {
namespace {

using testing::Home;
using testing::Simple;

// GCC names a sanitizer build by a macro, clang by a feature.
#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define MAVO_CLANG_SANITIZED 1
#endif
#endif
#ifndef MAVO_CLANG_SANITIZED
#define MAVO_CLANG_SANITIZED 0
#endif

std::string ToolPath() {
    return std::string(MAVO_BINARY_DIR) + "/tools/mavofolder/mavofolder";
}

int Shell(const std::string& cmd) {
    int st = std::system(cmd.c_str());
    return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
}

TEST(ConcurrentWriters, TwoAppendersLoseNothingAndReadersSeeWholeChanges) {
    Home h;
    const std::string noEntries;
    h.Folder("F", "", &noEntries);
    constexpr int kRounds = 200;
    // Spools of different sizes, so that the writers' texts overlap in time.
    for (int w = 0; w < 2; ++w) {
        for (int k = 0; k < kRounds; ++k) {
            std::string id = std::to_string(w) + "-" + std::to_string(k);
            h.Write("s" + id, Simple("m" + id, std::string(500 + (k * 37) % 3000, 'a' + w)));
        }
    }
    std::string home = "'" + h.Path() + "'";
    std::string loop = "for k in $(seq 0 " + std::to_string(kRounds - 1) + "); do '" + ToolPath() +
                       "' append " + home + " F " + home + "/s$W-$k >/dev/null 2>>" + home +
                       "/err || echo x >>" + home + "/fails; done";
    std::string readers = "for k in $(seq 0 60); do for c in check list; do '" + ToolPath() +
                          "' $c " + home + " F >" + home + "/out 2>&1 || cat " + home + "/out >>" +
                          home + "/badchecks; done; done";
    ASSERT_EQ(Shell("(W=0; " + loop + ") & (W=1; " + loop + ") & (" + readers + ") & wait"), 0);
    EXPECT_EQ(testing::Slurp(h.File("fails")), "<missing>") << testing::Slurp(h.File("err"));
    EXPECT_EQ(testing::Slurp(h.File("badchecks")), "<missing>");

    MailStore s(h.Path());
    ASSERT_TRUE(s.Open("F", MailStore::Access::ReadOnly));
    ASSERT_EQ(s.Count(), 2 * kRounds);
    std::map<std::string, int> seen;
    for (int32_t i = 0; i < s.Count(); ++i) {
        std::string text;
        ASSERT_TRUE(s.MessageText(i, text));
        size_t a = text.find("Subject: m") + 10;
        std::string id = text.substr(a, text.find('\r', a) - a);
        EXPECT_EQ(text, testing::Slurp(h.File("s" + id))) << id;
        ++seen[id];
    }
    EXPECT_EQ(seen.size(), size_t{2 * kRounds});
    for (const auto& [id, n] : seen) {
        EXPECT_EQ(n, 1) << id;
    }
    EXPECT_TRUE(CheckFolder(h.Layout(), "F").Consistent());
}

TEST(ConcurrentWriters, AnOpenStoreTakesUpWhatAnotherProcessChanged) {
    Home h;
    h.Folder("F", Simple("one") + Simple("two"));
    std::string home = " '" + h.Path() + "' ";
    MailStore s(h.Path());
    ASSERT_TRUE(s.Open("F"));
    ASSERT_EQ(s.Count(), 2);

    // Another process appends: our next change keeps its message.
    h.Write("spool", Simple("three"));
    ASSERT_EQ(
        Shell("'" + ToolPath() + "' append" + home + "F '" + h.File("spool") + "' >/dev/null"), 0);
    ASSERT_TRUE(s.Delete(0));
    EXPECT_EQ(h.Mailbox("F"), Simple("two") + Simple("three"));
    EXPECT_EQ(s.Count(), 2);

    // Another process deletes: a change by message number is refused, an
    // append goes on into the new files.
    ASSERT_EQ(Shell("'" + ToolPath() + "' delete" + home + "F 0 >/dev/null"), 0);
    EXPECT_FALSE(s.Delete(0));
    EXPECT_EQ(h.Mailbox("F"), Simple("three"));
    h.Write("spool", Simple("four"));
    ASSERT_TRUE(s.AppendSpool(h.File("spool")));
    EXPECT_EQ(h.Mailbox("F"), Simple("three") + Simple("four"));
    EXPECT_EQ(s.Count(), 2);
    EXPECT_TRUE(CheckFolder(h.Layout(), "F").Consistent());
}

// Copies and moves by message number from a store that another process has
// changed since: refused before anything reaches the target, for a last
// message cut off in place and for files replaced by a delete; once the
// store has taken up the change, the numbers are current again.
TEST(ConcurrentWriters, CopiesPickedFromAnOutdatedStoreCopyNothing) {
    struct Row {
        const char* name;
        int32_t removed;  // the message the other process deletes
        int32_t copied;
        bool many;  // CopyManyTo, else CopyTo
    } rows[] = {{"last cut in place", 2, 2, true},
                {"files replaced", 0, 1, true},
                {"last cut in place, one", 2, 2, false},
                {"files replaced, one", 0, 1, false}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        Home h;
        h.Folder("F", Simple("one") + Simple("two") + Simple("three"));
        std::string home = " '" + h.Path() + "' ";
        MailStore s(h.Path());
        ASSERT_TRUE(s.Open("F"));
        ASSERT_EQ(s.Count(), 3);
        ASSERT_EQ(Shell("'" + ToolPath() + "' delete" + home + "F " + std::to_string(r.removed) +
                        " >/dev/null"),
                  0);
        EXPECT_FALSE(r.many ? s.CopyManyTo({r.copied}, "T") : s.CopyTo(r.copied, "T"));
        EXPECT_EQ(s.LastFailure().cause, StoreCause::kChangedByOther) << s.LastError();
        MailStore t(h.Path());
        if (t.Open("T", MailStore::Access::ReadOnly)) {
            EXPECT_EQ(t.Count(), 0);
        }
        ASSERT_EQ(s.Count(), 2);
        ASSERT_TRUE(s.CopyManyTo({1}, "T"));
        ASSERT_TRUE(t.Open("T", MailStore::Access::ReadOnly));
        EXPECT_EQ(t.Count(), 1);
    }
}

TEST(ConcurrentWriters, AFifoOrA2GbSparseMailboxNeverHangsTheTool) {
    Home h;
    h.Write("FORDER/x", "");
    h.Write("IDX/x", "");
    std::string home = " '" + h.Path() + "' ";
    ASSERT_EQ(::mkfifo(h.File("FORDER/P").c_str(), 0644), 0);
    // A 2 GiB sparse mailbox: one header line, then zeros without a line end.
    h.Folder("S", "Subject: sparse\r\n");
    ASSERT_EQ(::truncate(h.File("FORDER/S").c_str(), int64_t{2} << 30), 0);
    h.Write("IDX/S.IDX", testing::Index({0}));
    h.Write("spool", Simple("x"));
    // Memory stays far below the size of the file (unless a sanitizer needs
    // its own address space).
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__) || MAVO_CLANG_SANITIZED
    std::string limit;
#else
    std::string limit = "ulimit -v 1000000; ";
#endif
    struct Case {
        const char* args;
        int status;
    } cases[] = {
        {"list FOLDER P", 1},         {"show FOLDER P 0", 1},   {"check FOLDER P", 1},
        {"append FOLDER P SPOOL", 1}, {"list FOLDER S", 0},     {"show FOLDER S 0", 0},
        {"check FOLDER S", 1},        {"copy FOLDER S 0 T", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        std::string args = c.args;
        args.replace(args.find("FOLDER"), 6, home);
        if (size_t at = args.find("SPOOL"); at != std::string::npos) {
            args.replace(at, 5, "'" + h.File("spool") + "'");
        }
        auto t0 = std::chrono::steady_clock::now();
        int st = Shell(limit + "timeout 60 '" + ToolPath() + "' " + args + " >/dev/null 2>&1");
        double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        EXPECT_EQ(st, c.status);
        EXPECT_LT(secs, 20.0);
    }
}

}  // namespace
}  // namespace mavo::store
