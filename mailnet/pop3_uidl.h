// Unique-id bookkeeping of a POP3 fetch: which messages on the server were
// taken before (their ids are in a "known" file kept by the program) and
// which this fetch takes (written to a "taken" file as it goes).
//
// The taken file, truncated at the start of each fetch with a spool:
//   "UIDL"       the server listed its unique ids (absent: it refused UIDL,
//                and the fetch ran without them)
//   "T <uid>"    a message written to the spool, in spool order; the line is
//                written after the message's text has reached the spool file
//   "K <uid>"    a message on the server whose id was known: not fetched
//   "."          every message on the server was handled
// Before the first DELE both the spool and the taken file are on disk.
//
// Only a listing that UidlListing trusts is used. A message is deleted only
// when its whole text arrived in the same receive: one taken before is read
// again (and not written a second time) when its deletion is due.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "mailnet/cause.h"
#include "mailnet/slot_table.h"
#include "mailnet/uidl_listing.h"
#include "platform/file.h"

namespace mailnet {

// Files set for a slot (SETPOPUIDLFILES); empty paths turn the bookkeeping off.
void SetUidlFiles(int slot, const char* knownPath, const char* takenPath);
void ClearUidlFiles(int slot);

class UidlSession {
  public:
    // The session of the slot's files; nullptr when none are set.
    static std::unique_ptr<UidlSession> ForSlot(int slot);

    // Creates the taken file, sends "UIDL" and reads the listing of messages
    // 1..n. A "-" reply or a listing that is not trusted leaves the session
    // inactive (the fetch runs without ids). The whole answer keeps to one
    // deadline from its first byte and to n + kMaxReplyLines lines (kReplyDeadline,
    // kReplyTooLong). kLocalFile when the taken file cannot be written or
    // the known file, where there is one, is no regular file or cannot be
    // read; a failed read gives its own cause.
    Cause Begin(SockControl& s, int n);
    bool Active() const { return active_; }
    // Message i (1-based) was taken before.
    bool Known(int i) const;
    // Notes message i as taken into the spool / as known and left alone.
    bool NoteTaken(int i);
    bool NoteKnown(int i);
    // Writes the end mark and syncs the taken file.
    bool Finish();
    bool Sync();

  private:
    bool WriteLine(const std::string& line);

    std::string knownPath_;
    std::string takenPath_;
    std::set<std::string, std::less<>> known_;
    UidlListing listing_;
    mavo::File taken_;
    bool active_ = false;
};

}  // namespace mailnet
