// Where a home directory keeps its files: mailboxes in "FORDER", index files
// in "IDX", extracted attachments in "DECODE", bytes saved from damaged
// mailboxes in "RECOVER", the receive spool
// "hostmail.$$$" and the signature files "*.sig" in the home directory itself.
//
// All paths are program paths (Shift_JIS); the platform's file functions
// convert them to file-system names.
#pragma once

#include <string>
#include <string_view>

namespace mavo::store {

class HomeLayout {
  public:
    HomeLayout() = default;
    // `home` is the home directory in effect; a "/" is added when it does not
    // end in one. An empty home stays empty (no folder can be reached).
    explicit HomeLayout(std::string_view home);

    bool Empty() const { return home_.empty(); }
    // The home directory with its final "/".
    const std::string& Home() const { return home_; }
    std::string FolderDir() const { return home_ + "FORDER"; }  // no final "/"
    std::string IndexDir() const { return home_ + "IDX"; }
    std::string DecodeDir() const { return home_ + "DECODE"; }
    std::string SpoolPath() const { return home_ + "hostmail.$$$"; }
    // Where bytes cut off a damaged mailbox are kept for the user.
    std::string RecoverDir() const { return home_ + "RECOVER"; }
    // home + "FORDER/" + folder
    std::string MailboxPath(std::string_view folder) const;
    // home + "IDX/" + folder + ".IDX"
    std::string IndexPath(std::string_view folder) const;

  private:
    std::string home_;
};

}  // namespace mavo::store
