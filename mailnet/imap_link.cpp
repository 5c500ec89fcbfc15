/*
 * Speaks the client side of IMAP over one SockControl: commands are built as pieces of text and
 * literals, sent under a fresh tag, and answered by responses read until the one carrying that
 * tag. Open() connects, learns the capabilities, logs in and enables extensions, in that order,
 * since each step depends on the one before. Run() carries ordinary commands and Idle() the long
 * wait; both pass untagged responses through Note(), which keeps the message count and
 * capabilities current and limits how much a server may send. Failures that leave the stream out
 * of step close the connection through Fail().
 */
#include "mailnet/imap_link.h"

#include <string.h>

#include <algorithm>

#include "mailnet/connection.h"
#include "mailnet/line_io.h"
#include "mailnet/security_settings.h"
#include "mailnet/smtp_session.h"
#include "mailnet/tls_trust.h"

namespace mailnet {
namespace {

// Overwrites the characters before clearing, because clear() alone leaves them in memory.
// explicit_bzero is used since a compiler may drop a plain memset of data that is not read again.
void Wipe(std::string& s) {
    if (!s.empty())
        explicit_bzero(s.data(), s.size());
    s.clear();
}

// Whether the text can go as a quoted string (7-bit, no NUL, CR or LF).
bool Quotable(std::string_view s) {
    for (unsigned char c : s)
        if (c == 0 || c == '\r' || c == '\n' || c >= 0x80)
            return false;
    return true;
}

std::string Upper(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return out;
}

// Untagged responses of these kinds come one per message or folder; any
// other kind at most kMaxReplyLines times in one command's answer.
bool PerItem(const std::string& name) {
    return name == "LIST" || name == "LSUB" || name == "STATUS" || name == "VANISHED" ||
           name == "SEARCH" || name == "ESEARCH";
}
// Limits all PerItem kinds together within one command's answer, VANISHED and SEARCH as well as
// folder lists.
constexpr size_t kMaxFolders = 100000;

}  // namespace

ImapCommand::~ImapCommand() {
    if (secret_)
        for (Piece& p : pieces_)
            Wipe(p.text);
}

// Adds text to the current piece, or starts a new one after a literal, so the pieces keep the
// order in which they are sent. A CR, LF or NUL would break the command line: it marks the command
// invalid, and Run() then refuses it before sending anything. The explicit length 3 is needed for
// the NUL to be part of the search set.
ImapCommand& ImapCommand::Raw(std::string_view text) {
    if (text.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos)
        valid_ = false;
    if (pieces_.empty() || pieces_.back().literal)
        pieces_.push_back({});
    pieces_.back().text.append(text);
    return *this;
}

// Sends the text as a quoted string with '"' and '\' escaped, so a"b goes as "a\"b". Text with
// 8-bit characters or line breaks cannot be quoted and goes as a literal instead.
ImapCommand& ImapCommand::String(std::string_view text) {
    if (!Quotable(text))
        return Literal(text);
    std::string q = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\')
            q.push_back('\\');
        q.push_back(c);
    }
    q.push_back('"');
    Atom(q);
    // The quoted copy may hold a password, so it is not left behind in freed memory.
    Wipe(q);
    return *this;
}

// CR and LF are allowed here because Send() announces the byte count first; a NUL still makes the
// command invalid. The space goes into the preceding text piece, separating the literal from the
// word before it.
ImapCommand& ImapCommand::Literal(std::string_view bytes) {
    if (bytes.find('\0') != std::string_view::npos)
        valid_ = false;
    Raw(" ");
    pieces_.push_back({std::string(bytes), true});
    return *this;
}

ImapLink::~ImapLink() {
    socket_.Clear();
}

void ImapLink::Close() {
    CloseSockets(socket_);
    socket_.ResetSession();
}

// Gives "M1", "M2" and so on. Open() restarts the count, so tags are unique within a connection,
// which lets Run() tell its own completion from a stray one.
std::string ImapLink::NextTag() {
    return "M" + std::to_string(++tag_);
}

