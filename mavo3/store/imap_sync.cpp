/*
 * Keeps local mail folders and their IMAP folders alike in both directions, with a state saved per
 * folder as the common base that shows which side changed. A run first takes in a fetch left
 * unfinished, then opens the folders and pairs vanished with arrived messages as moves. Folder by
 * folder it then pushes flags, moves and deletions, applies the server's removals, fetches,
 * uploads and saves the state. Message i of a folder's view has to be message i of its store
 * throughout. A refused command is noted and the run goes on; a lost session or a local error ends
 * it.
 */
#include "mavo3/store/imap_sync.h"

#include <algorithm>
#include <cerrno>
#include <map>
#include <memory>
#include <set>

#include "mavo3/store/imap_fetch_journal.h"
#include "mavo3/store/imap_folder_state.h"
#include "mavo3/store/imap_local_view.h"
#include "mavo3/store/index_entry.h"
#include "mavo3/store/mail_store.h"
#include "mavo3/store/store_messages.h"
#include "mavo3/store/stored_wire_form.h"
#include "platform/encoding.h"

namespace mavo::store {
namespace {

namespace imap = mailnet::imap;
using mailnet::Cause;
using mailnet::Failure;
using mailnet::Step;

// A QRESYNC list of the UIDs known here, when it is short enough to send.
constexpr size_t kMaxKnownUidsText = 4096;

// Only the read and replied bits have a counterpart on the server; other bits of `sync` are
// dropped.
uint32_t ToServer(uint32_t sync) {
    return ((sync & kSyncRead) ? imap::kSeen : 0u) | ((sync & kSyncReplied) ? imap::kAnswered : 0u);
}
// Server flags other than \Seen and \Answered are dropped, so a change in one of them, such as
// \Flagged, is no difference to Push.
uint32_t FromServer(uint32_t flags) {
    return ((flags & imap::kSeen) ? kSyncRead : 0u) |
           ((flags & imap::kAnswered) ? kSyncReplied : 0u);
}
// The same two flags once more, as the bits that SetFlagBits takes for the folder's index entries.
uint32_t EntryBits(uint32_t sync) {
    return ((sync & kSyncRead) ? ReadFlag : 0u) | ((sync & kSyncReplied) ? RepliedFlag : 0u);
}

// A refusal counts as a failure here, unlike in Broken. Callers test this where they need the
// step's result, and Broken where the work can go on without it.
bool Failed(const Failure& f) {
    return f.cause != Cause::kNone;
}
// A command the server refused leaves the session usable: what it was for
// is tried again at the next synchronisation.
bool Broken(const Failure& f) {
    return f.cause != Cause::kNone && f.cause != Cause::kServerRefused;
}

// "ﾌｫﾙﾀﾞ(<name>): <reason>" as the user reads it.
std::string LocalErrorText(const std::string& folder, const StoreError& why) {
    // Just the literals are converted. The folder name and the reason are joined as they are, so
    // they have to be Shift-JIS already.
    return Utf8ToSjis("ﾌｫﾙﾀﾞ(") + folder + Utf8ToSjis("): ") + StoreErrorText(why);
}

}  // namespace

// The working data of one run. Moves refer to folders by their index in work_ and to messages by
// their index in the target's view, so the order of work_ must not change after PlanMoves, and a
// message removed from a view must go through ShiftAfterRemoval.
class ImapSync::Runner {
  public:
    Runner(const ImapSync& sync, ImapSyncOutcome& outcome) : sync_(sync), out_(outcome) {}

    struct Work {
        // Points into the folder list of the ImapSync, which has to stay unchanged during the run.
        const ImapFolderPair* pair = nullptr;
        std::unique_ptr<MailStore> store;
        std::string statePath;
        // What both sides agreed on when it was last saved: the base against which changes here
        // and on the server are told apart.
        ImapFolderState state;
        bool fresh = true;  // no state of this account and folder yet
        // The messages stand in the order of the store. ApplyServer and Take change both together,
        // and SaveState compares the counts before it writes.
        LocalView view;
        // Arrived messages that are the targets of a move planned here.
        std::set<size_t> claimed;
        // UIDs the server told for local messages (COPYUID): message ->
        // (UIDVALIDITY, UID).
        std::map<size_t, std::pair<uint32_t, uint32_t>> told;
        // Arrived messages to append to the server after all moves.
        std::vector<size_t> uploadLast;
        // The server's answer to Select. SaveState records its UIDVALIDITY, HIGHESTMODSEQ and
        // UIDNEXT.
        imap::FolderState selected;
        // Until this is set, `selected` holds no answer: told UIDs wait, and no state is written
        // for the folder.
        bool selectedOnce = false;
    };
    // The source is known by its UID, since the message has left the local folder; the target is
    // known by its number, since it may have no UID there yet.
    struct Move {
        size_t from;   // folder index
        uint32_t uid;  // in the source folder
        size_t to;     // folder index
        size_t message;
        // Set before the server is asked, and also when the move is given up for an upload or a
        // match, so that no move is handled twice.
        bool done = false;
    };

