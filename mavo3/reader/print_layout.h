// The page layout of printed text, without the printer: the header line of
// each page, which text goes on which line of which page, and tab expansion.
// Texts are Shift_JIS.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace mavo {

// The moment a print job started, in local time.
struct PrintTime {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
};
PrintTime PrintTimeNow();

// "\t<document>    <y>/<m>/<d>  <h>:<m>:<s>  Page.<page>"
std::string PageHeader(std::string_view document, const PrintTime& t, int page);

// Lines that fit the printable height, less one; never fewer than three, so
// that a page holds the header, the empty line and at least one text line.
int LinesPerPage(int printableHeight, int lineHeight);

// Replaces each tab by blanks up to the next multiple of `interval` columns;
// a double-byte character takes two columns.
std::string ExpandTabs(std::string_view sjis, int interval = 8);

// The line of the body pane printing starts at: scanning from the first
// line up to the first empty one, the first line that begins with "From:";
// the first line when there is none.
size_t FirstPrintedLine(const std::vector<std::string>& lines);

// The printed form of the shown message's lines from `first` on: each line
// with its encoded words decoded, after a tab.
std::vector<std::string> MessagePrintLines(const std::vector<std::string>& lines, size_t first);
// The printed form of a list: entry j (from 1) as "\t%03d " and its text.
std::vector<std::string> NumberedPrintLines(const std::vector<std::string>& entries);

// One page: line positions from 1 (the header), 2 (empty), then the text.
struct PrintPage {
    int number = 1;
    std::vector<std::string> lines;  // position i is lines[i - 1], tabs expanded
};

// Splits the printed lines into pages of `linesPerPage` positions. Nothing
// to print gives no page.
class PageLayout {
  public:
    PageLayout(std::string document, PrintTime time, int linesPerPage);

    int TextLinesPerPage() const { return linesPerPage_ - 2; }
    int PageCount(size_t lineCount) const;
    // Page `number` (from 1) of `lines`.
    PrintPage Page(const std::vector<std::string>& lines, int number) const;

  private:
    std::string document_;
    PrintTime time_;
    int linesPerPage_;
};

}  // namespace mavo