bool ImapLink::Has(std::string_view capability) const {
    return caps_.count(Upper(capability)) != 0;
}

// A refusal by the server is a complete answer, so the connection stays usable. After any other
// cause it is unclear where the next response would begin, and the link is closed.
Cause ImapLink::Fail(Cause why) {
    if (why != Cause::kNone && why != Cause::kServerRefused)
        Close();
    return why;
}

// Replaces the whole set, so a capability the server no longer lists is forgotten. Names are
// stored in upper case, which Has() relies on.
void ImapLink::NoteCapabilities(const std::vector<ImapValue>& words) {
    caps_.clear();
    for (const ImapValue& w : words)
        if (w.kind == ImapValue::Kind::kAtom)
            caps_.insert(Upper(w.text));
}

void ImapLink::NoteText(const ImapResponse& r) {
    // Shown to the user: printable ASCII only, and not too long.
    serverText_.clear();
    for (char c : r.text) {
        if (serverText_.size() >= 200)
            break;
        serverText_.push_back(c >= 0x20 && c < 0x7f ? c : '?');
    }
}

// Starts the counts for a new answer. peak_ begins at the present message count, from which Note()
// derives its limits.
void ImapLink::ResetBudget() {
    other_ = fetches_ = expunges_ = items_ = 0;
    peak_ = exists_;
}

// Updates the message count, capabilities and server text from an untagged response and counts it
// against the budget of its kind. Responses of the other kinds are ignored. It only returns
// kReplyTooLong; closing is left to the caller's Fail().
Cause ImapLink::Note(const ImapResponse& r) {
    if (r.kind != ImapResponse::Kind::kUntagged)
        return Cause::kNone;
    // A message can be fetched and expunged once in one answer, and new
    // mail can arrive meanwhile; anything far beyond that is a server that
    // will not stop.
    const size_t perMessage = static_cast<size_t>(peak_) + kMaxReplyLines;
    if (r.number && r.name == "EXISTS") {
        exists_ = static_cast<uint32_t>(std::min<uint64_t>(*r.number, 0xFFFFFFFFu));
        // The peak does not fall with expunges: when 500 messages are removed, exists_ drops to 0
        // but the allowance stays at 500 plus kMaxReplyLines. EXISTS itself does not return here
        // and counts towards other_ below.
        peak_ = std::max(peak_, exists_);
    } else if (r.number && r.name == "EXPUNGE") {
        if (exists_ > 0)
            --exists_;
        return ++expunges_ > perMessage ? Cause::kReplyTooLong : Cause::kNone;
    } else if (r.number && r.name == "FETCH") {
        return ++fetches_ > perMessage + expunges_ ? Cause::kReplyTooLong : Cause::kNone;
    } else if (PerItem(r.name)) {
        // A leading list marks VANISHED (EARLIER), which tells of messages gone before this
        // session; EXISTS no longer includes them, so they must not be subtracted.
        const bool earlier = r.values.size() > 1 && r.values[0].kind == ImapValue::Kind::kList;
        if (r.name == "VANISHED" && !earlier) {
            // VANISHED without (EARLIER): messages gone now.
            std::vector<uint32_t> gone;
            // The subtraction is capped at exists_, so 7 UIDs against a count of 5 give 0 rather
            // than wrapping round. A set that does not parse leaves the count alone.
            if (!r.values.empty() && imap::ParseUidSet(r.values.back().text, gone))
                exists_ -= static_cast<uint32_t>(std::min<size_t>(gone.size(), exists_));
        }
        return ++items_ > kMaxFolders ? Cause::kReplyTooLong : Cause::kNone;
    }
    // Capabilities arrive either as a response of their own or as a code inside another, as in "*
    // OK [CAPABILITY ...]".
    if (r.name == "CAPABILITY")
        NoteCapabilities(r.values);
    else if (r.code == "CAPABILITY")
        NoteCapabilities(r.codeArgs);
    if (r.name == "BYE" || r.name == "NO" || r.name == "BAD")
        NoteText(r);
    return ++other_ > static_cast<size_t>(kMaxReplyLines) ? Cause::kReplyTooLong : Cause::kNone;
}