    // Opens each folder, reads its state and how it stands now.
    bool Prepare() {
        for (const ImapFolderPair& p : sync_.folders_) {
            Work w;
            w.pair = &p;
            w.store = std::make_unique<MailStore>(sync_.layout_.Home());
            if (!w.store->Open(p.local))
                return LocalFailure(p.local, w.store->LastFailure());
            w.statePath = FolderStatePath(sync_.layout_, w.store->FolderName());
            ImapFolderState s;
            // A state of another account or server folder would give UIDs that mean other
            // messages. It is ignored, and the folder is treated as never synchronised.
            if (LoadFolderState(w.statePath, s) && s.account == sync_.account_ &&
                s.serverFolder == p.server && s.uidValidity != 0) {
                w.state = std::move(s);
                w.fresh = false;
            }
            StoreError why;
            if (!ReadLocalView(*w.store, w.state, w.view, &why))
                return LocalFailure(p.local, why);
            if (w.fresh) {
                // What a folder holds before its first synchronisation is
                // kept: matched with the server's messages, never appended.
                for (LocalMessage& m : w.view.messages)
                    m.arrived = false;
                w.view.vanished.clear();
            }
            work_.push_back(std::move(w));
        }
        return true;
    }

    // A message gone from one folder that arrived in another is a move.
    void PlanMoves() {
        // A vanished message takes the first free arrival with the same fingerprint, in folder
        // order. With two equal messages gone from one folder and arrivals 4 and 7 in another, the
        // first claims 4 and the second, finding 4 claimed, takes 7.
        for (size_t a = 0; a < work_.size(); ++a) {
            for (const SyncedMessage& gone : work_[a].view.vanished) {
                // Without a UID there is nothing on the server to move; the arrival is uploaded
                // like a new message.
                if (gone.uid == 0)
                    continue;
                for (size_t b = 0; b < work_.size(); ++b) {
                    // A fresh folder has no arrivals, because Prepare cleared their marks.
                    if (b == a || work_[b].fresh)
                        continue;
                    auto& msgs = work_[b].view.messages;
                    bool found = false;
                    for (size_t i = 0; i < msgs.size() && !found; ++i) {
                        if (msgs[i].arrived && msgs[i].uid == 0 && msgs[i].print == gone.print &&
                            !work_[b].claimed.count(i)) {
                            work_[b].claimed.insert(i);
                            moves_.push_back({a, gone.uid, b, i});
                            found = true;
                        }
                    }
                    if (found)
                        break;
                }
            }
        }
    }

    void Run(imap::Session& session, const Progress& progress) {
        session_ = &session;
        progress_ = progress;
        if (!Prepare())
            return;
        PlanMoves();
        // A refusal is noted and the next folder is tried, so the outcome names the last folder
        // that failed.
        for (size_t k = 0; k < work_.size(); ++k) {
            Failure f = Folder(k);
            if (Failed(f)) {
                out_.failure = f;
                out_.failedFolder = work_[k].pair->local;
            }
            if (Broken(f) || !out_.localError.empty())
                break;
        }
        // These uploads wait for the whole loop because a move's source folder may come after its
        // target, and it is the source's turn that decides whether the message must be appended.
        if (!Broken(out_.failure) && out_.localError.empty())
            UploadLeftOver();
        if (!Broken(out_.failure) && out_.localError.empty() && !sync_.sentCopies_.empty())
            MirrorSentCopies();
        // Done even after a broken session, since what has reached the server must be on record. A
        // folder saved earlier may also have changed since: a later folder can move a message into
        // it and give it a UID.
        for (Work& w : work_)
            if (w.selectedOnce)
                Save(w);
    }

  private:
    // Returns false so that a caller can pass the failure on in one statement. The text in
    // localError is what stops the run.
    bool LocalFailure(const std::string& folder, const StoreError& why) {
        out_.localError = LocalErrorText(folder, why);
        return false;
    }

    // The server's folders of a special use (\Trash, \Sent), listed once.
    std::string SpecialFolder(uint32_t use) {
        // The mark is set before the command, so a refused listing is not asked for again; the run
        // then goes on as if the server had no special folders.
        if (!listed_) {
            listed_ = true;
            if (Failed(session_->List(serverFolders_)))
                serverFolders_.clear();
        }
        for (const imap::Folder& f : serverFolders_)
            if (f.attrs & use)
                return f.name;
        return {};
    }
    std::string TrashFolder() { return SpecialFolder(imap::kTrash); }

    // New copies of sent mail to the server's \Sent folder.
    void MirrorSentCopies() {
        const std::string sent = SpecialFolder(imap::kSent);
        if (sent.empty())
            return;
        MailStore store(sync_.layout_.Home());
        if (!store.Open(sync_.sentCopies_)) {
            LocalFailure(sync_.sentCopies_, store.LastFailure());
            return;
        }
        const std::string path = FolderStatePath(sync_.layout_, store.FolderName());
        ImapFolderState state;
        // The UIDVALIDITY is not compared as in Prepare, because the state written below holds a
        // constant there.
        const bool known = LoadFolderState(path, state) && state.account == sync_.account_ &&
                           state.serverFolder == sent;
        if (!known)
            state = ImapFolderState{};
        LocalView view;
        StoreError why;
        if (!ReadLocalView(store, state, view, &why)) {
            LocalFailure(sync_.sentCopies_, why);
            return;
        }
        // Without a state for this account and folder nothing is sent: what the folder holds now
        // is recorded below as the starting point, and copies added later are the ones that go.
        for (size_t i = 0; known && i < view.messages.size(); ++i) {
            LocalMessage& m = view.messages[i];
            if (!m.arrived)
                continue;
            std::string text;
            if (!store.MessageText(static_cast<int32_t>(i), text)) {
                LocalFailure(sync_.sentCopies_, store.LastFailure());
                return;
            }
            Failure f = session_->Append(sent, WireFormOfStored(text), imap::kSeen);
            if (Failed(f)) {
                out_.failure = f;
                out_.failedFolder = sync_.sentCopies_;
                break;  // the rest goes next time
            }
            m.arrived = false;
        }
        // Written after a failed append as well, so that copies already sent are not sent again.
        // If 5, 6 and 7 are new and 6 is refused, 5 is recorded while 6 and 7 are left out and
        // count as arrivals next time.
        ImapFolderState next;
        next.account = sync_.account_;
        next.serverFolder = sent;
        next.uidValidity = 1;  // copies go one way: the server's UIDs are not kept
        next.mailboxId = FileIdentity(store.Layout().MailboxPath(store.FolderName()));
        next.mailboxSize = store.MailboxSize();
        for (size_t i = 0; i < view.messages.size(); ++i) {
            if (view.messages[i].arrived && known) {
                next.mailboxId = 0;  // still to go: an arrival next time
                continue;
            }
            next.messages.push_back(
                {0, 0, store.Offset(static_cast<int32_t>(i)), view.messages[i].print, true});
        }
        if (!SaveFolderState(path, next))
            LocalFailure(sync_.sentCopies_,
                         {StoreCause::kWriteFailed, StoreFile::kJournal, path, errno});
    }

