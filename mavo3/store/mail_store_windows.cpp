// Reading many messages of a MailStore in large windows of the mailbox.
#include <algorithm>

#include "mavo3/store/mail_store.h"
#include "mavo3/store/mailbox_scan.h"
#include "platform/fd_io.h"

namespace mavo::store {

namespace {

constexpr size_t kWindow = 4 << 20;

}  // namespace

// Each window starts at the first message not yet handed on, so one read serves many small
// messages. The text given to fn includes the terminator line and can point into a buffer that is
// used again, so it holds only during the call. A stop asked for by fn still returns true; false
// means an error.
bool MailStore::ForEachMessageText(int32_t first, int32_t end,
                                   const std::function<bool(int32_t, std::string_view)>& fn) {
    if (!IsOpen()) {
        return Fail(StoreError{StoreCause::kNoFolderOpen});
    }
    end = std::min(end, Count());
    std::string window;
    std::string single;
    int32_t m = std::max(first, 0);
    while (m < end) {
        const int64_t from = Offset(m);
        // A message that starts at or past the end of the file has no bytes to read; fn still gets
        // it, with an empty text, so that no index is passed over.
        if (from >= mailboxSize_) {
            if (!fn(m, {})) {
                return true;
            }
            ++m;
            continue;
        }
        const size_t want = static_cast<size_t>(std::min<int64_t>(kWindow, mailboxSize_ - from));
        window.resize(want);
        size_t got = 0;
        if (!PreadFull(mailbox_.Get(), window.data(), want, from, got)) {
            return Fail(SystemError(StoreCause::kReadFailed, StoreFile::kMailbox));
        }
        window.resize(got);
        const bool atEnd = from + static_cast<int64_t>(got) >= mailboxSize_;
        const std::string_view view(window);
        const int32_t before = m;
        while (m < end) {
            const int64_t at = Offset(m);
            if (at < from || at > from + static_cast<int64_t>(got)) {
                break;
            }
            const std::string_view rest = view.substr(static_cast<size_t>(at - from));
            // With a window from 0 to 4194304, a message of 500 bytes that starts at 4194000 shows
            // no terminator here; the next window then starts at 4194000 and holds it whole.
            size_t length = FirstTerminatorEnd(rest, atEnd);
            if (length == 0) {
                if (!atEnd) {
                    break;  // ends past this window
                }
                length = rest.size();  // the file ends without a terminator
            }
            if (!fn(m, rest.substr(0, length))) {
                return true;
            }
            ++m;
        }
        if (m == before) {
            // Larger than a window (or stored out of order): read it alone.
            if (!MessageText(m, single)) {
                return false;
            }
            if (!fn(m, single)) {
                return true;
            }
            ++m;
        }
    }
    return true;
}

}  // namespace mavo::store
