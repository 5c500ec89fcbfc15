// The store when the disk refuses to flush: fdatasync is replaced in this
// test program by one that fails on request, so failures the kernel gives
// only for a failing disk can be had on demand.
#include <errno.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>

#include "mavo3/store/mail_store.h"
#include "platform/fd_io.h"
#include "platform/unique_fd.h"
#include "store_fixture.h"

namespace {
// Calls to let through before the failures begin; -1: no failures.
std::atomic<int> g_syncsBeforeFailure{-1};
}  // namespace

extern "C" int fdatasync(int fd) {
    int left = g_syncsBeforeFailure.load();
    if (left == 0) {
        errno = EIO;
        return -1;
    }
    if (left > 0) {
        g_syncsBeforeFailure = left - 1;
    }
    return static_cast<int>(::syscall(SYS_fdatasync, fd));
}

namespace mavo::store {
namespace {

using testing::Home;
using testing::Index;
using testing::Simple;

class SyncFailure : public ::testing::Test {
  protected:
    void SetUp() override {
        // The replacement must be the one the store's calls reach.
        ::mavo::testing::TempDir dir;
        UniqueFd f(::open(dir.File("probe").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600));
        g_syncsBeforeFailure = 0;
        bool failed = !SyncDataFd(f.Get());
        g_syncsBeforeFailure = -1;
        if (!failed) {
            GTEST_SKIP() << "fdatasync cannot be replaced in this build";
        }
    }
    void TearDown() override { g_syncsBeforeFailure = -1; }
    static void FailAfter(int syncs) { g_syncsBeforeFailure = syncs; }
};

TEST_F(SyncFailure, ClearThatCannotFlushTheIndexKeepsTheFolder) {
    Home h;
    const std::string box = Simple("one") + Simple("two");
    const std::string idx = Index({0, static_cast<uint32_t>(Simple("one").size())});
    h.Folder("F", box, &idx);
    MailStore s(h.Path());
    ASSERT_TRUE(s.Open("F"));
    FailAfter(0);
    EXPECT_FALSE(s.Clear());
    FailAfter(-1);
    EXPECT_EQ(s.LastFailure().cause, StoreCause::kWriteFailed) << s.LastError();
    EXPECT_NE(s.LastFailure().err, 0);
    EXPECT_EQ(s.Count(), 2);
    EXPECT_EQ(h.Mailbox("F"), box);
    EXPECT_EQ(h.IndexBytes("F"), idx);  // the entries are put back
}

TEST_F(SyncFailure, ClearThatCannotFlushTheMailboxFailsAndShowsItEmpty) {
    Home h;
    h.Folder("F", Simple("one"));
    MailStore s(h.Path());
    ASSERT_TRUE(s.Open("F"));
    FailAfter(1);  // the index is flushed, the mailbox is not
    EXPECT_FALSE(s.Clear());
    FailAfter(-1);
    EXPECT_EQ(s.Count(), 0);  // both files were cut: so is the store's view
    EXPECT_EQ(s.MailboxSize(), 0);
    EXPECT_EQ(h.Mailbox("F"), "");
}

TEST_F(SyncFailure, RepairThatCannotFlushFailsTheOpen) {
    Home h;
    // An append cut off after its text, before its entry.
    const std::string idx = Index({0});
    h.Folder("F", Simple("one") + Simple("two"), &idx);
    MailStore s(h.Path());
    FailAfter(0);
    EXPECT_FALSE(s.Open("F"));
    FailAfter(-1);
    EXPECT_FALSE(s.IsOpen());
    EXPECT_EQ(s.LastFailure().cause, StoreCause::kWriteFailed) << s.LastError();
    EXPECT_EQ(s.LastFailure().file, StoreFile::kMailbox);
    // Once the disk takes it, the repair goes through.
    ASSERT_TRUE(s.Open("F")) << s.LastError();
    EXPECT_EQ(s.Count(), 2);
}

TEST_F(SyncFailure, AppendThatCannotFlushAddsNothing) {
    Home h;
    h.Folder("F", Simple("one"));
    MailStore s(h.Path());
    ASSERT_TRUE(s.Open("F"));
    const std::string idx = h.IndexBytes("F");
    h.Write("spool", Simple("two"));
    FailAfter(0);
    EXPECT_FALSE(s.AppendSpool(h.File("spool")));
    FailAfter(-1);
    EXPECT_EQ(s.Count(), 1);
    EXPECT_EQ(h.Mailbox("F"), Simple("one"));
    EXPECT_EQ(h.IndexBytes("F"), idx);
}

}  // namespace
}  // namespace mavo::store