    // The UIDs of the folder known here (mapped, gone, told).
    std::set<uint32_t> KnownUids(const Work& w) const {
        // Messages deleted or moved away here are included, because the server still lists them
        // until MovesOut and DeletesOut have run. Left out, they would look new and be fetched
        // back.
        std::set<uint32_t> known;
        for (const LocalMessage& m : w.view.messages)
            if (m.uid)
                known.insert(m.uid);
        for (const SyncedMessage& m : w.view.vanished)
            if (m.uid)
                known.insert(m.uid);
        for (const auto& [i, told] : w.told)
            known.insert(told.second);
        return known;
    }

    // UIDs the server told for this folder before it was selected (moves
    // into it from a folder done earlier) count once its UIDVALIDITY is known.
    void TakeTold(Work& w) {
        // With (77, 120) told for a message, it gets UID 120 if the folder was selected with
        // UIDVALIDITY 77. Under another UIDVALIDITY the number means nothing, and the message is
        // marked as uploaded, to be matched by fingerprint. Before the folder is selected the
        // entry stays.
        for (auto it = w.told.begin(); it != w.told.end();) {
            if (!w.selectedOnce) {
                ++it;
                continue;
            }
            LocalMessage& m = w.view.messages[it->first];
            if (it->second.first == w.selected.uidValidity && m.uid == 0) {
                m.uid = it->second.second;
                m.synced = m.now;
                m.uploaded = false;
            } else if (m.uid == 0) {
                m.uploaded = true;  // found among the server's new messages later
            }
            it = w.told.erase(it);
        }
    }

    // The order of the steps matters. MovesOut comes before DeletesOut, which skips the moved
    // UIDs. ApplyServer renumbers the view, so it comes before Fetch notes message numbers. Upload
    // follows Fetch so that an arrival the server already holds is matched by fingerprint and not
    // appended a second time.
    Failure Folder(size_t k) {
        Work& w = work_[k];
        imap::Resync resync;
        resync.uidValidity = w.state.uidValidity;
        resync.modseq = w.state.highestModseq;
        std::vector<uint32_t> known;
        for (uint32_t uid : KnownUids(w))
            known.push_back(uid);
        // The list is optional in QRESYNC. Without it the server may name more vanished UIDs than
        // are known here; ApplyServer skips those that no message carries.
        resync.knownUids = imap::UidSet(known);
        if (resync.knownUids.size() > kMaxKnownUidsText)
            resync.knownUids.clear();
        Failure f = session_->Select(w.pair->server, w.selected, w.fresh ? nullptr : &resync);
        if (Failed(f))
            return f;
        w.selectedOnce = true;
        // Must come before TakeTold and before the known UIDs are collected again, or old numbers
        // would be compared with the server's new ones.
        if (!w.fresh && w.selected.uidValidity != w.state.uidValidity)
            Forget(k);
        TakeTold(w);

        // What the server has now: with QRESYNC, what changed since the
        // state; otherwise the whole list.
        const bool quick = !w.fresh && w.state.highestModseq != 0 &&
                           w.selected.highestModseq != 0 && session_->Has("QRESYNC");
        // In the quick case a UID missing from this map is unchanged, not gone; removals are kept
        // in `gone`.
        std::map<uint32_t, uint32_t> serverFlags;  // changed or listed: UID -> flags
        std::set<uint32_t> gone(w.selected.vanished.begin(), w.selected.vanished.end());
        std::vector<imap::MessageInfo> fresh;  // UIDs not known here
        const std::set<uint32_t> knownSet = KnownUids(w);
        if (quick) {
            for (const imap::MessageInfo& m : w.selected.changed)
                serverFlags[m.uid] = m.flags;
            // New messages get higher UIDs than earlier ones, so asking from the highest known UID
            // upwards is enough.
            const uint32_t maxKnown =
                std::max(w.state.MaxUid(), knownSet.empty() ? 0u : *knownSet.rbegin());
            // With 40 as the highest known UID, a UIDNEXT of 41 that equals the saved one means
            // nothing new, and the fetch is spared. A UIDNEXT of 43 leads to a fetch of "41:*".
            // Zero is taken as not told, so the server is asked.
            const bool maybeNew = w.selected.uidNext == 0 || w.selected.uidNext > maxKnown + 1 ||
                                  w.selected.uidNext != w.state.uidNext;
            if (maybeNew && w.selected.exists > 0) {
                std::vector<imap::MessageInfo> infos;
                f = session_->FetchInfo(std::to_string(maxKnown + 1) + ":*", infos, 0, true);
                if (Failed(f))
                    return f;
                // The star stands for the highest UID in the folder, and a range may run
                // backwards: "41:*" in a folder that ends at 40 returns message 40. Such known
                // messages are sorted out here.
                for (const imap::MessageInfo& m : infos)
                    if (m.uid > maxKnown && !knownSet.count(m.uid))
                        fresh.push_back(m);
            }
        } else if (w.selected.exists > 0) {
            std::vector<imap::MessageInfo> infos;
            f = session_->FetchInfo("1:*", infos, 0, true);
            if (Failed(f))
                return f;
            std::set<uint32_t> listed;
            for (const imap::MessageInfo& m : infos) {
                listed.insert(m.uid);
                serverFlags[m.uid] = m.flags;
                if (!knownSet.count(m.uid))
                    fresh.push_back(m);
            }
            // A full list names no removals, so a known UID that is missing from it counts as
            // removed on the server.
            for (uint32_t uid : knownSet)
                if (!listed.count(uid))
                    gone.insert(uid);
        } else {
            // The server's folder is empty, so whatever was known of it is gone.
            gone.insert(knownSet.begin(), knownSet.end());
        }

        // Only a lost session ends the folder here. After a refusal the next step is still tried.
        if (Broken(f = Push(k, serverFlags)))
            return f;
        if (Broken(f = MovesOut(k)) || Broken(f = DeletesOut(k, gone)))
            return f;
        // The reason is in localError, which stops the run whatever `f` holds.
        if (!ApplyServer(w, gone))
            return f;
        // Kept apart from `f` so that a refused fetch neither prevents the upload nor hides an
        // earlier failure.
        Failure fetched = Fetch(w, fresh);
        if (Broken(fetched))
            return fetched;
        if (!out_.localError.empty())
            return fetched;
        // The arrivals are collected only now, since Fetch may have matched some of them and
        // ApplyServer may have changed their numbers.
        Failure up = Upload(w, Arrivals(w));
        // The earliest of the failed steps is reported: deletions before the fetch, the fetch
        // before the upload.
        if (!Failed(f))
            f = Failed(fetched) ? fetched : up;
        if (!SaveState(w))
            return f;
        return f;
    }