// Reads and parses one response. Nothing is closed here: callers pass the cause through Fail()
// where that is wanted.
Cause ImapLink::Read(ImapResponse& r, ImapDeadline& deadline, ImapBodySink* sink,
                     std::optional<int> waitMs) {
    ImapRawResponse raw;
    ImapReadResult got = ReadImapResponse(socket_, raw, sink, deadline, waitMs);
    if (got.cause != Cause::kNone)
        return got.cause;
    if (!ParseImapResponse(raw, r))
        return Cause::kBadReply;
    return Cause::kNone;
}

// Sends the pieces in order under the tag. With LITERAL+ a literal follows its "{5+}" at once;
// without it the text up to "{5}" is sent and the server's go-ahead awaited before the five bytes.
// Untagged responses arriving meanwhile are noted and handed on as in Run().
Cause ImapLink::Send(const ImapCommand& command, const std::string& tag, ImapDeadline& deadline,
                     const Handler& onUntagged) {
    const bool nonSync = Has("LITERAL+");
    std::string out = tag + " ";
    // The buffer may contain a password; this wipes it on every way out, the early returns
    // included.
    struct Scrub {
        std::string& s;
        ~Scrub() { Wipe(s); }
    } scrub{out};
    for (const ImapCommand::Piece& p : command.Pieces()) {
        if (!p.literal) {
            out.append(p.text);
            continue;
        }
        const std::string size = std::to_string(p.text.size());
        if (nonSync) {
            out.append("{" + size + "+}\r\n").append(p.text);
            continue;
        }
        out.append("{" + size + "}\r\n");
        if (Cause why = SendText(socket_.control, out); why != Cause::kNone)
            return why;
        // Besides wiping, this empties the buffer, so what was already sent does not go out again
        // with the literal.
        Wipe(out);
        // The server's go-ahead, or the command's end when it refuses.
        for (;;) {
            ImapResponse r;
            if (Cause why = Read(r, deadline, nullptr); why != Cause::kNone)
                return why;
            if (r.kind == ImapResponse::Kind::kContinuation)
                break;
            // A completion at this point ends the command before its literal was sent, so it
            // counts as a refusal whatever its name, and the remaining pieces are not sent.
            if (r.kind == ImapResponse::Kind::kTagged) {
                if (r.tag != tag)
                    return Cause::kBadReply;
                completion_ = r;
                NoteText(r);
                return Cause::kServerRefused;
            }
            if (Cause why = Note(r); why != Cause::kNone)
                return why;
            if (onUntagged)
                onUntagged(r);
        }
        out.append(p.text);
    }
    out.append("\r\n");
    return SendText(socket_.control, out);
}

