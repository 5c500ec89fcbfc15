/*
 * Exercises descriptor ownership and the read, write and sync helpers on real pipes and temporary
 * files. The pipe tests block a second thread in a helper, interrupt it with signals, and then let
 * the data flow from the main thread, so that partial transfers have to be continued. Closing the
 * write end is what tells the reading side that the data is complete. The file tests cover
 * offsets, reads past the end, and errno after failures.
 */
#include "platform/fd_io.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "platform/testing/server_fixture.h"
#include "platform/unique_fd.h"

namespace mavo {
namespace {

bool IsOpenFd(int fd) {
    // F_GETFD changes nothing and fails with EBADF on a closed number, so it can probe a
    // descriptor without touching it.
    return ::fcntl(fd, F_GETFD) != -1;
}

TEST(UniqueFdTest, ClosesOnResetAndDestructionNotAfterRelease) {
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    {
        UniqueFd a(fds[0]);
        UniqueFd b(std::move(a));
        EXPECT_FALSE(a.Valid());
        EXPECT_EQ(b.Get(), fds[0]);
        EXPECT_TRUE(IsOpenFd(fds[0]));
        UniqueFd c(fds[1]);
        EXPECT_TRUE(c.Reset());
        EXPECT_FALSE(IsOpenFd(fds[1]));
        EXPECT_TRUE(c.Reset());  // nothing held: nothing to close
    }
    EXPECT_FALSE(IsOpenFd(fds[0]));

    ASSERT_EQ(::pipe(fds), 0);
    {
        UniqueFd a(fds[0]);
        UniqueFd b(fds[1]);
        a = std::move(b);  // a's first descriptor is closed, b's moves over
        EXPECT_FALSE(IsOpenFd(fds[0]));
        // After Release the object no longer owns the number, so it is still open past the block
        // and the test closes it by hand.
        EXPECT_EQ(a.Release(), fds[1]);
    }
    EXPECT_TRUE(IsOpenFd(fds[1]));
    ::close(fds[1]);
}

std::atomic<int> g_signals{0};
// Runs inside a signal handler, so it does no more than bump an atomic counter.
void CountSignal(int) {
    ++g_signals;
}

// A signal handler without SA_RESTART, so blocked reads and writes return
// early (EINTR, or a short count when some bytes went through).
class InterruptedPipe : public ::testing::Test {
  protected:
    void SetUp() override {
        // Zero initialisation leaves sa_flags without SA_RESTART. The previous action is kept in
        // old_ for TearDown to put back.
        struct sigaction sa {};
        sa.sa_handler = CountSignal;
        sigemptyset(&sa.sa_mask);
        ASSERT_EQ(::sigaction(SIGUSR1, &sa, &old_), 0);
        int fds[2];
        ASSERT_EQ(::pipe(fds), 0);
        in_.Reset(fds[0]);
        out_.Reset(fds[1]);
        g_signals = 0;
    }
    void TearDown() override { ::sigaction(SIGUSR1, &old_, nullptr); }
    // Interrupts `t` a few times while it is blocked.
    static void Interrupt(std::thread& t) {
        // The pauses give the thread time to block again between signals. It must not have been
        // joined yet, since its handle is used.
        for (int k = 0; k < 5; ++k) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            ::pthread_kill(t.native_handle(), SIGUSR1);
        }
    }
    static std::string Pattern(size_t n) {
        std::string s(n, '\0');
        for (size_t k = 0; k < n; ++k) {
            // The k / 251 term breaks the 256-byte period of k * 7: byte 0 is 0, but byte 256 is
            // 1792 + 1, which is 1 after the cast. A lost or repeated block of 256 bytes therefore
            // shows up.
            s[k] = static_cast<char>(k * 7 + k / 251);
        }
        return s;
    }