    // The UIDVALIDITY changed: every UID of the folder is forgotten, and
    // its messages are found again by fingerprint among those fetched.
    void Forget(size_t k) {
        // With UID 0 the messages become candidates for matching in Fetch. The arrival marks are
        // cleared so that messages the server probably still holds are not appended as new ones.
        Work& w = work_[k];
        for (LocalMessage& m : w.view.messages) {
            m.uid = 0;
            m.uploaded = false;
            m.arrived = false;
        }
        w.view.vanished.clear();
        w.told.clear();
        w.claimed.clear();
        // Zero rules out the quick way in Folder, so the whole list is read.
        w.state.highestModseq = 0;
        for (Move& m : moves_) {
            // The UID of the source is no longer valid, so the server cannot be told to move it.
            // The target's copy is appended instead, unless it has got a UID by then.
            if (m.from == k && !m.done) {
                m.done = true;
                work_[m.to].uploadLast.push_back(m.message);
            }
            if (m.to == k && !m.done)
                m.done = true;  // the target's message is matched or kept
        }
    }

    // Local flag changes go to the server; the server's changes to messages
    // unchanged here come back. A message changed on both sides takes what
    // was done here.
    Failure Push(size_t k, const std::map<uint32_t, uint32_t>& serverFlags) {
        // A three-way comparison with `synced` as the base: `now` differing from it is a change
        // here, the server's flags differing from it a change there.
        Work& w = work_[k];
        std::vector<uint32_t> add[2], remove[2];  // [0] read, [1] replied
        std::vector<std::pair<int32_t, uint32_t>> local;
        for (size_t i = 0; i < w.view.messages.size(); ++i) {
            LocalMessage& m = w.view.messages[i];
            // A message without a UID has no counterpart whose flags could be set; Upload sends
            // its flags along with it.
            if (m.uid == 0 || m.arrived)
                continue;
            if (m.now != m.synced) {
                // Only the bits that changed are sent. With `synced` read and `now` read and
                // replied, the UID goes into add[1] alone, and \Seen is left as it is on the
                // server.
                for (int b = 0; b < 2; ++b) {
                    const uint32_t bit = b == 0 ? kSyncRead : kSyncReplied;
                    if ((m.now & bit) && !(m.synced & bit))
                        add[b].push_back(m.uid);
                    if (!(m.now & bit) && (m.synced & bit))
                        remove[b].push_back(m.uid);
                }
                m.synced = m.now;
                continue;
            }
            auto it = serverFlags.find(m.uid);
            if (it == serverFlags.end())
                continue;
            const uint32_t s = FromServer(it->second);
            if (s != m.synced) {
                // Both are set, so that the server's own change is not taken for a local one and
                // sent back.
                m.now = m.synced = s;
                local.emplace_back(static_cast<int32_t>(i), EntryBits(s));
            }
        }
        if (!local.empty() && !w.store->SetFlagBits(local))
            LocalFailure(w.pair->local, w.store->LastFailure());
        // At most four commands, one for each flag and direction, whatever the number of messages.
        // A refused one does not keep the others from being sent.
        for (int b = 0; b < 2; ++b) {
            const uint32_t flag = b == 0 ? imap::kSeen : imap::kAnswered;
            for (bool on : {true, false}) {
                const std::vector<uint32_t>& uids = on ? add[b] : remove[b];
                if (uids.empty())
                    continue;
                Failure f = session_->Store(imap::UidSet(uids), on, flag);
                if (Broken(f))
                    return f;
            }
        }
        return {Step::kImapStore, Cause::kNone};
    }

