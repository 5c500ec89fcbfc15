// An IMAP account's folders kept in step with folders of the store: the
// server's INBOX with "受信ﾄﾚｲ", and each server folder the user chose with
// a local folder of its own. New mail arrives through the POP3 arrival path
// (MAILNET's spool form, AppendSpool, the index) exactly once, whatever
// stops the program (imap_fetch_journal.h); the read and replied flags
// follow \Seen and \Answered both ways; a message deleted here is moved to
// the server's \Trash folder (or marked \Deleted and expunged there), one
// moved between two synchronised folders is moved there too (UID MOVE), one
// filed into a synchronised folder from elsewhere is appended there; a
// message the server removed leaves its local folder. What was done while
// not connected is found by comparing each folder with its state
// (imap_local_view.h) and done at the next synchronisation.
//
// A changed UIDVALIDITY forgets the UIDs of the folder: its messages are
// fetched again and matched with the local ones by fingerprint, so nothing
// is doubled or lost. The first synchronisation of a folder that already
// holds mail (POP3 copies of the same server's messages) matches the same
// way and appends only what is new.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "mailnet/imap.h"
#include "mavo3/store/home_layout.h"

namespace mavo::store {

struct ImapFolderPair {
    std::string local;   // the local folder's name
    std::string server;  // the server folder as the server names it
};

struct ImapSyncOutcome {
    // A network failure (Report it with the session); cause kNone for none.
    mailnet::Failure failure{mailnet::Step::kImapLogin, mailnet::Cause::kNone};
    std::string failedFolder;  // the local folder it was about
    // Why the store refused a change, for the user ("" for none).
    std::string localError;
    int arrived = 0;                                     // messages added to local folders
    std::vector<std::pair<std::string, int>> arrivedIn;  // local folder, count
    int removed = 0;   // local messages removed because the server removed them
    int tooLarge = 0;  // server messages larger than a folder can take, left there

    bool Ok() const { return failure.cause == mailnet::Cause::kNone && localError.empty(); }
};

class ImapSync {
  public:
    // `account` names the login and server ("<login>@<host>"): a folder's
    // state of another account is not used.
    ImapSync(std::string_view home, std::string account, std::vector<ImapFolderPair> folders);

    // The local folder of saved copies of sent mail ("保管ﾄﾚｲ") whose new
    // copies are appended to the server's \Sent folder too (when it has
    // one). Copies that were there before the first synchronisation stay
    // here only; nothing goes the other way.
    void SetSentCopies(std::string localFolder) { sentCopies_ = std::move(localFolder); }

    // Completes what a synchronisation cut off left (no network). False,
    // with `why`, when the store refused.
    bool FinishPending(std::string& why);

    // Calls with (messages fetched, messages to fetch).
    using Progress = std::function<void(int done, int total)>;
    // One synchronisation of every folder over the open session.
    ImapSyncOutcome Run(mailnet::imap::Session& session, const Progress& progress = {});

    // For the new-mail check: the messages of the first folder's server
    // folder (the INBOX) that are not here yet, or -1 when the server could
    // not be asked (the failure in `failure`). Changes nothing.
    int CountNew(mailnet::imap::Session& session, mailnet::Failure* failure = nullptr);

  private:
    class Runner;
    HomeLayout layout_;
    std::string account_;
    std::vector<ImapFolderPair> folders_;
    std::string sentCopies_;
};

}  // namespace mavo::store
