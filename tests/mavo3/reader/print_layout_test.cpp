/*
 * Checks the text side of printing, where message or list lines become tab-led print lines and
 * PageLayout cuts them into pages. A page is a header, an empty line and then text, with tabs
 * expanded to blanks at that stage. No printer is involved, so exact strings and counts can be
 * compared.
 */
#include "mavo3/reader/print_layout.h"

#include <gtest/gtest.h>

#include "platform/encoding.h"

namespace mavo {
namespace {

std::string S(const char* utf8) {
    return Utf8ToSjis(utf8);
}

// Date and time parts are printed without zero padding, so 9:05:00 reads "9:5:0".
TEST(PrintLayout, HeaderLineHoldsDocumentDateAndPage) {
    const PrintTime t{2026, 3, 7, 9, 5, 0};
    EXPECT_EQ(PageHeader("Mavo3 for Windows 16Bit", t, 12),
              "\tMavo3 for Windows 16Bit    2026/3/7  9:5:0  Page.12");
}

// Whole lines are counted and one is given up: 670 / 10 - 1 = 66, and the 9 extra units of 679
// change nothing. A line height of 0 takes the minimum of 3 as well.
TEST(PrintLayout, LinesPerPageLeavesOneLineAndRoomForText) {
    EXPECT_EQ(LinesPerPage(670, 10), 66);
    EXPECT_EQ(LinesPerPage(679, 10), 66);
    // A page too small for the header and one text line still gets both.
    EXPECT_EQ(LinesPerPage(20, 10), 3);
    EXPECT_EQ(LinesPerPage(100, 0), 3);
}

// A tab fills up to the next multiple of eight and is at least one blank wide, so after "abcdefgh"
// it adds eight. "漢字" fills four columns, which leaves four blanks.
TEST(PrintLayout, TabsExpandToEightColumnsWithDoubleByteCharactersTakingTwo) {
    struct Case {
        std::string in, want;
    } cases[] = {
        {"\tA", "        A"},
        {"ab\tc", "ab      c"},
        {"abcdefgh\tX", "abcdefgh        X"},
        {"\t\t", std::string(16, ' ')},
        {S("漢字") + "\tZ", S("漢字") + "    Z"},
        // The trail byte 0x5C of "ソ" is no column of its own.
        {S("ソ") + "\t|", S("ソ") + "      |"},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ExpandTabs(c.in), c.want) << SjisToUtf8(c.in);
}

// The result is an index into the lines. The search ends at the first empty line, so a "From:" in
// the body does not count, and 0 (print from the start) is the answer when none is found.
TEST(PrintLayout, FirstPrintedLineIsTheFromLineOfTheHeaders) {
    EXPECT_EQ(FirstPrintedLine({"Date: x", "From: a@b", "Subject: s", "", "body"}), 1u);
    EXPECT_EQ(FirstPrintedLine({"Date: x", "Subject: s", "", "From: in the body"}), 0u);
    EXPECT_EQ(FirstPrintedLine({"", "From: a"}), 0u);
    EXPECT_EQ(FirstPrintedLine({}), 0u);
}

TEST(PrintLayout, MessageLinesAreDecodedAfterATab) {
    // "=?ISO-2022-JP?B?GyRCNEE7ehsoQg==?=" is "漢字".
    const std::vector<std::string> lines = {
        "Date: x", "Subject: =?ISO-2022-JP?B?GyRCNEE7ehsoQg==?=", "", "text"};
    // Starting at index 1 drops the "Date:" line, so four lines give three.
    const std::vector<std::string> out = MessagePrintLines(lines, 1);
    ASSERT_EQ(out.size(), 3u);
    EXPECT_EQ(out[0], "\tSubject: " + S("漢字"));
    EXPECT_EQ(out[1], "\t");
    EXPECT_EQ(out[2], "\ttext");
}

TEST(PrintLayout, ListEntriesAreNumberedUnderOneHeader) {
    const std::vector<std::string> out = NumberedPrintLines({"one", "two", "three"});
    EXPECT_EQ(out, (std::vector<std::string>{"\t001 one", "\t002 two", "\t003 three"}));
    const PageLayout layout("Doc", {}, 66);
    EXPECT_EQ(layout.PageCount(out.size()), 1);
    const PrintPage p = layout.Page(out, 1);
    // Header, empty line and three entries make five.
    ASSERT_EQ(p.lines.size(), 5u);
    EXPECT_EQ(p.lines[1], "");
    EXPECT_EQ(p.lines[2], "        001 one");
}

TEST(PrintLayout, SixtySixLinesHoldHeaderEmptyLineAndSixtyFourTextLines) {
    std::vector<std::string> lines;
    // 129 is two full pages of 64 plus one line, which forces a third page with a single text
    // line.
    for (int i = 1; i <= 129; ++i)
        lines.push_back("\tline " + std::to_string(i));
    const PageLayout layout("Doc", {2026, 1, 2, 3, 4, 5}, 66);
    EXPECT_EQ(layout.TextLinesPerPage(), 64);
    ASSERT_EQ(layout.PageCount(lines.size()), 3);
    const PrintPage first = layout.Page(lines, 1);
    ASSERT_EQ(first.lines.size(), 66u);
    EXPECT_EQ(first.lines[0], ExpandTabs("\tDoc    2026/1/2  3:4:5  Page.1"));
    EXPECT_EQ(first.lines[2], "        line 1");
    // Text starts at index 2, so the 64th line sits at 2 + 63 = 65, the last of the page.
    EXPECT_EQ(first.lines[65], "        line 64");
    const PrintPage third = layout.Page(lines, 3);
    ASSERT_EQ(third.lines.size(), 3u);
    EXPECT_NE(third.lines[0].find("Page.3"), std::string::npos);
    EXPECT_EQ(third.lines[2], "        line 129");
    // Exactly full pages leave no empty page behind.
    lines.resize(128);
    EXPECT_EQ(layout.PageCount(lines.size()), 2);
}

}  // namespace
}  // namespace mavo