    // Carries out the moves whose source is folder k, which must be selected, since the UIDs are
    // its own. An answered move leaves the target's message with a told UID, marked as uploaded,
    // or queued for appending.
    Failure MovesOut(size_t k) {
        for (Move& m : moves_) {
            if (m.from != k || m.done)
                continue;
            m.done = true;
            Work& target = work_[m.to];
            const std::string uid = std::to_string(m.uid);
            // A server that tells no new UIDs is asked first whether the
            // message is still there.
            const bool tells = session_->Has("UIDPLUS");
            if (!tells) {
                std::vector<imap::MessageInfo> there;
                Failure f = session_->FetchInfo(uid, there);
                if (Broken(f))
                    return f;
                if (there.empty()) {
                    target.uploadLast.push_back(m.message);
                    continue;
                }
            }
            std::vector<imap::CopiedUid> copied;
            uint32_t validity = 0;
            Failure f = session_->Move(uid, target.pair->server, &copied, &validity);
            if (Broken(f))
                return f;
            // One UID was moved, so the first pair is the one wanted. TakeTold uses it at once if
            // the target has been selected before; otherwise it waits for the target's turn.
            if (!copied.empty() && validity != 0) {
                target.told[m.message] = {validity, copied.front().to};
                TakeTold(target);
            } else if (!Failed(f) && !tells) {
                // Found among the target's new messages by its fingerprint.
                target.view.messages[m.message].uploaded = true;
            } else {
                // Gone from the server meanwhile: the message is appended.
                target.uploadLast.push_back(m.message);
            }
        }
        return {Step::kImapCopy, Cause::kNone};
    }

    // Messages deleted here (not moved): to the server's trash, or marked
    // \Deleted and expunged when there is none or this is it.
    Failure DeletesOut(size_t k, const std::set<uint32_t>& goneOnServer) {
        // What vanished here and is neither part of a move nor already removed on the server was
        // deleted by the user.
        Work& w = work_[k];
        std::set<uint32_t> moved;
        // Finished moves count too: MovesOut has dealt with those UIDs, and they must not be
        // deleted as well.
        for (const Move& m : moves_)
            if (m.from == k)
                moved.insert(m.uid);
        std::vector<uint32_t> uids;
        for (const SyncedMessage& s : w.view.vanished)
            if (s.uid && !moved.count(s.uid) && !goneOnServer.count(s.uid))
                uids.push_back(s.uid);
        w.view.vanished.clear();
        if (uids.empty())
            return {Step::kImapExpunge, Cause::kNone};
        const std::string set = imap::UidSet(uids);
        const std::string trash = TrashFolder();
        // In the trash folder itself a deletion is final, so the messages are not moved there
        // again.
        if (!trash.empty() && trash != w.pair->server) {
            Failure f = session_->Move(set, trash, nullptr);
            // After a refused move the messages are marked and expunged instead; success or a lost
            // session ends here.
            if (!Failed(f) || Broken(f))
                return f;
        }
        Failure f = session_->Store(set, true, imap::kDeleted);
        if (Failed(f))
            return f;
        return session_->Expunge(set);
    }

    // Messages the server removed leave the folder.
    bool ApplyServer(Work& w, const std::set<uint32_t>& gone) {
        std::vector<int32_t> drop;
        for (size_t i = 0; i < w.view.messages.size(); ++i)
            if (w.view.messages[i].uid && gone.count(w.view.messages[i].uid))
                drop.push_back(static_cast<int32_t>(i));
        if (drop.empty())
            return true;
        // The store removes them in one call by their old numbers. The view follows only after
        // that has worked, so the two stay in step.
        if (!w.store->DeleteMany(drop))
            return LocalFailure(w.pair->local, w.store->LastFailure());
        // From the back, so that the numbers still to come stay right. With 2 and 5 to drop,
        // removing 2 first would turn 5 into 4, and the erase would hit the message that was 6.
        for (auto it = drop.rbegin(); it != drop.rend(); ++it) {
            w.view.messages.erase(w.view.messages.begin() + *it);
            ShiftAfterRemoval(w, static_cast<size_t>(*it));
        }
        out_.removed += static_cast<int>(drop.size());
        return true;
    }

    // Message numbers held for later (moves, uploads) after message `i`
    // left the folder.
    void ShiftAfterRemoval(Work& w, size_t i) {
        // With message 2 removed, a held 5 becomes 4 and a held 1 stays.
        auto shift = [i](size_t& n) {
            if (n > i)
                --n;
        };
        // The number in a move belongs to its target folder; the source is held by UID and needs
        // no shift.
        for (Move& m : moves_)
            if (&work_[m.to] == &w)
                shift(m.message);
        // Keys of a set or map cannot be changed in place, so both are built anew, without the
        // removed message's own entry.
        std::set<size_t> claimed;
        for (size_t n : w.claimed)
            if (n != i)
                claimed.insert(n > i ? n - 1 : n);
        w.claimed = std::move(claimed);
        std::map<size_t, std::pair<uint32_t, uint32_t>> told;
        for (auto& [n, t] : w.told)
            if (n != i)
                told[n > i ? n - 1 : n] = t;
        w.told = std::move(told);
        for (size_t& n : w.uploadLast)
            shift(n);
    }

