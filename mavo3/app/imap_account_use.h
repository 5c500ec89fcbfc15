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

}  // namespace mavo
