// MAILNET's IMAP client (IMAP4rev1, using UIDPLUS, MOVE, IDLE, CONDSTORE,
// QRESYNC, SPECIAL-USE and LITERAL+ when the server announces them), for
// callers in C++: a session on the server of a connection slot, over the
// same connection, TLS, certificate trust and time-out as POP3 and SMTP.
// These classes are exported from libmailnet.so beside its C functions.
//
// Every operation returns a Failure (step and cause; cause kNone on
// success) and shows nothing; Report() tells the user, through the window
// given to Open(), in the words of the other MAILNET notices. After a
// failure that leaves the connection out of step (lost, timed out, a
// response out of form or too large) the session is closed; a command the
// server refused (NO, BAD) leaves it open.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "mailnet/cause.h"
#include "platform/types.h"

namespace mailnet::imap {

// How a session is secured and how it logs in.
struct Options {
    int security = 0;   // 0 in the clear, 1 STARTTLS, 2 TLS from the first byte
    uint16_t port = 0;  // 0: 143, or 993 for TLS from the first byte
    // 1: the password goes only over TLS (CRAM-MD5, which never sends it,
    //    also in the clear); 2: also LOGIN or PLAIN in the clear, as the user
    //    explicitly allowed.
    int auth = 1;
};

// The system flags a message carries, as bits.
enum Flag : uint32_t {
    kSeen = 1,
    kAnswered = 2,
    kFlagged = 4,
    kDeleted = 8,
    kDraft = 16,
};

struct MessageInfo {
    uint32_t uid = 0;
    uint32_t flags = 0;   // Flag bits
    uint64_t modseq = 0;  // 0 when the server keeps none
    uint64_t size = 0;    // RFC822.SIZE when asked for
};

// What selecting a folder told.
struct FolderState {
    uint32_t uidValidity = 0;
    uint32_t uidNext = 0;  // 0 when the server did not say
    uint32_t exists = 0;
    uint64_t highestModseq = 0;  // 0: no mod-sequences for this folder
    bool readOnly = false;
    // With QRESYNC (see Resync): the UIDs expunged since the mod-sequence
    // given, and the messages whose flags changed since.
    std::vector<uint32_t> vanished;
    std::vector<MessageInfo> changed;
};

// What the caller knew of a folder, for a quick resynchronisation (QRESYNC).
struct Resync {
    uint32_t uidValidity = 0;
    uint64_t modseq = 0;
    std::string knownUids;  // a UID set (UidSet()), may be empty
};

// Attributes of a folder in LIST.
enum FolderAttr : uint32_t {
    kNoSelect = 1,
    kHasChildren = 2,
    kTrash = 4,
    kSent = 8,
    kDrafts = 16,
    kJunk = 32,
    kArchive = 64,
    kAll = 128,
    kFlaggedFolder = 256,
};

struct Folder {
    std::string name;  // as the server names it (modified UTF-7), for commands
    char delimiter = 0;
    uint32_t attrs = 0;  // FolderAttr bits
};

// A message copied or moved: its UID in the source and in the target.
struct CopiedUid {
    uint32_t from = 0;
    uint32_t to = 0;
};

class Session {
  public:
    Session();
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // Connects to the host of `slot` and logs in with its login name and
    // password. `owner` owns the certificate question and Report()'s boxes.
    Failure Open(int16_t slot, const Options& options, MAVO_HWND owner);
    bool IsOpen() const;
    // Whether the server announced a capability ("MOVE", "QRESYNC", ...).
    bool Has(std::string_view capability) const;