    // New server messages into the folder, through the spool and the
    // journal; those already here (by fingerprint) are matched instead.
    Failure Fetch(Work& w, std::vector<imap::MessageInfo> fresh) {
        std::vector<uint32_t> uids;
        for (const imap::MessageInfo& m : fresh) {
            // Counted for the user and left on the server.
            if (m.size > static_cast<uint64_t>(kMaxMailboxSize)) {
                ++out_.tooLarge;
                continue;
            }
            uids.push_back(m.uid);
        }
        if (uids.empty())
            return {Step::kImapFetch, Cause::kNone};
        ImapFetchJournal journal(sync_.layout_);
        ImapFetchJournal::Candidates candidates;
        // Messages without a UID, arrived or not, may be ones the server lists as new. The journal
        // gets their fingerprints to match them instead of storing a second copy.
        for (size_t i = 0; i < w.view.messages.size(); ++i)
            if (w.view.messages[i].uid == 0)
                candidates.emplace_back(static_cast<int32_t>(i), w.view.messages[i].print);
        // The journal is begun before the first message comes, so that FinishPending can complete
        // an interrupted fetch at the next start.
        if (!journal.Begin(w.store->FolderName(), w.pair->server, w.selected.uidValidity,
                           candidates)) {
            LocalFailure(w.pair->local, journal.LastFailure());
            // The session is not at fault, so no cause is given; Folder sees localError and stops
            // there.
            return {Step::kImapFetch, Cause::kNone};
        }
        int done = 0;
        const int total = static_cast<int>(uids.size());
        if (progress_)
            progress_(0, total);
        Failure f = session_->FetchToSpool(imap::UidSet(uids), journal.SpoolPath(),
                                           [&](const imap::MessageInfo& m) {
                                               if (progress_)
                                                   progress_(++done, total);
                                               return journal.NoteTaken(m.uid, FromServer(m.flags));
                                           });
        journal.EndFetch();
        // Done after a failed fetch too, so that messages which arrived before the failure are
        // kept and recorded.
        Take(w, journal);
        return f;
    }

    // Brings a fetch's spool into the folder and the folder's view.
    bool Take(Work& w, ImapFetchJournal& journal) {
        std::vector<ImapFetchJournal::Arrival> arrivals;
        if (!journal.Finish(*w.store, arrivals))
            return LocalFailure(w.pair->local, journal.LastFailure());
        std::vector<std::pair<int32_t, uint32_t>> flags;
        std::vector<uint32_t> seenHere, answeredHere;
        int appended = 0;
        for (const ImapFetchJournal::Arrival& a : arrivals) {
            // A matched message was in the folder already and just learns its UID. The others have
            // been added to the store and are added to the view in the same order.
            if (a.matched) {
                LocalMessage& m = w.view.messages[static_cast<size_t>(a.message)];
                m.uid = a.uid;
                m.uploaded = false;
                m.arrived = false;
                w.claimed.erase(static_cast<size_t>(a.message));
                // Read on either side is read on both.
                const uint32_t both = m.now | a.flags;
                // If the message is read here and replied to on the server, `both` holds the two
                // flags: the UID goes into seenHere, nothing into answeredHere, and the local
                // entry is rewritten because `now` lacked the replied bit.
                if ((both & kSyncRead) && !(a.flags & kSyncRead))
                    seenHere.push_back(a.uid);
                if ((both & kSyncReplied) && !(a.flags & kSyncReplied))
                    answeredHere.push_back(a.uid);
                if (both != m.now)
                    flags.emplace_back(a.message, EntryBits(both));
                m.now = m.synced = both;
                continue;
            }
            LocalMessage m;
            m.uid = a.uid;
            m.now = m.synced = a.flags;
            m.print = a.print;
            w.view.messages.push_back(m);
            ++appended;
            if (a.flags)
                flags.emplace_back(a.message, EntryBits(a.flags));
        }
        if (!flags.empty() && !w.store->SetFlagBits(flags))
            LocalFailure(w.pair->local, w.store->LastFailure());
        if (appended > 0) {
            out_.arrived += appended;
            out_.arrivedIn.emplace_back(w.pair->local, appended);
        }
        // The UIDs are recorded before the journal goes.
        if (!SaveState(w))
            return false;
        journal.Remove();
        if (!seenHere.empty())
            session_->Store(imap::UidSet(seenHere), true, imap::kSeen);
        if (!answeredHere.empty())
            session_->Store(imap::UidSet(answeredHere), true, imap::kAnswered);
        return true;
    }

    // Claimed messages are left out because their move brings them to the server; uploaded ones
    // are there already and await their UID.
    std::vector<size_t> Arrivals(const Work& w) const {
        std::vector<size_t> out;
        for (size_t i = 0; i < w.view.messages.size(); ++i) {
            const LocalMessage& m = w.view.messages[i];
            if (m.arrived && m.uid == 0 && !m.uploaded && !w.claimed.count(i))
                out.push_back(i);
        }
        return out;
    }

    // Messages filed into the folder here go to the server folder.
    Failure Upload(Work& w, const std::vector<size_t>& messages) {
        for (size_t i : messages) {
            LocalMessage& m = w.view.messages[i];
            // A queued message may have got its UID since, for instance when Fetch matched it by
            // fingerprint; appending it would make a duplicate.
            if (m.uid != 0 || m.uploaded)
                continue;
            std::string text;
            if (!w.store->MessageText(static_cast<int32_t>(i), text)) {
                LocalFailure(w.pair->local, w.store->LastFailure());
                return {Step::kImapAppend, Cause::kNone};
            }
            uint32_t uid = 0, validity = 0;
            Failure f = session_->Append(w.pair->server, WireFormOfStored(text), ToServer(m.now),
                                         &uid, &validity);
            // This message and those after it keep their arrival marks, so SaveState leaves them
            // out and the next run tries them again.
            if (Failed(f))
                return f;
            m.arrived = false;
            m.synced = m.now;
            // The UID counts only under the UIDVALIDITY this run has seen. A server that tells
            // none leaves zero, and the message is marked for matching instead.
            if (uid != 0 && w.selectedOnce && validity == w.selected.uidValidity)
                m.uid = uid;
            else
                m.uploaded = true;  // found among the folder's new messages next time
        }
        return {Step::kImapAppend, Cause::kNone};
    }

