// What the IMAP account of the settings means for MAILNET's IMAP client and
// the store's synchronisation: the session's options, the account's name,
// and the folders kept in step.
#pragma once

#include <string>
#include <vector>

#include "mailnet/imap.h"
#include "mavo3/settings/settings_store.h"
#include "mavo3/store/imap_sync.h"

namespace mavo {

// Security, port and the login rule of the IMAP account.
mailnet::imap::Options ImapOptionsOf(const SettingsStore& s);
// "<login>@<server>" (the values in effect): a folder's synchronisation
// state belongs to one account.
std::string ImapAccountName(const SettingsStore& s);
// INBOX with "受信ﾄﾚｲ", and the chosen server folders with their local folders.
std::vector<store::ImapFolderPair> ImapFoldersOf(const SettingsStore& s);
// The synchronisation of the account's folders in the home directory in effect.
store::ImapSync ImapSyncOf(const SettingsStore& s);

// One line of the server folders dialog.
struct ServerFolderRow {
    std::string server;  // as the server names it
    std::string label;   // what the line shows (UTF-8)
    bool checked = false;
    bool enabled = true;  // INBOX (always kept in step) and folders that hold no mail are not
};
// The lines for the server's folders (LIST), the chosen ones ticked; INBOX
// first, the others in the server's order.
std::vector<ServerFolderRow> ServerFolderRows(const std::vector<mailnet::imap::Folder>& folders,
                                              const std::vector<std::string>& chosen);

}  // namespace mavo
