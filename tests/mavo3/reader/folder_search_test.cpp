/*
 * Checks the search dialog's state and the three kinds of search that run on it. ApplyReport takes
 * a report from the dialog together with a view of the window, drops positions that no longer fit,
 * and says which step comes next. FindFolderStep, FindMailStep and FindTextStep each move one hit
 * further from the position in the state, so the order of calls within a test matters. The mail
 * and text cases also check that Shift_JIS text is matched on whole characters only.
 */
#include "mavo3/reader/folder_search.h"

#include <gtest/gtest.h>

#include "platform/encoding.h"
#include "reader_fixture.h"

namespace mavo {
namespace {

// Searches compare bytes of Shift_JIS text, so Japanese literals must be converted first.
std::string S(const char* utf8) {
    return Utf8ToSjis(utf8);
}

// The method picks the kind of search: 0 for folders, 1 for messages, 2 for the text of the shown
// message.
FolderSearchReport Find(int16_t method, const std::string& text, bool down = true,
                        bool matchCase = false) {
    FolderSearchReport r;
    r.method = method;
    r.text = text;
    r.downward = down;
    r.matchCase = matchCase;
    return r;
}

TEST(FolderSearchState, ReportsKeepOrResetThePositions) {
    FolderSearchState s;
    s.Opened();
    // In order: the number of folders, the selected folder, the number of messages in it and the
    // shown message.
    const FolderSearchView view{5, 2, 10, 3};
    EXPECT_EQ(ApplyReport(s, Find(0, "abc"), view), FolderSearchStep::FindFolder);
    EXPECT_EQ(s.folderCount, 5);
    // ApplyReport does not search, so the test sets a hit by hand to see whether it survives the
    // next report.
    s.folderHit = 3;
    // Same text, same folder count: the hit stays.
    ApplyReport(s, Find(0, "abc"), view);
    EXPECT_EQ(s.folderHit, 3);
    // Another folder count resets.
    ApplyReport(s, Find(0, "abc"), {6, 2, 10, 3});
    EXPECT_EQ(s.folderHit, -1);
    EXPECT_EQ(s.folderCount, 6);

    EXPECT_EQ(ApplyReport(s, Find(1, "abc"), view), FolderSearchStep::FindMail);
    s.messageHit = 4;
    ApplyReport(s, Find(1, "abc"), view);
    EXPECT_EQ(s.messageHit, 4);
    ApplyReport(s, Find(1, "abc"), {5, 1, 10, 3});  // another folder selected
    EXPECT_EQ(s.messageHit, -1);
    s.messageHit = 4;
    ApplyReport(s, Find(1, "abc"), {5, 1, 11, 3});  // message count changed
    EXPECT_EQ(s.messageHit, -1);
    s.messageHit = 4;
    ApplyReport(s, Find(1, "ABC"), {5, 1, 11, 3});  // the text changed
    EXPECT_EQ(s.messageHit, -1);
    s.messageHit = 4;
    ApplyReport(s, Find(1, "ABC", true, true), {5, 1, 11, 3});  // match case changed
    EXPECT_EQ(s.messageHit, -1);

    // Only the shown message matters to the positions of a text search.
    EXPECT_EQ(ApplyReport(s, Find(2, "ABC", false, true), {5, 1, 11, 7}),
              FolderSearchStep::FindText);
    EXPECT_FALSE(s.downward);  // remembered without a reset
    EXPECT_EQ(s.shownMessage, 7);
    s.matchLine = 3;
    s.matchEnd = 9;
    ApplyReport(s, Find(2, "ABC", true, true), {5, 1, 11, 7});
    EXPECT_EQ(s.matchLine, 3);
    ApplyReport(s, Find(2, "ABC", true, true), {5, 1, 11, 8});  // another message
    EXPECT_EQ(s.matchLine, 0);
    EXPECT_EQ(s.matchEnd, 0);

    FolderSearchReport closing;
    closing.closing = true;
    EXPECT_EQ(ApplyReport(s, closing, view), FolderSearchStep::None);
    EXPECT_FALSE(s.dialogOpen);
    // Text, case, direction and method outlive the dialog; positions do not.
    s.Opened();
    EXPECT_EQ(s.text, "ABC");
    EXPECT_TRUE(s.matchCase);
    EXPECT_EQ(s.method, 2);
    EXPECT_EQ(s.shownMessage, -1);
}

// With hits in folders 0 and 2, the second call starts at 1 and finds 2. The third looks at 3,
// finds nothing and clears the hit, so the fourth starts at 0 again.
TEST(FolderSearchSteps, FolderSearchSkipsPastTheLastHitAndStartsOver) {
    FolderSearchState s;
    s.Opened();
    const std::vector<bool> holds = {true, false, true, false};
    std::vector<int> searched;
    auto search = [&](int p) {
        searched.push_back(p);
        return holds[static_cast<size_t>(p)];
    };
    EXPECT_EQ(FindFolderStep(s, 4, search), 0);
    EXPECT_EQ(FindFolderStep(s, 4, search), 2);
    EXPECT_EQ(FindFolderStep(s, 4, search), -1);
    EXPECT_EQ(s.folderHit, -1);
    EXPECT_EQ(FindFolderStep(s, 4, search), 0);
    EXPECT_EQ(searched, (std::vector<int>{0, 1, 2, 3, 0}));
}

TEST(FolderSearchSteps, MailSearchGoesThroughTheStoreAndWrapsAfterTheLast) {
    testing::TestHome home;
    const std::string dbcs = S("表示");  // 0x95 0x5C 0x8E 0xA6
    home.WriteFolder("F", {testing::SimpleMessage("a@x", "one", "d", "needle here\n"),
                           testing::SimpleMessage("b@x", "two", "d", "nothing\n"),
                           testing::SimpleMessage("c@x", "three", "d", "NEEDLE again\n"),
                           testing::SimpleMessage("d@x", "four", "d", dbcs + "\n")});
    store::MailStore store(home.Home());
    ASSERT_TRUE(store.Open("F"));
    FolderSearchState s;
    s.Opened();
    s.text = "needle";
    // The step supplies the first message to look at, and the store returns the next match from
    // there or -1.
    auto search = [&](int32_t first) { return store.Search(first, s.text, s.matchCase); };
    EXPECT_EQ(FindMailStep(s, search), 0);
    EXPECT_EQ(FindMailStep(s, search), 2);
    EXPECT_EQ(FindMailStep(s, search), -1);
    EXPECT_EQ(FindMailStep(s, search), 0);
    // "\x5C\x8E" spans the boundary between the two characters: no match,
    // in either case mode; the whole second character matches.
    s.ResetPositions();
    s.text = "\x5C\x8E";
    // A miss sends the next search back to message 0, so message 3 is examined again by each call
    // below.
    EXPECT_EQ(FindMailStep(s, search), -1);
    s.matchCase = true;
    EXPECT_EQ(FindMailStep(s, search), -1);
    s.text = S("示");
    EXPECT_EQ(FindMailStep(s, search), 3);
}

TEST(FolderSearchSteps, TextSearchDownUpAndAcrossLines) {
    const std::vector<std::string> lines = {"first line", "abc xx abc", "", "ABC end"};
    FolderSearchState s;
    s.Opened();
    s.text = "abc";
    s.downward = false;
    // Upward from the initial position finds nothing.
    EXPECT_FALSE(FindTextStep(s, lines));
    s.downward = true;
    std::optional<TextHit> h = FindTextStep(s, lines);
    ASSERT_TRUE(h);
    EXPECT_EQ(h->line, 1);
    EXPECT_EQ(h->start, 0u);
    h = FindTextStep(s, lines);
    ASSERT_TRUE(h);
    EXPECT_EQ(h->line, 1);
    EXPECT_EQ(h->start, 7u);
    EXPECT_EQ(h->end, 10u);
    h = FindTextStep(s, lines);  // lower-cased without match case
    ASSERT_TRUE(h);
    EXPECT_EQ(h->line, 3);
    EXPECT_EQ(s.matchStart, 0);
    s.matchCase = true;
    EXPECT_FALSE(FindTextStep(s, lines));
    s.matchCase = false;
    // Upward from the last hit: the later hit of line 1, then its earlier one.
    s.downward = false;
    h = FindTextStep(s, lines);
    ASSERT_TRUE(h);
    EXPECT_EQ(h->line, 1);
    EXPECT_EQ(h->start, 7u);
    h = FindTextStep(s, lines);
    ASSERT_TRUE(h);
    EXPECT_EQ(h->start, 0u);
    EXPECT_FALSE(FindTextStep(s, lines));
}

TEST(FolderSearchSteps, TextSearchStaysInTheFirst256BytesAndOnCharacterStarts) {
    FolderSearchState s;
    s.Opened();
    s.text = "key";
    // The key takes bytes 254 to 256, counted from 0, and the last of them lies outside the first
    // 256. With one x less it ends exactly at the limit.
    EXPECT_FALSE(FindTextStep(s, {std::string(254, 'x') + "key"}));
    EXPECT_TRUE(FindTextStep(s, {std::string(253, 'x') + "key"}));

    // The hit just found would otherwise make the next search start far beyond the short line.
    s.ResetPositions();
    s.text = "\x5C\x8E";  // the inside of "表示"
    EXPECT_FALSE(FindTextStep(s, {S("表示")}));
    // A letter that is a trail byte is neither matched nor lower-cased.
    s.text = "a";
    // The literal is in two pieces because the A would otherwise be read as a digit of the hex
    // escape.
    EXPECT_FALSE(FindTextStep(s, {"\x82"
                                  "A"}));
    s.text = S("示");
    std::optional<TextHit> h = FindTextStep(s, {S("表示")});
    ASSERT_TRUE(h);
    // Counted in bytes: the character before it takes two.
    EXPECT_EQ(h->start, 2u);
}

}  // namespace
}  // namespace mavo
