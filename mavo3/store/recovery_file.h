// Bytes that a repair takes out of a mailbox (the unfinished text after its
// last message) are first saved in a file of their own in the home's
// "RECOVER" directory, named after the folder and the time:
// "RECOVER/<folder>-YYYYMMDD-HHMMSS.txt" (with "-2", "-3"... when that name
// is taken). The file is on the disk before the mailbox is cut.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "mavo3/store/home_layout.h"
#include "mavo3/store/store_error.h"

namespace mavo::store {

// Copies [from, to) of `fd` into a new recovery file for `folder`. On success
// `path` is its program path; on failure `why` says what went wrong.
bool SaveRecoveredBytes(const HomeLayout& layout, std::string_view folder, int fd, int64_t from,
                        int64_t to, std::string& path, StoreError& why);

}  // namespace mavo::store
