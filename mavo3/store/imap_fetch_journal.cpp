/*
 * Carries a fetch through stages that can be resumed: Begin writes the journal and opens the
 * notes, NoteTaken adds a line per message, EndFetch flushes and closes the notes, Finish moves
 * the spool into the local folder, and Remove deletes the files. What Finish needs is on disk, so
 * it rereads journal, notes and spool and can run in a later process. Note k belongs to spool
 * message k throughout. The folder's message count, compared with the one saved before the append,
 * tells Finish what is left to append.
 */
#include "mavo3/store/imap_fetch_journal.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <functional>
#include <map>

#include "mavo3/store/mail_store.h"

namespace mavo::store {
namespace {

constexpr char kMagic[] = "MAVO-IMAP-FETCH 1";

struct Noted {
    uint32_t uid = 0;
    uint32_t flags = 0;
};

// The whole lines of the notes file ("<uid> <flags>"); a line a crash cut
// off does not count, nor anything after a line out of form.
std::vector<Noted> ReadNotes(const std::string& path) {
    std::vector<Noted> out;
    std::string data;
    if (!ReadFile(path, data))
        return out;
    std::string_view rest(data);
    for (size_t lf; (lf = rest.find('\n')) != std::string_view::npos; rest.remove_prefix(lf + 1)) {
        std::string_view line = rest.substr(0, lf);
        size_t sp = line.find(' ');
        Noted n;
        // Comparing the end pointers demands that each number fill its field. A UID that is empty
        // or too large for 32 bits can pass that test but leaves n.uid at 0, which the last
        // condition catches. The loop stops at a bad line instead of skipping it, because a
        // skipped line would pair the later notes with the wrong spool messages.
        if (sp == std::string_view::npos ||
            std::from_chars(line.data(), line.data() + sp, n.uid).ptr != line.data() + sp ||
            std::from_chars(line.data() + sp + 1, line.data() + line.size(), n.flags).ptr !=
                line.data() + line.size() ||
            n.uid == 0)
            break;
        out.push_back(n);
    }
    return out;
}

bool CutFile(const std::string& path, int64_t size) {
    File f;
    return f.Open(path, File::kWrite) && f.Truncate(size) && f.Flush(true) && f.Close();
}

// Hands each complete message of a spool (up to and including its "."
// line) to `fn`, one at a time, reading the file in blocks; bytes after the
// last "." line are not a message. False when the file cannot be read.
bool ForEachSpoolMessage(const std::string& path, const std::function<bool(std::string_view)>& fn) {
    File in;
    // A spool that does not exist counts as one without messages; only a file that is there but
    // cannot be opened is a failure.
    if (!in.Open(path, File::kReadBinary))
        return !FileExists(path);
    std::string block(1 << 20, '\0');
    std::string message;
    bool lineStart = true;
    for (;;) {
        const size_t got = in.Read(block.data(), block.size());
        if (got == 0)
            break;
        std::string_view b(block.data(), got);
        while (!b.empty()) {
            const size_t lf = b.find('\n');
            const size_t take = lf == std::string_view::npos ? b.size() : lf + 1;
            const std::string_view piece = b.substr(0, take);
            const size_t before = message.size();
            message.append(piece);
            const bool ends = lf != std::string_view::npos;
            // Only a piece that starts its line can be the end line. If a block ends after "abc"
            // and the next begins with ".\n", lineStart is false by then, so the tail of "abc.\n"
            // does not end the message.
            if (ends && lineStart) {
                std::string_view line = std::string_view(message).substr(before);
                if (line == ".\n" || line == ".\r\n") {
                    // A false from `fn` only means that it wants no more messages, so the result
                    // is still true; false is kept for read errors.
                    if (!fn(message))
                        return true;
                    message.clear();
                }
            }
            // A line begins after a line feed; a line split by the block
            // keeps its start in `message`.
            if (ends)
                lineStart = true;
            else if (lineStart && message.size() > before)
                lineStart = false;
            b.remove_prefix(take);
        }
    }
    return !in.HasError();
}

}  // namespace

ImapFetchJournal::ImapFetchJournal(const HomeLayout& layout)
    : spool_(layout.Home() + "imapmail.$$$"),
      taken_(layout.Home() + "imapmail.uid"),
      journal_(layout.Home() + "imapmail.jnl"),
      rest_(layout.Home() + "imapmail.rst") {}

// Tests only that the file exists. A journal out of form is therefore still pending, while the
// folder getters give empty strings and Finish fails.
bool ImapFetchJournal::Pending() const {
    return FileExists(journal_);
}

std::string ImapFetchJournal::PendingFolder() const {
    State s;
    return ReadState(s) ? s.folder : std::string();
}

std::string ImapFetchJournal::PendingServerFolder() const {
    State s;
    return ReadState(s) ? s.server : std::string();
}

uint32_t ImapFetchJournal::PendingValidity() const {
    State s;
    return ReadState(s) ? s.validity : 0;
}

bool ImapFetchJournal::ReadState(State& s) const {
    std::string data;
    if (!ReadFile(journal_, data))
        return false;
    std::vector<std::string_view> lines;
    std::string_view rest(data);
    for (size_t lf; (lf = rest.find('\n')) != std::string_view::npos; rest.remove_prefix(lf + 1))
        lines.push_back(rest.substr(0, lf));
    // The six header lines stand in the fixed order WriteState gives them, and the substr offsets
    // below are the lengths of these prefixes. The size test comes first because it guards the
    // indexing.
    if (lines.size() < 6 || lines[0] != kMagic || !lines[1].starts_with("folder ") ||
        !lines[2].starts_with("server ") || !lines[3].starts_with("validity ") ||
        !lines[4].starts_with("stage ") || !lines[5].starts_with("candidates "))
        return false;
    s.folder = std::string(lines[1].substr(7));
    s.server = std::string(lines[2].substr(7));
    std::string_view v = lines[3].substr(9);
    if (std::from_chars(v.data(), v.data() + v.size(), s.validity).ptr != v.data() + v.size())
        return false;
    std::string_view stage = lines[4].substr(6);
    // In the "fetch" stage there is no number and baseCount keeps its 0; it has a meaning only
    // once appending is set.
    s.appending = stage.starts_with("append ");
    if (s.appending) {
        std::string_view n = stage.substr(7);
        if (std::from_chars(n.data(), n.data() + n.size(), s.baseCount).ptr != n.data() + n.size())
            return false;
    }
    size_t count = 0;
    std::string_view c = lines[5].substr(11);
    // Six header lines, one line per candidate and the closing "." must add up exactly: with 2
    // candidates that is 9 lines. A journal cut short or with lines too many is refused as a
    // whole.
    if (std::from_chars(c.data(), c.data() + c.size(), count).ptr != c.data() + c.size() ||
        lines.size() != 6 + count + 1 || lines.back() != ".")
        return false;
    s.candidates.clear();
    for (size_t k = 0; k < count; ++k) {
        std::string_view line = lines[6 + k];
        size_t sp = line.find(' ');
        int32_t message = 0;
        Fingerprint print;
        if (sp == std::string_view::npos ||
            std::from_chars(line.data(), line.data() + sp, message).ptr != line.data() + sp ||
            !Fingerprint::Parse(line.substr(sp + 1), print))
            return false;
        s.candidates.emplace_back(message, print);
    }
    return !s.folder.empty();
}

bool ImapFetchJournal::WriteState(const State& s) const {
    std::string text = std::string(kMagic) + "\nfolder " + s.folder + "\nserver " + s.server +
                       "\nvalidity " + std::to_string(s.validity) + "\nstage " +
                       (s.appending ? "append " + std::to_string(s.baseCount) : "fetch") +
                       "\ncandidates " + std::to_string(s.candidates.size()) + "\n";
    for (const auto& [message, print] : s.candidates)
        text += std::to_string(message) + " " + print.Text() + "\n";
    text += ".\n";
    return WriteFileAtomic(journal_, text);
}

bool ImapFetchJournal::Begin(std::string_view folder, std::string_view server, uint32_t validity,
                             const Candidates& candidates) {
    error_.Clear();
    notes_.Close();
    // The old spool and notes go before the new journal is written. In the other order an
    // interruption could leave the new journal beside old notes, and Finish would assign those
    // UIDs to the wrong server folder. In this order an old journal may be left without notes,
    // which Finish treats as nothing to do.
    RemoveFile(spool_);
    RemoveFile(taken_);
    RemoveFile(rest_);
    if (!WriteState({std::string(folder), std::string(server), validity, false, 0, candidates})) {
        error_ = {StoreCause::kWriteFailed, StoreFile::kJournal, journal_, errno};
        return false;
    }
    if (!notes_.Open(taken_, File::kWriteBinary)) {
        error_ = {StoreCause::kWriteFailed, StoreFile::kJournal, taken_, errno};
        return false;
    }
    return true;
}

bool ImapFetchJournal::NoteTaken(uint32_t uid, uint32_t flags) {
    return notes_.IsOpen() &&
           notes_.Write(std::to_string(uid) + " " + std::to_string(flags) + "\n") && notes_.Flush();
}

bool ImapFetchJournal::EndFetch() {
    bool ok = notes_.IsOpen() && notes_.Flush(true);
    // Close comes first in the condition so that the file is closed even when the flush failed.
    ok = notes_.Close() && ok;
    return ok;
}

std::vector<uint32_t> ImapFetchJournal::NotedUids() const {
    std::vector<uint32_t> out;
    for (const Noted& n : ReadNotes(taken_))
        out.push_back(n.uid);
    return out;
}

// Works in three passes: pair each noted spool message with a candidate or mark it for appending,
// append those the folder lacks, then take the appended messages' fingerprints from the folder.
// `out` keeps the spool order, and `append` holds the indexes into `out` of the messages that
// matched nothing. On failure the files stay, and a repeated call works out the same split again.
bool ImapFetchJournal::Finish(MailStore& folder, std::vector<Arrival>& out) {
    out.clear();
    error_.Clear();
    notes_.Close();
    State s;
    if (!ReadState(s)) {
        error_ = {StoreCause::kReadFailed, StoreFile::kJournal, journal_, errno};
        return false;
    }
    const std::vector<Noted> noted = ReadNotes(taken_);
    // Nothing noted: nothing fetched, or the files were being removed after
    // the mail was in and recorded.
    if (noted.empty())
        return true;

    // Which fetched messages are already here: the same candidates give the
    // same answer however often this runs.
    std::multimap<Fingerprint, int32_t> byPrint;
    // Once an append has begun, messages from baseCount on may be this journal's own. Leaving them
    // out keeps them from being matched, so a second run splits the spool as the first did.
    for (const auto& [message, print] : s.candidates)
        if (message >= 0 && message < folder.Count() && (!s.appending || message < s.baseCount))
            byPrint.emplace(print, message);
    std::vector<size_t> append;
    uint64_t wantedBytes = 0;
    if (!ForEachSpoolMessage(spool_, [&](std::string_view text) {
            // Each accepted message is pushed to `out`, so its size is the index of the current
            // message and of its note. A message beyond the last note has no known UID and ends
            // the pass.
            const size_t k = out.size();
            if (k >= noted.size())
                return false;
            Arrival a;
            a.uid = noted[k].uid;
            a.flags = noted[k].flags;
            a.print = FingerprintOf(text);
            auto it = byPrint.lower_bound(a.print);
            if (it != byPrint.end() && it->first == a.print) {
                a.matched = true;
                a.message = it->second;
                // A candidate is used up by its match. If two fetched messages have the same
                // fingerprint and there is one such candidate, the first is matched and the second
                // is appended.
                byPrint.erase(it);
            } else {
                append.push_back(k);
            }
            wantedBytes += text.size();
            out.push_back(a);
            return true;
        })) {
        error_ = {StoreCause::kReadFailed, StoreFile::kSpool, spool_, errno};
        return false;
    }
    // The count must be in the journal before the folder changes. Without it, a run after an
    // interruption could not tell its own appended messages from those that were there before, and
    // would add them twice. A later run keeps the saved count.
    if (!s.appending) {
        s.appending = true;
        s.baseCount = folder.Count();
        if (!WriteState(s)) {
            error_ = {StoreCause::kWriteFailed, StoreFile::kJournal, journal_, errno};
            return false;
        }
    }
    // Messages past baseCount are taken as the first ones of `append`, in order. With baseCount
    // 10, three messages to append and a folder of 12, already is 2 and only append[2] is still to
    // be written. The clamp keeps the value usable as an index when the folder has shrunk or grown
    // further than expected.
    const size_t already = static_cast<size_t>(
        std::clamp(folder.Count() - s.baseCount, 0, static_cast<int32_t>(append.size())));
    if (already < append.size()) {
        bool ok;
        if (already == 0 && append.size() == out.size()) {
            // Everything goes in: the spool itself, without what follows
            // its last whole message.
            ok = FileSize(spool_) == static_cast<int64_t>(wantedBytes) ||
                 CutFile(spool_, static_cast<int64_t>(wantedBytes));
            ok = ok && folder.AppendSpool(spool_);
        } else {
            File rest;
            ok = rest.Open(rest_, File::kWriteBinary);
            size_t k = 0, j = already;
            ok = ok && ForEachSpoolMessage(spool_, [&](std::string_view text) {
                     // k counts spool messages and j walks `append`. With append {0, 2} and
                     // already 1, message 0 is passed over because append[1] is 2, message 1
                     // likewise, and message 2 is written.
                     if (j < append.size() && append[j] == k++) {
                         ++j;
                         if (!rest.Write(text))
                             return false;
                     }
                     return k < out.size();
                 });
            ok = rest.Flush(true) && rest.Close() && ok && folder.AppendSpool(rest_);
        }
        if (!ok) {
            // The folder's own error is preferred; if it has none, the failure is put down to the
            // file work done here.
            error_ = folder.LastFailure().Empty()
                         ? StoreError{StoreCause::kWriteFailed, StoreFile::kSpool, rest_, errno}
                         : folder.LastFailure();
            return false;
        }
    }
    // Appended messages follow baseCount in the order of `append`: with baseCount 10 and append
    // {0, 2}, out[0] becomes message 10 and out[2] becomes 11.
    for (size_t j = 0; j < append.size(); ++j)
        out[append[j]].message = s.baseCount + static_cast<int32_t>(j);
    // What the folder holds is what counts (a spool line and its stored form
    // are the same bytes, but only the folder's bytes identify a message).
    const int32_t end = s.baseCount + static_cast<int32_t>(append.size());
    // Any other count means that the numbers just given may point at wrong messages, so the caller
    // must not record them.
    if (folder.Count() != end) {
        error_ = {StoreCause::kChangedByOther, StoreFile::kMailbox, folder.FolderName()};
        return false;
    }
    size_t j = 0;
    if (!folder.ForEachMessageText(s.baseCount, end, [&](int32_t, std::string_view text) {
            out[append[j++]].print = FingerprintOf(text);
            return true;
        })) {
        error_ = folder.LastFailure();
        return false;
    }
    return true;
}

void ImapFetchJournal::Remove() {
    notes_.Close();
    RemoveFile(rest_);
    RemoveFile(spool_);
    RemoveFile(taken_);
    // Pending tests the journal, so the removal of the other files is synced before the journal
    // goes. An interruption before that leaves the fetch pending.
    SyncParentDirectory(spool_);
    RemoveFile(journal_);
    SyncParentDirectory(journal_);
}

}  // namespace mavo::store
