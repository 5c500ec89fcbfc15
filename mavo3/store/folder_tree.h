// The folder tree of a home directory: the four system folders at fixed
// places, the user folders after them, folder name rules, and the file side
// of the folder commands (new, rename, delete, clear).
//
// Folder names are Shift_JIS in the program and UTF-8 on disk. A folder is the
// file of that name in "FORDER"; names are compared without regard to case,
// and a name that matches an existing file only in case means that file.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "mavo3/res/command_ids.h"
#include "mavo3/store/home_layout.h"

namespace mavo::store {

// Places of the system folders in the folder pane.
enum SystemFolder : int { kInbox = 0, kTrash = 1, kStorage = 2, kOutbox = 3 };
constexpr int kSystemFolderCount = 4;

// The system folder names (Shift_JIS): "受信ﾄﾚｲ", "ごみ箱", "保管ﾄﾚｲ", "送信ﾄﾚｲ".
const std::string& SystemFolderName(int position);
// Exact (case-sensitive) comparison with the four names, as the rename and
// delete refusals use.
bool IsSystemFolder(std::string_view name);

// Names typed by the user hold at most this many bytes of Shift_JIS.
constexpr size_t kMaxFolderNameBytes = 8;

struct FolderInfo {
    std::string name;  // Shift_JIS
    int position = -1;
    bool system = false;
};

// The folder pane's contents as ReloadFolders computes them.
class FolderList {
  public:
    // ReloadFolders: creates "FORDER" (errors ignored), lists its ordinary
    // files (no directories, no hidden files), creates missing system folders
    // (both files) and puts the four at places 0-3, then the user folders
    // sorted by name without regard to case. A system folder whose files
    // cannot be created is still listed. Returns false when the home is empty
    // or "FORDER" cannot be read (the list then holds the system folders only).
    bool Reload(const HomeLayout& layout);

    int Count() const { return static_cast<int>(names_.size()); }
    const std::vector<std::string>& Names() const { return names_; }
    // The name at a place, "" when there is none.
    std::string FolderAt(int position) const;
    FolderInfo At(int position) const;
    // The place of the entry whose whole name equals `name` ignoring case; -1.
    int Find(std::string_view name) const;
    bool Contains(std::string_view name) const { return Find(name) >= 0; }

    // The toolbar folder box list: every folder except "ごみ箱" and "送信ﾄﾚｲ",
    // sorted by name.
    std::vector<std::string> FolderBoxNames() const;

    // Items appended to the "送る(&N)" submenu: the user folders from place 4,
    // at most kSendMenuMax of them, as item ids 32805 + i.
    struct SendMenuItem {
        int id;
        std::string name;
    };
    std::vector<SendMenuItem> SendMenuItems() const;

  private:
    std::vector<std::string> names_;
};

// The user folders the "送る(&N)" submenu can hold: command ids
// cmd::kSendToUserFirst to cmd::kSendToLast (32805 to 32852).
constexpr int kSendMenuMax = static_cast<int>(cmd::kSendToLast - cmd::kSendToUserFirst) + 1;
// The folder pane place an item id of the submenu stands for: 32803 gives 0,
// 32804 gives 2, 32805..32852 give id - 32801; -1 for any other id.
int FolderSendPosition(int commandId);

// Outcome of a folder command's checks and file work.
enum class FolderResult {
    Ok,
    Unchanged,     // rename to the same name ignoring case: nothing to do
    Empty,         // res::kMsgFolderNameEmpty
    TooLong,       // res::kMsgFolderNameLength with kMaxFolderNameBytes
    BadName,       // a name that is not a plain file name ("/", "\", control
                   // characters, a leading "."): BadNameText()
    Exists,        // ExistsText() (store_messages.h)
    SystemFolder,  // SystemRenameText() / SystemDeleteText()
    Failed,        // the files could not be created, renamed or removed
};

// The name rules of a name typed by the user: Empty, TooLong, BadName or Ok.
FolderResult CheckFolderName(std::string_view name);

// New folder: name rules, then Exists when `list` holds the name (ignoring
// case), then both files are created under the name as typed. The caller
// reloads the list afterwards.
FolderResult CreateFolder(const HomeLayout& layout, const FolderList& list, std::string_view name);

// Rename: SystemFolder when `oldName` is a system folder name (exact), name
// rules for `newName`, Unchanged when equal ignoring case, Exists when `list`
// holds `newName`; then the mailbox and the index are renamed (an existing
// file is never replaced). The caller closes its MailStore on `oldName` first.
FolderResult RenameFolder(const HomeLayout& layout, const FolderList& list,
                          std::string_view oldName, std::string_view newName);

// Delete: SystemFolder for a system folder name (exact); otherwise removes
// the mailbox and the index of the folder. The caller asks first
// (DeleteConfirmText) and closes its MailStore on the folder.
FolderResult DeleteFolder(const HomeLayout& layout, std::string_view name);

// Clear contents: empties both files of the folder (system folders too).
// The caller asks first (ClearConfirmText) and closes its MailStore on it.
FolderResult ClearFolder(const HomeLayout& layout, std::string_view name);

// Whether a name can stand for a file in "FORDER" at all: not empty, no "/",
// no NUL, not starting with "." (no hidden file, no way out of the folder).
bool IsUsableFolderName(std::string_view name);

// The file name in "FORDER" that `name` stands for: `name` itself when that
// file exists, else an existing file whose name equals it ignoring case, else
// `name` unchanged.
std::string ResolveFolderName(const HomeLayout& layout, std::string_view name);

}  // namespace mavo::store