// Sends one command and reads until its tagged completion. `onUntagged` sees each untagged
// response after Note() has accepted it, `sink` goes to the reader, and `onContinuation` supplies
// the answer to a "+" line. A NO or BAD gives kServerRefused with the link still open; the
// completion remains in completion_ for the caller.
Cause ImapLink::Run(const ImapCommand& command, const Handler& onUntagged, ImapBodySink* sink,
                    const Answer& onContinuation) {
    // Cleared before the checks, so that an early return does not leave the previous command's
    // result to be taken for this one's.
    completion_ = ImapResponse{};
    serverText_.clear();
    if (!IsOpen())
        return Cause::kConnectionLost;
    // Returned without Fail(): nothing was sent, so the connection is still in step.
    if (!command.Valid())
        return Cause::kBadArgument;
    ResetBudget();
    const std::string tag = NextTag();
    ImapDeadline deadline = ImapDeadline::FromNow();
    if (Cause why = Send(command, tag, deadline, onUntagged); why != Cause::kNone)
        return Fail(why);
    bool cancelled = false;
    for (;;) {
        ImapResponse r;
        if (Cause why = Read(r, deadline, sink); why != Cause::kNone)
            return Fail(why);
        if (r.kind == ImapResponse::Kind::kContinuation) {
            // Without a handler nobody can answer the request, so it is a protocol error. Answered
            // requests count against other_, which ends an endless exchange.
            if (!onContinuation || ++other_ > static_cast<size_t>(kMaxReplyLines))
                return Fail(Cause::kBadReply);
            std::string line;
            // A handler that cannot answer cancels the exchange with "*". The loop goes on to read
            // the tagged completion, so the link stays in step and kBadReply can be returned below
            // without closing it.
            if (!onContinuation(r, line)) {
                cancelled = true;
                line = "*";
            }
            Cause sent = SendLine(socket_.control, line);
            // The answer can be an encoded password.
            Wipe(line);
            if (sent != Cause::kNone)
                return Fail(sent);
            continue;
        }
        if (r.kind == ImapResponse::Kind::kTagged) {
            if (r.tag != tag)
                return Fail(Cause::kBadReply);
            completion_ = r;
            break;
        }
        if (Cause why = Note(r); why != Cause::kNone)
            return Fail(why);
        if (onUntagged)
            onUntagged(r);
    }
    // A completion may carry capabilities too, as in "M2 OK [CAPABILITY ...]"; Login() then saves
    // itself a CAPABILITY command.
    if (completion_.code == "CAPABILITY")
        NoteCapabilities(completion_.codeArgs);
    if (cancelled)
        return Cause::kBadReply;
    if (completion_.name == "OK")
        return Cause::kNone;
    NoteText(completion_);
    if (completion_.name == "NO" || completion_.name == "BAD")
        return Cause::kServerRefused;
    return Fail(Cause::kBadReply);
}

// Runs in three stages: IDLE until the server's "+", then untagged responses as they come while
// `keepWaiting` holds, then DONE and the tagged completion. `keepWaiting` is asked again after
// each response and each quiet `pollMs`, so a smaller value ends the wait sooner.
Cause ImapLink::Idle(const Handler& onUntagged, const std::function<bool()>& keepWaiting,
                     int pollMs) {
    completion_ = ImapResponse{};
    if (!IsOpen())
        return Cause::kConnectionLost;
    const std::string tag = NextTag();
    ImapDeadline deadline = ImapDeadline::FromNow();
    if (Cause why = SendLine(socket_.control, tag + " IDLE"); why != Cause::kNone)
        return Fail(why);
    // Each response gets a fresh budget, since a long IDLE may rightly bring far more of them than
    // one command's answer.
    auto take = [&](const ImapResponse& r) -> Cause {
        ResetBudget();
        if (Cause why = Note(r); why != Cause::kNone)
            return why;
        if (onUntagged)
            onUntagged(r);
        return Cause::kNone;
    };
    for (;;) {
        ImapResponse r;
        if (Cause why = Read(r, deadline, nullptr); why != Cause::kNone)
            return Fail(why);
        if (r.kind == ImapResponse::Kind::kContinuation)
            break;
        if (r.kind == ImapResponse::Kind::kTagged) {
            if (r.tag != tag)
                return Fail(Cause::kBadReply);
            completion_ = r;
            NoteText(r);
            // NO or BAD is a plain refusal and leaves the link open. OK before any "+" means that
            // the IDLE never began, which is out of step.
            return r.name == "OK" ? Fail(Cause::kBadReply) : Cause::kServerRefused;
        }
        if (Cause why = take(r); why != Cause::kNone)
            return Fail(why);
    }
    while (keepWaiting()) {
        ImapDeadline none;
        ImapResponse r;
        Cause why = Cause::kNone;
        // Only a quiet interval returns to `keepWaiting`; input and every other outcome go on to
        // Read().
        if (WaitForInput(socket_, pollMs) == Cause::kTimedOut)
            continue;
        if ((why = Read(r, none, nullptr)) != Cause::kNone)
            return Fail(why);
        // Until DONE is sent only untagged responses fit; a tagged one would mean that the server
        // ended the IDLE by itself.
        if (r.kind != ImapResponse::Kind::kUntagged)
            return Fail(Cause::kBadReply);
        if ((why = take(r)) != Cause::kNone)
            return Fail(why);
    }
    // The wait may have outlasted the first deadline, so the answer to DONE gets a new one.
    deadline = ImapDeadline::FromNow();
    if (Cause why = SendLine(socket_.control, "DONE"); why != Cause::kNone)
        return Fail(why);
    for (;;) {
        ImapResponse r;
        if (Cause why = Read(r, deadline, nullptr); why != Cause::kNone)
            return Fail(why);
        if (r.kind == ImapResponse::Kind::kTagged) {
            if (r.tag != tag)
                return Fail(Cause::kBadReply);
            completion_ = r;
            return r.name == "OK" ? Cause::kNone : Cause::kServerRefused;
        }
        if (r.kind == ImapResponse::Kind::kContinuation)
            return Fail(Cause::kBadReply);
        // Responses the server sent before it saw DONE still arrive here and must be counted, or
        // the message count would be wrong.
        if (Cause why = take(r); why != Cause::kNone)
            return Fail(why);
    }
}

