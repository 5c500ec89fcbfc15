/*
 * Hands hits to the sink one at a time and shrinks the result set in step, translating the
 * caller's row numbers as it goes.
 */
#include "mavo3/directory/registration.h"

#include <algorithm>

#include "mavo3/directory/directory.h"
#include "platform/ui.h"

namespace mavo::directory {

std::vector<int> RegisterHits(Directory& directory, std::vector<int> rows, RecipientSink& sink) {
    std::sort(rows.begin(), rows.end());
    // A repeated row would, once its hit is gone, be translated to the hit before it.
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    WaitCursorScope wait;
    std::vector<int> removed;
    for (int row : rows) {
        // Ascending order makes this work: after row 2 has left, the former row 5 is found at 5 -
        // 1 = 4.
        const int now = row - static_cast<int>(removed.size());
        if (now < 0 || now >= directory.HitCount())
            continue;
        if (sink.Add(directory.RecipientEntry(now)) < 0)
            break;
        directory.RemoveHit(now);
        removed.push_back(row);
    }
    return removed;
}

}  // namespace mavo::directory
