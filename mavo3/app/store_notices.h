// What the user is told about the folder store's refusals and mends: the
// program's own line with the store's reason under it (the wait for another
// program's lock ran out, another program changed the folder, a disk error),
// and what opening a folder repaired, a recovery file named.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace mavo {

namespace store {
class MailStore;
}

// Shows string `textId` of the table with the store's last error under it.
void ShowStoreFailure(unsigned textId, const store::MailStore& store);

// After an open of folder `wanted`: a box when the store refused it, or when
// unfinished text was moved to a recovery file (the file is named); other
// mends (a rebuilt index, an added "." line) go to the status line through
// `status`.
void ReportFolderOpen(const store::MailStore& store, std::string_view wanted,
                      const std::function<void(const std::string&)>& status);

}  // namespace mavo