    // SELECT (or EXAMINE when `readOnly`). With `resync` and a server that
    // offers QRESYNC, also learns what changed since (FolderState's
    // vanished and changed); with CONDSTORE, the highest mod-sequence.
    Failure Select(std::string_view folder, FolderState& out, const Resync* resync = nullptr,
                   bool readOnly = false);
    // The UID, flags (and mod-sequence, size) of the messages of `uids` in
    // the selected folder; with `changedSince` > 0 only those changed since
    // (CONDSTORE), and the UIDs expunged since in `vanished` (QRESYNC).
    Failure FetchInfo(std::string_view uids, std::vector<MessageInfo>& out,
                      uint64_t changedSince = 0, bool withSize = false,
                      std::vector<uint32_t>* vanished = nullptr);
    // Fetches the messages of `uids` of the selected folder (without
    // setting \Seen) and appends each, in the form of the POP3 spool
    // (converted as its charsets say), to the spool file at `spoolPath`
    // (program path, created when missing). Once a message is written and
    // flushed, `taken` is called with its UID and flags; a false from it
    // ends the fetch (kLocalFile). The spool is synced to disk at the end.
    Failure FetchToSpool(std::string_view uids, const std::string& spoolPath,
                         const std::function<bool(const MessageInfo&)>& taken);
    // Adds (or removes) flags of the messages of `uids`.
    Failure Store(std::string_view uids, bool add, uint32_t flags);
    // Removes the messages of `uids` marked \Deleted: UID EXPUNGE with
    // UIDPLUS, else EXPUNGE (which removes every message marked so).
    Failure Expunge(std::string_view uids);
    // Moves the messages of `uids` to `target`: UID MOVE with MOVE, else
    // UID COPY, \Deleted and Expunge(). `copied` receives the new UIDs when
    // the server tells them (UIDPLUS), `targetValidity` the target's
    // UIDVALIDITY (0 when not told).
    Failure Move(std::string_view uids, std::string_view target, std::vector<CopiedUid>* copied,
                 uint32_t* targetValidity = nullptr);
    // Appends a message (its bytes as they travel, CR LF lines) to `folder`
    // with the flags; its UID and the folder's UIDVALIDITY when the server
    // tells them (else 0).
    Failure Append(std::string_view folder, std::string_view message, uint32_t flags,
                   uint32_t* uid = nullptr, uint32_t* validity = nullptr);
    // Every folder of the server (LIST "" "*").
    Failure List(std::vector<Folder>& out);
    // NOOP: keeps the session and learns of new mail (Exists()).
    Failure Noop();
    // The message count of the selected folder as the server last told it.
    uint32_t Exists() const;
    // Waits with IDLE (when offered) until the selected folder's message
    // count changes, `stop` becomes true, or `maxMs` pass; the count in
    // `exists`. kNone also when the wait ended without a change.
    Failure Idle(int maxMs, const std::atomic<bool>& stop, uint32_t& exists);

    // LOGOUT, then the connection is closed.
    void Logout();
    // Tells the user about the failure (nothing for kNone), owned by the
    // window given to Open; `folder` is named where the text names one.
    void Report(const Failure& failure, std::string_view folder = {}) const;
    // The text of the server's last NO or BAD, printable ASCII only.
    const std::string& ServerText() const;

  private:
    class Impl;
    std::unique_ptr<Impl> impl_;
};

// Watches a folder on a connection of its own and calls `onChange` (on the
// watch's thread) with the folder's message count whenever it changes, as
// IDLE tells; reconnects after a failure. Shows nothing to the user.
class IdleWatch {
  public:
    IdleWatch();
    ~IdleWatch();
    IdleWatch(const IdleWatch&) = delete;
    IdleWatch& operator=(const IdleWatch&) = delete;

    // Starts watching. The slot must stay allocated until Stop().
    void Start(int16_t slot, const Options& options, std::string folder,
               std::function<void(uint32_t exists)> onChange);
    // Ends the watch and waits for its thread (a second or so at most, or a
    // connect's time-out).
    void Stop();
    bool Running() const { return thread_.joinable(); }

  private:
    void Run(int16_t slot, Options options, std::string folder,
             std::function<void(uint32_t)> onChange);

    std::atomic<bool> stop_{false};
    std::thread thread_;
};

// A UID set in the form commands take ("1:5,7,9:12"), from UIDs in any
// order; empty for none.
std::string UidSet(std::vector<uint32_t> uids);
// The UIDs of a set ("1:5,7"); false when it is out of form or would hold
// more than `limit` UIDs. "*" is not allowed.
bool ParseUidSet(std::string_view set, std::vector<uint32_t>& out, size_t limit = 1000000);

// Folder names between modified UTF-7 (as IMAP sends them) and UTF-8.
std::string FolderNameToUtf8(std::string_view name);
std::string FolderNameFromUtf8(std::string_view utf8);

}  // namespace mailnet::imap
