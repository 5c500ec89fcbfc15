// Receiving into the inbox exactly once. A receive leaves these files in the
// home directory until its mail is known to be in the inbox:
//   "hostmail.$$$"  the spool the fetch writes
//   "hostmail.uid"  the unique ids the fetch took (MAILNET's taken file)
//   "hostmail.jnl"  this journal: the account's known-ids file, the delete
//                   flag, and how far the spool has gone into the inbox
// Finish appends what the spool holds and the inbox does not (message counts
// tell how far an interrupted append got: the store keeps every complete
// message of a cut append), then adds the taken ids to the account's
// known-ids file (written atomically), then removes the files, the journal
// last. Every step can be repeated after a crash at any point.
//
// Without unique ids (the server refused UIDL) a fetch that was cut off
// before it returned is appended only when the delete flag was set (the
// server may have deleted the mail); otherwise the server still has it all
// and the next receive fetches it again.
#pragma once

#include <set>
#include <string>
#include <string_view>

#include "mavo3/store/home_layout.h"
#include "mavo3/store/store_error.h"
#include "mavo3/store/store_messages.h"

namespace mavo::store {

class MailStore;

// The ids of a known-ids file (empty when it is missing).
std::set<std::string> ReadKnownIds(std::string_view path);

class ReceiveJournal {
  public:
    explicit ReceiveJournal(const HomeLayout& layout);

    const std::string& SpoolPath() const { return spool_; }
    const std::string& TakenPath() const { return taken_; }
    const std::string& JournalPath() const { return journal_; }

    // A receive that has not been finished.
    bool Pending() const;
    // Before the fetch: clears what an earlier program left without a
    // journal and writes the journal. False when it cannot be written.
    bool BeginFetch(std::string_view knownIdsPath, bool deleteFlag);
    // Brings the spool into `inbox` (open on the inbox) as described above.
    // `fetchReturned` tells that the fetch ran to its end (successful or
    // not); false when finishing what a crash left. False, with every file
    // kept for the next try, when the inbox refused the append.
    bool Finish(MailStore& inbox, bool fetchReturned);
    // Messages appended by the last Finish.
    int Appended() const { return appended_; }
    const StoreError& LastFailure() const { return error_; }
    std::string LastError() const { return StoreErrorText(error_); }

  private:
    struct State {
        std::string known;
        bool deleteFlag = false;
        bool appending = false;
        int baseCount = 0;
    };
    bool ReadState(State& s) const;
    bool WriteState(const State& s) const;
    void RemoveFiles();

    std::string spool_, taken_, journal_, rest_;
    int appended_ = 0;
    StoreError error_;
};

}  // namespace mavo::store
