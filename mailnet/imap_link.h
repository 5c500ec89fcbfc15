// One IMAP connection: tagged commands and the responses to them, the
// server's capabilities, the login, and what untagged responses tell of the
// selected folder.
#pragma once

#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "mailnet/cause.h"
#include "mailnet/imap.h"
#include "mailnet/imap_reader.h"
#include "mailnet/imap_response.h"
#include "mailnet/slot_table.h"
#include "platform/types.h"

namespace mailnet {

// A command line built piece by piece; strings go quoted, or as literals
// when they hold bytes a quoted string cannot.
class ImapCommand {
  public:
    explicit ImapCommand(std::string_view verb) { Raw(verb); }
    ~ImapCommand();
    ImapCommand(const ImapCommand&) = delete;
    ImapCommand& operator=(const ImapCommand&) = delete;

    // Text as it is (no blank added).
    ImapCommand& Raw(std::string_view text);
    // A blank and the text as it is (atoms, numbers, sets, lists).
    ImapCommand& Atom(std::string_view text) { return Raw(" ").Raw(text); }
    // A blank and the text as a quoted string or a literal.
    ImapCommand& String(std::string_view text);
    // A blank and the bytes as a literal.
    ImapCommand& Literal(std::string_view bytes);
    // A NUL, or a line break in a quoted string: the command is never sent.
    bool Valid() const { return valid_; }
    // The password or another secret went in: the pieces are wiped after use.
    void Secret() { secret_ = true; }

    struct Piece {
        std::string text;
        bool literal = false;
    };
    const std::vector<Piece>& Pieces() const { return pieces_; }

  private:
    std::vector<Piece> pieces_;
    bool valid_ = true;
    bool secret_ = false;
};

class ImapLink {
  public:
    ImapLink() = default;
    ~ImapLink();
    ImapLink(const ImapLink&) = delete;
    ImapLink& operator=(const ImapLink&) = delete;

    // Connects to the account's host, secures the connection, reads the
    // capabilities and logs in. The step of a failure is kConnect,
    // kGreeting, kSecure or kImapLogin.
    Failure Open(const std::string& user, const std::string& password, const std::string& host,
                 const imap::Options& options, MAVO_HWND owner);
    bool IsOpen() const { return socket_.control.Valid(); }
    void Close();

    using Handler = std::function<void(const ImapResponse&)>;
    // The line to send for a continuation request (AUTHENTICATE); false
    // cancels the exchange.
    using Answer = std::function<bool(const ImapResponse&, std::string& line)>;
    // Sends the command and reads its answer to the tagged completion; each
    // untagged response goes to `onUntagged` after the link has taken what
    // it tells (message count, capabilities). Body literals go to `sink`.
    // kNone for OK, kServerRefused for NO or BAD (the connection stays in
    // step); any other cause closes the connection.
    Cause Run(const ImapCommand& command, const Handler& onUntagged = {},
              ImapBodySink* sink = nullptr, const Answer& onContinuation = {});
    // The tagged completion of the last Run.
    const ImapResponse& Completion() const { return completion_; }

    // IDLE: sends it, waits for the continuation, then hands untagged
    // responses to `onUntagged` until `keepWaiting` returns false (asked
    // between responses, at least every `pollMs`), then DONE and the
    // completion.
    Cause Idle(const Handler& onUntagged, const std::function<bool()>& keepWaiting, int pollMs);

    bool Has(std::string_view capability) const;
    uint32_t Exists() const { return exists_; }
    void SetExists(uint32_t n) { exists_ = n; }
    bool Tls() const { return socket_.control.Tls() != nullptr; }
    const std::string& ServerText() const { return serverText_; }
    SockControl& Socket() { return socket_; }

  private:
    Cause Send(const ImapCommand& command, const std::string& tag, ImapDeadline& deadline,
               const Handler& onUntagged);
    Cause Read(ImapResponse& r, ImapDeadline& deadline, ImapBodySink* sink,
               std::optional<int> waitMs = std::nullopt);
    // Takes what an untagged response tells; kReplyTooLong when a command's
    // answer runs to more untagged responses than it can hold.
    Cause Note(const ImapResponse& r);
    void NoteCapabilities(const std::vector<ImapValue>& words);
    void NoteText(const ImapResponse& r);
    Cause Capability();
    Failure Login(const imap::Options& options);
    Cause Fail(Cause why);
    void ResetBudget();
    std::string NextTag();

    SockControl socket_;
    std::set<std::string> caps_;
    uint32_t tag_ = 0;
    uint32_t exists_ = 0;
    ImapResponse completion_;
    std::string serverText_;
    // Untagged responses of the command being read, against its budget.
    size_t other_ = 0, fetches_ = 0, expunges_ = 0, items_ = 0;
    uint32_t peak_ = 0;  // the largest message count told during the command
};

// STARTTLS and the handshake (see SecureControl), after the greeting; bytes
// that came with the answer are never read as responses. kNoStartTls when
// the server refuses it.
Failure ImapStartTls(SockControl& s, MAVO_HWND owner);

}  // namespace mailnet
