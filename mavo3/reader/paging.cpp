/*
 * Decides whether a page command scrolls the body or moves to a neighbouring message, and returns
 * that for the caller to act on.
 */
#include "mavo3/reader/paging.h"

#include <algorithm>

namespace mavo {
namespace {

// Ten rows give a step of 7; three or fewer, including the 0 from PageRows, give 1.
int PageSize(int rows) {
    return rows > 3 ? rows - 3 : 1;
}

}  // namespace

int PageRows(int paneHeight, int listFontHeight) {
    if (listFontHeight <= 0)
        return 0;
    return paneHeight / listFontHeight;
}

PageResult PageDown(PagedBody& body, int rows, int count, int caret) {
    if (count <= 0)
        return PageResult::Nothing;
    const int first = body.FirstVisibleLine();
    const int page = PageSize(rows);
    if (first + page < body.LineCount()) {
        body.ScrollLines(page);
        // If the pane did not move although lines remain, the next message is considered.
        if (body.FirstVisibleLine() != first)
            return PageResult::Scrolled;
    }
    if (caret != count - 1)
        return PageResult::Next;
    return PageResult::Nothing;
}

PageResult PageUp(PagedBody& body, int rows, int count, int caret) {
    if (count <= 0)
        return PageResult::Nothing;
    const int first = body.FirstVisibleLine();
    if (first == 0)
        return caret != 0 ? PageResult::Previous : PageResult::Nothing;
    body.ScrollLines(-std::min(PageSize(rows), first));
    return PageResult::Scrolled;
}

}  // namespace mavo
