// Opening the files of a folder or a spool: only regular files are taken. A
// FIFO, a device or a directory in their place is refused before any read,
// and the open itself never waits for a writer to appear.
#pragma once

#include <sys/types.h>

#include <string>

#include "platform/unique_fd.h"

namespace mavo::store {

// Opens `fsPath` with `flags` (O_RDONLY, O_RDWR, O_CREAT, O_TRUNC...;
// O_CLOEXEC is added) and `mode` for a new file. Invalid when the open failed
// (errno says why) or the name is not a regular file (`*notRegular` is then
// set and errno is EINVAL).
UniqueFd OpenRegularFile(const std::string& fsPath, int flags, mode_t mode = 0644,
                         bool* notRegular = nullptr);

// Whether `fsPath` is a symbolic link that does not lead to a file inside
// the directory `fsDir` (both resolved): a link to a place outside it, or one
// that leads nowhere. False for anything that is not a link.
bool LinkLeaves(const std::string& fsPath, const std::string& fsDir);

}  // namespace mavo::store
