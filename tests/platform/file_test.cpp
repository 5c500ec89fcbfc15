/*
 * Checks File and the whole-file helpers against real files in a scratch directory. Cases put
 * known bytes on disk or write them through File, then compare what comes back with what is
 * stored. Two counts run side by side in the text cases: the characters handed to the caller,
 * where CR LF is one line feed, and the stored offsets of Tell and Seek, where it is two bytes.
 * Get reads a file back untranslated, so it shows the line ends really stored.
 */
#include "platform/file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "platform/testing/server_fixture.h"

namespace mavo {
namespace {

class FileTest : public ::testing::Test {
  protected:
    testing::TempDir dir;
    std::string Put(const std::string& name, const std::string& data) {
        return dir.Write(name, data);
    }
    // A failed read is recorded but does not stop the test: the fatal ASSERT macros cannot be used
    // in a function that returns a value. The caller's comparison then runs on whatever `s` holds.
    std::string Get(const std::string& path) {
        std::string s;
        EXPECT_TRUE(ReadFile(path, s));
        return s;
    }
};

TEST_F(FileTest, TextReadTranslatesCrLfAndTellsStoredOffsets) {
    // Stored offsets: "ab" CR LF fills 0 to 3, so the second line starts at 4; "cd" CR "x" CR LF
    // fills 4 to 9, so the empty line starts at 10 and "last" at 12.
    std::string p = Put("t", "ab\r\ncd\rx\r\n\r\nlast");
    File f;
    ASSERT_TRUE(f.Open(p, File::kReadText));
    std::string line;
    ASSERT_TRUE(f.ReadLine(line));
    EXPECT_EQ(line, "ab");
    EXPECT_EQ(f.Tell(), 4);
    ASSERT_TRUE(f.ReadLine(line));
    EXPECT_EQ(line, "cd\rx");  // a lone CR stays
    EXPECT_EQ(f.Tell(), 10);
    ASSERT_TRUE(f.ReadLine(line));
    EXPECT_EQ(line, "");
    ASSERT_TRUE(f.ReadLine(line));
    EXPECT_EQ(line, "last");
    EXPECT_FALSE(f.ReadLine(line));
    // Back to a stored offset and read through it again.
    ASSERT_TRUE(f.Seek(4));
    char buf[16];
    size_t n = f.Read(buf, sizeof buf);
    EXPECT_EQ(std::string(buf, n), "cd\rx\n\nlast");
}

TEST_F(FileTest, ReadPieceStopsAfterLineFeedOrAtTheLimit) {
    std::string p = Put("t", "0123456789\r\nab\r\n");
    File f;
    ASSERT_TRUE(f.Open(p, File::kReadText));
    std::string piece;
    ASSERT_TRUE(f.ReadPiece(piece, 4));
    EXPECT_EQ(piece, "0123");
    piece.clear();
    ASSERT_TRUE(f.ReadPiece(piece, 100));
    // The piece ends at the line feed although the limit of 100 is far off. Seven characters come
    // back here, but Tell moves from 4 to 12, as the CR is counted in the file.
    EXPECT_EQ(piece, "456789\n");
    EXPECT_EQ(f.Tell(), 12);
    piece.clear();
    ASSERT_TRUE(f.ReadPiece(piece, 100));
    EXPECT_EQ(piece, "ab\n");
    piece.clear();
    EXPECT_FALSE(f.ReadPiece(piece, 100));
}

TEST_F(FileTest, CrLfSplitAcrossTheReadBuffer) {
    // Put the CR at every position around the 64 KiB buffer edge.
    for (size_t at : {65534u, 65535u, 65536u, 131071u}) {
        std::string data(at, 'x');
        data += "\r\ny";
        std::string p = Put("edge", data);
        File f;
        ASSERT_TRUE(f.Open(p, File::kReadText));
        std::string line;
        ASSERT_TRUE(f.ReadLine(line));
        EXPECT_EQ(line.size(), at);
        // at + 2 here is the stored offset after CR and LF. The sizes below are also at + 2, but
        // count translated characters: the x's, one line feed and the "y".
        EXPECT_EQ(f.Tell(), static_cast<int64_t>(at + 2));
        ASSERT_TRUE(f.Seek(0));
        std::string all = f.ReadAll();
        EXPECT_EQ(all.size(), at + 2) << at;
        EXPECT_EQ(all.substr(at), "\ny");
        ASSERT_TRUE(f.Seek(0));
        // GetChar gives a negative value at the end, so `c` has to be an int; `last` proves the
        // byte after the split pair is not lost.
        int c, count = 0, last = 0;
        while ((c = f.GetChar()) >= 0) {
            ++count;
            last = c;
        }
        EXPECT_EQ(count, static_cast<int>(at + 2));
        EXPECT_EQ(last, 'y');
    }
}

TEST_F(FileTest, LongLinesReadWhole) {
    // Longer than four 64 KiB buffers, so ReadLine has to gather the line over several refills.
    std::string big(300000, 'k');
    std::string p = Put("long", big + "\r\nend\r\n");
    File f;
    ASSERT_TRUE(f.Open(p, File::kReadText));
    std::string line;
    ASSERT_TRUE(f.ReadLine(line));
    EXPECT_EQ(line, big);
    ASSERT_TRUE(f.ReadLine(line));
    EXPECT_EQ(line, "end");
}

TEST_F(FileTest, TextWriteStoresCrLfAndAppendGoesToTheEnd) {
    std::string p = dir.File("w");
    {
        File f;
        ASSERT_TRUE(f.Open(p, File::kWriteText));
        ASSERT_TRUE(f.Write("one\ntwo\n"));
        // Eight characters were written, but the two line feeds are stored as CR LF, which makes
        // 10 bytes. Appending "three" and its line end adds 7 more, hence 17 below.
        EXPECT_EQ(f.Tell(), 10);
        ASSERT_TRUE(f.Close());
    }
    EXPECT_EQ(Get(p), "one\r\ntwo\r\n");
    {
        File f;
        ASSERT_TRUE(f.Open(p, File::kAppendText));
        ASSERT_TRUE(f.Write("three\n"));
        EXPECT_EQ(f.Tell(), 17);
        ASSERT_TRUE(f.Close());
    }
    EXPECT_EQ(Get(p), "one\r\ntwo\r\nthree\r\n");
    {
        File f;
        ASSERT_TRUE(f.Open(p, File::kAppendBinary));
        ASSERT_TRUE(f.Write("raw\n"));
        ASSERT_TRUE(f.Close());
    }
    // Binary append adds its line feed as it is, after the CR LF lines already there.
    EXPECT_EQ(Get(p), "one\r\ntwo\r\nthree\r\nraw\n");
}

TEST_F(FileTest, LargeBinaryBlocksKeepOrderAndOffsets) {
    std::string p = dir.File("big");
    std::string small = "head", big(200000, 'B'), tail = "tail";
    for (unsigned mode : {File::kWriteBinary, File::kAppendBinary}) {
        // The second round opens for appending, so without this the blocks of the first round
        // would still stand in front.
        RemoveFile(p);
        File f;
        ASSERT_TRUE(f.Open(p, mode));
        ASSERT_TRUE(f.Write(small));  // buffered, then a direct block
        ASSERT_TRUE(f.Write(big));
        // Checked before Close: 4 + 200000 bytes, wherever they are held at that moment.
        EXPECT_EQ(f.Tell(), static_cast<int64_t>(small.size() + big.size()));
        ASSERT_TRUE(f.Write(tail));
        ASSERT_TRUE(f.Close());
        EXPECT_EQ(Get(p), small + big + tail) << mode;
    }
}

TEST_F(FileTest, UpdateModeMixesReadsWritesAndSeeks) {
    std::string p = Put("u", "AAAABBBBCCCC");
    File f;
    ASSERT_TRUE(f.Open(p, File::kUpdateBinary));
    char buf[4];
    ASSERT_EQ(f.Read(buf, 4), 4u);
    ASSERT_TRUE(f.Write("xx"));  // overwrites at offset 4
    EXPECT_EQ(f.Tell(), 6);
    // The read must go on at offset 6, right behind the two bytes written, and not where an
    // earlier read ahead ended. It takes bytes 6 and 7, the rest of the B's.
    ASSERT_EQ(f.Read(buf, 2), 2u);
    EXPECT_EQ(std::string(buf, 2), "BB");
    ASSERT_TRUE(f.Seek(-2, SEEK_END));
    ASSERT_TRUE(f.Write("zz!"));
    // Writing three bytes from offset 10 of a 12-byte file makes it 13 long, and Size has to count
    // them before the file is closed. Truncate then cuts off everything from offset 8.
    EXPECT_EQ(f.Size(), 13);
    ASSERT_TRUE(f.Truncate(8));
    ASSERT_TRUE(f.Close());
    EXPECT_EQ(Get(p), "AAAAxxBB");
}

TEST_F(FileTest, ErrorsAreReportedNotSwallowed) {
    File f;
    EXPECT_FALSE(f.Open(dir.File("missing"), File::kReadText));
    EXPECT_FALSE(f.Open(dir.Path(), File::kReadText));  // a directory
    // A full disk: the write or the flush fails and Close says so.
    File full;
    ASSERT_TRUE(full.Open("/dev/full", File::kWrite));
    std::string block(100000, 'x');
    bool wrote = full.Write(block);
    bool flushed = full.Flush();
    // Either call may be the one to fail, depending on how much Write holds back, so only both
    // succeeding is wrong. The error then has to last until Close.
    EXPECT_FALSE(wrote && flushed);
    EXPECT_TRUE(full.HasError());
    EXPECT_FALSE(full.Close());
    // Writing to a file opened for reading fails.
    std::string p = Put("ro", "x");
    File ro;
    ASSERT_TRUE(ro.Open(p, File::kReadBinary));
    EXPECT_FALSE(ro.Write("y"));
}

TEST_F(FileTest, ShiftJisPathsBecomeUtf8Names) {
    std::string sjisName = dir.Path() + "/\x8e\xf3\x90\x4d\xc4\xda\xb2";  // 受信ﾄﾚｲ
    File f;
    ASSERT_TRUE(f.Open(sjisName, File::kWriteBinary));
    ASSERT_TRUE(f.Write("m"));
    ASSERT_TRUE(f.Close());
    struct stat st;
    // stat goes to the system with the UTF-8 name, past any conversion, and so proves what the
    // file is called on disk. The helpers below take the Shift_JIS path again and must reach the
    // same file.
    EXPECT_EQ(stat((dir.Path() + "/受信ﾄﾚｲ").c_str(), &st), 0);
    EXPECT_TRUE(IsRegularFile(sjisName));
    EXPECT_EQ(FileSize(sjisName), 1);
}

TEST_F(FileTest, AtomicWriteReplacesWholeAndKeepsMode) {
    std::string p = Put("a", "old");
    // 0640 is not what a newly made file usually gets, so a replacement that does not take over
    // the old mode is noticed.
    chmod(p.c_str(), 0640);
    ASSERT_TRUE(WriteFileAtomic(p, "new contents"));
    EXPECT_EQ(Get(p), "new contents");
    struct stat st;
    ASSERT_EQ(stat(p.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    // A missing parent directory is a failure, not something to be created.
    EXPECT_FALSE(WriteFileAtomic(dir.File("nodir/x"), "y"));
}

}  // namespace
}  // namespace mavo
