#include "mavo3/store/receive_session.h"

#include <algorithm>
#include <utility>

#include "mavo3/store/folder_tree.h"
#include "mavo3/store/mail_store.h"
#include "platform/file.h"

namespace mavo::store {
namespace {

const std::string& InboxName() {
    return SystemFolderName(kInbox);
}

bool HoldsInbox(const MailStore& store) {
    return store.IsOpen() && store.FolderName() == InboxName();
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

ReceiveSession::ReceiveSession(std::string_view home, std::string knownIdsPath, bool deleteFlag)
    : layout_(home), journal_(layout_), known_(std::move(knownIdsPath)), deleteFlag_(deleteFlag) {}

ReceiveSession::Start ReceiveSession::Begin(MailStore& shown) {
    why_.clear();
    filed_ = false;
    if (!HomeExists(layout_.Home()))
        return Start::kNoHome;
    if (!FinishPendingReceive(layout_.Home(), shown, &why_))
        return Start::kSpoolKept;
    shownCountAtStart_ = HoldsInbox(shown) ? shown.Count() : -1;
    if (!journal_.BeginFetch(known_, deleteFlag_)) {
        why_ = journal_.LastError();
        return Start::kNoJournal;
    }
    return Start::kReady;
}

ReceiveSession::Where ReceiveSession::Finish(MailStore& shown, int fetched, int caret,
                                             bool sortedList) {
    Where where;
    const int old = shownCountAtStart_;
    where.select = (fetched > 0 || old < 0) ? old : std::max(caret, 0);
    where.shownChanged = HoldsInbox(shown);
    filed_ = FinishInto(layout_.Home(), journal_, shown, true, why_);
    if (where.shownChanged && sortedList)
        where.select = -1;
    return where;
}

}  // namespace mavo::store
