// The IMAP session: each operation is one command (or a few) on the link.
#include <algorithm>
#include <map>
#include <set>

#include "mailnet/cause_messages.h"
#include "mailnet/imap.h"
#include "mailnet/imap_link.h"
#include "mailnet/imap_spool_sink.h"
#include "platform/file.h"

namespace mailnet::imap {
namespace {

// UIDs a single response may name (VANISHED, COPYUID).
constexpr size_t kMaxListedUids = 5000000;

// Both directions of flag translation, FlagBits and FlagList, walk this one table, so a flag added
// here is read and written alike.
struct FlagName {
    const char* name;
    uint32_t bit;
};
constexpr FlagName kFlagNames[] = {
    {"\\Seen", kSeen},       {"\\Answered", kAnswered}, {"\\Flagged", kFlagged},
    {"\\Deleted", kDeleted}, {"\\Draft", kDraft},
};

// Names are matched without regard to case, and a name outside the table, such as "$Forwarded",
// sets no bit and is dropped.
uint32_t FlagBits(const std::vector<std::string>& names) {
    uint32_t bits = 0;
    for (const std::string& n : names)
        for (const FlagName& f : kFlagNames)
            if (ImapEqualNoCase(n, f.name))
                bits |= f.bit;
    return bits;
}

// Flags come out in table order: kSeen | kDeleted gives "(\Seen \Deleted)", and 0 gives "()",
// which is still a valid flag list.
std::string FlagList(uint32_t bits) {
    std::string out = "(";
    for (const FlagName& f : kFlagNames) {
        if (!(bits & f.bit))
            continue;
        // A size above 1 means a flag already follows the "(", so the first one gets no space
        // before it.
        if (out.size() > 1)
            out.push_back(' ');
        out += f.name;
    }
    return out + ")";
}

// A UID set fit for a command: digits, ":", "," and "*".
bool IsUidSet(std::string_view s) {
    // Looks at the characters, not the grammar. What matters is that a set that passes holds no
    // space, parenthesis or line end that could start another argument in the command.
    return !s.empty() && s.find_first_not_of("0123456789:,*") == std::string_view::npos;
}

// An attribute the server did not send becomes 0, so callers test f.uid themselves before they
// rely on the result.
MessageInfo InfoOf(const ImapFetch& f) {
    MessageInfo m;
    m.uid = f.uid.value_or(0);
    m.flags = FlagBits(f.flags);
    m.modseq = f.modseq.value_or(0);
    m.size = f.size.value_or(0);
    return m;
}

// "* VANISHED (EARLIER) set": the set's UIDs added to `out`; false when it
// is out of form.
bool ReadVanished(const ImapResponse& r, std::vector<uint32_t>& out) {
    if (r.values.empty())
        return false;
    // Parsed into a local list first, because ParseUidSet clears its output and may leave part of
    // a set there when it fails. `out` thus keeps what earlier VANISHED responses added, and gains
    // nothing from a bad one.
    std::vector<uint32_t> uids;
    if (!ParseUidSet(r.values.back().text, uids, kMaxListedUids))
        return false;
    out.insert(out.end(), uids.begin(), uids.end());
    return true;
}

// "COPYUID validity from-set to-set" in a response code.
bool ReadCopyUid(const ImapResponse& r, std::vector<CopiedUid>* copied, uint32_t* validity) {
    // The two sets run in parallel: "COPYUID 7 4:6 20:22" yields validity 7 and the pairs 4-20,
    // 5-21 and 6-22. Sets of unequal length cannot be paired and are refused. Nothing is written
    // to the outputs until all three arguments have been checked, and either pointer may be null.
    if (r.code != "COPYUID" || r.codeArgs.size() != 3)
        return false;
    std::optional<uint64_t> v = r.codeArgs[0].Number();
    std::vector<uint32_t> from, to;
    if (!v || !ParseUidSet(r.codeArgs[1].text, from, kMaxListedUids) ||
        !ParseUidSet(r.codeArgs[2].text, to, kMaxListedUids) || from.size() != to.size())
        return false;
    if (validity)
        *validity = static_cast<uint32_t>(*v);
    if (copied)
        for (size_t i = 0; i < from.size(); ++i)
            copied->push_back({from[i], to[i]});
    return true;
}

// Turns the attribute list of a LIST response into bits. Two names may share a bit, as \Noselect
// and \NonExistent do here, since neither kind of folder can be selected. Attributes outside the
// table are ignored.
uint32_t FolderAttrs(const ImapValue& list) {
    static const std::pair<const char*, uint32_t> kNames[] = {
        {"\\Noselect", kNoSelect},
        {"\\NonExistent", kNoSelect},
        {"\\HasChildren", kHasChildren},
        {"\\Trash", kTrash},
        {"\\Sent", kSent},
        {"\\Drafts", kDrafts},
        {"\\Junk", kJunk},
        {"\\Archive", kArchive},
        {"\\All", kAll},
        {"\\Flagged", kFlaggedFolder},
    };
    uint32_t bits = 0;
    for (const ImapValue& v : list.items)
        for (const auto& [name, bit] : kNames)
            if (v.kind == ImapValue::Kind::kAtom && ImapEqualNoCase(v.text, name))
                bits |= bit;
    return bits;
}

// Caps instead of cutting off the high bits: 0x100000005 becomes 0xFFFFFFFF, where a plain cast
// would turn it into the plausible value 5.
uint32_t Clamp32(uint64_t v) {
    return static_cast<uint32_t>(std::min<uint64_t>(v, 0xFFFFFFFFu));
}

}  // namespace

class Session::Impl {
  public:
    ImapLink link;
    MAVO_HWND owner = nullptr;