    void UploadLeftOver() {
        // An append names its folder, so the one selected at the moment does not matter, and a
        // target whose Select was refused can still be tried.
        for (Work& w : work_) {
            if (w.uploadLast.empty())
                continue;
            Failure f = Upload(w, w.uploadLast);
            w.uploadLast.clear();
            if (Failed(f)) {
                out_.failure = f;
                out_.failedFolder = w.pair->local;
                if (Broken(f))
                    return;
            }
        }
    }

    bool SaveState(Work& w) {
        // Without an answer to Select there is no UIDVALIDITY to record; the state of the last run
        // stays in force.
        if (!w.selectedOnce)
            return true;
        MailStore& s = *w.store;
        // A different count means the mailbox was changed from elsewhere. Saving would tie UIDs to
        // the wrong messages, and later deletions could hit them.
        if (static_cast<size_t>(s.Count()) != w.view.messages.size())
            return LocalFailure(w.pair->local,
                                {StoreCause::kChangedByOther, StoreFile::kMailbox, w.pair->local});
        ImapFolderState next;
        next.account = sync_.account_;
        next.serverFolder = w.pair->server;
        next.uidValidity = w.selected.uidValidity;
        // The value from Select, not a later one: changes made after it are reported again next
        // time, and those that are ours equal `synced` and have no effect.
        next.highestModseq = w.selected.highestModseq;
        next.uidNext = w.selected.uidNext;
        next.mailboxId = FileIdentity(s.Layout().MailboxPath(s.FolderName()));
        next.mailboxSize = s.MailboxSize();
        next.messages.reserve(w.view.messages.size());
        for (size_t i = 0; i < w.view.messages.size(); ++i) {
            const LocalMessage& m = w.view.messages[i];
            SyncedMessage sm;
            sm.uid = m.uid;
            // A message filed here that is still to go to the server keeps
            // the flags it came with as unsynchronised.
            sm.flags = m.synced;
            sm.offset = s.Offset(static_cast<int32_t>(i));
            sm.print = m.print;
            sm.uploaded = m.uploaded;
            next.messages.push_back(sm);
        }
        // Messages that arrived here and are still to be uploaded (a failed
        // run) are not in the state, so that they count as arrivals again.
        std::vector<SyncedMessage> kept;
        // With five messages and number 3 still to go, four are recorded. Next time the fifth
        // matches nothing in the state and counts as an arrival.
        for (size_t i = 0; i < next.messages.size(); ++i) {
            const LocalMessage& m = w.view.messages[i];
            if (m.arrived && m.uid == 0 && !m.uploaded)
                continue;
            kept.push_back(next.messages[i]);
        }
        if (kept.size() != next.messages.size()) {
            // The file no longer matches the state's message list one to one:
            // the next synchronisation knows the messages by fingerprint.
            next.mailboxId = 0;
            next.messages = std::move(kept);
        }
        if (!SaveFolderState(w.statePath, next))
            return LocalFailure(
                w.pair->local, {StoreCause::kWriteFailed, StoreFile::kJournal, w.statePath, errno});
        w.state = std::move(next);
        w.fresh = false;
        return true;
    }

    // The result is not needed, since SaveState puts its failure into localError itself.
    void Save(Work& w) { SaveState(w); }

    const ImapSync& sync_;
    ImapSyncOutcome& out_;
    imap::Session* session_ = nullptr;
    // May be empty; Fetch tests it before each call.
    Progress progress_;
    // Filled in Prepare and not resized afterwards, so references to its elements hold through the
    // run.
    std::vector<Work> work_;
    std::vector<Move> moves_;
    bool listed_ = false;
    // The answer of the one listing; empty if it was refused.
    std::vector<imap::Folder> serverFolders_;

