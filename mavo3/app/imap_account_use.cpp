/*
 * Turns the stored settings into what the IMAP client and the folder synchronisation take, and
 * builds the rows for choosing server folders. ImapSyncOf takes its account name and folder pairs
 * from the functions above it, so other callers of those see the same values. Nothing is cached: a
 * result reflects the settings at the time of the call.
 */
#include "mavo3/app/imap_account_use.h"

#include <algorithm>

#include "mavo3/store/folder_tree.h"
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
    store::ImapSync sync(s.HomeDir(), ImapAccountName(s), ImapFoldersOf(s));
    if (s.Imap().SentCopy())
        sync.SetSentCopies(store::SystemFolderName(store::kStorage));
    return sync;
}

std::vector<ServerFolderRow> ServerFolderRows(const std::vector<mailnet::imap::Folder>& folders,
                                              const std::vector<std::string>& chosen) {
    namespace imap = mailnet::imap;
    std::vector<ServerFolderRow> rows;
    // INBOX gets its row even when the server's list lacks it, ticked and disabled; the loop then
    // skips that name so it does not appear twice.
    rows.push_back({"INBOX", "INBOX (受信ﾄﾚｲ)", true, false});
    static const std::pair<uint32_t, const char*> kRoles[] = {{imap::kTrash, " (ごみ箱)"},
                                                              {imap::kSent, " (送信済み)"},
                                                              {imap::kDrafts, " (下書き)"},
                                                              {imap::kJunk, " (迷惑ﾒｰﾙ)"},
                                                              {imap::kArchive, " (ｱｰｶｲﾌﾞ)"}};
    for (const imap::Folder& f : folders) {
        if (f.name == "INBOX")
            continue;
        ServerFolderRow r;
        r.server = f.name;
        // Only the label is decoded; server keeps the raw name, which is also what chosen is
        // compared with below.
        r.label = imap::FolderNameToUtf8(f.name);
        // The bits are tested one by one, so a folder marked both kTrash and kJunk gets both
        // suffixes, in the order of kRoles.
        for (const auto& [bit, role] : kRoles)
            if (f.attrs & bit)
                r.label += role;
        r.enabled = !(f.attrs & imap::kNoSelect);
        // A folder that cannot be selected is never ticked, even if its name is among the chosen
        // ones.
        r.checked = r.enabled && std::find(chosen.begin(), chosen.end(), f.name) != chosen.end();
        rows.push_back(std::move(r));
    }
    return rows;
}

}  // namespace mavo
