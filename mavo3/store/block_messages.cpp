#include "mavo3/store/block_messages.h"

#include <string.h>

#include <algorithm>

#include "mavo3/store/mail_store.h"
#include "mavo3/store/mailbox_scan.h"

namespace mavo::store {

BlockMessages::BlockMessages(MailStore& store, int32_t first)
    : store_(store), next_(std::max(first, 0)) {}

int32_t BlockMessages::Feed(int64_t off, std::string_view block, bool lineStart, bool atEnd,
                            int32_t below, bool mayBeFound, const Found& found) {
    const int32_t limit = std::min(below, store_.Count());
    if (lost_ || next_ >= limit) {
        return -1;
    }
    const int64_t blockEnd = off + static_cast<int64_t>(block.size());
    int64_t done = off;  // file offset up to which the block is handed on
    if (!carry_.empty()) {
        size_t length = FirstTerminatorEnd(block, lineStart, atEnd);
        if (length == 0) {
            carry_.append(block);
            if (!atEnd) {
                return -1;
            }
        } else {
            carry_.append(block.substr(0, length));
        }
        const std::string text = std::move(carry_);
        carry_.clear();
        const int32_t m = next_++;
        if (found(m, text)) {
            return m;
        }
        done = off + static_cast<int64_t>(length == 0 ? block.size() : length);
    }
    while (next_ < limit) {
        const int64_t at = store_.Offset(next_);
        if (at >= blockEnd) {
            break;  // starts in a later block, or past the end of the pass
        }
        if (at < done) {
            lost_ = true;  // stored out of order: Finish reads the rest alone
            return -1;
        }
        if (!mayBeFound && next_ + 1 < store_.Count() && store_.Offset(next_ + 1) <= blockEnd) {
            // Its text ends at the latest where the next message starts.
            done = at;
            ++next_;
            continue;
        }
        const std::string_view rest = block.substr(static_cast<size_t>(at - off));
        size_t length = FirstTerminatorEnd(rest, atEnd);
        if (length == 0) {
            if (!atEnd) {
                carry_.assign(rest);
                return -1;
            }
            length = rest.size();  // the file ends without a terminator
        }
        const int32_t m = next_++;
        if (mayBeFound && found(m, rest.substr(0, length))) {
            return m;
        }
        done = at + static_cast<int64_t>(length);
    }
    return -1;
}

int32_t BlockMessages::Finish(int32_t below, const Found& found) {
    carry_.clear();  // a message the pass did not finish is read whole
    int32_t stop = -1;
    if (next_ < below) {
        store_.ForEachMessageText(next_, below, [&](int32_t m, std::string_view text) {
            if (!found(m, text)) {
                return true;
            }
            stop = m;
            return false;
        });
    }
    next_ = std::max(next_, below);
    return stop;
}

}  // namespace mavo::store
