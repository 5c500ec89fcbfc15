// New messages of a server folder into a local folder, exactly once. A fetch
// leaves these files in the home directory until its mail is known to be in
// the folder and in the folder's synchronisation state:
//   "imapmail.$$$"  the spool the fetch writes (MAILNET's spool form)
//   "imapmail.uid"  one line "<uid> <flags>" for each message in the spool,
//                   written once the message is
//   "imapmail.jnl"  this journal: the local folder, the server folder and
//                   its UIDVALIDITY, the candidates (local
//                   messages that may be among those fetched: number and
//                   fingerprint), and once the append has begun, the
//                   folder's message count before it
// Finish takes the messages of the spool that have their line (a message
// whose line a crash cut off is fetched again later); those that match a
// candidate by fingerprint are not appended but matched; the others are
// appended (message counts tell how far an interrupted append got). The caller then records the
// UIDs in the folder's state and removes the files (Remove). Every step can be repeated after a
// crash at any point.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "mavo3/store/home_layout.h"
#include "mavo3/store/message_fingerprint.h"
#include "mavo3/store/store_error.h"
#include "platform/file.h"

namespace mavo::store {

class MailStore;

class ImapFetchJournal {
  public:
    explicit ImapFetchJournal(const HomeLayout& layout);

    const std::string& SpoolPath() const { return spool_; }

    // A fetch that has not been finished; its local folder.
    bool Pending() const;
    std::string PendingFolder() const;
    using Candidates = std::vector<std::pair<int32_t, Fingerprint>>;
    // Before a fetch from the server folder `server` (UIDVALIDITY
    // `validity`) into the local `folder`: clears what an earlier fetch left
    // and writes the journal with the candidates. False when it cannot be
    // written.
    bool Begin(std::string_view folder, std::string_view server, uint32_t validity,
               const Candidates& candidates);
    // The server folder and UIDVALIDITY of a pending fetch.
    std::string PendingServerFolder() const;
    uint32_t PendingValidity() const;
    // After the message with this UID and SyncFlag-style server flags is in
    // the spool (written and flushed).
    bool NoteTaken(uint32_t uid, uint32_t flags);
    // After the fetch: the notes are on disk.
    bool EndFetch();

    struct Arrival {
        uint32_t uid = 0;
        uint32_t flags = 0;
        Fingerprint print;
        int32_t message = -1;  // its local message (matched or appended)
        bool matched = false;  // an existing local message, not appended
    };
    // The UIDs noted so far (of a pending fetch), in order.
    std::vector<uint32_t> NotedUids() const;
    // Brings the spool into `folder` (open on the journal's folder). The
    // appended messages' fingerprints are read back from the folder. False,
    // with every file kept for the next try, when the folder refused the
    // append.
    bool Finish(MailStore& folder, std::vector<Arrival>& out);
    // Removes the files, the journal last.
    void Remove();
    const StoreError& LastFailure() const { return error_; }

  private:
    struct State {
        std::string folder;
        std::string server;
        uint32_t validity = 0;
        bool appending = false;
        int32_t baseCount = 0;
        Candidates candidates;
    };
    bool ReadState(State& s) const;
    bool WriteState(const State& s) const;

    std::string spool_, taken_, journal_, rest_;
    File notes_;
    StoreError error_;
};

}  // namespace mavo::store
