/*
 * Wraps a fetch in the receive journal so that its mail is filed in the inbox once, and works out
 * which message to select afterwards. Begin finishes what an earlier receive left and then writes
 * a new journal; the fetch fills the spool, and Finish files it. Each step builds its own
 * ReceiveJournal for the same home, so progress passes between them through files on disk, not
 * through the session object.
 */
#include "mavo3/store/receive_session.h"

#include <algorithm>
#include <utility>

#include "mavo3/store/folder_tree.h"
#include "mavo3/store/mail_store.h"
#include "mavo3/store/receive_journal.h"
#include "platform/file.h"

namespace mavo::store {
namespace {

const std::string& InboxName() {
    return SystemFolderName(kInbox);
}

bool HoldsInbox(const MailStore& store) {
    return store.IsOpen() && store.FolderName() == InboxName();
}

// A file-name part: letters, digits and ".-_" kept, every other byte as %XX.
std::string NamePart(std::string_view s, bool lower) {
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : s) {
        if (lower && c >= 'A' && c <= 'Z')
            c = static_cast<unsigned char>(c - 'A' + 'a');
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
            c == '.' || c == '-' || c == '_') {
            out.push_back(static_cast<char>(c));
        } else {
            out.push_back('%');
            // '@' (0x40) becomes %40, so the bare '@' that KnownIdsPath puts between login and
            // server stays the only one, and '/' becomes %2F, so neither part can add a directory.
            out.push_back(hex[c >> 4]);
            out.push_back(hex[c & 15]);
        }
    }
    return out;
}

bool HomeExists(std::string home) {
    while (home.size() > 1 && home.back() == '/')
        home.pop_back();
    return !home.empty() && IsDirectory(home);
}

// Brings the journal's spool into the inbox: through `shown` when it holds
// the inbox, else through a store of its own. `why` gets the cause of a
// refusal.
bool FinishInto(std::string_view home, ReceiveJournal& journal, MailStore& shown,
                bool fetchReturned, std::string& why) {
    if (HoldsInbox(shown)) {
        const bool ok = journal.Finish(shown, fetchReturned);
        why = journal.LastError();
        return ok;
    }
    MailStore inbox(home);
    const bool ok = inbox.Open(InboxName()) && journal.Finish(inbox, fetchReturned);
    // When Open fails, the journal has not run and holds no error, so the store's text is taken
    // first; the journal's serves when one of its own files could not be written.
    why = inbox.LastError().empty() ? journal.LastError() : inbox.LastError();
    return ok;
}

}  // namespace

bool FinishPendingReceive(std::string_view home, MailStore& shown, std::string* why) {
    const HomeLayout layout(home);
    ReceiveJournal journal(layout);
    if (layout.Empty() || !journal.Pending())
        return true;
    std::string cause;
    const bool ok = FinishInto(home, journal, shown, false, cause);
    if (!ok && why)
        *why = std::move(cause);
    return ok;
}

std::string KnownIdsPath(std::string_view profileDir, std::string_view server,
                         std::string_view login) {
    std::string dir(profileDir);
    if (!dir.empty() && dir.back() != '/')
        dir += '/';
    return dir + "UIDL_" + NamePart(login, false) + "@" + NamePart(server, true) + ".TXT";
}

ReceiveSession::ReceiveSession(std::string_view home, std::string knownIdsPath, bool deleteFlag)
    : layout_(home), known_(std::move(knownIdsPath)), deleteFlag_(deleteFlag) {
    const ReceiveJournal journal(layout_);
    spool_ = journal.SpoolPath();
    taken_ = journal.TakenPath();
}

ReceiveSession::Start ReceiveSession::Begin(MailStore& shown) {
    why_.clear();
    filed_ = false;
    appended_ = 0;
    if (!HomeExists(layout_.Home()))
        return Start::kNoHome;
    // Must come before BeginFetch, which would overwrite a pending journal and lose the stage and
    // inbox count needed to resume it.
    if (!FinishPendingReceive(layout_.Home(), shown, &why_))
        return Start::kSpoolKept;
    // Counted after the recovery above, so recovered mail is not taken for new.
    shownCountAtStart_ = HoldsInbox(shown) ? shown.Count() : -1;
    ReceiveJournal journal(layout_);
    if (!journal.BeginFetch(known_, deleteFlag_)) {
        why_ = journal.LastError();
        return Start::kNoJournal;
    }
    return Start::kReady;
}

ReceiveSession::Where ReceiveSession::Finish(MailStore& shown, int fetched, int caret,
                                             bool sortedList) {
    Where where;
    // With 40 messages at the start and 3 fetched, select is 40, the zero-based number of the
    // first new one; with none fetched the caret is kept, a negative one raised to 0. If the inbox
    // was not shown at Begin, select is -1.
    const int old = shownCountAtStart_;
    where.select = (fetched > 0 || old < 0) ? old : std::max(caret, 0);
    where.shownChanged = HoldsInbox(shown);
    ReceiveJournal journal(layout_);
    filed_ = FinishInto(layout_.Home(), journal, shown, true, why_);
    appended_ = journal.Appended();
    if (where.shownChanged && sortedList)
        where.select = -1;
    return where;
}

}  // namespace mavo::store
