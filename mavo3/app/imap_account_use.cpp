#include "mavo3/app/imap_account_use.h"

#include "mavo3/store/imap_folder_names.h"

namespace mavo {

mailnet::imap::Options ImapOptionsOf(const SettingsStore& s) {
    mailnet::imap::Options o;
    o.security = s.Imap().Security();
    o.port = s.Imap().Port();
    o.auth = s.Imap().Auth();
    return o;
}

std::string ImapAccountName(const SettingsStore& s) {
    return s.UserName() + "@" + s.Server();
}

std::vector<store::ImapFolderPair> ImapFoldersOf(const SettingsStore& s) {
    return store::FolderPairsFor(s.Server(), s.Imap().folders);
}

store::ImapSync ImapSyncOf(const SettingsStore& s) {
    return store::ImapSync(s.HomeDir(), ImapAccountName(s), ImapFoldersOf(s));
}

}  // namespace mavo