Cause ImapLink::Capability() {
    return Run(ImapCommand("CAPABILITY"));
}

// Turns the capabilities into a list of mechanism names for ChooseMechanism(): AUTH=PLAIN without
// LOGINDISABLED gives "PLAIN LOGIN". The choice also depends on whether TLS is active. The
// capabilities must therefore be known beforehand.
Failure ImapLink::Login(const imap::Options& options) {
    std::string offered;
    for (const std::string& c : caps_)
        if (c.starts_with("AUTH="))
            offered += c.substr(5) + " ";
    if (!Has("LOGINDISABLED"))
        offered += "LOGIN";
    // Only the value 2 permits the password in the clear; any other value falls back to the
    // stricter mode.
    const SmtpAuth mode = options.auth == 2 ? SmtpAuth::kAlsoClear : SmtpAuth::kTlsOnly;
    const AuthMechanism mech = ChooseMechanism(offered, Tls(), mode);
    const std::string& user = socket_.user;
    const std::string& password = socket_.password;
    Cause why = Cause::kAuthUnavailable;
    switch (mech) {
        case AuthMechanism::kNone:
            return {Step::kImapLogin, Cause::kAuthUnavailable};
        case AuthMechanism::kLogin: {
            ImapCommand c("LOGIN");
            c.Secret();
            c.String(user).String(password);
            why = Run(c);
            break;
        }
        case AuthMechanism::kPlain: {
            std::string token;
            // The PLAIN token is an empty authorisation name, NUL, user, NUL, password. User "u"
            // with password "p" encodes to "AHUAcA==".
            token.push_back('\0');
            token.append(user).push_back('\0');
            token.append(password);
            std::string encoded = Base64(token);
            Wipe(token);
            ImapCommand c("AUTHENTICATE PLAIN");
            c.Secret();
            // With SASL-IR the token may go on the command line, saving a round trip; otherwise it
            // is the answer to the server's "+".
            if (Has("SASL-IR")) {
                c.Atom(encoded);
                why = Run(c);
            } else {
                why = Run(c, {}, nullptr, [&](const ImapResponse&, std::string& answer) {
                    answer = encoded;
                    return true;
                });
            }
            Wipe(encoded);
            break;
        }
        case AuthMechanism::kCramMd5: {
            ImapCommand c("AUTHENTICATE CRAM-MD5");
            // The password only keys the digest of the server's challenge and is not sent itself.
            // A challenge that is not base64 returns false, and Run() cancels the exchange.
            why = Run(c, {}, nullptr, [&](const ImapResponse& r, std::string& answer) {
                std::string challenge;
                if (!Unbase64(r.text, challenge))
                    return false;
                std::string reply = CramMd5Answer(user, password, challenge);
                answer = Base64(reply);
                Wipe(reply);
                return true;
            });
            break;
        }
    }
    // To the user a refusal at this stage means a rejected login, so it gets a cause of its own,
    // on which Open() also closes the link.
    if (why == Cause::kServerRefused)
        return {Step::kImapLogin, Cause::kAuthRefused};
    if (why != Cause::kNone)
        return {Step::kImapLogin, why};
    // The capabilities may change with the login.
    if (completion_.code != "CAPABILITY")
        if (Cause c = Capability(); c != Cause::kNone)
            return {Step::kImapLogin, c};
    return {Step::kImapLogin, Cause::kNone};
}

