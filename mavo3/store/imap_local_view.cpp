/*
 * Matches the messages of an open folder with those of its saved state. ReadLocalView first takes
 * the current flags from the index, then checks whether the mailbox can still be the file the
 * state describes. If so, it copies the known entries by position and reads only the messages
 * after them; if not, it reads all of them and matches by fingerprint.
 */
#include "mavo3/store/imap_local_view.h"

#include <map>

#include "mavo3/store/index_entry.h"
#include "mavo3/store/mail_store.h"

namespace mavo::store {

uint32_t SyncFlagsOf(uint32_t bits) {
    return ((bits & ReadFlag) ? kSyncRead : 0u) | ((bits & RepliedFlag) ? kSyncReplied : 0u);
}

bool ReadLocalView(MailStore& folder, const ImapFolderState& state, LocalView& out,
                   StoreError* why) {
    out = LocalView{};
    const int32_t n = folder.Count();
    out.messages.resize(static_cast<size_t>(n));
    for (int32_t i = 0; i < n; ++i)
        out.messages[static_cast<size_t>(i)].now = SyncFlagsOf(folder.RawFlags(i));

    const size_t known = state.messages.size();
    // An identity of 0 means unknown and rules out the quick way. The count test also keeps the
    // offset loop below within the folder's messages.
    bool sameFile =
        state.mailboxId != 0 &&
        state.mailboxId == FileIdentity(folder.Layout().MailboxPath(folder.FolderName())) &&
        folder.MailboxSize() >= state.mailboxSize && static_cast<size_t>(n) >= known;
    for (size_t k = 0; sameFile && k < known; ++k)
        sameFile = folder.Offset(static_cast<int32_t>(k)) == state.messages[k].offset;

    auto read = [&](int32_t first, auto&& each) {
        bool ok = folder.ForEachMessageText(first, n, [&](int32_t i, std::string_view text) {
            each(i, FingerprintOf(text));
            return true;
        });
        if (!ok && why)
            *why = folder.LastFailure();
        return ok;
    };

    if (sameFile) {
        for (size_t k = 0; k < known; ++k) {
            const SyncedMessage& s = state.messages[k];
            LocalMessage& m = out.messages[k];
            m.uid = s.uid;
            m.synced = s.flags;
            m.print = s.print;
            m.uploaded = s.uploaded;
        }
        // With 5 messages in the state and 7 in the folder, only messages 5 and 6 are read and
        // marked as arrived; nothing can have vanished here.
        return read(static_cast<int32_t>(known), [&](int32_t i, const Fingerprint& p) {
            LocalMessage& m = out.messages[static_cast<size_t>(i)];
            m.print = p;
            m.arrived = true;
        });
    }

    // Known by fingerprint: each local message takes the first message of
    // the state with its fingerprint not taken yet.
    out.rescanned = true;
    std::multimap<Fingerprint, size_t> byPrint;
    for (size_t k = 0; k < known; ++k)
        byPrint.emplace(state.messages[k].print, k);
    std::vector<bool> taken(known, false);
    if (!read(0, [&](int32_t i, const Fingerprint& p) {
            LocalMessage& m = out.messages[static_cast<size_t>(i)];
            m.print = p;
            auto it = byPrint.lower_bound(p);
            if (it == byPrint.end() || it->first != p) {
                m.arrived = true;
                return;
            }
            const SyncedMessage& s = state.messages[it->second];
            taken[it->second] = true;
            // Erasing the entry lets it serve one local message only. If the state has two
            // messages with the same fingerprint and the folder one, the second entry stays
            // untaken and is reported as vanished.
            byPrint.erase(it);
            m.uid = s.uid;
            m.synced = s.flags;
            m.uploaded = s.uploaded;
        }))
        return false;
    for (size_t k = 0; k < known; ++k)
        if (!taken[k])
            out.vanished.push_back(state.messages[k]);
    return true;
}

}  // namespace mavo::store
