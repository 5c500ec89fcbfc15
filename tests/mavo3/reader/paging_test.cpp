/*
 * Checks the paging keys' arithmetic without a GUI: PageRows turns a pane height into rows, and
 * PageDown and PageUp either scroll the body or say which message to go to. FakeBody stands in for
 * the text pane; its first visible line is the state a call may change, so the table tests check
 * both the returned PageResult and that line afterwards. A step is the rows less three, but at
 * least one line.
 */
#include "mavo3/reader/paging.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace mavo {
namespace {

// A body of `lines` lines showing `visible` of them, scrolled like an edit
// control: never past the point where the last line is at the bottom.
class FakeBody : public PagedBody {
  public:
    FakeBody(int lines, int visible, int first = 0)
        : lines_(lines), visible_(visible), first_(first) {}
    int FirstVisibleLine() const override { return first_; }
    int LineCount() const override { return lines_; }
    // The clamp makes an over-long step stop at the limit: with 30 lines and 20 visible, 5 + 17
    // ends at 10, not 22. A body shorter than its pane has an upper limit of 0 and cannot move.
    void ScrollLines(int delta) override {
        first_ = std::clamp(first_ + delta, 0, std::max(0, lines_ - visible_));
    }

  private:
    int lines_, visible_, first_;
};

// A partly visible row does not count: 200 / 12 gives 16 rows with 8 units left over. A font
// height of 0 must yield 0 rows, not a division by zero.
TEST(PagingTest, RowsAreWholeListFontLines) {
    EXPECT_EQ(PageRows(200, 12), 16);
    EXPECT_EQ(PageRows(200, 14), 14);
    EXPECT_EQ(PageRows(11, 12), 0);
    EXPECT_EQ(PageRows(100, 0), 0);
}

// With rows = 3 the step would be 0 and the key would seem dead, hence the minimum of one line.
// The caret matters once the body cannot scroll: 4 of 5 is the last message, so there is no next.
TEST(PagingTest, PageDownTable) {
    struct Case {
        const char* name;
        int lines, visible, first, rows, count, caret;
        PageResult result;
        int firstAfter;
    } cases[] = {
        {"scrolls a page less three rows", 100, 20, 0, 20, 5, 0, PageResult::Scrolled, 17},
        {"small pane scrolls one line", 100, 3, 10, 3, 5, 0, PageResult::Scrolled, 11},
        {"four rows scroll one line", 100, 4, 10, 4, 5, 0, PageResult::Scrolled, 11},
        {"stops at the end of the scroll range", 30, 20, 5, 20, 5, 0, PageResult::Scrolled, 10},
        {"at the end goes to the next message", 30, 20, 10, 20, 5, 2, PageResult::Next, 10},
        {"page beyond the text: next message", 10, 20, 0, 20, 5, 2, PageResult::Next, 0},
        {"at the end of the last message nothing", 30, 20, 10, 20, 5, 4, PageResult::Nothing, 10},
        {"empty folder does nothing", 100, 20, 0, 20, 0, -1, PageResult::Nothing, 0},
        {"no caret still asks for the next", 10, 20, 0, 20, 5, -1, PageResult::Next, 0},
    };
    for (const auto& c : cases) {
        FakeBody body(c.lines, c.visible, c.first);
        EXPECT_EQ(PageDown(body, c.rows, c.count, c.caret), c.result) << c.name;
        EXPECT_EQ(body.FirstVisibleLine(), c.firstAfter) << c.name;
    }
}

// The body has 100 lines with 20 visible throughout, so just the starting line varies: 40 - 17 =
// 23, while 5 - 17 stops at 0.
TEST(PagingTest, PageUpTable) {
    struct Case {
        const char* name;
        int first, rows, count, caret;
        PageResult result;
        int firstAfter;
    } cases[] = {
        {"scrolls a page less three rows", 40, 20, 5, 2, PageResult::Scrolled, 23},
        {"never above the top", 5, 20, 5, 2, PageResult::Scrolled, 0},
        {"small pane scrolls one line", 5, 2, 5, 2, PageResult::Scrolled, 4},
        {"four rows scroll one line", 5, 4, 5, 2, PageResult::Scrolled, 4},
        {"at the top goes to the previous message", 0, 20, 5, 2, PageResult::Previous, 0},
        {"top of the first message does nothing", 0, 20, 5, 0, PageResult::Nothing, 0},
        {"empty folder does nothing", 7, 20, 0, -1, PageResult::Nothing, 7},
    };
    for (const auto& c : cases) {
        FakeBody body(100, 20, c.first);
        EXPECT_EQ(PageUp(body, c.rows, c.count, c.caret), c.result) << c.name;
        EXPECT_EQ(body.FirstVisibleLine(), c.firstAfter) << c.name;
    }
}

}  // namespace
}  // namespace mavo
