// Paging through the body pane and on into the neighbouring message.
#pragma once

namespace mavo {

// What the paging commands need of the body pane; lines are the pane's
// display lines.
class PagedBody {
  public:
    virtual ~PagedBody() = default;
    virtual int FirstVisibleLine() const = 0;
    virtual int LineCount() const = 0;
    // Scrolls by `delta` lines (negative: up), as far as the pane allows.
    virtual void ScrollLines(int delta) = 0;
};

// Rows of the pane counted in list-font lines, as the paging steps use them.
int PageRows(int paneHeight, int listFontHeight);

enum class PageResult {
    Nothing,   // nothing to do
    Scrolled,  // the body moved
    Next,      // go on to the next message (command 300)
    Previous,  // go back to the previous message (command 301)
};

// Page down: scroll the body by a page less three rows (at least one); when
// the end of the body is reached and the caret is not on the last line, the
// next message follows.
PageResult PageDown(PagedBody& body, int rows, int count, int caret);
// Page up: scroll the body back; at its top, the previous message follows
// unless the caret is on the first line.
PageResult PageUp(PagedBody& body, int rows, int count, int caret);

}  // namespace mavo