// Starts from a cleared socket and resets tag, capabilities and message count, so nothing carries
// over from an earlier connection. Success means logged in; no folder is selected yet.
Failure ImapLink::Open(const std::string& user, const std::string& password,
                       const std::string& host, const imap::Options& options, MAVO_HWND owner) {
    socket_.Clear();
    socket_.inUse = true;
    socket_.user = user;
    socket_.password = password;
    socket_.host = host;
    caps_.clear();
    tag_ = 0;
    exists_ = 0;
    // Values outside 0 to 2 are clamped, so the cast yields one of the three modes. A port of 0
    // then becomes 993 for TLS from the first byte and 143 otherwise.
    const auto security = static_cast<Security>(std::clamp(options.security, 0, 2));
    const uint16_t port = options.port ? options.port : security == Security::kTls ? 993 : 143;
    Failure f = OpenWith(socket_, "imap", security, owner, port);
    if (f.cause != Cause::kNone)
        return f;
    // A "* PREAUTH" greeting means that the server regards the session as logged in already, a
    // state in which login commands are not valid. The nine characters compared are exactly the
    // length of that prefix.
    const bool preauth =
        ImapEqualNoCase(std::string_view(socket_.greeting).substr(0, 9), "* PREAUTH");
    if (Cause why = Capability(); why != Cause::kNone)
        return {Step::kImapLogin, Fail(why)};
    if (!preauth) {
        Failure login = Login(options);
        if (login.cause != Cause::kNone) {
            // Run() leaves the link open after a refusal, and with no usable mechanism nothing was
            // sent at all. Closing here keeps a failed Open() from leaving a link that is
            // connected but not logged in.
            if (login.cause == Cause::kAuthRefused || login.cause == Cause::kAuthUnavailable)
                Close();
            return login;
        }
    }
    // Mod-sequences and the quick resynchronisation, when offered.
    if (Has("QRESYNC"))
        Run(ImapCommand("ENABLE QRESYNC"));
    else if (Has("CONDSTORE"))
        Run(ImapCommand("ENABLE CONDSTORE"));
    // The results of ENABLE are ignored because the session works without these extensions. Only a
    // connection lost during the command matters, and this check catches it.
    if (!IsOpen())
        return {Step::kImapLogin, Cause::kConnectionLost};
    return {Step::kImapLogin, Cause::kNone};
}

// Works on the bare socket with a fixed tag of its own, using none of ImapLink's state. Untagged
// responses are skipped, at most kMaxReplyLines of them, before the tagged OK that lets the TLS
// handshake start. A NO or BAD is reported as kNoStartTls rather than carrying on in the clear.
Failure ImapStartTls(SockControl& s, MAVO_HWND owner) {
    if (Cause why = SendLine(s.control, "S1 STARTTLS"); why != Cause::kNone)
        return {Step::kSecure, why};
    ImapDeadline deadline = ImapDeadline::FromNow();
    for (int n = 0; n <= kMaxReplyLines; ++n) {
        ImapRawResponse raw;
        ImapResponse r;
        ImapReadResult got = ReadImapResponse(s, raw, nullptr, deadline);
        if (got.cause != Cause::kNone)
            return {Step::kSecure, got.cause};
        if (!ParseImapResponse(raw, r))
            return {Step::kSecure, Cause::kBadReply};
        if (r.kind == ImapResponse::Kind::kUntagged)
            continue;
        if (r.kind != ImapResponse::Kind::kTagged || r.tag != "S1")
            return {Step::kSecure, Cause::kBadReply};
        if (r.name != "OK")
            return {Step::kSecure, Cause::kNoStartTls};
        // Whatever came with the answer was sent before TLS: it is dropped.
        s.ResetReceive();
        return {Step::kSecure, SecureControl(s, "imap", owner)};
    }
    return {Step::kSecure, Cause::kReplyTooLong};
}

}  // namespace mailnet
