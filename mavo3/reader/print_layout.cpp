/*
 * Turns text lines into printable pages of Shift_JIS text. MessagePrintLines and
 * NumberedPrintLines prepare lines that begin with a tab as left margin; PageLayout cuts them into
 * pages, puts a header and a blank line on top, and expands the tabs last, when each line is
 * complete.
 */
#include "mavo3/reader/print_layout.h"

#include <stdio.h>
#include <time.h>

#include <algorithm>

#include "mavo3/store/header_reader.h"
#include "platform/encoding.h"

namespace mavo {

PrintTime PrintTimeNow() {
    const time_t now = time(nullptr);
    struct tm local {};
    localtime_r(&now, &local);
    return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
            local.tm_hour,        local.tm_min,     local.tm_sec};
}

std::string PageHeader(std::string_view document, const PrintTime& t, int page) {
    // Large enough for seven ints of 11 characters each, the 17 fixed characters and the
    // terminator. The numbers are not padded, so five past nine prints as 9:5:0.
    char fields[96];
    snprintf(fields, sizeof fields, "    %d/%d/%d  %d:%d:%d  Page.%d", t.year, t.month, t.day,
             t.hour, t.minute, t.second, page);
    std::string out = "\t";
    out.append(document);
    out += fields;
    return out;
}

int LinesPerPage(int printableHeight, int lineHeight) {
    if (lineHeight <= 0)
        return 3;
    // One line is taken off for the free line at the top: 1000 / 40 gives 25, so 24 remain. The
    // minimum of 3 covers header, blank line and one line of text.
    return std::max(3, printableHeight / lineHeight - 1);
}

std::string ExpandTabs(std::string_view sjis, int interval) {
    if (interval < 1)
        interval = 1;
    std::string out;
    out.reserve(sjis.size() + 16);
    size_t column = 0;
    for (size_t i = 0; i < sjis.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(sjis[i]);
        if (c == '\t') {
            // Moves to the next multiple of the interval: with 8, a tab at column 3 adds 5 spaces
            // and one at column 8 adds 8.
            const size_t next = (column / interval + 1) * interval;
            out.append(next - column, ' ');
            // A double-byte character is copied whole and takes two columns, so its second byte is
            // not examined on its own. A lead byte at the very end is copied as a single column.
            column = next;
        } else if (IsSjisLead(c) && i + 1 < sjis.size()) {
            out += sjis[i];
            out += sjis[++i];
            column += 2;
        } else {
            out += sjis[i];
            ++column;
        }
    }
    return out;
}

size_t FirstPrintedLine(const std::vector<std::string>& lines) {
    // The first empty line ends the search, so a "From:" in the body after it is not found.
    for (size_t i = 0; i < lines.size() && !lines[i].empty(); ++i) {
        if (lines[i].compare(0, 5, "From:") == 0)
            return i;
    }
    return 0;
}

std::vector<std::string> MessagePrintLines(const std::vector<std::string>& lines, size_t first) {
    std::vector<std::string> out;
    for (size_t i = first; i < lines.size(); ++i)
        out.push_back("\t" + store::DecodeHeaderText(lines[i]));
    return out;
}

std::vector<std::string> NumberedPrintLines(const std::vector<std::string>& entries) {
    std::vector<std::string> out;
    out.reserve(entries.size());
    char number[24];
    for (size_t j = 0; j < entries.size(); ++j) {
        // Numbers have at least three digits: 001, 002, and 1000 in full.
        snprintf(number, sizeof number, "\t%03zu ", j + 1);
        out.push_back(number + entries[j]);
    }
    return out;
}

PageLayout::PageLayout(std::string document, PrintTime time, int linesPerPage)
    : document_(std::move(document)), time_(time), linesPerPage_(std::max(3, linesPerPage)) {}

int PageLayout::PageCount(size_t lineCount) const {
    const size_t per = static_cast<size_t>(TextLinesPerPage());
    // Rounds up: 41 lines at 20 per page make 3 pages. No lines make 0, which PaintJob raises to
    // 1.
    return static_cast<int>((lineCount + per - 1) / per);
}

PrintPage PageLayout::Page(const std::vector<std::string>& lines, int number) const {
    PrintPage page;
    page.number = number;
    page.lines.push_back(ExpandTabs(PageHeader(document_, time_, number)));
    page.lines.emplace_back();
    const size_t per = static_cast<size_t>(TextLinesPerPage());
    // Page numbers start at 1, so at 20 lines per page, page 3 starts at index 40. A page past the
    // end holds just the header and the blank line.
    const size_t from = static_cast<size_t>(number - 1) * per;
    for (size_t i = from; i < lines.size() && i < from + per; ++i)
        page.lines.push_back(ExpandTabs(lines[i]));
    return page;
}

}  // namespace mavo
