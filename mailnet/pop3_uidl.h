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
#pragma once

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "mailnet/cause.h"
#include "mailnet/slot_table.h"
#include "platform/file.h"

namespace mailnet {

// Files set for a slot (SETPOPUIDLFILES); empty paths turn the bookkeeping off.
void SetUidlFiles(int slot, const char* knownPath, const char* takenPath);
void ClearUidlFiles(int slot);

// A unique id as RFC 1939 allows it: 1 to 70 bytes 0x21..0x7E.
bool IsValidUid(const std::string& uid);

class UidlSession {
  public:
    // The session of the slot's files; nullptr when none are set.
    static std::unique_ptr<UidlSession> ForSlot(int slot);

    // Creates the taken file, sends "UIDL" and reads the listing of messages
    // 1..n. A "-" reply or a listing that breaks the form leaves the session
    // inactive (the fetch runs without ids). kLocalFile when the taken file
    // cannot be written; a failed read gives its own cause.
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
    std::set<std::string> known_;
    std::vector<std::string> ids_;  // ids_[i-1] for message i
    mavo::File taken_;
    bool active_ = false;
};

}  // namespace mailnet
