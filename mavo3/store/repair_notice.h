// What the store mends in a folder is never done in silence: every repair
// that changes a folder on disk (a rebuilt index, an added "." line,
// unfinished text moved to a recovery file) is told, as it happens, to the
// one listener the program or tool installs. The store itself shows nothing.
#pragma once

#include <functional>
#include <string>

namespace mavo::store {

struct FolderRepair {
    std::string folder;        // the folder's name (Shift_JIS)
    std::string text;          // what was done, for the user (MailStore::RepairText)
    std::string recoveryFile;  // program path of the text saved aside, "" when none
};

// Called on the thread that made the repair, with the folder still locked:
// a listener must not wait for the user before it returns.
using RepairListener = std::function<void(const FolderRepair&)>;

// Installs `listener` (an empty one for none) and returns the one before.
RepairListener SetRepairListener(RepairListener listener);
// Tells the installed listener, if any.
void TellRepair(const FolderRepair& repair);

}  // namespace mavo::store