    // A response in form as IMAP goes but not as the command wants: the
    // server is not trusted further.
    Cause OutOfForm() {
        // Closing the link keeps later commands from running on a conversation whose replies no
        // longer make sense. The session must be opened again after this.
        link.Close();
        return Cause::kBadReply;
    }
};

Session::Session() : impl_(std::make_unique<Impl>()) {}
// Defined here, where Impl is complete, because the unique_ptr must be able to delete it.
Session::~Session() = default;

Failure Session::Open(int16_t slot, const Options& options, MAVO_HWND owner) {
    // Kept before the slot is looked up, so that Report has its owner window even when this call
    // fails.
    impl_->owner = owner;
    SockControl* s = Slots().InUse(slot);
    if (!s)
        return {Step::kConnect, Cause::kSlotNotInUse};
    return impl_->link.Open(s->user, s->password, s->host, options, owner);
}

bool Session::IsOpen() const {
    return impl_->link.IsOpen();
}

bool Session::Has(std::string_view capability) const {
    return impl_->link.Has(capability);
}

uint32_t Session::Exists() const {
    return impl_->link.Exists();
}

const std::string& Session::ServerText() const {
    return impl_->link.ServerText();
}

Failure Session::Select(std::string_view folder, FolderState& out, const Resync* resync,
                        bool readOnly) {
    // Reset first, so that a zero uidValidity after the command means that the server sent none.
    out = FolderState{};
    ImapLink& link = impl_->link;
    ImapCommand c(readOnly ? "EXAMINE" : "SELECT");
    c.String(folder);
    // A quick resync needs both the UIDVALIDITY and the modseq of an earlier visit; zero in either
    // stands for unknown. The known UIDs are optional, but a malformed set drops the whole resync
    // and the folder is selected the ordinary way.
    const bool quick = resync && link.Has("QRESYNC") && resync->uidValidity != 0 &&
                       resync->modseq != 0 &&
                       (resync->knownUids.empty() || IsUidSet(resync->knownUids));
    if (quick) {
        // With validity 7, modseq 120 and known UIDs "1:40" this becomes " (QRESYNC (7 120
        // 1:40))". The server then reports what changed and vanished since, within the same
        // SELECT.
        std::string p = " (QRESYNC (" + std::to_string(resync->uidValidity) + " " +
                        std::to_string(resync->modseq);
        if (!resync->knownUids.empty())
            p += " " + resync->knownUids;
        c.Raw(p + "))");
    } else if (link.Has("CONDSTORE")) {
        c.Raw(" (CONDSTORE)");
    }
    // The response handler returns nothing, so it only notes bad form here; the verdict waits
    // until the command has run to its end.
    bool bad = false;
    auto code = [&](const ImapResponse& r) {
        // Codes without a numeric first argument, such as READ-ONLY, are of no interest here; that
        // one is read from the completion below.
        if (r.codeArgs.empty())
            return;
        std::optional<uint64_t> n = r.codeArgs[0].Number();
        if (!n)
            return;
        if (r.code == "UIDVALIDITY")
            out.uidValidity = Clamp32(*n);
        else if (r.code == "UIDNEXT")
            out.uidNext = Clamp32(*n);
        else if (r.code == "HIGHESTMODSEQ")
            out.highestModseq = *n;
    };
    // The count of the folder selected before must not pass for this one's.
    link.SetExists(0);
    Cause why = link.Run(c, [&](const ImapResponse& r) {
        if (r.IsStatus()) {
            code(r);
            return;
        }
        if (r.name == "VANISHED") {
            bad |= !ReadVanished(r, out.vanished);
        } else if (r.name == "FETCH") {
            ImapFetch f;
            // Unlike in FetchInfo, a FETCH without a UID is an error here: during a resync it
            // would be a change that cannot be tied to a message.
            if (!ReadFetch(r, f) || !f.uid)
                bad = true;
            else
                out.changed.push_back(InfoOf(f));
        }
    });
    // A failure of the command itself comes before any complaint about form, since its responses
    // may be incomplete.
    if (why != Cause::kNone)
        return {Step::kImapSelect, why};
    out.exists = link.Exists();
    out.readOnly = link.Completion().code == "READ-ONLY";
    // Without a UIDVALIDITY the UIDs cannot be compared with those of an earlier visit, so the
    // folder is unusable even if the server said OK.
    if (bad || out.uidValidity == 0)
        return {Step::kImapSelect, impl_->OutOfForm()};
    return {Step::kImapSelect, Cause::kNone};
}

Failure Session::FetchInfo(std::string_view uids, std::vector<MessageInfo>& out,
                           uint64_t changedSince, bool withSize, std::vector<uint32_t>* vanished) {
    out.clear();
    ImapLink& link = impl_->link;
    if (!IsUidSet(uids))
        return {Step::kImapFetch, Cause::kBadArgument};
    std::string items = withSize ? "(UID FLAGS RFC822.SIZE" : "(UID FLAGS";
    // MODSEQ may be asked for only where the server knows it; elsewhere InfoOf reports modseq as
    // 0.
    if (link.Has("CONDSTORE") || link.Has("QRESYNC"))
        items += " MODSEQ";
    items += ")";
    ImapCommand c("UID FETCH");
    c.Atom(uids).Atom(items);
    // With changedSince 120 this adds " (CHANGEDSINCE 120)", or " (CHANGEDSINCE 120 VANISHED)"
    // when the caller wants the vanished UIDs too. VANISHED is valid only together with
    // CHANGEDSINCE, so it is never sent when changedSince is 0.
    if (changedSince > 0) {
        std::string m = " (CHANGEDSINCE " + std::to_string(changedSince);
        if (vanished && link.Has("QRESYNC"))
            m += " VANISHED";
        c.Raw(m + ")");
    }
    bool bad = false;
    // Maps a UID to its position in `out`, so that a second FETCH for it overwrites the first
    // entry and the order of arrival is kept.
    std::map<uint32_t, size_t> index;
    Cause why = link.Run(c, [&](const ImapResponse& r) {
        if (r.name == "VANISHED") {
            // UIDs are added to what the caller's list already holds; `out` is cleared at the
            // start, this list is not.
            if (vanished)
                bad |= !ReadVanished(r, *vanished);
            return;
        }
        if (r.name != "FETCH")
            return;
        ImapFetch f;
        if (!ReadFetch(r, f)) {
            bad = true;
            return;
        }
        // A FETCH without UID is news of another change (a flag set
        // elsewhere); the caller learns of it by UID in its own time. News
        // of a message also listed counts once, the later one winning.
        if (!f.uid || !f.hasFlags)
            return;
        auto [at, added] = index.emplace(*f.uid, out.size());
        if (added)
            out.push_back(InfoOf(f));
        else
            out[at->second] = InfoOf(f);
    });
    if (why != Cause::kNone)
        return {Step::kImapFetch, why};
    return {Step::kImapFetch, bad ? impl_->OutOfForm() : Cause::kNone};
}

Failure Session::FetchToSpool(std::string_view uids, const std::string& spoolPath,
                              const std::function<bool(const MessageInfo&)>& taken) {
    ImapLink& link = impl_->link;
    if (!IsUidSet(uids))
        return {Step::kImapFetch, Cause::kBadArgument};
    mavo::File spool;
    // Messages are appended, so writing starts at the end of whatever the spool already holds.
    if (!spool.Open(spoolPath, mavo::File::kWrite | mavo::File::kCreate | mavo::File::kText) ||
        !spool.Seek(0, SEEK_END))
        return {Step::kImapFetch, Cause::kLocalFile};
    ImapSpoolSink sink;
    // UIDs whose body has been accepted for the spool. A server that sends the same body twice
    // must not put the message there twice.
    std::set<uint32_t> done;
    bool local = false, bad = false;
    ImapCommand c("UID FETCH");
    // BODY.PEEK leaves \Seen alone, where BODY would set it on each message fetched.
    c.Atom(uids).Atom("(UID FLAGS BODY.PEEK[])");
    Cause why = link.Run(
        c,
        [&](const ImapResponse& r) {
            if (r.name != "FETCH")
                return;
            ImapFetch f;
            const bool ok = ReadFetch(r, f);
            // No body waiting means this FETCH is only news of flags. Its form is not judged, as
            // it concerns no message being spooled.
            if (!sink.Pending())
                return;
            // A body that cannot be tied to a UID is dropped, because the caller could not record
            // it as taken.
            if (!ok || !f.uid || !f.hasBody) {
                bad = true;
                sink.Drop();
                return;
            }
            // Once a message could not be kept, the rest is read and let go:
            // nothing may be taken after a gap.
            if (local || !done.insert(*f.uid).second || !sink.Kept()) {
                // Only a body that could not be kept counts as a local failure; a mere duplicate
                // is dropped and the fetch goes on.
                local |= !sink.Kept();
                sink.Drop();
                return;
            }
            // The order matters: `taken` hears of a message only after it has been appended. If it
            // returns false, no further message is taken.
            if (!sink.AppendTo(spool) || !taken(InfoOf(f)))
                local = true;
        },
        &sink);
    // The command may have ended with a body still waiting, for instance when the link broke; its
    // temporary file must not outlive this call.
    sink.Drop();
    // Flushed even after a failure, since messages already reported through `taken` are in the
    // spool and count as fetched.
    const bool synced = spool.Flush(true);
    // The spool may have just been created, and its directory entry has to reach the disk as well
    // as its contents.
    mavo::SyncParentDirectory(spoolPath);
    const bool closed = spool.Close();
    if (why != Cause::kNone)
        return {Step::kImapFetch, why};
    if (bad)
        return {Step::kImapFetch, impl_->OutOfForm()};
    // The link stays open here, unlike after a reply in bad form: the responses were read to their
    // end, so it can carry the next command.
    if (local || !synced || !closed)
        return {Step::kImapFetch, Cause::kLocalFile};
    return {Step::kImapFetch, Cause::kNone};
}

Failure Session::Store(std::string_view uids, bool add, uint32_t flags) {
    if (!IsUidSet(uids))
        return {Step::kImapStore, Cause::kBadArgument};
    ImapCommand c("UID STORE");
    // .SILENT asks the server not to send the new flags back. Setting kDeleted on 4:6 sends "UID
    // STORE 4:6 +FLAGS.SILENT (\Deleted)"; with `add` false the flags are taken away and others
    // stay.
    c.Atom(uids).Atom(add ? "+FLAGS.SILENT" : "-FLAGS.SILENT").Atom(FlagList(flags));
    return {Step::kImapStore, impl_->link.Run(c)};
}

Failure Session::Expunge(std::string_view uids) {
    if (!IsUidSet(uids))
        return {Step::kImapExpunge, Cause::kBadArgument};
    ImapLink& link = impl_->link;
    // UID EXPUNGE comes with UIDPLUS. It removes messages of the set only if they carry \Deleted,
    // so Store has to run first, as Move does.
    if (link.Has("UIDPLUS")) {
        ImapCommand c("UID EXPUNGE");
        c.Atom(uids);
        return {Step::kImapExpunge, link.Run(c)};
    }
    return {Step::kImapExpunge, link.Run(ImapCommand("EXPUNGE"))};
}

Failure Session::Move(std::string_view uids, std::string_view target,
                      std::vector<CopiedUid>* copied, uint32_t* targetValidity) {
    // Cleared before any check, so a failed call does not leave the pairs of an earlier one
    // behind.
    if (copied)
        copied->clear();
    if (targetValidity)
        *targetValidity = 0;
    if (!IsUidSet(uids))
        return {Step::kImapCopy, Cause::kBadArgument};
    ImapLink& link = impl_->link;
    const bool move = link.Has("MOVE");
    ImapCommand c(move ? "UID MOVE" : "UID COPY");
    c.Atom(uids).String(target);
    // UID MOVE reports its COPYUID in an untagged OK, UID COPY in the tagged completion; both
    // places are read.
    Cause why = link.Run(c, [&](const ImapResponse& r) {
        if (r.IsStatus())
            ReadCopyUid(r, copied, targetValidity);
    });
    if (why != Cause::kNone)
        return {Step::kImapCopy, why};
    ReadCopyUid(link.Completion(), copied, targetValidity);
    if (move)
        return {Step::kImapCopy, Cause::kNone};
    // Without MOVE the message is copied, marked and expunged, in that order, so it is never
    // removed before the copy succeeded. A failure from here on can leave it in both folders, with
    // `copied` already filled.
    if (Failure f = Store(uids, true, kDeleted); f.cause != Cause::kNone)
        return {Step::kImapCopy, f.cause};
    return {Step::kImapCopy, Expunge(uids).cause};
}

Failure Session::Append(std::string_view folder, std::string_view message, uint32_t flags,
                        uint32_t* uid, uint32_t* validity) {
    if (uid)
        *uid = 0;
    if (validity)
        *validity = 0;
    ImapLink& link = impl_->link;
    ImapCommand c("APPEND");
    c.String(folder).Atom(FlagList(flags)).Literal(message);
    Cause why = link.Run(c);
    if (why != Cause::kNone)
        return {Step::kImapAppend, why};
    // The code is optional: "APPENDUID 7 31" gives validity 7 and UID 31. Without it the append
    // still succeeded and both outputs stay 0, so the caller must not take 0 for a UID.
    const ImapResponse& done = link.Completion();
    if (done.code == "APPENDUID" && done.codeArgs.size() == 2) {
        std::optional<uint64_t> v = done.codeArgs[0].Number();
        std::optional<uint64_t> u = done.codeArgs[1].Number();
        if (v && u) {
            if (validity)
                *validity = Clamp32(*v);
            if (uid)
                *uid = Clamp32(*u);
        }
    }
    return {Step::kImapAppend, Cause::kNone};
}

Failure Session::List(std::vector<Folder>& out) {
    out.clear();
    bool bad = false;
    ImapCommand c("LIST");
    // An empty reference with the pattern "*" lists folders at every depth of the hierarchy.
    c.String("").String("*");
    Cause why = impl_->link.Run(c, [&](const ImapResponse& r) {
        if (r.name != "LIST")
            return;
        // The three values are the attribute list, the delimiter and the name. One bad entry fails
        // the whole call, but only after the other entries have been read.
        if (r.values.size() != 3 || r.values[0].kind != ImapValue::Kind::kList ||
            r.values[2].kind == ImapValue::Kind::kList ||
            r.values[2].kind == ImapValue::Kind::kNil) {
            bad = true;
            return;
        }
        Folder f;
        f.attrs = FolderAttrs(r.values[0]);
        // A server without a hierarchy sends NIL as the delimiter, which ends up as 0.
        f.delimiter = r.values[1].text.size() == 1 ? r.values[1].text[0] : 0;
        f.name = r.values[2].text;
        // INBOX is named without regard to case.
        if (ImapEqualNoCase(f.name, "INBOX"))
            f.name = "INBOX";
        out.push_back(std::move(f));
    });
    if (why != Cause::kNone)
        return {Step::kImapList, why};
    return {Step::kImapList, bad ? impl_->OutOfForm() : Cause::kNone};
}

// Gives the server an occasion to send news, such as a changed message count, and shows whether
// the link still works.
Failure Session::Noop() {
    return {Step::kImapFetch, impl_->link.Run(ImapCommand("NOOP"))};
}

Failure Session::Idle(int maxMs, const std::atomic<bool>& stop, uint32_t& exists) {
    ImapLink& link = impl_->link;
    // Set before the capability check, so the caller has a count even when IDLE is refused.
    exists = link.Exists();
    if (!link.Has("IDLE"))
        return {Step::kImapIdle, Cause::kServerRefused};
    const uint32_t before = link.Exists();
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(maxMs);
    Cause why = link.Idle(
        {},
        [&] {
            // Waiting goes on while this holds: it ends on a stop request, on any change in the
            // count, up or down, or when the time is up. None of these is a failure in itself, so
            // the caller compares `exists` with its own count.
            return !stop.load() && link.Exists() == before &&
                   std::chrono::steady_clock::now() < end;
        },
        250);
    exists = link.Exists();
    return {Step::kImapIdle, why};
}

void Session::Logout() {
    ImapLink& link = impl_->link;
    // The result is ignored, because the link is closed next whatever the server answers.
    if (link.IsOpen())
        link.Run(ImapCommand("LOGOUT"));
    link.Close();
}

void Session::Report(const Failure& failure, std::string_view folder) const {
    SockControl& s = impl_->link.Socket();
    NoticeContext context("imap", s.host, {}, s.port, s.certFingerprint);
    context.folder = folder;
    context.detail = impl_->link.ServerText();
    // Qualified, because the member of the same name would otherwise hide the free function.
    mailnet::Report(impl_->owner, failure, context);
}

}  // namespace mailnet::imap