    struct sigaction old_ {};
    UniqueFd in_, out_;
};

TEST_F(InterruptedPipe, WriteAllGoesOnAfterInterruptionsAndShortWrites) {
    const std::string data = Pattern(1 << 20);  // far more than the pipe holds
    bool ok = false;
    std::thread writer([&] {
        ok = WriteAllFd(out_.Get(), data.data(), data.size());
        // Without this close ReadAllFd would never see the end of the pipe and the test would
        // hang.
        out_.Reset();
    });
    // Nothing is read until the signals are sent, so the writer fills the pipe and stays blocked
    // meanwhile.
    Interrupt(writer);
    std::string got;
    EXPECT_TRUE(ReadAllFd(in_.Get(), got));
    writer.join();
    EXPECT_TRUE(ok);
    EXPECT_GT(g_signals.load(), 0);
    EXPECT_EQ(got.size(), data.size());
    // Compared as a bool so that a failure doesn't print a megabyte of data.
    EXPECT_TRUE(got == data);
}

TEST_F(InterruptedPipe, ReadFullCollectsShortReadsUntilTheEnd) {
    const std::string data = Pattern(3000);
    // Larger than the 3000 bytes sent, so the read can't finish by filling the buffer and has to
    // wait for the end of the pipe.
    std::string buf(4096, 'x');
    size_t got = 0;
    bool ok = false;
    std::thread reader([&] { ok = ReadFullFd(in_.Get(), buf.data(), buf.size(), got); });
    Interrupt(reader);  // blocked on the empty pipe
    for (size_t at = 0; at < data.size(); at += 1000) {
        ASSERT_TRUE(WriteAllFd(out_.Get(), data.data() + at, 1000));
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    out_.Reset();
    reader.join();
    EXPECT_TRUE(ok);
    EXPECT_GT(g_signals.load(), 0);
    ASSERT_EQ(got, data.size());
    EXPECT_EQ(buf.substr(0, got), data);
}

TEST(FdIoTest, PositionedReadsAndWrites) {
    testing::TempDir dir;
    UniqueFd f(::open(dir.File("f").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600));
    ASSERT_TRUE(f.Valid());
    // Six bytes at offset 4 make a file of 10 bytes whose first four are a hole that reads as
    // zeros.
    ASSERT_TRUE(PwriteAll(f.Get(), "abcdef", 6, 4));
    char buf[16] = {};
    ASSERT_TRUE(PreadAll(f.Get(), buf, 10, 0));
    EXPECT_EQ(std::string(buf, 10), std::string("\0\0\0\0abcdef", 10));

    // Past the end: exact reads fail with EIO, full reads say how much came.
    errno = 0;
    // Four bytes from offset 8 would end at 12, but the file ends at 10, so two are available.
    EXPECT_FALSE(PreadAll(f.Get(), buf, 4, 8));
    EXPECT_EQ(errno, EIO);
    // Starts at a value no result here can have, to show that the call sets it.
    size_t got = 99;
    ASSERT_TRUE(PreadFull(f.Get(), buf, 4, 8, got));
    EXPECT_EQ(got, 2u);
    EXPECT_EQ(std::string(buf, 2), "ef");
    ASSERT_TRUE(PreadFull(f.Get(), buf, 4, 100, got));
    EXPECT_EQ(got, 0u);

    std::string all;
    // ReadAllFd starts at the current position: offset 6 is the third letter, so "cdef" remains.
    ASSERT_EQ(::lseek(f.Get(), 6, SEEK_SET), 6);
    ASSERT_TRUE(ReadAllFd(f.Get(), all));
    EXPECT_EQ(all, "cdef");
    EXPECT_TRUE(SyncFd(f.Get()));
    EXPECT_TRUE(SyncDataFd(f.Get()));

    // Errors come back as false with errno set.
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    UniqueFd r(fds[0]), w(fds[1]);
    // A pipe has no offsets, hence ESPIPE. The later calls fail in turn on a positioned read, a
    // write to the read end, and a sync of a pipe.
    EXPECT_FALSE(PwriteAll(w.Get(), "x", 1, 0));
    EXPECT_EQ(errno, ESPIPE);
    EXPECT_FALSE(PreadAll(r.Get(), buf, 1, 0));
    EXPECT_FALSE(WriteAllFd(r.Get(), "x", 1));
    EXPECT_FALSE(SyncFd(r.Get()));
}

TEST(FdIoTest, SyncsDirectories) {
    testing::TempDir dir;
    const std::string file = dir.Write("sub/f", "x");
    EXPECT_TRUE(SyncDirectory(dir.Path()));
    EXPECT_TRUE(SyncDirectoryOf(file));
    EXPECT_FALSE(SyncDirectory(dir.File("missing")));
    EXPECT_FALSE(SyncDirectory(file));  // a file is not a directory
    EXPECT_FALSE(SyncDirectoryOf(dir.File("missing/f")));

    struct Case {
        const char* path;
        const char* dir;
    } cases[] = {{"name", "."}, {"/name", "/"}, {"a/b/c", "a/b"}, {"a/", "a"}};
    for (const Case& c : cases) {
        // A bare name belongs to the current directory, the root keeps its slash, and a trailing
        // slash counts as a separator with an empty name after it.
        EXPECT_EQ(DirectoryOfFs(c.path), c.dir) << c.path;
    }
}

}  // namespace
}  // namespace mavo
