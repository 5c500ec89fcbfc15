// The local folders of an IMAP account's server folders: the server's INBOX
// is "受信ﾄﾚｲ"; any other server folder is a folder named after the account
// and the server folder's name, "<account>／<folder>" ("／" also between the
// levels of a folder inside another), so that the folder pane lists an
// account's folders together under its name. Names are Shift_JIS.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "mavo3/store/imap_sync.h"

namespace mavo::store {

// The local name of server folder `server` (modified UTF-7, with hierarchy
// `delimiter`, 0 for none) of `account` (Shift_JIS, as the user names the
// server). Characters that cannot be in a folder name are left out.
std::string LocalFolderNameFor(std::string_view account, std::string_view server, char delimiter);

// INBOX with "受信ﾄﾚｲ", then each chosen server folder with its local name
// (a name taken already gets " (2)", " (3)" ...).
std::vector<ImapFolderPair> FolderPairsFor(std::string_view account,
                                           const std::vector<std::string>& serverFolders,
                                           char delimiter = '/');

}  // namespace mavo::store
