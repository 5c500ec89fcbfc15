// POP3 retrieval into the spool file.
#pragma once

#include <cstdint>

#include "platform/types.h"

namespace mailnet {

// Read modes of PopRead.
enum PopReadMode : int {
    kSkipRead = 0,        // leave messages marked read alone
    kFetchAll = 1,        // fetch read and unread messages
    kDeleteReadOnly = 2,  // skip messages marked read and delete them
};

// The result of PopRead when the fetch into the spool failed.
constexpr int16_t kFetchFailed = -2;

// One POP3 conversation on the slot: login, STAT and, with a spool path,
// every message converted to Shift_JIS into the spool (see POPREAD).
// The server's message count (at most 32,767), -1 when the connection, the
// login or STAT failed, kFetchFailed when the fetch failed.
int16_t PopRead(int16_t slot, MAVO_HWND owner, const char* spool, bool deleteFlag,
                PopReadMode readMode, int16_t* count);

}  // namespace mailnet