    friend class ImapSync;
};

// The order of the folders matters: they are synchronised in it, and CountNew looks at the first
// alone.
ImapSync::ImapSync(std::string_view home, std::string account, std::vector<ImapFolderPair> folders)
    : layout_(home), account_(std::move(account)), folders_(std::move(folders)) {}

bool ImapSync::FinishPending(std::string& why) {
    ImapFetchJournal journal(layout_);
    if (!journal.Pending())
        return true;
    const std::string folder = journal.PendingFolder();
    // Without a folder name there is nowhere to put the messages, so the journal is dropped.
    if (folder.empty()) {
        journal.Remove();
        return true;
    }
    MailStore store(layout_.Home());
    if (!store.Open(folder)) {
        why = LocalErrorText(folder, store.LastFailure());
        return false;
    }
    const std::string statePath = FolderStatePath(layout_, store.FolderName());
    ImapFolderState state;
    LoadFolderState(statePath, state);
    // Nothing to take in, or recorded already (the state is the commit
    // point, and the files go after it).
    const std::vector<uint32_t> noted = journal.NotedUids();
    std::set<uint32_t> inState;
    for (const SyncedMessage& m : state.messages)
        inState.insert(m.uid);
    // If 41 and 42 were noted and the state has both, the last run stopped between saving and
    // removing the journal. An empty list gives true as well, so a journal that noted nothing is
    // removed too.
    if (std::all_of(noted.begin(), noted.end(), [&](uint32_t u) { return inState.count(u); })) {
        journal.Remove();
        return true;
    }
    std::vector<ImapFetchJournal::Arrival> arrivals;
    // Finish can add messages to the store, so the view is read after it and not before.
    if (!journal.Finish(store, arrivals)) {
        why = LocalErrorText(folder, journal.LastFailure());
        return false;
    }
    // The folder as it stands after the append, against the old state.
    LocalView view;
    StoreError viewWhy;
    if (!ReadLocalView(store, state, view, &viewWhy)) {
        why = LocalErrorText(folder, viewWhy);
        return false;
    }
    // A fetch after a changed UIDVALIDITY: the old UIDs do not count.
    const uint32_t validity = journal.PendingValidity();
    // Zero means there was no state, and so no old UIDs to forget.
    const bool forget = state.uidValidity != 0 && state.uidValidity != validity;
    if (forget)
        for (LocalMessage& m : view.messages)
            m.uid = 0;
    // The folder's state learns the UIDs; flags and the rest follow at the
    // next synchronisation.
    std::vector<std::pair<int32_t, uint32_t>> flags;
    for (const ImapFetchJournal::Arrival& a : arrivals) {
        // The numbers come from the journal's work and the view from the folder; a number outside
        // the view means that they do not describe the same mailbox.
        if (a.message < 0 || static_cast<size_t>(a.message) >= view.messages.size()) {
            why =
                LocalErrorText(folder, {StoreCause::kChangedByOther, StoreFile::kMailbox, folder});
            return false;
        }
        LocalMessage& m = view.messages[static_cast<size_t>(a.message)];
        m.uid = a.uid;
        // `now` is left alone. If a matched message is read here but not on the server, the
        // difference remains, and the next Push sends \Seen.
        m.synced = a.flags;
        m.print = a.print;
        m.arrived = false;
        m.uploaded = false;
        // A new message gets the server's flags in its index entry, so that it does not look
        // changed here at the next run.
        if (!a.matched && a.flags)
            flags.emplace_back(a.message, EntryBits(a.flags));
    }
    if (!flags.empty())
        store.SetFlagBits(flags);
    ImapFolderState next = state;
    next.account = account_;
    next.uidValidity = validity;
    next.serverFolder = journal.PendingServerFolder();
    if (forget || state.uidValidity == 0)
        next.highestModseq = 0;  // the whole list is read next time
    next.mailboxId = FileIdentity(store.Layout().MailboxPath(store.FolderName()));
    next.mailboxSize = store.MailboxSize();
    next.messages.clear();
    for (size_t i = 0; i < view.messages.size(); ++i) {
        const LocalMessage& m = view.messages[i];
        // The rule of SaveState: what is still to be uploaded stays out of the state, so that it
        // is an arrival again.
        if (m.arrived && m.uid == 0 && !m.uploaded) {
            next.mailboxId = 0;  // known by fingerprint next time
            continue;
        }
        next.messages.push_back(
            {m.uid, m.synced, store.Offset(static_cast<int32_t>(i)), m.print, m.uploaded});
    }
    if (!SaveFolderState(statePath, next)) {
        why = LocalErrorText(folder,
                             {StoreCause::kWriteFailed, StoreFile::kJournal, statePath, errno});
        return false;
    }
    // Only after the state is written. If the program ends in between, the check of the noted UIDs
    // above recognises the finished work.
    journal.Remove();
    return true;
}

// Counts without fetching mail or changing the local folder. Returns -1 if the server fails, with
// the reason in `failure` when the caller gave one.
int ImapSync::CountNew(mailnet::imap::Session& session, mailnet::Failure* failure) {
    if (folders_.empty())
        return 0;
    const ImapFolderPair& p = folders_.front();
    ImapFolderState state;
    MailStore store(layout_.Home());
    // If the folder cannot be opened, the empty state is used.
    if (store.Open(p.local, MailStore::Access::ReadOnly)) {
        if (!LoadFolderState(FolderStatePath(layout_, store.FolderName()), state) ||
            state.account != account_ || state.serverFolder != p.server)
            state = ImapFolderState{};
    }
    imap::FolderState selected;
    Failure f = session.Select(p.server, selected, nullptr, true);
    // Written on success too, so the caller does not read an old value.
    if (failure)
        *failure = f;
    if (Failed(f))
        return -1;
    // No usable state, or UIDs that no longer count: every message on the server is taken as new,
    // up to the limit.
    if (state.uidValidity != selected.uidValidity)
        return static_cast<int>(std::min<uint32_t>(selected.exists, 32767));
    const uint32_t known = state.MaxUid();
    // With 40 as the highest known UID, a UIDNEXT of 41 shows that nothing has come since, and no
    // list is fetched.
    if (selected.exists == 0 || (selected.uidNext != 0 && selected.uidNext <= known + 1))
        return 0;
    std::vector<imap::MessageInfo> infos;
    f = session.FetchInfo(std::to_string(known + 1) + ":*", infos);
    if (failure)
        *failure = f;
    if (Failed(f))
        return -1;
    // The range can return the last known message when there is no newer one, so the UIDs are
    // compared again.
    return static_cast<int>(std::count_if(
        infos.begin(), infos.end(), [&](const imap::MessageInfo& m) { return m.uid > known; }));
}

// An unfinished fetch has to be settled first: the runner reads the folder states at its start,
// and its own fetches use the journal again. If that fails, the server is not asked for anything.
ImapSyncOutcome ImapSync::Run(mailnet::imap::Session& session, const Progress& progress) {
    ImapSyncOutcome outcome;
    std::string why;
    if (!FinishPending(why)) {
        outcome.localError = why;
        return outcome;
    }
    Runner runner(*this, outcome);
    runner.Run(session, progress);
    return outcome;
}

}  // namespace mavo::store
