// Whether a folder's index and mailbox agree, found without changing either
// file (for repair tools and tests).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "mavo3/store/home_layout.h"

namespace mavo::store {

struct FolderCheck {
    bool readable = false;       // the mailbox could be read
    bool indexPresent = false;   // the index file exists
    bool pendingSwitch = false;  // a Delete was cut off; the next Open finishes it
    int64_t mailboxSize = 0;
    int64_t indexSize = 0;
    int32_t entries = 0;                // index size / 4
    int32_t messages = 0;               // terminated messages in the mailbox
    std::vector<std::string> problems;  // one line each, empty when all agree

    bool Consistent() const {
        return readable && indexPresent && !pendingSwitch && problems.empty();
    }
};

// What CheckFolder checks, for the user.
inline constexpr const char* kFolderCheckScope =
    "checks: the index has one entry per message, each entry starts its message (offset 0 "
    "or just after a \".\" line), the mailbox ends with a \".\" line, no delete is "
    "half-done; it cannot see messages that were lost before they reached the mailbox";

// Reads the folder's two files (under a shared lock, so that no writer is
// half-way through a change) and compares them: the index must have a whole
// number of entries, entry 0 at offset 0, each next entry just after the
// previous message's terminator line, and the last message ending at the end
// of the mailbox.
FolderCheck CheckFolder(const HomeLayout& layout, std::string_view folder);

}  // namespace mavo::store
