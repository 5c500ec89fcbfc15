/*
 * Fills a plain list from the current mail store and leads the window through opening a folder in
 * posted steps. OpenFolder loads the rows and posts MSG_LIST_LOADED with the row to show;
 * ListLoaded sets the title and posts MSG_SHOW_MAIL with the same row; ShowMail selects it.
 */
#include "mavo3/app/plain_reading_panes.h"

#include <cstdio>

#include "mavo3/app/messages.h"
#include "mavo3/app/settings_store.h"
#include "mavo3/res/strings.h"
#include "mavo3/store/mail_store.h"
#include "platform/qt/text.h"
#include "platform/ui.h"

namespace mavo {

PlainReadingPanes::PlainReadingPanes(ReadingHost& host)
    : host_(host), list_(new QListWidget), body_(new QPlainTextEdit) {
    list_->setObjectName("mailList");
    list_->setProperty("controlId", 1002);
    list_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    body_->setObjectName("mailBody");
    body_->setProperty("controlId", 1003);
    body_->setReadOnly(true);
    body_->setLineWrapMode(QPlainTextEdit::NoWrap);
    body_->document()->setDocumentMargin(5);
}

// The widgets are owned by the window they are placed in once hosted.
PlainReadingPanes::~PlainReadingPanes() {
    if (!list_->parent())
        delete list_;
    if (!body_->parent())
        delete body_;
}

void PlainReadingPanes::SetListFont(const ListFont& font) {
    list_->setFont(font.font);
}
void PlainReadingPanes::SetBodyFont(const QFont& font) {
    body_->setFont(font);
}

void PlainReadingPanes::OpenFolder(int folderPosition, int select) {
    store::MailStore& store = host_.CurrentFolder();
    const std::string name = host_.FolderAt(folderPosition);
    // Asking for the folder already shown does nothing, and the requested row is ignored too. An
    // empty name goes on and leaves both panes empty.
    if (!name.empty() && name == store.FolderName())
        return;
    int n = 0;
    {
        WaitCursorScope wait;
        if (!name.empty() && store.Open(name))
            n = store.Count();
        // Repainting is held back so that the list is not redrawn for each row added.
        list_->setUpdatesEnabled(false);
        list_->clear();
        body_->clear();
        if (n > 0) {
            store.BuildListKeys();
            for (int k = 0; k < n; ++k)
                list_->addItem(qt::ToQ(store.ListLine(k)));
        }
        list_->setUpdatesEnabled(true);
    }
    // With 5 messages, -1 and 7 both give row 4, while 2 stays 2. An empty folder gives -1, which
    // ShowMail ignores.
    const int t = (select == -1 || select >= n) ? n - 1 : select;
    PostToWindow(host_.Handle(), MSG_LIST_LOADED, static_cast<uintptr_t>(t), 0);
    host_.SetStatusText(res::String(res::kIdlePrompt));
}

void PlainReadingPanes::ListLoaded(int position) {
    store::MailStore& store = host_.CurrentFolder();
    char count[16];
    std::snprintf(count, sizeof count, "%d", static_cast<int>(store.Count()));
    host_.SetTitle("Mavo3 - " + store.FolderName() + "[" + count + "]" + res::Sjis("通"));
    // In an empty list count() - 1 is -1 and would equal position -1, so the sign is tested first.
    if (position >= 0 && position == list_->count() - 1)
        list_->scrollToBottom();
    PostToWindow(host_.Handle(), MSG_SHOW_MAIL, static_cast<uintptr_t>(position), 0);
}

void PlainReadingPanes::ShowMail(int position) {
    if (position < 0 || position >= list_->count())
        return;
    // ClearAndSelect drops the earlier rows of a multiple selection, leaving just this one
    // selected.
    list_->setCurrentRow(position, QItemSelectionModel::ClearAndSelect);
}

void PlainReadingPanes::Command(unsigned) {}

void PlainReadingPanes::Clear() {
    list_->clear();
    body_->clear();
}

int PlainReadingPanes::SelectedCount() const {
    return static_cast<int>(list_->selectionModel()->selectedRows().size());
}

int PlainReadingPanes::Caret() const {
    // The current row, which can differ from the selected rows; -1 when there is none.
    return list_->currentRow();
}

bool PlainReadingPanes::BodyHasSelection() const {
    return body_->textCursor().hasSelection();
}

}  // namespace mavo
