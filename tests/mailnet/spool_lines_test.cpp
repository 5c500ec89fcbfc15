// The spool form of received lines, piece by piece.
#include "mailnet/spool_lines.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The pieces of one JIS message as read back from its temporary file.
std::string SpoolForm(const std::vector<std::string>& pieces) {
    mailtext::ArrivalPlan plan;
    for (const std::string& p : pieces)
        plan.Observe(p);
    plan.Finish();
    mailnet::SpoolLines lines(plan);
    std::string out;
    for (const std::string& p : pieces)
        out += lines.Piece(p);
    EXPECT_TRUE(lines.Ended());
    return out;
}

// A long line comes in several pieces: the stuffing looks at the start of
// the line's stored text, not at the start of each piece, and a piece in the
// middle of a line that begins with "." is never stuffed or unstuffed.
TEST(SpoolLines, StuffingFollowsTheLineNotThePiece) {
    struct Row {
        const char* name;
        std::vector<std::string> body;  // pieces between the header and "."
        std::string stored;
    } rows[] = {
        {"escape alone in the first piece", {"\x1b(B", ".\n"}, "..\n"},
        {"escapes in two pieces", {"\x1b$B", "\x1b(B", "..\n"}, "...\n"},
        {"dot in the middle of a line", {"x", ".\n"}, "x.\n"},
        {"stuffed dot, then a dot piece", {"..", ".\n"}, "...\n"},
        {"terminator-like piece inside a line", {"ab", ".\n", "c\n"}, "ab.\nc\n"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        std::vector<std::string> pieces = {"Subject: \x1b$B\x1b(B\n", "\n"};
        pieces.insert(pieces.end(), r.body.begin(), r.body.end());
        pieces.push_back(".\n");
        EXPECT_EQ(SpoolForm(pieces), "Subject: \n\n" + r.stored + ".\n");
    }
}

TEST(SpoolLines, NothingFollowsTheTerminator) {
    mailtext::ArrivalPlan plan;
    plan.Finish();
    mailnet::SpoolLines lines(plan);
    EXPECT_EQ(lines.Piece("a\n"), "a\n");
    EXPECT_FALSE(lines.Ended());
    EXPECT_EQ(lines.Piece(".\n"), ".\n");
    EXPECT_TRUE(lines.Ended());
    EXPECT_EQ(lines.Piece("b\n"), "");
}

}  // namespace
