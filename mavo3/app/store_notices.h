// What the user is told about the folder store's refusals and mends: the
// program's own line with the store's reason under it (the wait for another
// program's lock ran out, another program changed the folder, a disk error),
// and every repair the store makes, by whichever command, a recovery file
// named.
#pragma once

#include <QObject>
#include <functional>
#include <string>
#include <string_view>

#include "mavo3/store/repair_notice.h"

namespace mavo {

namespace store {
class MailStore;
}

// Shows string `textId` of the table with the store's last error under it.
void ShowStoreFailure(unsigned textId, const store::MailStore& store);

// After an open of folder `wanted`: a box when the store refused it; the
// status line (through `status`) when it opened for reading only, with why.
// What the open mended is told by RepairNotices.
void ReportFolderOpen(const store::MailStore& store, std::string_view wanted,
                      const std::function<void(const std::string&)>& status);

// While it lives, every repair the store makes (on any thread, in any
// command) is told in the program once the command that made it has
// returned: a box naming the recovery file when unfinished text was moved
// there, the status line through `status` for the other mends.
class RepairNotices {
  public:
    RepairNotices(QObject* context, std::function<void(const std::string&)> status);
    ~RepairNotices();
    RepairNotices(const RepairNotices&) = delete;
    RepairNotices& operator=(const RepairNotices&) = delete;

  private:
    store::RepairListener previous_;
};

}  // namespace mavo
