// One receive into "受信ﾄﾚｲ", from the window's command to the mail in the
// inbox, without the network: the caller fetches between Begin and Finish,
// writing the spool (and, with unique ids, the taken file) whose paths the
// session hands it. Any fetcher that writes those two files in MAILNET's
// form goes through the same arrival path: the receive journal, the append of
// the spool to the mailbox, the index.
//
// The inbox may be on display: the window passes the store it shows, and the
// session appends through it when it holds the inbox, so that the store sees
// its own change; the window then closes it and reopens the inbox.
#pragma once

#include <string>
#include <string_view>

#include "mavo3/store/home_layout.h"

namespace mavo::store {

class MailStore;

// The known-ids file of a login on a server, in the profile folder: the
// unique ids of the mail already taken from that account.
std::string KnownIdsPath(std::string_view profileDir, std::string_view server,
                         std::string_view login);

// What a receive cut off by a crash (or refused by the inbox) left goes into
// the inbox, through `shown` when it is open on the inbox. True when nothing
// was left or all of it is in; false, with `why` set, when the inbox refused
// it (the files stay for the next try).
bool FinishPendingReceive(std::string_view home, MailStore& shown, std::string* why = nullptr);

class ReceiveSession {
  public:
    // `knownIdsPath` is the account's known-ids file (KnownIdsPath);
    // `deleteFlag` tells that the fetch deletes the mail on the server.
    ReceiveSession(std::string_view home, std::string knownIdsPath, bool deleteFlag);

    enum class Start {
        kReady,      // fetch into SpoolPath() now
        kNoHome,     // the home directory does not exist
        kSpoolKept,  // an earlier receive's spool could not go into the inbox
        kNoJournal,  // the journal cannot be written
    };
    // Before the fetch: what an earlier receive left goes into the inbox
    // first (a new fetch would overwrite its spool), then the journal is
    // written. `shown` is the window's store, on any folder or none.
    Start Begin(MailStore& shown);

    // Where the fetch writes (valid once Begin returned kReady), and the
    // known-ids file it reads.
    const std::string& SpoolPath() const { return spool_; }
    const std::string& TakenPath() const { return taken_; }
    const std::string& KnownIdsFile() const { return known_; }

    // What the window does with the list after the fetch.
    struct Where {
        // The store the window shows holds the inbox, which has changed: close
        // it before reopening the inbox.
        bool shownChanged = false;
        // The line to select in the reopened inbox, -1 for the last line.
        int select = -1;
    };
    // After the fetch, with its result (a count, negative when it failed):
    // brings the spool into the inbox. `caret` is the caret line of the
    // list, `sortedList` that the list is shown in a sorted order. With new
    // mail in the shown inbox the first new message is selected; without,
    // the caret line stays; a sorted list goes to its last line.
    Where Finish(MailStore& shown, int fetched, int caret, bool sortedList);
    // False when the inbox refused the spool: it stays for the next receive
    // (Why() tells the cause).
    bool Filed() const { return filed_; }
    // Messages that reached the inbox in Finish.
    int Appended() const { return appended_; }
    const std::string& Why() const { return why_; }

  private:
    HomeLayout layout_;
    std::string spool_, taken_, known_;
    bool deleteFlag_;
    int shownCountAtStart_ = -1;
    bool filed_ = false;
    int appended_ = 0;
    std::string why_;
};

}  // namespace mavo::store
