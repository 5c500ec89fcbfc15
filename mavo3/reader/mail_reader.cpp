/*
 * Runs the mail list and body pane as a chain of posted window messages, so each step starts from
 * the message queue and not inside the one before. OpenFolder fills the list and posts
 * MSG_LIST_LOADED, ListLoaded sets the title and posts MSG_SHOW_MAIL, and ShowMail marks and
 * renders the message. Caret changes by the user and the next and previous commands join the chain
 * at MSG_SHOW_MAIL. List positions depend on the current order, so they are turned into message
 * numbers before anything that must survive a re-sort.
 */
#include "mavo3/reader/mail_reader.h"

#include "mavo3/reader/body_render.h"
#include "mavo3/reader/cm_body_view.h"
#include "mavo3/reader/cm_list_view.h"
#include "mavo3/reader/header_filter.h"
#include "mavo3/reader/list_order.h"
#include "mavo3/reader/paging.h"
#include "mavo3/reader/reader_host.h"
#include "mavo3/reader/reader_texts.h"
#include "mavo3/reader/window_title.h"
#include "mavo3/res/command_ids.h"
#include "mavo3/res/private_messages.h"
#include "mavo3/store/index_entry.h"
#include "mavo3/store/mail_store.h"
#include "platform/ui.h"

namespace mavo {

MailReader::MailReader(ReaderHost& host, CMListView& list, CMBodyView& body)
    : host_(host), list_(list), body_(body) {
    selection_ = QObject::connect(&list_, &CMListView::SelectionChangedByUser, &list_,
                                  [this](int caret) { PostShowMail(caret); });
}

// The list is both sender and context of the connection, so Qt would not drop it when the reader
// goes; the lambda would then run with a dangling `this`.
MailReader::~MailReader() {
    QObject::disconnect(selection_);
}

bool MailReader::HandleCommand(unsigned command) {
    // Order 0 is a real order (arrival), so the test is for -1 and not for zero.
    if (int order = SortOrderOfCommand(command); order >= 0) {
        Sort(order);
        return true;
    }
    switch (command) {
        case cmd::kNextMail:
            NextMail();
            return true;
        case cmd::kPrevMail:
            PreviousMail();
            return true;
        case cmd::kPageDown:
            PageDown();
            return true;
        case cmd::kPageUp:
            PageUp();
            return true;
        default:
            return false;
    }
}

void MailReader::OpenFolder(int folderPosition, int select) {
    store::MailStore& store = host_.Store();
    const std::string name = host_.FolderNameAt(folderPosition);
    // Choosing the folder already on display ends here: nothing is posted and `select` is ignored.
    if (name == store.FolderName())
        return;
    int32_t n = 0;
    {
        WaitCursorScope wait;
        if (!name.empty() && store.Open(name))
            n = store.Count();
        // Sorting has to come before Fill, which asks for its lines by sorted position. When the
        // name is empty or the folder does not open, n stays 0 and Fill just gets no lines.
        if (n > 0) {
            store.BuildListKeys();
            if (store::ListKeyTable* keys = store.ListKeys())
                SortListKeys(*keys, host_.MailSortType());
        }
        list_.Fill(n, [&store](int32_t position) { return store.ListLine(position); });
    }
    // With 5 messages, a `select` of -1 or 7 becomes 4; with none the result is -1, which travels
    // on to ShowMail as "no message".
    const int t = (select < 0 || select >= n) ? n - 1 : select;
    PostToWindow(host_.Window(), MSG_LIST_LOADED, PositionToParam(t), 0);
    host_.SetStatusText(reader_texts::Ready());
}

void MailReader::ListLoaded(int position) {
    store::MailStore& store = host_.Store();
    const int32_t n = store.Count();
    folderTitle_ = FolderTitle(store.FolderName(), n);
    host_.SetTitle(folderTitle_);
    if (n > 0 && position == n - 1)
        list_.ScrollToTop(position);
    PostShowMail(position);
}

void MailReader::ShowMail(int position) {
    store::MailStore& store = host_.Store();
    // The position was worked out when the message was posted, and the store may hold fewer
    // messages by now.
    if (position >= store.Count())
        position = -1;
    int32_t m = -1;
    if (position >= 0) {
        m = store.MessageAt(position);
        // The flag is set before rendering, and the line is replaced only when the flag really
        // changed. The selection then follows the position the store reports, falling back on the
        // requested one.
        store::MailStore::FlagUpdate u = store.SetFlag(m, store::kFlagRead);
        if (u.ok && u.changed && u.position >= 0)
            list_.ReplaceLine(u.position, std::move(u.line));
        list_.SelectAndSetCaret(u.ok && u.position >= 0 ? u.position : position);
    }
    {
        WaitCursorScope wait;
        Render(body_, m, store, shown_, host_.Filter(), host_.IsMinimised());
        list_.setFocus();
    }
    NoteCharset();
    const std::string subject = position >= 0 ? store.ListSubject(position) : std::string();
    host_.SetTitle(TitleWithSubject(host_.Title(), subject, folderTitle_));
}

void MailReader::Sort(int order) {
    store::MailStore& store = host_.Store();
    store::ListKeyTable* keys = store.ListKeys();
    // Without list keys the order is not stored as the chosen one either.
    if (!keys)
        return;
    host_.SetMailSortType(order);
    WaitCursorScope wait;
    const int caret = list_.Caret();
    // The caret's message number is taken before sorting because its position changes: if message
    // 17 moves from position 3 to 0, PositionOf(17) finds it again for the selection.
    const int32_t remembered = caret >= 0 ? store.MessageAt(caret) : -1;
    SortListKeys(*keys, order);
    list_.Fill(store.Count(), [&store](int32_t position) { return store.ListLine(position); });
    if (remembered >= 0)
        list_.SelectOnly(store.PositionOf(remembered));
}

void MailReader::NextMail() {
    const int32_t n = host_.Store().Count();
    const int c = list_.Caret();
    // Stops on the last line and also when there is no caret (-1), since c + 1 would otherwise
    // open the first message.
    if (n == 0 || c == n - 1 || c == -1)
        return;
    list_.DeselectAll();
    PostShowMail(c + 1);
}

void MailReader::PreviousMail() {
    const int32_t n = host_.Store().Count();
    const int c = list_.Caret();
    if (n == 0 || c == 0 || c == -1)
        return;
    list_.DeselectAll();
    PostShowMail(c - 1);
}

void MailReader::PageDown() {
    const int rows = PageRows(body_.PaneHeight(), host_.ListFontHeight());
    // The `mavo::` is needed because the member of the same name hides the free function. The
    // posted command comes back through HandleCommand to NextMail.
    if (mavo::PageDown(body_, rows, host_.Store().Count(), list_.Caret()) == PageResult::Next)
        host_.PostCommand(cmd::kNextMail);
}

void MailReader::PageUp() {
    const int rows = PageRows(body_.PaneHeight(), host_.ListFontHeight());
    if (mavo::PageUp(body_, rows, host_.Store().Count(), list_.Caret()) == PageResult::Previous)
        host_.PostCommand(cmd::kPrevMail);
}

void MailReader::ShowAgain() {
    store::MailStore& store = host_.Store();
    if (store.Count() == 0)
        return;
    WaitCursorScope wait;
    // Must precede Render, which is handed the same shown_ and is to draw this message again.
    shown_.Forget();
    const int caret = list_.Caret();
    Render(body_, caret >= 0 ? store.MessageAt(caret) : -1, store, shown_, host_.Filter(),
           host_.IsMinimised());
    list_.setFocus();
    NoteCharset();
}

void MailReader::NoteCharset() {
    const std::string& charset = shown_.UnknownCharset(host_.Store());
    if (!charset.empty()) {
        host_.SetStatusText(reader_texts::UnknownCharsetNotice(charset));
        // Remembers that the status text is this notice, so Ready() replaces only the notice and
        // other status texts stay.
        charsetNoted_ = true;
    } else if (charsetNoted_) {
        host_.SetStatusText(reader_texts::Ready());
        charsetNoted_ = false;
    }
}

void MailReader::PostShowMail(int position) {
    PostToWindow(host_.Window(), MSG_SHOW_MAIL, PositionToParam(position), 0);
}

}  // namespace mavo
