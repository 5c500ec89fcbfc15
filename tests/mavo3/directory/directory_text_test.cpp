/*
 * Runs directory text through both of its ways in, Assign from memory and Load from a file, and
 * checks that they cut it into the same lines. Lines copies a text's lines out so that a whole
 * case is compared at once. The remaining tests cover size, lookup of a line by byte offset, and a
 * load that fails after an earlier one worked.
 */
#include "mavo3/directory/directory_text.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/testing/server_fixture.h"

namespace mavo::directory {
namespace {

std::vector<std::string> Lines(const DirectoryText& t) {
    std::vector<std::string> out;
    for (size_t i = 0; i < t.LineCount(); ++i)
        out.emplace_back(t.Line(i));
    return out;
}

TEST(DirectoryTextTest, LinesAreTakenAtMost255BytesAtATime) {
    const std::string l255(255, 'a'), l256(256, 'b'), l600(600, 'c');
    struct Case {
        std::string file;
        std::vector<std::string> lines;
    } cases[] = {
        {"", {}},
        {"one\r\ntwo\r\n", {"one", "two"}},
        {"no end", {"no end"}},
        {"\n\nx\n", {"", "", "x"}},
        {l255 + "\n" + "z\n", {l255, "z"}},
        {l256 + "\n", {l256.substr(0, 255), "b"}},
        {l600, {l600.substr(0, 255), l600.substr(255, 255), l600.substr(510)}},
        {std::string("a\0b\0\n", 5), {"a b "}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file.substr(0, 20));
        DirectoryText fromMemory;
        ASSERT_EQ(fromMemory.Assign(c.file), DirectoryText::LoadResult::kOk);
        EXPECT_EQ(Lines(fromMemory), c.lines);

        mavo::testing::TempDir dir;
        DirectoryText fromFile;
        ASSERT_EQ(fromFile.Load(dir.Write("d.txt", c.file)), DirectoryText::LoadResult::kOk);
        EXPECT_EQ(Lines(fromFile), c.lines);
        EXPECT_EQ(fromFile.Buffer().size(), fromMemory.Buffer().size());
    }
}

TEST(DirectoryTextTest, LargeFilesLoadWithinBounds) {
    // A million short lines and one line of a megabyte.
    std::string file;
    for (int i = 0; i < 1000000; ++i)
        file += "line " + std::to_string(i) + "\n";
    file += std::string(1 << 20, 'm') + "\n";
    mavo::testing::TempDir dir;
    DirectoryText t;
    ASSERT_EQ(t.Load(dir.Write("big.txt", file)), DirectoryText::LoadResult::kOk);
    // The last line has 1048576 bytes: 4112 full pieces of 255 and one of 16, so 4113 lines follow
    // the million.
    EXPECT_EQ(t.LineCount(), 1000000u + ((1u << 20) + 254) / 255);
    EXPECT_EQ(t.Line(999999), "line 999999");
    // An offset inside a line finds that line, not just the offset of its start.
    EXPECT_EQ(t.LineAt(t.LineStart(999999) + 3), 999999u);
}

TEST(DirectoryTextTest, AMissingFileKeepsWhatWasLoaded) {
    DirectoryText t;
    ASSERT_EQ(t.Assign("kept\n"), DirectoryText::LoadResult::kOk);
    EXPECT_EQ(t.Load("/nonexistent/mavo/dir.txt"), DirectoryText::LoadResult::kOpenFailed);
    EXPECT_EQ(Lines(t), std::vector<std::string>{"kept"});
}

}  // namespace
}  // namespace mavo::directory
